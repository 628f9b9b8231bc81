// The page of the vault index. Everything shown comes from the server's
// JSON API (/api/...), and every value is put into the page as text
// (textContent), never as markup, so a value holding a tag stays a text.
'use strict';

const main = document.getElementById('main');
const bidiControls = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/;

function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) {
    if (name === 'text') node.textContent = value;
    else if (name === 'class') node.className = value;
    else node.setAttribute(name, value);
  }
  for (const child of children) if (child) node.append(child);
  return node;
}

// A value as text; a value with controls of the writing direction is marked,
// and its cell isolates it (CSS), so it cannot turn the text around it.
function valueNode(text) {
  const span = el('span', { text: text });
  if (!bidiControls.test(text)) return span;
  span.className = 'isoliert';
  const box = el('span', {}, span);
  box.append(el('span', { class: 'steuerzeichen', title: 'enthält Steuerzeichen der Schreibrichtung', text: '⚠' }));
  return box;
}

function modelHref(key, extra) {
  const params = new URLSearchParams({ name: key, ...(extra || {}) });
  return '/modell?' + params.toString();
}

function apiAddress(question, params) {
  return '/api/' + question + '?' + new URLSearchParams(params).toString();
}

async function ask(question, params) {
  const response = await fetch(apiAddress(question, params), { credentials: 'same-origin' });
  let body;
  try {
    body = await response.json();
  } catch (e) {
    throw new Error('Die Antwort des Servers ist unlesbar (' + response.status + ').');
  }
  if (!response.ok) throw new Error(body.fehler || ('Fehler ' + response.status));
  return body;
}

function showError(container, error) {
  container.replaceChildren(el('p', { class: 'fehler', role: 'alert', text: error.message }));
}

function downloads(question, params) {
  const bar = el('span', { class: 'downloads' });
  bar.append(el('a', { class: 'knopf', href: apiAddress(question + '.csv', params), download: '', id: 'csv-' + question, text: 'CSV' }));
  bar.append(el('a', { class: 'knopf', href: apiAddress(question + '.xlsx', params), download: '', id: 'xlsx-' + question, text: 'Excel' }));
  return bar;
}

// A row's preview: the picture, loaded only when the row is scrolled into
// sight, or the words where the model holds none.
function smallPreview(key) {
  const box = el('div', { class: 'vorschau klein' });
  if (key) box.append(el('img', { src: '/api/preview/' + encodeURIComponent(key), alt: 'Vorschau', width: '48', height: '48', loading: 'lazy' }));
  else box.textContent = 'keine Vorschau';
  return box;
}

// One page of a table answer, with sortable headings and paging; `state`
// holds sort, desc and offset, `reload(state)` asks again.
function tableView(page, state, reload, options) {
  const box = el('div', { class: 'tabelle' });
  const table = el('table', { class: 'antwort' });
  const head = el('tr');
  if (options && options.preview) head.append(el('th', { text: 'Vorschau' }));
  page.header.forEach((name, column) => {
    const th = el('th', { text: name, title: 'nach „' + name + '“ sortieren' });
    if (page.sort === column) th.className = page.desc ? 'ab' : 'auf';
    th.addEventListener('click', () => {
      const desc = page.sort === column ? !page.desc : false;
      reload({ ...state, sort: String(column), desc: desc ? '1' : '0', offset: '0' });
    });
    head.append(th);
  });
  table.append(el('thead', {}, head));
  const body = el('tbody');
  page.rows.forEach((row, r) => {
    const tr = el('tr');
    if (options && options.preview) tr.append(el('td', {}, smallPreview(page.previews ? page.previews[r] : null)));
    row.forEach((cell, c) => {
      const td = el('td');
      if (cell === null) {
        td.className = 'leer';
      } else if (page.links[r][c]) {
        td.append(el('a', { href: modelHref(page.links[r][c]) }, valueNode(cell)));
      } else {
        if (/^-?[0-9][0-9.,eE+-]*$/.test(cell)) td.className = 'zahl';
        td.append(valueNode(cell));
      }
      tr.append(td);
    });
    body.append(tr);
  });
  table.append(body);
  box.append(table);
  const first = page.total === 0 ? 0 : page.offset + 1;
  const last = Math.min(page.total, page.offset + page.rows.length);
  const bar = el('div', { class: 'leiste' });
  bar.append(el('span', { class: 'hinweis', id: 'zeilen', text: 'Zeilen ' + first + '–' + last + ' von ' + page.total }));
  const back = el('button', { type: 'button', id: 'zurueck', text: '‹ Zurück' });
  back.disabled = page.offset === 0;
  back.addEventListener('click', () => reload({ ...state, offset: String(Math.max(0, page.offset - page.limit)) }));
  const next = el('button', { type: 'button', id: 'weiter', text: 'Weiter ›' });
  next.disabled = last >= page.total;
  next.addEventListener('click', () => reload({ ...state, offset: String(page.offset + page.limit) }));
  bar.append(back, next);
  box.prepend(bar);
  return box;
}

