// Drives Debian's Chromium through the sample search form, served by lighttpd (mod_cgi),
// Apache (mod_cgi) and nginx (fcgiwrap) as docs/deployment.md sets them up, and through
// forms of another site (a page on a second loopback address) that post to the program.
// Run from this directory with `node --test`.
//   AREASEARCH_PROGRAM    the built program (default: build/src/areasearch of the checkout)
//   AREASEARCH_ARTIFACTS  where the screenshot goes (default: build/artifacts)
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { once } from 'node:events';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, statSync } from 'node:fs';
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

// The other site: a page on 127.0.0.2, a different host than the program's 127.0.0.1.
const foreignHost = '127.0.0.2';

let profile;
let context;
let page;
const dialogs = [];
let foreign;
let foreignOrigin;
// The page the other site serves next (set by each test).
let foreignPage = '';

before(async () => {
  profile = mkdtempSync(path.join(tmpdir(), 'areasearch-chromium-'));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run',
      '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1 , EXCLUDE 127.0.0.2'],
  });
  page = context.pages()[0] ?? await context.newPage();
  page.on('dialog', async (dialog) => { dialogs.push(dialog.message()); await dialog.dismiss(); });
  foreign = createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(foreignPage);
  });
  foreign.listen(0, foreignHost);
  await once(foreign, 'listening');
  foreignOrigin = `http://${foreignHost}:${foreign.address().port}`;
});

after(async () => {
  await context?.close();
  if (foreign) {
    foreign.close();
    await once(foreign, 'close');
  }
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// Serves a copy of the sample site through the server of kind; the harness stops the
// server when its stdin closes, so that the server cannot outlive this process.
async function startServer(kind) {
  const server = spawn('python3', [path.join(repo, 'tests/servers/harness.py'), 'serve', kind,
    program, '--port', '0', '--copy', '--watch-stdin'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: server.stdout });
  const [first] = await Promise.race([
    once(lines, 'line'),
    once(server, 'exit').then(() => { throw new Error(`the ${kind} harness ended early`); }),
  ]);
  return { server, formUrl: first, origin: new URL(first).origin };
}

async function stopServer(served) {
  if (served?.server && served.server.exitCode === null) {
    served.server.stdin.end();
    await once(served.server, 'exit');
  }
}

let formUrl;
let origin;

async function search(text) {
  await page.goto(formUrl);
  await page.fill('input[name="search"]', text);
  await Promise.all([page.waitForNavigation(), page.click('input[type="submit"]')]);
}

const errorPage = /An unrecoverable search error has occurred!/;

// A form of the other site that posts to the program on the server at programOrigin.
function foreignForm(programOrigin, enctype, fields) {
  const inputs = fields.map(([name, value]) => {
    const quote = (t) => t.replaceAll('&', '&amp;').replaceAll('"', '&quot;').replaceAll('<', '&lt;');
    return `<input type="hidden" name="${quote(name)}" value="${quote(value)}">`;
  }).join('\n');
  return `<html><body><form method="POST" action="${programOrigin}/cgi-bin/areasearch"` +
    ` enctype="${enctype}">\n${inputs}\n<input type="submit" value="Go"></form></body></html>`;
}

async function postFromOtherSite(enctype, fields) {
  foreignPage = foreignForm(origin, enctype, fields);
  await page.goto(`${foreignOrigin}/form.html`);
  await Promise.all([page.waitForNavigation(), page.click('input[type="submit"]')]);
}

for (const kind of ['lighttpd', 'apache', 'nginx']) {
  describe(`through ${kind}`, () => {
    let served;
    before(async () => {
      served = await startServer(kind);
      ({ formUrl, origin } = served);
      dialogs.length = 0;
    });
    after(async () => { await stopServer(served); });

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
      assert.equal(firstRow[1], '1997-03-14');
      assert.equal(firstRow[2], String(statSync(path.join(sampleFiles, 'qedit35.zip')).size));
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

    test('a text/plain form of another site gets the search-error page and runs no script',
      { timeout: 60000 }, async () => {
        // text/plain writes "name=value" and a raw CR LF: the request line the program reads,
        // with a title that carries a script.
        await postFromOtherSite('text/plain', [['search', 'editor&area=<script>alert(1)</script>' +
          '&listing=utils.htm&base=/&dir=areas']]);
        assert.equal(page.url(), `${origin}/cgi-bin/areasearch`);
        assert.match(await page.textContent('body'), errorPage);
        assert.equal(await page.evaluate(() => document.scripts.length), 0);
        assert.deepEqual(dialogs, []);
      });

    test('a form of another site with a foreign base URL gets the search-error page',
      { timeout: 60000 }, async () => {
        await postFromOtherSite('application/x-www-form-urlencoded', [['search', 'editor'],
          ['area', 'Utilities'], ['listing', 'utils.htm'], ['base', 'http://evil.example/'],
          ['dir', 'areas']]);
        assert.equal(page.url(), `${origin}/cgi-bin/areasearch`);
        assert.match(await page.textContent('body'), errorPage);
        assert.equal(await page.locator('a').count(), 0);
        assert.equal(await page.locator('base').count(), 0);
        assert.deepEqual(dialogs, []);
      });
  });
}
