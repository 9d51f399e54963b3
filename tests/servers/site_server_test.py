"""Site search behind a real web server, switched on by the guide's one line.

Usage: site_server_test.py KIND PROGRAM CHECK   (KIND: lighttpd, apache or nginx; CHECK the
                                                 areasearch-check program)

The sample site is set up with the guide's commands and configuration as printed, plus the
guide's line that sets AREASEARCH_SITE, in a site directory whose path holds a blank. Every
answer's status, headers and body that reach the browser must be the program's own, run
directly with the same environment; the classic form's POST must be answered exactly as
without site search. The guide's operator blocks run as printed against the server: the
health check, "check, then rename" of the site file, and the access log that keeps the query.
"""

import http.client
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guide  # noqa: E402
import harness  # noqa: E402

CLASSIC_FORM = b"search=editor&area=Utilities&listing=utils.htm&base=%2F&dir=areas"

# name, method, query string, status wanted
CASES = [
    ("a word", "GET", "q=editor", 200),
    ("words, a phrase and an accent", "GET", "q=%22text+editor%22+DOS&in=desc", 200),
    ("the search page", "GET", "", 200),
    ("no match", "GET", "q=spreadsheet", 200),
    ("JSON", "GET", "q=editor&format=json", 200),
    ("HEAD", "HEAD", "q=editor", 200),
    ("an unknown area", "GET", "q=editor&area=games", 404),
    ("a bad value", "GET", "q=editor&in=everything", 400),
    ("OpenSearch without an address", "GET", "format=opensearch", 404),
    # An old page's form in windows-1252 sends bytes that are not UTF-8: the server lets them
    # through to the program, which answers them itself.
    ("a query in windows-1252", "GET", "q=K%F6ln", 200),
    ("a query in windows-1252, JSON", "GET", "q=K%F6ln&format=json", 200),
]

# Where each configuration of the guide writes its access log, in the site directory.
ACCESS_LOGS = {"lighttpd": "var/lighttpd-access.log", "apache": "var/apache2-access.log",
               "nginx": "var/nginx-access.log"}

# Files of an area that are served as downloads, and the type each must go out with.
FILE_TYPES = {"pic.gif": "image/gif", "pic.jpg": "image/jpeg", "manual.pdf": "application/pdf",
              "read.me.txt": "text/plain", "tool.zip": "application/zip"}


