"""Posts the sample form to areasearch behind a real web server and checks what arrives.

Usage: server_test.py KIND PROGRAM      (KIND: lighttpd, apache or nginx)

For every case the page that the browser receives must be the bytes that the program writes
when it is run directly with the same standard input, working directory and allowed root,
less the CGI header, which the server turns into its own status line and headers.
"""

import http.client
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import area_files  # noqa: E402
import harness  # noqa: E402

CGI_HEADER = b"Content-type: text/html\r\n\r\n"
FORM_TAIL = b"&area=Utilities&listing=utils.htm&base=%2F&dir=areas"


# What every server answers to a body over the configured cap.
OVER_CAP = {"lighttpd": 413, "apache": 413, "nginx": 413}


def form(search, tail=FORM_TAIL):
    return b"search=" + search + tail


# Each case: name, method, query string (GET) or body (POST), the page expected, and the
# servers that answer with an error status of their own instead of the page.
# "results", "not found" and "error" are the three pages; "failure" the failure report.
CASES = [
    ("form, a word that matches", "POST", form(b"editor"), "results"),
    ("form, two words", "POST", form(b"hex+editor"), "results"),
    ("form, a word that matches nothing", "POST", form(b"spreadsheet"), "not found"),
    ("form, empty search text", "POST", form(b""), "not found"),
    ("listing that does not exist", "POST",
     b"search=editor&area=Utilities&listing=nosuch.htm&base=%2F&dir=areas", "error"),
    ("empty body", "POST", b"", "error"),
    ("body without fields", "POST", b"hello", "error"),
    ("markup and quotes in every field", "POST",
     b'search=<script>alert("x")</script>\'&area=<b>"U"</b>&listing=utils.htm'
     b'&base=%2F"><script>alert(1)</script>&dir=areas', "not found"),
    ("escaped markup in the search text", "POST", form(b"%3Cscript%3Ealert%281%29%3C%2Fscript%3E"),
     "not found"),
    ("listing outside the document root", "POST",
     b"search=editor&area=Utilities&listing=utils.htm&base=%2F&dir=..%2Foutside", "error"),
    # The allowed root is the directory of the areas, not the whole document root.
    ("a page of the document root outside the areas", "POST",
     b"search=form&area=Utilities&listing=index.html&base=%2F&dir=areas%2F..", "error"),
    ("absolute path to a system file", "POST",
     b"search=root&area=Utilities&listing=passwd&base=%2F&dir=%2Fetc", "error"),
    # Under an allowed root a wildcard is refused, so that no visitor can probe names.
    ("wildcard listing name", "POST",
     b"search=editor&area=Utilities&listing=u*.htm&base=%2F&dir=areas", "error"),
    ("control and high bytes", "POST",
     b"search=\x00\x01\xff\xfe\x7f&area=\xe4\xf6\xfc\x00&listing=utils.htm&base=%2F&dir=areas",
     "not found"),
    ("byte 26 ends the request", "POST", form(b"editor") + b"\x1a&more=1", "results"),
    ("CR LF and a second line", "POST", form(b"editor") + b"\r\nsearch=disk" + FORM_TAIL,
     "results"),
    ("line feed at the end", "POST", form(b"editor") + b"\n", "error"),
    ("long search text under the 64 KB cap", "POST", form(b"x" * 60000), "not found"),
    # Every configuration caps a body at 64 KB: the server answers 413 itself.
    ("search text over the 64 KB cap", "POST", form(b"x" * 200000), "not found", OVER_CAP),
    # The program reads its one line and ends without reading the rest of the body.
    # fcgiwrap may then fail writing the rest to the program and answer 502, or have written
    # it all into the pipe first and pass the page: a race between the two.
    ("body after the line, under the cap", "POST", form(b"disk") + b"\r\n" + b"y" * 60000,
     "results", {"nginx": (200, 502)}),
    ("body after the line, over the cap", "POST", form(b"disk") + b"\r\n" + b"y" * 300000,
     "results", OVER_CAP),
    ("GET with the form's fields", "GET", b"search=editor" + FORM_TAIL, "error"),
    ("GET without a query", "GET", b"", "error"),
]