function readState(keys) {
  const params = new URLSearchParams(location.search);
  const state = {};
  for (const key of keys) if (params.get(key) !== null) state[key] = params.get(key);
  return state;
}

function pushState(state) {
  const params = new URLSearchParams();
  for (const [k, v] of Object.entries(state)) if (v !== undefined && v !== '') params.set(k, v);
  history.pushState(null, '', location.pathname + (params.toString() ? '?' + params.toString() : ''));
}

// The search: NAME=WERT or NAME~TEXT (several joined by ";") lists the
// models that match, any other text searches every value.
function searchPage() {
  const state = readState(['q', 'p', 'sort', 'desc', 'offset']);
  main.replaceChildren();
  main.append(el('h1', { text: 'Suche im Index' }));
  const form = el('form', { class: 'suche', role: 'search' });
  const input = el('input', { type: 'search', id: 'q', name: 'q', placeholder: 'Suchtext, oder NAME=WERT; NAME~TEXT', autocomplete: 'off', maxlength: '1000' });
  input.value = state.q || '';
  const names = el('input', { type: 'text', id: 'p', name: 'p', placeholder: 'Spalten: NAME, NAME …', maxlength: '1000' });
  names.value = state.p || '';
  form.append(input, names, el('button', { type: 'submit', class: 'haupt', id: 'suchen', text: 'Suchen' }));
  main.append(form);
  main.append(el('p', { class: 'hinweis', text: 'Ein Wort sucht in allen Werten; MATERIAL=C45 oder BENENNUNG~welle findet Modelle nach Werten, LAENGE>50 vergleicht Zahlen, model.material=STEEL und model.mass>0.5 fragen Werkstoff und Masse (mehrere mit „;“).' }));
  const answer = el('div', { id: 'antwort' });
  main.append(answer);

  async function run(next) {
    pushState(next);
    const params = { q: next.q };
    for (const key of ['sort', 'desc', 'offset']) if (next[key] !== undefined) params[key] = next[key];
    const nameList = (next.p || '').split(',').map((s) => s.trim()).filter((s) => s);
    const query = new URLSearchParams(params);
    for (const n of nameList) query.append('p', n);
    answer.replaceChildren(el('p', { class: 'hinweis', text: 'Suche läuft …' }));
    try {
      const page = await ask('search', query);
      const downloadParams = new URLSearchParams({ q: next.q });
      for (const n of nameList) downloadParams.append('p', n);
      const bar = el('div', { class: 'leiste' }, el('span', { text: 'Herunterladen:' }), downloads('search', downloadParams));
      answer.replaceChildren(bar, tableView(page, next, run, { preview: true }));
    } catch (e) {
      showError(answer, e);
    }
  }
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!input.value.trim()) return;
    run({ q: input.value.trim(), p: names.value.trim() });
  });
  if (state.q) run(state);
  input.focus();
}

function factsList(pairs) {
  const dl = el('dl', { class: 'fakten' });
  for (const [name, value] of pairs) {
    if (value === null || value === undefined || value === '') continue;
    dl.append(el('dt', { text: name }), el('dd', {}, valueNode(String(value))));
  }
  return dl;
}

// The mass as a person reads it: the number in the file's own units, and
// a word where the density is the unset default (the "mass" is the volume).
function massText(mass) {
  if (!mass || mass.mass === null) return null;
  return String(mass.mass) + (mass.defaultDensity ? ' (Dichte nicht gesetzt)' : '');
}

function previewBox(key, id) {
  const box = el('div', { class: 'vorschau', id: id });
  if (key) box.append(el('img', { src: '/api/preview/' + encodeURIComponent(key), alt: 'Vorschau', width: '256', height: '256' }));
  else box.textContent = 'keine Vorschau';
  return box;
}

