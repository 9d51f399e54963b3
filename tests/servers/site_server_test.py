"""Site search behind a real web server, switched on by the guide's one line.

Usage: site_server_test.py KIND PROGRAM      (KIND: lighttpd, apache or nginx)

The sample site is set up with the guide's commands and configuration as printed, plus the
guide's line that sets AREASEARCH_SITE. Every answer's status, headers and body that reach
the browser must be the program's own, run directly with the same environment; the classic
form's POST must be answered exactly as without site search.
"""

import http.client
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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
]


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


def main():
    kind, program = sys.argv[1], sys.argv[2]
    site = harness.Site(program, site_search=True)
    server = None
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
            if "format=json" in query and want == 200:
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
    finally:
        logs = server.logs() if server else ""
        left = server.stop() if server else []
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