# Marks of each page, to tell them apart in the report.
PAGE_MARKS = [
    ("results", b"matching file descriptions"),
    ("not found", b"Target not found"),
    ("error", b"An unrecoverable search error has occurred!"),
    ("failure", b"Exception EInOutError in module areasearch"),
]

# Requests whose search-error page leaves a line for the operator, which must reach the
# server's error log: name, extra request headers, the body, and a text of the line (without
# backslashes, which Apache doubles in its log).
LOG_CASES = [
    ("a post from another site", {"Origin": "http://evil.example"}, form(b"editor"),
     b"request from another site refused: origin http://evil.example"),
    ("a listing that does not exist", {},
     b"search=editor&area=Utilities&listing=nosuch.htm&base=%2F&dir=areas",
     b"nosuch.htm is missing"),
    ("a wildcard under the allowed root", {},
     b"search=editor&area=Utilities&listing=u*.htm&base=%2F&dir=areas",
     b"u*.htm refused: \"*\" and \"?\" are not allowed under the allowed root"),
    ("a listing outside the allowed root", {},
     b"search=root&area=Utilities&listing=passwd&base=%2F&dir=%2Fetc",
     b"refused: /etc/passwd lies outside the allowed root"),
]

# Where each server of the guide keeps the program's standard error, in the site directory.
ERROR_LOGS = {"lighttpd": "var/lighttpd-cgi-stderr.log", "apache": "var/apache2-error.log",
              "nginx": "var/nginx-error.log"}

STATIC_FILES = ["index.html", "areas/utils.htm", "areas/utils/qedit35.zip"]


def page_kind(page):
    for kind, mark in PAGE_MARKS:
        if mark in page:
            return kind
    return "unknown"


def run_direct(site, method, data):
    """The program run as a CGI server runs it, without the server."""
    env = {"AREASEARCH_ROOT": site.root, "PATH": "/usr/bin:/bin"}
    stdin = b""
    if method == "POST":
        env["CONTENT_LENGTH"] = str(len(data))
        stdin = data
    done = subprocess.run([site.program], input=stdin, capture_output=True, cwd=site.cgibin,
                          env=env, timeout=30)
    return done.returncode, done.stdout