// What changed against the version before: both previews side by side and
// one row per change.
function changesSection(model) {
  const c = model.changes;
  const section = el('div', { id: 'aenderungen' });
  section.append(el('h2', {}, 'Änderungen gegenüber ', valueNode(model.previous.path)));
  section.append(el('div', { class: 'kopf' }, previewBox(model.previous.preview, 'vorschau-alt'), previewBox(model.preview, 'vorschau-neu')));
  const words = { added: 'hinzugefügt', removed: 'entfernt', changed: 'geändert' };
  const facts = { mass: 'Masse', volume: 'Volumen', density: 'Dichte', material: 'Werkstoff', units: 'Einheiten', preview: 'Vorschau' };
  const side = (s) => (s ? s.value : '');
  const rows = [
    ...c.parameters.map((p) => ['Parameter', p.name, words[p.change], side(p.old), side(p.new)]),
    ...c.components.map((k) => ['Bauteil', k.name, words[k.change], k.old, k.new]),
    ...c.facts.map((f) => [facts[f.name] || f.name, '', words[f.change], f.old === null ? '' : f.old, f.new === null ? '' : f.new]),
  ];
  if (rows.length) section.append(simpleTable(['Bereich', 'Name', 'Änderung', 'Alt', 'Neu'], rows, 'aenderungstabelle'));
  else section.append(el('p', { class: 'hinweis', text: 'Keine Änderung.' }));
  return section;
}

function simpleTable(header, rows, id) {
  const table = el('table', { id: id });
  table.append(el('thead', {}, el('tr', {}, ...header.map((h) => el('th', { text: h })))));
  const body = el('tbody');
  for (const row of rows) body.append(el('tr', {}, ...row.map((cell) => (cell instanceof Node ? el('td', {}, cell) : el('td', {}, valueNode(String(cell)))))));
  table.append(body);
  return table;
}

// One model: its facts, versions, parameters and components, and one of
// the views where-used, bill (multi-level or flat).
async function modelPage() {
  const state = readState(['name', 'file', 'ansicht', 'sort', 'desc', 'offset']);
  main.replaceChildren(el('p', { class: 'hinweis', text: 'Modell wird gelesen …' }));
  if (!state.name) {
    showError(main, new Error('Es ist kein Modell genannt.'));
    return;
  }
  let model;
  try {
    model = await ask('model', state.file ? { name: state.name, file: state.file } : { name: state.name });
  } catch (e) {
    showError(main, e);
    return;
  }
  document.title = model.name + ' – WURLO';
  main.replaceChildren();
  main.append(el('h1', { id: 'modellname' }, valueNode(model.name)));
  const preview = previewBox(model.preview, 'vorschau');
  const f = model.file;
  main.append(el('div', { class: 'kopf' }, preview, factsList([
    ['Art', model.kind], ['Datei', f.fullPath], ['Version', f.version], ['Größe', f.size + ' Bytes'],
    ['geändert', f.modified], ['Masse', massText(model.mass)], ['Werkstoff', model.material], ['Einheiten', model.units],
    ['Problem', f.problem],
  ])));

  main.append(el('h2', { text: 'Versionen' }));
  main.append(simpleTable(['Datei', 'Version', 'geändert'], model.versions.map((v) => [
    v.id === f.id ? valueNode(v.path) : el('a', { href: modelHref(model.key, { file: String(v.id) }) }, valueNode(v.path)),
    v.version === null ? '' : v.version, v.modified]), 'versionen'));
  if (model.changes) main.append(changesSection(model));

  main.append(el('h2', { text: 'Parameter' }));
  main.append(simpleTable(['Name', 'Typ', 'Wert'], model.parameters.map((p) => [p.name, p.type, p.value]), 'parameter'));

  if (model.components.length) {
    main.append(el('h2', { text: 'Bauteile' }));
    main.append(simpleTable(['Name', 'Art', 'Menge'], model.components.map((c) => [
      el('a', { href: modelHref(c.key), class: 'bauteil' }, valueNode(c.name)), c.kind, c.quantity]), 'bauteile'));
  }

  const views = [['verwendung', 'Verwendet in', 'where-used', {}], ['stueckliste', 'Stückliste', 'bill', {}],
    ['stueckliste-flach', 'Stückliste flach', 'bill', { flat: '1' }]];
  const bar = el('div', { class: 'leiste', id: 'ansichten' });
  for (const [key, label] of views) {
    const link = el('a', { class: 'knopf' + (state.ansicht === key ? ' aktiv' : ''), id: 'ansicht-' + key, href: modelHref(model.key, { ansicht: key }), text: label });
    bar.append(link);
  }
  main.append(el('h2', { text: 'Zusammenhänge' }), bar);
  const view = views.find((v) => v[0] === state.ansicht);
  if (!view) return;
  const answer = el('div', { id: 'antwort' });
  main.append(answer);
  async function run(next) {
    pushState({ name: state.name, ansicht: state.ansicht, ...next });
    const params = { name: model.key, ...view[3] };
    answer.replaceChildren(el('p', { class: 'hinweis', text: 'wird ermittelt …' }));
    try {
      const page = await ask(view[2], { ...params, ...next });
      answer.replaceChildren(el('div', { class: 'leiste' }, el('span', { text: view[1] + ' herunterladen:' }), downloads(view[2], params)),
        tableView(page, next, run));
      // A bill ends in its total mass and what keeps it from being exact.
      if (page.massTotalText) answer.append(el('p', { class: 'gesamtmasse', id: 'gesamtmasse', text: page.massTotalText }));
    } catch (e) {
      showError(answer, e);
    }
  }
  const paging = {};
  for (const key of ['sort', 'desc', 'offset']) if (state[key] !== undefined) paging[key] = state[key];
  run(paging);
}

