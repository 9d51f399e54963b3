"""The index engines that bench/growth.py measures beside site search, on the same rows.

Each engine gets the rows of a bench page (bench/make_listing, regular shape) as
site search shows them: the name (the anchor's text), the date cell, the size cell
and the description lines; COPIES times over, as the growth sites name one page
COPIES times as COPIES areas.

  SQLite FTS5: a trigram table over the name and the description (so that a word
  is found inside longer words, as site search finds it) and a table of days with
  an index for what's new; queried by the sqlite3 program, one process per query.
  Xapian Omega: a database written by scriptindex (whole words, not substrings),
  queried by the omega CGI program, one process per query.

Usage (the builds, each run as a process of its own so that its time and peak
memory are its own):
  python3 bench/growth_peers.py fts5 DATABASE PAGE COPIES
  python3 bench/growth_peers.py xapian-input DUMP PAGE
"""
import os
import sqlite3
import sys

SQLITE = "/usr/bin/sqlite3"
SCRIPTINDEX = "/usr/bin/scriptindex"
OMEGA = "/usr/lib/cgi-bin/omega/omega"

# How scriptindex turns one record of the dump into a document: the name and the
# description as searchable words, the day (YYYYMMDD) in value slot 0 for sorting
# and for Omega's date range.
XAPIAN_SCRIPT = """name : field indexnopos
description : field indexnopos
date size : field
day : field value=0
"""
# What omega writes for a query: the estimated count and the page's rows.
OMEGA_TEMPLATE = ("$msize\n$hitlist{$field{name}\t$field{date}\t$field{size}\t"
                  "$field{description}\n}")


def page_rows(page):
    """The rows of a regular bench page: (name, date cell, size cell, description
    lines, day as YYYY-MM-DD or None)."""
    with open(page, "rb") as f:
        lines = f.read().decode("utf-8", "replace").split("\r\n")
    rows = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.startswith("<A HREF=\""):
            i += 1
            continue
        name = line[line.index("\">") + 2:line.rindex("</A>")]
        date = lines[i + 1][len("<TD ALIGN=CENTER>"):]
        size = lines[i + 2][len("<TD ALIGN=RIGHT>"):]
        i += 4  # past the description's cell
        description = []
        while lines[i] not in ("<TR>", "</TABLE>"):
            description.append(lines[i])
            i += 1
        rows.append((name, date, size, description, day_of(date)))
    return rows


def day_of(date):
    """make_listing's MM-DD-YY as YYYY-MM-DD, a two-digit year read as site search
    reads it (19YY from 80, else 20YY)."""
    month, day, year = date.split("-")
    year = int(year)
    return "%04d-%s-%s" % (year + (1900 if year >= 80 else 2000), month, day)


def build_fts5(database, page, copies):
    rows = page_rows(page)
    part = database + ".part"
    if os.path.exists(part):
        os.remove(part)
    db = sqlite3.connect(part)
    db.executescript("""
        PRAGMA journal_mode = OFF;
        PRAGMA synchronous = OFF;
        CREATE VIRTUAL TABLE rows USING fts5(
            name, description, area UNINDEXED, date UNINDEXED, size UNINDEXED,
            tokenize = 'trigram');
        CREATE TABLE days(id INTEGER PRIMARY KEY, day TEXT);
    """)
    rowid = 0
    for area in range(1, copies + 1):
        batch, days = [], []
        for name, date, size, description, day in rows:
            rowid += 1
            batch.append((rowid, name, "\n".join(description), "a%d" % area, date, size))
            days.append((rowid, day))
        db.executemany("INSERT INTO rows(rowid, name, description, area, date, size) "
                       "VALUES (?, ?, ?, ?, ?, ?)", batch)
        db.executemany("INSERT INTO days(id, day) VALUES (?, ?)", days)
        db.commit()
    # The index is made once and then only read: its segments merged into one.
    db.execute("INSERT INTO rows(rows) VALUES ('optimize')")
    db.execute("CREATE INDEX days_by_day ON days(day)")
    db.commit()
    db.close()
    os.rename(part, database)


def fts5_sql(word=None, since=None):
    """The statements of one answer: the count, then the first page of 100 rows."""
    fields = "r.area, r.name, r.date, r.size, r.description"
    if word is not None:
        match = "rows MATCH '\"%s\"'" % word
        return ("SELECT count(*) FROM rows WHERE %s; SELECT %s FROM rows AS r WHERE %s "
                "LIMIT 100;" % (match, fields, match.replace("rows MATCH", "r.rows MATCH")))
    # CROSS JOIN keeps the days outside, so that the rows are taken in the order of the
    # index of days (the planner would otherwise scan every row of the text table).
    return ("SELECT count(*) FROM days WHERE day >= '%s'; SELECT %s FROM days AS d "
            "CROSS JOIN rows AS r ON r.rowid = d.id WHERE d.day >= '%s' ORDER BY d.day DESC "
            "LIMIT 100;" % (since, fields, since))


def write_xapian_input(dump, page):
    """One record per row in scriptindex's format (field=value lines, a blank line
    between records); a description's further lines are continuation lines."""
    part = dump + ".part"
    with open(part, "w", encoding="utf-8") as out:
        for name, date, size, description, day in page_rows(page):
            out.write("name=%s\ndate=%s\nsize=%s\n" % (name, date, size))
            out.write("description=" + "\n=".join(description) + "\n")
            out.write("day=%s\n\n" % (day or "").replace("-", ""))
    os.rename(part, dump)


def omega_setup(directory):
    """Omega's configuration file, its template and its log directory in
    DIRECTORY, whose databases are its subdirectories; gives the file's path."""
    templates = os.path.join(directory, "templates")
    os.makedirs(templates, exist_ok=True)
    os.makedirs(os.path.join(directory, "log"), exist_ok=True)
    os.makedirs(os.path.join(directory, "databases"), exist_ok=True)
    with open(os.path.join(templates, "query"), "w") as f:
        f.write(OMEGA_TEMPLATE)
    config = os.path.join(directory, "omega.conf")
    with open(config, "w") as f:
        f.write("database_dir %s\ntemplate_dir %s\nlog_dir %s\n" % (
            os.path.join(directory, "databases"), templates, os.path.join(directory, "log")))
    with open(os.path.join(directory, "index.script"), "w") as f:
        f.write(XAPIAN_SCRIPT)
    return config


def omega_query(database, word=None, since=None):
    """omega's QUERY_STRING for one answer of 100 rows: a word, or what's new
    since a day, newest first."""
    if word is not None:
        return "DB=%s&P=%s&HITSPERPAGE=100" % (database, word)
    return "DB=%s&DATEVALUE=0&START=%s&SORT=0&HITSPERPAGE=100" % (
        database, since.replace("-", ""))


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "fts5":
        build_fts5(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif len(sys.argv) == 4 and sys.argv[1] == "xapian-input":
        write_xapian_input(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
