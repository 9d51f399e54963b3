// Site search in Debian's Chromium, served by lighttpd with the guide's line that switches it
// on: a search typed into the site's own form finds rows by words with "+", "'", "&" and an
// accent, a result link downloads the file's bytes, the next-page link works, the stylesheet
// passes the pages' Content-Security-Policy, and axe-core (injected in a context that
// bypasses that policy, for this test only) finds nothing serious or critical on any page at
// 390 and 1280 px, light and dark; no page scrolls sideways at 390 px.
// The what's-new list and sorted searches are held to the same checks, and from 768 px up
// every label stays on the line of its control.
// Run from this directory with `node --test`.
//   AREASEARCH_PROGRAM    the built program (default: build/src/areasearch of the checkout)
//   AREASEARCH_SCREENSHOTS  when set, a directory where the what's-new page and a sorted
//                         search are saved at 390 and 1280 px, light and dark (the pictures
//                         of docs/site-search.md)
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
// A third area of files dated back from today, every fifth day: six in the last 30 days.
function daysAgo(n) {
  return new Date(Date.now() - n * 86400000).toISOString().slice(0, 10);
}
const freshRows = Array.from({ length: 10 }, (_, i) => [`fresh${i * 5}.zip`, daysAgo(i * 5),
  `${(i + 1) * 300} K`, `A new upload, ${i * 5} days old`]);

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
  const fresh = ['<HTML>', '<BODY>', '<TABLE>', '<TR>'];
  mkdirSync(path.join(docroot, 'areas/fresh'));
  for (const [name, date, size, description] of freshRows) {
    fresh.push('<TD ALIGN=LEFT>', `<A HREF="fresh/${name}" >${name}</A>`,
      `<TD ALIGN=CENTER>${date}`, `<TD ALIGN=RIGHT>${size}`, '<TD ALIGN=LEFT>', description, '<TR>');
    writeFileSync(path.join(docroot, 'areas/fresh', name), `the bytes of ${name}\n`);
  }
  fresh.push('</TABLE>', '</BODY>', '</HTML>');
  writeFileSync(path.join(docroot, 'areas/fresh.htm'), fresh.join('\r\n') + '\r\n');
  const siteFile = path.join(workdir, 'site.conf');
  writeFileSync(siteFile, readFileSync(path.join(repo, 'examples/site.conf'), 'utf8') +
    '\n[area mixed]\ntitle = Mixed bag\nlisting = htdocs/areas/mixed.htm\nurl = /areas/mixed.htm\n' +
    '\n[area fresh]\ntitle = New uploads\nlisting = htdocs/areas/fresh.htm\nurl = /areas/fresh.htm\n');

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
      '?q=x&area=nope', '?since=30d&sort=new', '?q=paging&sort=name&page=2',
      '?q=zip&sort=size&area=utils&area=fresh', '?q=editor+nowhere&area=utils'];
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

test("the what's-new link lists the last 30 days newest first, with each row's area",
  { timeout: 120000 }, async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(base);
    await Promise.all([page.waitForNavigation(), page.click('text=New in the last 30 days')]);
    assert.deepEqual(await names(page),
      ['fresh0.zip', 'fresh5.zip', 'fresh10.zip', 'fresh15.zip', 'fresh20.zip', 'fresh25.zip',
        'fresh30.zip']);
    assert.deepEqual(await page.$$eval('td.area', (cells) => [...new Set(cells.map((c) =>
      c.textContent))]), ['New uploads']);
    assert.match(await page.textContent('.since'), new RegExp(`Counting from ${daysAgo(30)}`));
    // Sorted by size across the areas chosen, and the form keeps both areas.
    await page.goto(base + '?q=zip&sort=size&area=fresh&area=utils');
    assert.equal((await names(page))[0], 'fresh45.zip');
    assert.equal(await page.$eval('#area option:checked', (o) => o.textContent), 'these 2 areas');
    await Promise.all([page.waitForNavigation(), page.click('button[type="submit"]')]);
    assert.match(page.url(), /area=fresh&area=utils/);
    await context.close();
  });

test('from 768 px up every label stays on the line of its control', { timeout: 120000 },
  async () => {
    for (const width of [768, 1024, 1280]) {
      const context = await browser.newContext({ viewport: { width, height: 900 } });
      const page = await context.newPage();
      await page.goto(base + '?q=editor');
      const apart = await page.$$eval('label[for]', (labels) => labels.map((label) => {
        const control = document.getElementById(label.htmlFor);
        const a = label.getBoundingClientRect();
        const b = control.getBoundingClientRect();
        return Math.abs((a.top + a.bottom) / 2 - (b.top + b.bottom) / 2) > b.height / 2
          ? label.htmlFor : null;
      }).filter(Boolean));
      assert.deepEqual(apart, [], `labels off their control's line at ${width} px`);
      await context.close();
    }
  });

test('the pictures of the guide', { skip: !process.env.AREASEARCH_SCREENSHOTS, timeout: 120000 },
  async () => {
    const out = process.env.AREASEARCH_SCREENSHOTS;
    mkdirSync(out, { recursive: true });
    const shots = [['whats-new', '?since=30d&sort=new'], ['sorted', '?q=zip&sort=size'],
      ['results', '?q=editor']];
    for (const width of [390, 1280]) {
      for (const colorScheme of ['light', 'dark']) {
        const context = await browser.newContext({ viewport: { width, height: 800 }, colorScheme });
        const page = await context.newPage();
        for (const [name, query] of shots) {
          await page.goto(base + query);
          await page.screenshot({ path: path.join(out, `site-search-${name}-${width}-${colorScheme}.png`) });
        }
        await context.close();
      }
    }
  });
