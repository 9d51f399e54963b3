// Drives Debian's Chromium through the sample search form, served by lighttpd with the
// program behind mod_cgi. Run from this directory with `node --test`.
//   AREASEARCH_PROGRAM    the built program (default: build/src/areasearch of the checkout)
//   AREASEARCH_ARTIFACTS  where the screenshot goes (default: build/artifacts)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const program = path.resolve(process.env.AREASEARCH_PROGRAM ?? path.join(repo, 'build/src/areasearch'));
const artifacts = path.resolve(process.env.AREASEARCH_ARTIFACTS ?? path.join(repo, 'build/artifacts'));
const sampleFiles = path.join(repo, 'examples/htdocs/areas/utils');

// The rows whose descriptions hold "editor", in listing order.
const editorRows = ['qedit35.zip', 'mined201.zip', 'hexwrk12.zip', 'wedit40.zip', '4edit11.zip',
  'inied15.zip'];

let server;
let formUrl;
let origin;
let profile;
let context;
let page;
const dialogs = [];

before(async () => {
  // The harness serves a copy of the sample site and stops lighttpd when its stdin closes,
  // so the server cannot outlive this process.
  server = spawn('python3', [path.join(repo, 'tests/servers/harness.py'), 'serve', 'lighttpd',
    program, '--port', '0', '--copy', '--watch-stdin'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: server.stdout });
  const [first] = await Promise.race([
    once(lines, 'line'),
    once(server, 'exit').then(() => { throw new Error('the server harness ended early'); }),
  ]);
  formUrl = first;
  origin = new URL(formUrl).origin;
  profile = mkdtempSync(path.join(tmpdir(), 'areasearch-chromium-'));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run',
      '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1'],
  });
  page = context.pages()[0] ?? await context.newPage();
  page.on('dialog', async (dialog) => { dialogs.push(dialog.message()); await dialog.dismiss(); });
});

after(async () => {
  await context?.close();
  if (server && server.exitCode === null) {
    server.stdin.end();
    await once(server, 'exit');
  }
  if (profile) rmSync(profile, { recursive: true, force: true });
});

async function search(text) {
  await page.goto(formUrl);
  await page.fill('input[name="search"]', text);
  await Promise.all([page.waitForNavigation(), page.click('input[type="submit"]')]);
}

test('a search shows the matching rows, links to the files and returns to the form',
  { timeout: 60000 }, async () => {
    await search('editor');
    assert.equal(await page.title(), 'Utilities');
    assert.match(await page.textContent('body'), /Found 6 matching file descriptions/);
    assert.match(await page.textContent('body'), /Searched Utilities for "editor"/);
    const names = await page.$$eval('table a', (links) => links.map((a) => a.textContent));
    assert.deepEqual(names, editorRows);
    // The header row, one row of four cells per match, and the empty row that the last
    // row's closing <TR> line opens.
    const cells = await page.$$eval('table tr', (rows) => rows.map((r) => r.cells.length));
    assert.deepEqual(cells, [4, ...editorRows.map(() => 4), 0]);
    const firstRow = await page.$$eval('table tr:nth-child(2) td', (tds) => tds.map((td) => td.textContent.trim()));
    assert.equal(firstRow[0], 'qedit35.zip');
    assert.equal(firstRow[1], '03-14-97');
    assert.equal(firstRow[2], '219872');
    assert.match(firstRow[3], /full-screen text editor for DOS/);

    mkdirSync(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, 'results.png'), fullPage: true });

    // The link is written as areas\utils/NAME; the browser resolves it against the base "/".
    const link = page.locator('table a', { hasText: 'qedit35.zip' });
    assert.equal(await link.getAttribute('href'), 'areas\\utils/qedit35.zip');
    assert.equal(await link.evaluate((a) => a.href), `${origin}/areas/utils/qedit35.zip`);
    const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
    assert.equal(download.url(), `${origin}/areas/utils/qedit35.zip`);
    const saved = path.join(profile, 'download.zip');
    await download.saveAs(saved);
    assert.deepEqual(readFileSync(saved), readFileSync(path.join(sampleFiles, 'qedit35.zip')));
    assert.equal(page.url(), `${origin}/cgi-bin/areasearch`);

    await Promise.all([page.waitForNavigation(), page.click('input[value="Return to Utilities"]')]);
    assert.equal(page.url(), formUrl);
    assert.equal(await page.locator('input[name="search"]').count(), 1);
  });

test('a search that finds nothing says so and returns to the form', { timeout: 60000 }, async () => {
  await search('spreadsheet');
  assert.equal(await page.title(), 'Search Results');
  assert.match(await page.textContent('body'), /Search target = spreadsheet\s*Target not found/);
  await Promise.all([page.waitForNavigation(), page.click('input[value="Return to Utilities"]')]);
  assert.equal(page.url(), formUrl);
});

test('markup and quotes in the search text show as text and run nothing', { timeout: 60000 },
  async () => {
    const hostile = '<script>alert(1)</script>"\'><img src=x onerror=alert(2)>';
    await search(hostile);
    // The browser sends the text percent-encoded; the program shows the escapes as they came.
    const line = await page.locator('h2 center').evaluate((el) => el.firstChild.textContent.trim());
    assert.equal(line, 'Search target = %3Cscript%3Ealert%281%29%3C%2Fscript%3E%22%27%3E%3Cimg' +
      '+src%3Dx+onerror%3Dalert%282%29%3E'.replaceAll('+', ' '));
    assert.equal(await page.locator('img').count(), 0);
    assert.equal(await page.evaluate(() => document.scripts.length), 1);
    assert.deepEqual(dialogs, []);
  });
