// Site search's row links held to node's own URL parser (WHATWG's), through the program:
// each target, written in a listing, against an https base and against a path base.
//   node links_test.mjs AREASEARCH
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const program = resolve(process.argv[2]);
const origin = "https://files.example.org";
const pathBase = "/areas/utils.htm";
const httpsBase = origin + pathBase;

// Targets as a listing writes them (between the anchor's double quotes).
const targets = [
  "x.zip",
  "../demos/./x.zip",
  "/files/x.zip",
  "sub\\x.zip",
  "..//evil.example/x.zip",
  "%2e%2e//evil.example/x.zip",
  "/.//evil.example/x.zip",
  ".//evil.example/x.zip",
  "..//..//evil.example/x",
  "/..//evil.example/x",
  "..\\\\evil.example\\x",
  "//Mirror.Example.org/x.zip",
  "HTTPS://EX.org:443/x",
  "http://h.example:80/a/../b",
  "http://a%22b/",
  "http://a'b`c{d}/x",
  "http://a%25b/",
  "http://a^b/",
  "http://a|b/",
  "http://a%7Fb/",
  "?q=1",
  "#top",
  "my file.zip",
];

function expectedLink(target, base) {
  try {
    return new URL(target, base).href;
  } catch {
    return null;
  }
}

const dir = mkdtempSync(join(tmpdir(), "areasearch links "));
let failures = 0;
try {
  mkdirSync(join(dir, "areas"));
  const rows = targets
    .map((t) =>
      ["<TR>", "<TD ALIGN=LEFT>", `<A HREF="${t}" >name</A>`, "<TD ALIGN=CENTER>1997-03-01",
       "<TD ALIGN=RIGHT>1", "<TD ALIGN=LEFT>", "linkcase"].join("\r\n"))
    .join("\r\n");
  writeFileSync(join(dir, "areas", "utils.htm"),
                `<HTML>\r\n<TABLE>\r\n${rows}\r\n<TR>\r\n</TABLE>\r\n`);
  writeFileSync(join(dir, "site.conf"),
                `title = T\n[area path]\ntitle = P\nlisting = areas/utils.htm\nurl = ${pathBase}\n` +
                `[area https]\ntitle = H\nlisting = areas/utils.htm\nurl = ${httpsBase}\n`);
  const out = execFileSync(program, [], {
    cwd: dir,
    env: { REQUEST_METHOD: "GET", QUERY_STRING: "q=linkcase&format=json",
           AREASEARCH_SITE: "site.conf", AREASEARCH_ROOT: "areas" },
  }).toString("utf8");
  const results = JSON.parse(out.slice(out.indexOf("\r\n\r\n") + 4)).results;
  if (results.length !== 2 * targets.length) {
    throw new Error(`${results.length} results for ${2 * targets.length} rows`);
  }
  targets.forEach((target, i) => {
    const fail = (what) => {
      failures++;
      console.log(`FAILED ${JSON.stringify(target)}: ${what}`);
    };
    // Against an https base: exactly node's URL, or no link where node refuses.
    const theirs = expectedLink(target, httpsBase);
    const ours = results[targets.length + i].url;
    if (ours !== theirs) fail(`https base: ${ours} vs ${theirs}`);
    // Against a path base: a link that the browser resolves, on the page's own host, to
    // the same URL; a path stays a path.
    const viaPath = results[i].url;
    const wanted = theirs;
    const got = viaPath === null ? null : expectedLink(viaPath, httpsBase);
    if (got !== wanted) fail(`path base: ${viaPath} gives ${got}, not ${wanted}`);
    const sameHost = wanted !== null && new URL(wanted).host === new URL(origin).host;
    if (sameHost && !viaPath.startsWith("/")) fail(`path base: ${viaPath} is no path`);
    if (sameHost && viaPath.startsWith("//")) fail(`path base: ${viaPath} names a host`);
  });
} finally {
  rmSync(dir, { recursive: true, force: true });
}
if (failures) process.exit(1);
console.log(`${targets.length} targets, each against two bases, as node's URL parser gives them`);