// The changes of the last scan, or of every scan since a moment.
function changesPage() {
  const state = readState(['seit', 'sort', 'desc', 'offset']);
  main.replaceChildren(el('h1', { text: 'Änderungen' }));
  const form = el('form', { class: 'suche' });
  const since = el('input', { type: 'text', id: 'seit', placeholder: 'seit (2026-12-22 oder 2026-12-22T18:30)', maxlength: '40' });
  since.value = state.seit || '';
  form.append(since, el('button', { type: 'submit', class: 'haupt', id: 'zeigen', text: 'Zeigen' }));
  main.append(form, el('p', { class: 'hinweis', text: 'Ohne Zeit: was der letzte Scan geändert hat.' }));
  const answer = el('div', { id: 'antwort' });
  main.append(answer);
  async function run(next) {
    pushState(next);
    const params = next.seit ? { since: next.seit } : {};
    answer.replaceChildren(el('p', { class: 'hinweis', text: 'wird gelesen …' }));
    try {
      const page = await ask('changes', { ...params, ...Object.fromEntries(['sort', 'desc', 'offset'].filter((k) => next[k] !== undefined).map((k) => [k, next[k]])) });
      answer.replaceChildren(el('div', { class: 'leiste' }, el('span', { text: 'Herunterladen:' }), downloads('changes', params)),
        tableView(page, next, run));
    } catch (e) {
      showError(answer, e);
    }
  }
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    run({ seit: since.value.trim() });
  });
  run(state);
}

// The findings of the server's rules file on every model of the index.
function checkPage() {
  const state = readState(['sort', 'desc', 'offset']);
  main.replaceChildren(el('h1', { text: 'Prüfung' }),
    el('p', { class: 'hinweis', text: 'Die Befunde der Regeldatei des Servers über alle Modelle des Index; ein Klick auf „Schwere“ ordnet sie nach Fehlern und Warnungen.' }));
  const answer = el('div', { id: 'antwort' });
  main.append(answer);
  async function run(next) {
    pushState(next);
    answer.replaceChildren(el('p', { class: 'hinweis', text: 'wird geprüft …' }));
    try {
      const page = await ask('check', next);
      const text = page.total === 0 ? 'Keine Befunde.' : page.total + (page.total === 1 ? ' Befund' : ' Befunde');
      answer.replaceChildren(el('div', { class: 'leiste' }, el('span', { id: 'befunde', text: text + ' · Herunterladen:' }), downloads('check', {})),
        tableView(page, next, run));
    } catch (e) {
      showError(answer, e);
    }
  }
  run(state);
}

async function footer() {
  const foot = document.getElementById('status');
  try {
    const s = await ask('status', {});
    const scan = s.lastScan ? 'letzter Scan ' + (s.lastScan.finished || s.lastScan.started + ' (nicht abgeschlossen)') : 'noch kein Scan';
    foot.replaceChildren(el('span', { id: 'stand', text: 'Index über ' + s.root + ' · ' + s.files + ' Dateien · ' + scan }));
  } catch (e) {
    foot.replaceChildren(el('span', { class: 'fehler', text: e.message }));
  }
}

function route() {
  for (const a of document.querySelectorAll('header nav a')) a.classList.toggle('aktiv', a.getAttribute('href') === location.pathname);
  if (location.pathname === '/modell') modelPage();
  else if (location.pathname === '/aenderungen') changesPage();
  else if (location.pathname === '/pruefung') checkPage();
  else searchPage();
}

window.addEventListener('popstate', route);
route();
footer();
