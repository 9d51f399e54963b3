"""The Atom feed behind a real web server, read by a real feed reader's parser.

Usage: site_feed_test.py PROGRAM

The sample site, with an address, behind lighttpd. The feed of a search and the what's-new
feed are fetched as a reader polls them and parsed with Debian's python3-feedparser (run by
Debian's own /usr/bin/python3, where the package lives): the feed must be well-formed, and
its entries must be the JSON answer's dated, linked results, newest first, in the same
order, with the same names, absolute links and days. A second poll with the ETag the first
one got is answered 304 with no body.
"""

import http.client
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ADDRESS = "https://files.example.org"

PARSE = r"""
import json, sys, feedparser
feed = feedparser.parse(sys.stdin.buffer.read())
print(json.dumps({
    "bozo": bool(feed.bozo), "error": str(feed.get("bozo_exception", "")),
    "version": feed.version, "title": feed.feed.get("title"),
    "self": [l.href for l in feed.feed.get("links", []) if l.rel == "self"],
    "alternate": [l.href for l in feed.feed.get("links", []) if l.rel == "alternate"],
    "updated": feed.feed.get("updated"),
    "entries": [{"title": e.title, "link": e.link, "id": e.id, "updated": e.updated,
                 "summary": e.get("summary", ""),
                 "category": [t.term for t in e.get("tags", [])]} for e in feed.entries],
}))
"""


def get(port, path, headers=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        conn.request("GET", path, headers=dict(headers or {}, Connection="close"))
        resp = conn.getresponse()
        return resp.status, {k.lower(): v for k, v in resp.getheaders()}, resp.read()
    finally:
        conn.close()


def check(port, query, failures):
    status, headers, feed_bytes = get(port, "/cgi-bin/areasearch?" + query + "&format=atom")
    if status != 200 or headers.get("content-type") != "application/atom+xml; charset=utf-8":
        failures.append(f"{query}: status {status}, type {headers.get('content-type')}")
        return
    parsed = json.loads(subprocess.run(["/usr/bin/python3", "-c", PARSE], input=feed_bytes,
                                       capture_output=True, check=True).stdout)
    _, _, json_bytes = get(port, "/cgi-bin/areasearch?" + query + "&sort=new&format=json")
    answer = json.loads(json_bytes)
    wanted = [r for r in answer["results"] if r["url"] is not None and r["day"] is not None]
    if parsed["bozo"] or parsed["version"] != "atom10":
        failures.append(f"{query}: not a well-formed Atom 1.0 feed: {parsed['error']}")
    if not wanted:
        failures.append(f"{query}: the JSON answer holds no dated, linked row")
    got = [(e["title"], e["link"], e["updated"][:10]) for e in parsed["entries"]]
    want = [(r["name"], ADDRESS + r["url"] if r["url"].startswith("/") else r["url"], r["day"])
            for r in wanted]
    if got != want:
        failures.append(f"{query}: entries {got} want {want}")
    for entry, row in zip(parsed["entries"], wanted):
        if entry["id"] != entry["link"].split("#")[0] + "#" + row["day"]:
            failures.append(f"{query}: id {entry['id']}")
        if entry["summary"] != "\n".join(row["description"]):
            failures.append(f"{query}: summary {entry['summary']!r}")
        if entry["category"] != [row["area"]]:
            failures.append(f"{query}: category {entry['category']}")
    if parsed["self"] != [ADDRESS + "/cgi-bin/areasearch?" + query + "&format=atom"]:
        failures.append(f"{query}: self link {parsed['self']}")
    # A reader's second poll.
    again, _, body = get(port, "/cgi-bin/areasearch?" + query + "&format=atom",
                         {"If-None-Match": headers.get("etag", "")})
    if again != 304 or body:
        failures.append(f"{query}: second poll got {again} and {len(body)} bytes")


def main():
    program = sys.argv[1]
    with open(harness.SAMPLE_SITE_FILE, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("short_title = Sample areas\n",
                        "short_title = Sample areas\naddress = " + ADDRESS + "\n")
    handle, site_file = tempfile.mkstemp(suffix=".conf")
    with os.fdopen(handle, "w", encoding="utf-8") as f:
        f.write(text)
    site = harness.Site(program, site_search=True, site_file=site_file)
    os.remove(site_file)
    server = None
    failures = []
    try:
        server = harness.start_server("lighttpd", site)
        for query in ("q=editor", "q=dos+text", "since=1997-01-01"):
            check(server.port, query, failures)
    finally:
        logs = server.logs() if server else ""
        left = server.stop() if server else []
        site.remove()
    if left:
        failures.append(f"left running: {left}")
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        print(logs, file=sys.stderr)
        return 1
    print("feed: 3 feeds read as the JSON answers give them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
