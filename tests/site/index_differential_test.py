"""Site search with an index answers byte for byte what it answers without one.

Random sites (areas in several charsets and date orders, rows with references, tags,
non-ASCII and non-UTF-8 bytes) are indexed by areasearch-index; then random changes are made
between the index and the requests (an edited listing, a truncated one, a new area, a removed
one, a touched file, a changed charset), and random requests in every mode, format, sort and
since, GET and HEAD, are answered with the index and with it moved away. The answers must be
the same bytes. Then an index that is damaged, truncated, another SQLite database, of another
format or missing gives the live answer and one line for the operator.

Usage: index_differential_test.py PROGRAM AREASEARCH-INDEX [SITES]
"""

import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile

WORDS = ["zip", "arc", "editor", "Köln", "KÖLN", "K&ouml;ln", "K&#246;ln", "Straße", "STRASSE",
         "ＺＩＰ", "が", "か", "C++", "don't", "don&#8217;t", "demo", "intro", "DOS", "os/2",
         "a", "ab", "xy", "q", "3d", "gz", "tar.gz", "file", "files", "shareware", "free",
         "&lt;B&gt;", "naïve", "Œuvre", "ǅ", "ß", "“quoted”", "tab\there", "x" * 40]
# Bytes that are not UTF-8: the line is read in the area's charset.
RAW = [b"\x82\xe9t\xe9", b"\x94\x81", b"caf\xe9", b"\xff\xfe"]
DATES = ["1997-03-14", "03-14-97", "3/14/1997", "14.03.1997", "14 Mar 1997", "March 14, 1997",
         "2026-12-01", "2025-02-30", "01/02/03", "", "soon"]
SIZES = ["308", "1.5 KB", "12M", "3 gb", "", "big", "0"]
CHARSETS = ["windows-1252", "CP437", "CP850", "CP866"]


def phrase(rng, count):
    return " ".join(rng.choice(WORDS) for _ in range(count))


def listing(rng, rows):
    out = [b"<HTML><HEAD><TITLE>Area</TITLE>"]
    if rng.random() < 0.5:
        out.append(b'<BASE HREF="' + rng.choice([b"/files/", b"sub/", b"http://example.org/x/"]) +
                   b'">')
    out.append(b"</HEAD><BODY>")
    out.append(b"<TABLE BORDER>")
    out.append(b"<TR><TH>Name<TH>Date<TH>Size<TH>Description")
    for i in range(rows):
        name = rng.choice([phrase(rng, 1), "file%d.zip" % i, "%s %d.zip" % (rng.choice(WORDS), i)])
        target = name.replace(" ", "%20").encode("utf-8")
        if rng.random() < 0.1:
            target = b"dir/" + rng.choice(RAW) + b".zip"
        out.append(b"<TR>")
        out.append(b"<TD ALIGN=LEFT>")
        out.append(b'<A HREF="' + target + b'">' + name.encode("utf-8") + b"</A>")
        out.append(b"<TD ALIGN=CENTER>" + rng.choice(DATES).encode())
        out.append(b"<TD ALIGN=RIGHT>" + rng.choice(SIZES).encode())
        if rng.random() < 0.1:
            out.append(b"<TD>no description")
            continue
        out.append(b"<TD ALIGN=LEFT>")
        for _ in range(rng.randint(1, 3)):
            line = phrase(rng, rng.randint(1, 8)).encode("utf-8")
            if rng.random() < 0.15:
                line += b" " + rng.choice(RAW)
            if rng.random() < 0.2:
                line = b"<B>" + line + b"</B><BR>"
            out.append(line)
    out.append(b"</TABLE></BODY></HTML>")
    return b"\r\n".join(out) + b"\r\n"


def area_section(rng, number):
    lines = ["[area a%d]" % number, "title = Area %d" % number,
             "listing = areas/a%d.htm" % number, "url = /areas/a%d.htm" % number]
    if rng.random() < 0.5:
        lines.append("charset = " + rng.choice(CHARSETS))
    if rng.random() < 0.5:
        lines.append("dates = " + rng.choice(["ymd", "mdy", "dmy"]))
    return "\n".join(lines) + "\n"


