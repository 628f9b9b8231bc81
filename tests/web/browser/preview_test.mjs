// The model page of a real part in Debian's chromium: its preview picture
// arrives whole (256 x 256 as the browser decoded it), and the version
// before it is shown with its own picture beside it; the search page shows
// each row's picture, and an assembly's bill its total mass. Called by
// tests/web/web_test.py; exits 1 with the mismatch on stderr.
//
//   node preview_test.mjs http://127.0.0.1:PORT MODEL SCREENSHOT.png QUERY ASSEMBLY TOTAL

import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';

const [base, model, screenshot, query, assembly, total] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 1300 } });
  await page.goto(base + '/modell?name=' + encodeURIComponent(model));
  for (const id of ['vorschau', 'vorschau-alt', 'vorschau-neu']) {
    const picture = page.locator('#' + id + ' img');
    await picture.waitFor();
    await page.waitForFunction((sel) => document.querySelector(sel).complete, '#' + id + ' img');
    const size = await picture.evaluate((img) => [img.naturalWidth, img.naturalHeight]);
    assert.deepEqual(size, [256, 256], id);
  }
  assert.match(await page.locator('#aenderungstabelle').innerText(), /Vorschau\s+geändert/);
  await page.screenshot({ path: screenshot, fullPage: true });

  await page.goto(base + '/?q=' + encodeURIComponent(query));
  await page.waitForSelector('#antwort table.antwort tbody tr');
  const rowPictures = page.locator('#antwort table.antwort tbody .vorschau img');
  const rows = await page.locator('#antwort table.antwort tbody tr').count();
  assert.equal(await rowPictures.count(), rows, 'a picture in every row');
  await page.waitForFunction(() => [...document.querySelectorAll('#antwort tbody .vorschau img')].every((img) => img.complete));
  const sizes = await rowPictures.evaluateAll((imgs) => imgs.map((img) => [img.naturalWidth, img.naturalHeight]));
  for (const size of sizes) assert.deepEqual(size, [256, 256]);
  await page.screenshot({ path: screenshot.replace(/\.png$/, '') + '_search.png', fullPage: true });

  await page.goto(base + '/modell?name=' + encodeURIComponent(assembly) + '&ansicht=stueckliste');
  await page.waitForSelector('#gesamtmasse');
  assert.equal(await page.locator('#gesamtmasse').innerText(), total);
  await page.screenshot({ path: screenshot.replace(/\.png$/, '') + '_bill.png', fullPage: true });
} catch (e) {
  process.stderr.write(String(e.stack || e) + '\n');
  process.exitCode = 1;
} finally {
  await browser.close();
}
