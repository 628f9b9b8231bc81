// Drives Debian's chromium through the page of a running wurlo-cli --serve:
// search, a model, a component link, where-used, the bill, the downloads,
// the changes, the findings, and a model whose values are hostile markup. Called by
// tests/web/web_test.py with the server's address and what to expect (JSON);
// saves the downloads and a screenshot of each page where it says, and exits
// 1 with the first mismatch on stderr.
//
//   node browser_test.mjs http://127.0.0.1:PORT '{"query": ..., ...}'

import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import path from 'node:path';

const [base, expectedText] = process.argv.slice(2);
const expected = JSON.parse(expectedText);
const shot = (page, name) => page.screenshot({ path: path.join(expected.screenshots, name + '.png'), fullPage: true });

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
const problems = [];
try {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 }, locale: 'de-DE' });
  const page = await context.newPage();
  page.on('pageerror', (e) => problems.push('script error: ' + e.message));
  page.on('dialog', async (d) => {
    problems.push('a dialog opened: ' + d.message());
    await d.dismiss();
  });
  page.on('console', (m) => {
    // Answers of 4xx are the page's own business (the bad request below);
    // a refused script or style (the CSP) is not.
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) problems.push('console: ' + m.text());
  });
  const cellTexts = (selector) => page.$$eval(selector + ' tbody tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));

  // The search page: a value question with asked-for columns.
  await page.goto(base + '/');
  await page.fill('#q', expected.query);
  await page.fill('#p', expected.names);
  await page.click('#suchen');
  await page.waitForSelector('table.antwort tbody tr');
  const header = await page.$$eval('table.antwort th', (ths) => ths.map((t) => t.textContent));
  assert.deepEqual(header, ['Vorschau', 'Name', 'Art', 'Ordner', 'Version', 'BENENNUNG', 'MATERIAL', 'Bauteile']);
  assert.match(await page.textContent('#stand'), /Dateien · letzter Scan/);
  await shot(page, 'suche');

  // Sorting by a heading asks the server again, rows come back in order.
  await page.click('table.antwort th:nth-child(2)');
  await page.waitForSelector('table.antwort th.auf');
  await page.click('table.antwort th:nth-child(2)');
  await page.waitForSelector('table.antwort th.ab');
  const names = (await cellTexts('table.antwort')).map((r) => r[1]);
  assert.deepEqual(names, [...names].sort().reverse());

  // The search's downloads.
  for (const [id, target] of [['#csv-search', expected.searchCsv], ['#xlsx-search', expected.searchXlsx]]) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(id)]);
    await download.saveAs(target);
  }

  // A result's link: the model page with its parameters as the index holds them.
  await Promise.all([page.waitForURL(/\/modell\?name=/), page.click(`table.antwort a[href="/modell?name=${expected.result}"]`)]);
  await page.waitForSelector('#parameter');
  assert.deepEqual(await cellTexts('#parameter'), expected.parameters);
  assert.equal(await page.textContent('#vorschau'), 'keine Vorschau');
  const previewSize = await page.$eval('#vorschau', (e) => [e.offsetWidth, e.offsetHeight]);
  assert.deepEqual(previewSize, [258, 258]);  // 256 and the frame
  await shot(page, 'modell');

  // The assembly: its components with quantities, each a link.
  await page.goto(base + '/modell?name=' + expected.assembly);
  await page.waitForSelector('#bauteile');
  const components = (await cellTexts('#bauteile')).map((r) => [r[0], Number(r[2])]);
  assert.deepEqual(components, expected.components);
  await Promise.all([page.waitForURL(/name=lager/), page.click('#bauteile a[href="/modell?name=lager"]')]);
  await page.waitForSelector('#parameter');
  assert.equal(await page.textContent('#modellname'), 'lager');

  // Where-used of the component: the assembly, a link back.
  await Promise.all([page.waitForURL(/ansicht=verwendung/), page.click('#ansicht-verwendung')]);
  await page.waitForSelector('#antwort table.antwort tbody tr');
  const used = await cellTexts('#antwort table.antwort');
  assert.ok(used.some((r) => r[1].endsWith('getriebe.asm.2')), JSON.stringify(used));
  await shot(page, 'verwendung');
  await Promise.all([page.waitForURL(/name=getriebe/), page.click('#antwort a[href="/modell?name=getriebe"]')]);

  // The bill, multi-level then flat, and its downloads.
  await page.waitForSelector('#ansicht-stueckliste');
  await Promise.all([page.waitForURL(/ansicht=stueckliste$/), page.click('#ansicht-stueckliste')]);
  await page.waitForSelector('#antwort table.antwort tbody tr');
  const bill = await cellTexts('#antwort table.antwort');
  assert.equal(bill.length, 1 + expected.components.length);
  await shot(page, 'stueckliste');
  for (const [id, target] of [['#csv-bill', expected.billCsv], ['#xlsx-bill', expected.billXlsx]]) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(id)]);
    await download.saveAs(target);
  }
  await Promise.all([page.waitForURL(/stueckliste-flach/), page.click('#ansicht-stueckliste-flach')]);
  await page.waitForSelector('#antwort table.antwort tbody tr');
  await shot(page, 'stueckliste-flach');

  // Hostile values: shown as the very text they are, and nothing of them ran.
  await page.goto(base + '/modell?name=boese');
  await page.waitForSelector('#parameter');
  const shown = Object.fromEntries((await cellTexts('#parameter')).map((r) => [r[0], r[2].replace('⚠', '')]));
  for (const [name, value] of Object.entries(expected.hostile)) assert.equal(shown[name], value, name);
  assert.equal(await page.evaluate(() => window.__wurloHacked), undefined);
  assert.equal(await page.$$eval('main img, main script, main iframe', (n) => n.length), 0);
  assert.deepEqual(await page.$$eval('script', (s) => s.map((e) => e.getAttribute('src'))), ['/wurlo.js']);
  assert.ok((await page.$$eval('a', (as) => as.map((a) => a.href))).every((h) => h.startsWith(base)), 'a link that leaves the server');
  await shot(page, 'boese');
  // The same values as search results.
  await page.goto(base + '/?q=' + encodeURIComponent('window'));
  await page.waitForSelector('table.antwort tbody tr');
  assert.equal((await cellTexts('table.antwort')).length, 3);
  assert.equal(await page.evaluate(() => window.__wurloHacked), undefined);
  await shot(page, 'suche-boese');

  // A bad request shows the server's German message.
  await page.goto(base + '/?q=' + encodeURIComponent('x'.repeat(1001)));
  await page.waitForSelector('p.fehler');
  assert.match(await page.textContent('p.fehler'), /zu lang/);

  // The changes of the last scan.
  await page.goto(base + '/aenderungen');
  await page.waitForSelector('table.antwort tbody tr');
  assert.match(await page.textContent('#zeilen'), /von \d+/);
  await shot(page, 'aenderungen');

  // The findings of the server's rules: as many rows as the command line's.
  await page.goto(base + '/pruefung');
  await page.waitForSelector('table.antwort tbody tr');
  assert.equal((await cellTexts('table.antwort')).length, expected.findings);
  assert.match(await page.textContent('#befunde'), new RegExp('^' + expected.findings + ' Befunde'));
  await shot(page, 'pruefung');
} catch (e) {
  problems.push(e.stack || String(e));
} finally {
  await browser.close();
}
if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
console.error('browser: every page as expected; screenshots in ' + expected.screenshots);