def write_site(site, sections, max_bytes):
    head = "title = Random site\naddress = https://files.example.org\nindex = site.index\n"
    if max_bytes:
        head += "max_bytes = %d\n" % max_bytes
    with open(os.path.join(site, "site.conf"), "w", encoding="utf-8") as f:
        f.write(head + "".join(sections[n] for n in sorted(sections)))


def query(rng):
    parts = []
    terms = []
    for _ in range(rng.choice([0, 1, 1, 1, 2, 2, 3])):
        word = rng.choice(WORDS)
        if rng.random() < 0.4 and len(word) > 1:
            start = rng.randrange(len(word))
            word = word[start:start + rng.randint(1, 4)]
        if rng.random() < 0.15:
            word = '"' + word + " " + rng.choice(WORDS) + '"'
        terms.append(word)
    if terms:
        parts.append("q=" + "+".join(t.replace("&", "%26").replace("#", "%23").replace("+", "%2B")
                                     for t in terms))
    if rng.random() < 0.3:
        parts.append("in=" + rng.choice(["all", "desc", "name"]))
    if rng.random() < 0.4:
        parts.append("sort=" + rng.choice(["page", "new", "name", "size"]))
    if rng.random() < 0.3 or not terms:
        parts.append("since=" + rng.choice(["1997-01-01", "2000-01-01", "30d", "36500d"]))
    if rng.random() < 0.3:
        parts.append("format=" + rng.choice(["json", "atom", "html"]))
    if rng.random() < 0.15:
        parts.append("page=2")
    if rng.random() < 0.2:
        parts.append("area=a%d" % rng.randint(0, 3))
    return "&".join(parts)


def answer(program, site, query_string, method):
    done = subprocess.run([program], cwd=site, capture_output=True, env={
        "PATH": "/usr/bin:/bin", "TZ": "UTC", "REQUEST_METHOD": method,
        "QUERY_STRING": query_string, "AREASEARCH_SITE": "site.conf", "AREASEARCH_ROOT": "."})
    return done.returncode, done.stdout, done.stderr


def index_lines(stderr):
    return [line for line in stderr.splitlines() if line.startswith(b"site search: index ")]


def change(rng, site, sections, max_bytes):
    """One random change between the index and the requests; says which."""
    kind = rng.choice(["none", "edit", "truncate", "new", "remove", "touch", "charset"])
    numbers = sorted(sections)
    victim = rng.choice(numbers)
    path = os.path.join(site, "areas", "a%d.htm" % victim)
    if kind == "edit":
        with open(path, "wb") as f:
            f.write(listing(rng, rng.randint(0, 30)))
    elif kind == "truncate":
        size = os.path.getsize(path)
        os.truncate(path, rng.randint(0, size))
    elif kind == "new":
        number = max(numbers) + 1
        with open(os.path.join(site, "areas", "a%d.htm" % number), "wb") as f:
            f.write(listing(rng, rng.randint(0, 30)))
        sections[number] = area_section(rng, number)
    elif kind == "remove" and len(numbers) > 1:
        del sections[victim]
    elif kind == "touch":
        stat = os.stat(path)
        os.utime(path, ns=(stat.st_atime_ns, stat.st_mtime_ns + 1))
    elif kind == "charset":
        sections[victim] = sections[victim].replace("url =", "charset = CP866\nurl =") \
            if "charset" not in sections[victim] else sections[victim].replace("charset", "#")
    write_site(site, sections, max_bytes)
    return kind


