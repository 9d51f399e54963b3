// Site search in Debian's Chromium, served by lighttpd with the guide's line that switches it
// on: a search typed into the site's own form finds rows by words with "+", "'", "&" and an
// accent, a result link downloads the file's bytes, the next-page link works, the stylesheet
// passes the pages' Content-Security-Policy, and axe-core (injected in a context that
// bypasses that policy, for this test only) finds nothing serious or critical on any page at
// 390 and 1280 px, light and dark; no page scrolls sideways at 390 px.
// Run from this directory with `node --test`.
//   AREASEARCH_PROGRAM    the built program (default: build/src/areasearch of the checkout)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const program = path.resolve(process.env.AREASEARCH_PROGRAM ?? path.join(repo, 'build/src/areasearch'));
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// A second area beside the sample one: rows whose texts hold "+", "'", "&" and an accent,
// and 150 rows of one word, for the pages.
function row(target, name, description) {
  return ['<TD ALIGN=LEFT>', `<A HREF="${target}" >${name}</A>`, '<TD ALIGN=CENTER>1997-03-01',
    '<TD ALIGN=RIGHT>1234', '<TD ALIGN=LEFT>', description, '<TR>'];
}
const specialRows = [
  ['cpp-kit.zip', 'Tools for C++ programmers'],
  ['rnb.zip', 'R&amp;B samples, in WAV'],
  ['dont.zip', "Don't panic: a guide to the galaxy"],
  ['K%C3%B6ln.zip', 'Stadtplan von K&ouml;ln'],
];
const pagingRows = Array.from({ length: 150 }, (_, i) => [`page${i}.zip`, `paging row ${i}`]);

let workdir;
let browser;
let server;
let base;

before(async () => {
  workdir = mkdtempSync(path.join(tmpdir(), 'areasearch site browser.'));
  const docroot = path.join(workdir, 'htdocs');
  cpSync(path.join(repo, 'examples/htdocs'), docroot, { recursive: true });
  const lines = ['<HTML>', '<BODY>', '<TABLE>', '<TR>'];
  mkdirSync(path.join(docroot, 'areas/mixed'));
  for (const [target, description] of [...specialRows, ...pagingRows]) {
    lines.push(...row(`mixed/${target}`, decodeURIComponent(target), description));
    writeFileSync(path.join(docroot, 'areas/mixed', decodeURIComponent(target)),
      `the bytes of ${target}\n`);
  }
  lines.push('</TABLE>', '</BODY>', '</HTML>');
  writeFileSync(path.join(docroot, 'areas/mixed.htm'), lines.join('\r\n') + '\r\n');
  const siteFile = path.join(workdir, 'site.conf');
  writeFileSync(siteFile, readFileSync(path.join(repo, 'examples/site.conf'), 'utf8') +
    '\n[area mixed]\ntitle = Mixed bag\nlisting = htdocs/areas/mixed.htm\nurl = /areas/mixed.htm\n');

  server = spawn('python3', [path.join(repo, 'tests/servers/harness.py'), 'serve', 'lighttpd',
    program, '--port', '0', '--site-search', '--docroot', docroot, '--site-file', siteFile,
    '--watch-stdin'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const urls = createInterface({ input: server.stdout });
  const [first] = await Promise.race([
    once(urls, 'line'),
    once(server, 'exit').then(() => { throw new Error('the lighttpd harness ended early'); }),
  ]);
  base = new URL('/cgi-bin/areasearch', first).href;
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
});

after(async () => {
  await browser?.close();
  if (server && server.exitCode === null) {
    server.stdin.end();
    await once(server, 'exit');
  }
  if (workdir) rmSync(workdir, { recursive: true, force: true });
});

async function typeSearch(page, text) {
  await page.goto(base);
  await page.fill('#q', text);
  await Promise.all([page.waitForNavigation(), page.click('button[type="submit"]')]);
}

const names = (page) => page.$$eval('td.name', (cells) => cells.map((c) => c.textContent));

test('typed searches find rows by "+", "\'", "&" and an accent; links download the bytes; pages',
  { timeout: 120000 }, async () => {
    const context = await browser.newContext({ acceptDownloads: true });
    const page = await context.newPage();
    const refused = [];
    page.on('console', (message) => {
      if (/Content Security Policy|Refused to/.test(message.text())) refused.push(message.text());
    });
    for (const [typed, name] of [['C++', 'cpp-kit.zip'], ["don't", 'dont.zip'],
      ['R&B', 'rnb.zip'], ['köln', 'Köln.zip'], ['KÖLN', 'Köln.zip']]) {
      await typeSearch(page, typed);
      assert.deepEqual(await names(page), [name], `the search for ${typed}`);
      assert.equal(await page.inputValue('#q'), typed);
      assert.ok((await page.$$('mark')).length >= 1, `a mark for ${typed}`);
    }
    // The stylesheet is the one the policy allows: its colours are applied.
    const button = await page.$eval('button', (b) => getComputedStyle(b).backgroundColor);
    assert.equal(button, 'rgb(11, 79, 156)');
    assert.deepEqual(refused, []);

    // The result link downloads the file's bytes.
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('td.name a')]);
    assert.equal(readFileSync(await download.path(), 'utf8'), 'the bytes of K%C3%B6ln.zip\n');

    // 150 matches: 100 on the first page, the next-page link to the other 50 and back.
    await typeSearch(page, 'paging');
    assert.equal((await names(page)).length, 100);
    assert.match(await page.textContent('.count'), /150 files found/);
    await Promise.all([page.waitForNavigation(), page.click('a[rel="next"]')]);
    assert.equal((await names(page)).length, 50);
    assert.equal((await names(page))[0], 'page100.zip');
    await Promise.all([page.waitForNavigation(), page.click('a[rel="prev"]')]);
    assert.equal((await names(page))[0], 'page0.zip');
    await context.close();
  });

test('axe-core finds nothing serious or critical; no sideways scrolling at 390 px',
  { timeout: 240000 }, async () => {
    const pages = ['', '?q=editor', '?q=paging', '?q=nothing+at+all', '?q=x&in=everything',
      '?q=x&area=nope'];
    for (const width of [390, 1280]) {
      for (const colorScheme of ['light', 'dark']) {
        const context = await browser.newContext({
          bypassCSP: true, viewport: { width, height: 900 }, colorScheme,
        });
        const page = await context.newPage();
        for (const query of pages) {
          const where = `${query || 'the search page'} at ${width} px, ${colorScheme}`;
          await page.goto(base + query);
          await page.addScriptTag({ content: axeSource });
          const violations = await page.evaluate(async () => (await window.axe.run()).violations
            .filter((v) => v.impact === 'serious' || v.impact === 'critical')
            .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
          assert.deepEqual(violations, [], where);
          const [scroll, client] = await page.evaluate(() =>
            [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
          assert.ok(scroll <= client, `${where} scrolls sideways: ${scroll} > ${client}`);
        }
        await context.close();
      }
    }
  });