def request(port, method, path, body=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        headers = {"Connection": "close"}
        if body is not None:
            headers["Content-Type"] = "application/x-www-form-urlencoded"
        conn.request(method, path, body=body, headers=headers)
        resp = conn.getresponse()
        return resp.status, {k.lower(): v for k, v in resp.getheaders()}, resp.read()
    finally:
        conn.close()


def run_direct(site, method, query, stdin=b"", site_search=True):
    """The program as the server runs it: its status, its CGI headers and its body."""
    env = {"AREASEARCH_ROOT": site.root, "PATH": "/usr/bin:/bin", "REQUEST_METHOD": method,
           "QUERY_STRING": query, "SCRIPT_NAME": "/cgi-bin/areasearch",
           "GATEWAY_INTERFACE": "CGI/1.1"}
    if site_search:
        env["AREASEARCH_SITE"] = os.path.join(site.workdir, "site.conf")
    if stdin:
        env["CONTENT_LENGTH"] = str(len(stdin))
    out = subprocess.run([site.program], input=stdin, capture_output=True, cwd=site.cgibin,
                         env=env, timeout=30, check=True).stdout
    head, _, body = out.partition(b"\r\n\r\n")
    headers = {}
    status = 200
    for line in head.decode("ascii").split("\r\n"):
        name, _, value = line.partition(": ")
        if name == "Status":
            status = int(value.split()[0])
        else:
            headers[name.lower()] = value
    return status, headers, body


def check_file_types(server, site):
    """An area's files go out with their types, not as application/octet-stream."""
    failures = []
    for name, want in FILE_TYPES.items():
        with open(os.path.join(site.docroot, "areas", "utils", name), "wb") as f:
            f.write(b"x" * 16)
        status, headers, _ = request(server.port, "GET", "/areas/utils/" + name)
        got = headers.get("content-type", "").split(";")[0]
        if status != 200 or got != want:
            failures.append(f"/areas/utils/{name}: status {status}, type {got!r}, want {want}")
    return failures


def run_block(text, cwd, path_dirs=()):
    env = {"PATH": ":".join([*path_dirs, "/usr/bin", "/bin"])}
    return subprocess.run(["bash", "-euo", "pipefail", "-c", text], cwd=cwd, env=env,
                          capture_output=True, timeout=60)


def check_health(server, site):
    """The guide's health check as printed: passes on the sample site, fails once an area
    cannot be searched."""
    failures = []
    command = guide.local("health-check", site.workdir, server.port)
    done = run_block(command, site.workdir)
    if done.returncode != 0:
        failures.append(f"health check on a well site: exit {done.returncode} {done.stderr!r}")
    site_file = os.path.join(site.workdir, "site.conf")
    with open(site_file, encoding="utf-8") as f:
        good = f.read()
    with open(site_file, "a", encoding="utf-8") as f:
        f.write("\n[area gone]\ntitle = Gone\nlisting = htdocs/areas/gone.htm\n"
                "url = /areas/gone.htm\n")
    done = run_block(command, site.workdir)
    if done.returncode == 0:
        failures.append("health check passes with an area that cannot be searched")
    with open(site_file, "w", encoding="utf-8") as f:
        f.write(good)
    return failures


def site_title(server):
    status, _, body = request(server.port, "GET", "/cgi-bin/areasearch?q=editor")
    return status, body


def check_replace(server, site, check):
    """The guide's "check, then rename" of a site file, as printed, in the site directory: a
    good new file replaces the old one; one with a mistake is refused and the old one stays."""
    failures = []
    block = guide.block("site-file-replace")
    with open(os.path.join(guide.REPO, "docs", "site-search.md"), encoding="utf-8") as f:
        if block.strip() not in f.read():
            failures.append("docs/site-search.md does not give the guide's check, then rename")
    tools = os.path.dirname(os.path.realpath(check))
    site_file = os.path.join(site.workdir, "site.conf")
    new_file = os.path.join(site.workdir, "new.conf")
    with open(site_file, encoding="utf-8") as f:
        good = f.read()
    renamed = good.replace("title = Utilities", "title = Utilities and tools")
    with open(new_file, "w", encoding="utf-8") as f:
        f.write(renamed)
    done = run_block(block, site.workdir, [tools])
    with open(site_file, encoding="utf-8") as f:
        now = f.read()
    if done.returncode != 0 or now != renamed or os.path.exists(new_file):
        failures.append(f"check, then rename of a good file: exit {done.returncode}, "
                        f"{done.stderr[-300:]!r}")
    status, body = site_title(server)
    if status != 200 or b"Utilities and tools" not in body:
        failures.append(f"after the rename: status {status}, the new title not shown")
    # A comment after a value is part of the value: a mistake the check finds.
    with open(new_file, "w", encoding="utf-8") as f:
        f.write(good.replace("url = /areas/utils.htm", "url = /areas/utils.htm  # the area"))
    done = run_block(block, site.workdir, [tools])
    with open(site_file, encoding="utf-8") as f:
        now = f.read()
    if done.returncode == 0 or now != renamed or not os.path.exists(new_file):
        failures.append(f"check, then rename of a file with a mistake: exit {done.returncode}, "
                        "the old file " + ("kept" if now == renamed else "replaced"))
    status, body = site_title(server)
    if status != 200 or b"Utilities and tools" not in body:
        failures.append(f"after a refused file: status {status}, site search lost")
    os.remove(new_file)
    with open(site_file, "w", encoding="utf-8") as f:
        f.write(good)
    return failures


def check_access_log(kind, site):
    """The access log keeps each search's query, as the guide says."""
    path = os.path.join(site.workdir, ACCESS_LOGS[kind])
    try:
        with open(path, "rb") as f:
            log = f.read()
    except OSError as e:
        return [f"no access log {ACCESS_LOGS[kind]}: {e}"]
    want = b'"GET /cgi-bin/areasearch?q=editor&format=json HTTP/1.1" 200 '
    if want not in log:
        return [f"{ACCESS_LOGS[kind]} has no line with {want!r}: {log[-500:]!r}"]
    return []


def main():
    kind, program, check = sys.argv[1], sys.argv[2], sys.argv[3]
    site = harness.Site(program, site_search=True)
    server = None
    served = False
    failures = []
    try:
        server = harness.start_server(kind, site)
        for name, method, query, want in CASES:
            path = "/cgi-bin/areasearch" + ("?" + query if query else "")
            status, headers, body = request(server.port, method, path)
            d_status, d_headers, d_body = run_direct(site, method, query)
            problems = []
            if status != want or d_status != want:
                problems.append(f"status {status} (direct {d_status}), want {want}")
            for header, value in d_headers.items():
                if headers.get(header) != value:
                    problems.append(f"{header}: {headers.get(header)!r}, want {value!r}")
            if body != d_body:
                problems.append(f"body of {len(body)} bytes, want {len(d_body)}")
            if method == "HEAD" and body:
                problems.append("HEAD got a body")
            if "format=json" in query and want == 200 and "editor" in query:
                answer = json.loads(body)
                if answer["total"] < 1 or not answer["results"]:
                    problems.append(f"JSON found nothing: {answer}")
            if query.startswith("q=editor") and want == 200 and method == "GET" \
                    and "format" not in query and b"<mark>editor</mark>" not in body.lower():
                problems.append("no marked match on the page")
            if problems:
                failures.append(f"{name}: " + "; ".join(problems))
        # The classic form's POST, byte for byte as without site search.
        status, headers, body = request(server.port, "POST", "/cgi-bin/areasearch", CLASSIC_FORM)
        _, _, classic = run_direct(site, "POST", "", CLASSIC_FORM, site_search=False)
        if status != 200 or headers.get("content-type") != "text/html" or body != classic:
            failures.append(f"classic POST: status {status}, {len(body)} bytes, "
                            f"want {len(classic)}")
        if b"matching file descriptions" not in body:
            failures.append("classic POST: not the results page")
        failures += check_file_types(server, site)
        failures += check_health(server, site)
        failures += check_replace(server, site, check)
        served = True
    finally:
        logs = server.logs() if server else ""
        left = server.stop() if server else []
        # Read once the server has stopped: lighttpd writes its access log in batches, and
        # flushes what is left when it stops.
        if served:
            failures += check_access_log(kind, site)
        site.remove()
    if left:
        failures.append(f"left running: {left}")
    for failure in failures:
        print(f"FAIL {kind}: {failure}", file=sys.stderr)
    if failures:
        print(logs, file=sys.stderr)
        return 1
    print(f"{kind}: {len(CASES) + 1} site-search cases passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