def differential(program, indexer, sites, failures):
    rng = random.Random(int(os.environ.get("AREASEARCH_TEST_SEED", "32")))
    root = tempfile.mkdtemp(prefix="areasearch index.")
    try:
        for number in range(sites):
            site = os.path.join(root, "site %d" % number)
            os.makedirs(os.path.join(site, "areas"))
            sections = {}
            for area in range(rng.randint(1, 4)):
                with open(os.path.join(site, "areas", "a%d.htm" % area), "wb") as f:
                    f.write(listing(rng, rng.choice([0, 1, 5, 20, 60, 150])))
                sections[area] = area_section(rng, area)
            max_bytes = rng.choice([0, 0, 0, 2000, 6000])
            write_site(site, sections, max_bytes)
            done = subprocess.run([indexer, "site.conf"], cwd=site, capture_output=True)
            if done.returncode != 0:
                failures.append("site %d: areasearch-index gave %d: %r" % (
                    number, done.returncode, done.stderr))
                continue
            kind = "none" if number % 4 == 0 else change(rng, site, sections, max_bytes)
            for _ in range(8):
                query_string = query(rng)
                method = "HEAD" if rng.random() < 0.1 else "GET"
                indexed = answer(program, site, query_string, method)
                os.rename(os.path.join(site, "site.index"), os.path.join(site, "away.index"))
                live = answer(program, site, query_string, method)
                os.rename(os.path.join(site, "away.index"), os.path.join(site, "site.index"))
                if indexed[:2] != live[:2]:
                    failures.append("site %d (%s), %s %s: the answers differ:\n%r\n%r" % (
                        number, kind, method, query_string, indexed[1][-600:], live[1][-600:]))
                elif index_lines(indexed[2]):
                    failures.append("site %d: a working index got a line: %r" % (
                        number, indexed[2]))
    finally:
        shutil.rmtree(root, ignore_errors=True)


def spoiled_indexes(program, indexer, failures):
    """Indexes that cannot be used: the live answer and one line each."""
    rng = random.Random(7)
    root = tempfile.mkdtemp(prefix="areasearch index.")
    try:
        site = os.path.join(root, "site")
        os.makedirs(os.path.join(site, "areas"))
        sections = {0: area_section(rng, 0), 1: area_section(rng, 1)}
        for area in sections:
            with open(os.path.join(site, "areas", "a%d.htm" % area), "wb") as f:
                f.write(listing(rng, 400))
        write_site(site, sections, 0)
        subprocess.run([indexer, "site.conf"], cwd=site, check=True, capture_output=True)
        index = os.path.join(site, "site.index")
        with open(index, "rb") as f:
            good = f.read()
        os.rename(index, os.path.join(site, "good.index"))
        queries = ["q=zip", "q=k%C3%B6ln&sort=name", "since=1997-01-01&sort=new&format=json"]
        live = {q: answer(program, site, q, "GET") for q in queries}
        for q in queries:
            if len(index_lines(live[q][2])) != 1 or b"cannot be opened" not in live[q][2]:
                failures.append("a missing index: %r" % live[q][2])
        page = 4096

        def foreign():
            db = sqlite3.connect(index)
            db.execute("CREATE TABLE rows(row INTEGER PRIMARY KEY, name TEXT)")
            db.commit()
            db.close()

        def older():
            with open(index, "wb") as f:
                f.write(good)
            db = sqlite3.connect(index)
            db.execute("PRAGMA user_version = 0")
            db.commit()
            db.close()

        def write(data):
            with open(index, "wb") as f:
                f.write(data)

        spoils = {
            "truncated": lambda: write(good[:len(good) // 2]),
            "cut to a page": lambda: write(good[:page]),
            "empty": lambda: write(b""),
            "damaged header": lambda: write(b"SQLite format 2\0" + good[16:]),
            "damaged pages": lambda: write(good[:page] + b"\xff" * (len(good) - page)),
            "not a database": lambda: write(b"<HTML>\n" * 1000),
            "foreign": foreign,
            "older format": older,
            "a directory": lambda: os.mkdir(index),
        }
        for name, spoil in spoils.items():
            spoil()
            for q in queries:
                got = answer(program, site, q, "GET")
                lines = index_lines(got[2])
                if got[:2] != live[q][:2] or len(lines) != 1:
                    failures.append("%s index, %s: exit %d, lines %r, same answer: %s" % (
                        name, q, got[0], lines, got[1] == live[q][1]))
            if os.path.isdir(index):
                os.rmdir(index)
            else:
                os.remove(index)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    program = os.path.realpath(sys.argv[1])
    indexer = os.path.realpath(sys.argv[2])
    sites = int(sys.argv[3]) if len(sys.argv) > 3 else 120
    failures = []
    differential(program, indexer, sites, failures)
    spoiled_indexes(program, indexer, failures)
    for failure in failures[:20]:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