def request(port, method, path, body=None, extra_headers=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        headers = {"Connection": "close", **(extra_headers or {})}
        if method == "POST":
            headers["Content-Type"] = "application/x-www-form-urlencoded"
        conn.request(method, path, body=body, headers=headers)
        resp = conn.getresponse()
        return resp.status, resp.reason, resp.getheaders(), resp.read()
    finally:
        conn.close()


def check_cases(server, site):
    failures = []
    notes = []
    for name, method, data, expected_kind, *rest in CASES:
        refused_by = rest[0] if rest else {}
        code, out = run_direct(site, method, data)
        problems = []
        if not out.startswith(CGI_HEADER):
            problems.append("direct run did not start with the CGI header")
        page = out[len(CGI_HEADER):]
        if page_kind(page) != expected_kind:
            problems.append(f"direct run gave the {page_kind(page)} page (exit {code})")
        if method == "POST":
            status, reason, headers, body = request(server.port, "POST", "/cgi-bin/areasearch",
                                                    data)
        else:
            path = "/cgi-bin/areasearch" + ("?" + data.decode("ascii") if data else "")
            status, reason, headers, body = request(server.port, "GET", path)
        header_map = {k.lower(): v for k, v in headers}
        allowed = refused_by.get(server.kind)
        if isinstance(allowed, tuple) and status == 200:
            allowed = None  # the page itself, checked below
        if allowed is not None:
            allowed = allowed if isinstance(allowed, tuple) else (allowed,)
            if status not in allowed:
                problems.append(f"status {status} {reason}, expected one of {allowed}")
        else:
            if status != 200:
                problems.append(f"status {status} {reason}")
            if header_map.get("content-type") != "text/html":
                problems.append(f"Content-Type {header_map.get('content-type')!r}")
            if body != page:
                problems.append(f"body differs: {len(body)} bytes, expected {len(page)}; "
                                f"first difference at {first_difference(body, page)}")
        if "content-length" in header_map and int(header_map["content-length"]) != len(body):
            problems.append("Content-Length does not match the body")
        if problems:
            failures.append(f"{name} ({method}): " + "; ".join(problems))
        notes.append((name, method, status, expected_kind, len(body), code,
                      ", ".join(k for k, _ in headers)))
    for rel in STATIC_FILES:
        status, reason, headers, body = request(server.port, "GET", "/" + rel)
        with open(os.path.join(site.docroot, rel), "rb") as f:
            want = f.read()
        if status != 200 or body != want:
            failures.append(f"static /{rel}: status {status}, {len(body)} bytes, want {len(want)}")
    return failures, notes


def post_log_cases(server):
    """Posts each request of LOG_CASES; each must get the search-error page."""
    failures = []
    for name, headers, body, _ in LOG_CASES:
        status, _, _, page = request(server.port, "POST", "/cgi-bin/areasearch", body, headers)
        if status != 200 or page_kind(page) != "error":
            failures.append(f"{name}: status {status}, the {page_kind(page)} page")
    return failures


def own_host_cases(server):
    """The site's own form, opened by any name of the host with the port (localhost,
    127.0.0.1), is served without an origin list: the server passes the request's own host
    and port."""
    failures = []
    for host in (f"127.0.0.1:{server.port}", f"localhost:{server.port}"):
        headers = {"Host": host, "Origin": f"http://{host}"}
        status, _, _, page = request(server.port, "POST", "/cgi-bin/areasearch",
                                     form(b"editor"), headers)
        if status != 200 or page_kind(page) != "results":
            failures.append(f"the site's own form at http://{host}: status {status}, "
                            f"the {page_kind(page)} page")
    return failures


def check_error_log(kind, site):
    """After the server stopped: each line of LOG_CASES is in the server's error log."""
    path = os.path.join(site.workdir, ERROR_LOGS[kind])
    try:
        with open(path, "rb") as f:
            log = f.read()
    except OSError as e:
        return [f"error log {ERROR_LOGS[kind]}: {e}"]
    return [f"{name}: no line {line!r} in {ERROR_LOGS[kind]}"
            for name, _, _, line in LOG_CASES if line not in log]


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"byte {i}: {a[max(0, i - 20):i + 20]!r} vs {b[max(0, i - 20):i + 20]!r}"
    return f"byte {min(len(a), len(b))} (one is a prefix of the other)"


def main(argv):
    if len(argv) != 3 or argv[1] not in harness.SERVERS:
        print(__doc__, file=sys.stderr)
        return 2
    kind, program = argv[1], argv[2]
    started = time.monotonic()
    site = harness.Site(program)
    # A listing outside the document root, reachable from the working directory as
    # ../outside: the allowed root must keep the program away from it.
    outside = os.path.join(site.workdir, "outside")
    os.mkdir(outside, 0o755)
    shutil.copyfile(os.path.join(site.docroot, "areas", "utils.htm"),
                    os.path.join(outside, "utils.htm"))
    # An executable file in the areas, which no path may run.
    ran_dir = os.path.join(site.workdir, "ran")
    script = area_files.plant(os.path.join(site.docroot, "areas"), ran_dir)
    server = None
    failures, notes, left, logs, probes = [], [], [], "", []
    try:
        server = harness.start_server(kind, site)
        failures, notes = check_cases(server, site)
        failures += post_log_cases(server)
        failures += own_host_cases(server)
        found, probes = area_files.check(server.port, ran_dir, script)
        failures += found
    finally:
        if server:
            left = server.stop()
            logs = server.logs()
            failures += check_error_log(kind, site)
        site.remove()
    if left:
        failures.append(f"processes left running: {left}")
    for name, method, status, page, size, code, headers in notes:
        print(f"{kind}: {method:4} {status} {page:9} {size:7} bytes  exit {code}  {name}")
    print(f"{kind}: response headers: {notes[0][6] if notes else '-'}")
    for probe in probes:
        print(f"{kind}: the area's executable file: {probe}")
    print(f"{kind}: {len(CASES)} cases and {len(STATIC_FILES)} static files in "
          f"{time.monotonic() - started:.1f} s")
    if failures:
        print(f"{kind}: FAILED", *failures, sep="\n  ")
        print(logs)
        return 1
    print(f"{kind}: all pages arrived byte for byte; the program's lines for "
          f"{len(LOG_CASES)} search-error pages are in {ERROR_LOGS[kind]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
