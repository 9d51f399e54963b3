"""Areas made by areasearch-listing, searched through lighttpd: every result link downloads the
file's own bytes, and so does every link of the listing page itself.

Usage: listing_server_test.py PROGRAM AREASEARCH_LISTING

The areas are the description-file fixtures of tests/tools/listing (FILES.BBS in CP437 and
CP866, DESCRIPT.ION in UTF-8; names with blanks, "&" and "%"), put beside the sample area
in a copy of the sample site, each listing page written by the tool.
"""

import html
import http.client
import os
import re
import shutil
import subprocess
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

FIXTURES = os.path.join(harness.REPO, "tests", "tools", "listing")
# Each area: the tool's options, and words that together find every described file.
AREAS = {
    "comms": ([], [b"zmodem", b"hayes", b"caf", b"row", b"fossil"]),
    "photos": ([], [b"zmodem", b"flyer", b"caf"]),
    "cyrillic": (["--charset", "CP866"], [b"zmodem", b"norton"]),
}
RESULT_LINK = re.compile(rb'<A HREF="([^"]*)" >')
PAGE_LINK = re.compile(rb'<A HREF="([^"]*)">')


def get(port, path, method="GET", body=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        headers = {"Connection": "close"}
        if body is not None:
            headers["Content-Type"] = "application/x-www-form-urlencoded"
        conn.request(method, path, body=body, headers=headers)
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


def browser_path(href, base):
    """The path a browser asks for: attribute entities decoded, "\\" read as "/" (as browsers
    do in http URLs), resolved against the base."""
    url = html.unescape(href.decode("ascii")).replace("\\", "/")
    return urllib.parse.urljoin(base, url)


def file_of(site, path):
    return os.path.join(site.docroot, *[urllib.parse.unquote_to_bytes(p).decode("utf-8", "surrogateescape")
                                        for p in path.lstrip("/").split("/")])


def make_areas(site, listing):
    for area, (options, _) in AREAS.items():
        folder = os.path.join(site.docroot, "areas", area)
        shutil.copytree(os.path.join(FIXTURES, area), folder)
        os.chmod(folder, 0o755)
        for name in os.listdir(folder):
            os.chmod(os.path.join(folder, name), 0o644)
        done = subprocess.run([listing, *options, folder], capture_output=True, timeout=30)
        if done.returncode not in (0, 1):
            raise RuntimeError(f"{area}: areasearch-listing exits {done.returncode}: {done.stderr}")
        page = os.path.join(site.docroot, "areas", area + ".htm")
        with open(page, "wb") as f:
            f.write(done.stdout)
        os.chmod(page, 0o644)


def check_links(server, site):
    failures, downloads = [], 0
    for area, (_, words) in AREAS.items():
        reached = set()
        for word in words:
            body = (b"search=" + word + b"&area=T&listing=" + area.encode() +
                    b".htm&base=%2F&dir=areas")
            status, page = get(server.port, "/cgi-bin/areasearch", "POST", body)
            links = RESULT_LINK.findall(page)
            if status != 200 or not links:
                failures.append(f"{area}: a search for {word!r}: status {status}, no results")
            for href in links:
                path = browser_path(href, "http://127.0.0.1/")
                path = urllib.parse.urlsplit(path).path
                status, got = get(server.port, path)
                with open(file_of(site, path), "rb") as f:
                    want = f.read()
                downloads += 1
                reached.add(path)
                if status != 200 or got != want:
                    failures.append(f"{area}: {href!r} -> {path}: status {status}, "
                                    f"{len(got)} bytes, want the file's {len(want)}")
        # The listing page's own links, resolved against the page's URL.
        page_url = f"http://127.0.0.1/areas/{area}.htm"
        status, listing_page = get(server.port, f"/areas/{area}.htm")
        for href in PAGE_LINK.findall(listing_page):
            path = urllib.parse.urlsplit(browser_path(href, page_url)).path
            status, got = get(server.port, path)
            with open(file_of(site, path), "rb") as f:
                want = f.read()
            downloads += 1
            if status != 200 or got != want:
                failures.append(f"{area}: the page's link {href!r}: status {status}")
        if not reached:
            failures.append(f"{area}: no result link")
    return failures, downloads


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, listing = argv[1], argv[2]
    site = harness.Site(program)
    server = None
    failures, left, logs, downloads = [], [], "", 0
    try:
        make_areas(site, listing)
        server = harness.start_server("lighttpd", site)
        failures, downloads = check_links(server, site)
    finally:
        if server:
            left = server.stop()
            logs = server.logs()
        site.remove()
    if left:
        failures.append(f"processes left running: {left}")
    if failures:
        print("listing areas through lighttpd: FAILED", *failures, sep="\n  ")
        print(logs)
        return 1
    print(f"listing areas through lighttpd: {downloads} links, each downloaded the file's bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
