"""Many searches at once through lighttpd against one large listing.

Usage: load_test.py PROGRAM

200 requests, 20 at a time, against a listing of about 10 MB in the document root: every page
that arrives must be the bytes of a direct run with the same request and allowed root, less
the CGI header, and every answer must have status 200.
"""

import concurrent.futures
import http.client
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

REQUESTS = 200
AT_ONCE = 20
CGI_HEADER = b"Content-type: text/html\r\n\r\n"
BODY = b"search=needle&area=Big&listing=big.htm&base=%2Ffiles%2F&dir=areas"


def large_listing():
    rows = [b"<TABLE>\r\n"]
    for i in range(60000):
        word = b"Needle" if i % 100 == 0 else b"Plain"
        rows.append(b"<TD ALIGN=LEFT>\r\n<A HREF=\"files/f%06d.zip\" >f%06d.zip</A>\r\n"
                    b"<TD ALIGN=CENTER>01-02-99\r\n<TD ALIGN=RIGHT>%d\r\n<TD ALIGN=LEFT>\r\n"
                    b"%s file number %d, kept for the load test of the search\r\n"
                    b"second line of the description, padding to a realistic row size\r\n"
                    b"<TR>\r\n" % (i, i, i * 7, word, i))
    return b"".join(rows)


def post(port):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    try:
        conn.request("POST", "/cgi-bin/areasearch", body=BODY,
                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


def main():
    program = sys.argv[1]
    site = harness.Site(program)
    server = None
    try:
        listing = os.path.join(site.docroot, "areas", "big.htm")
        with open(listing, "wb") as f:
            f.write(large_listing())
        os.chmod(listing, 0o644)
        direct = subprocess.run([site.program], input=BODY, capture_output=True, cwd=site.cgibin,
                                env={"AREASEARCH_ROOT": site.root},
                                timeout=120)
        assert direct.returncode == 0 and direct.stdout.startswith(CGI_HEADER), direct
        want = direct.stdout[len(CGI_HEADER):]
        assert b"<Hr>Found 600 matching file descriptions" in want
        server = harness.start_server("lighttpd", site)
        with concurrent.futures.ThreadPoolExecutor(AT_ONCE) as pool:
            answers = list(pool.map(lambda _: post(server.port), range(REQUESTS)))
        failed = sum(1 for status, _ in answers if status != 200)
        changed = sum(1 for status, body in answers if status == 200 and body != want)
        print(f"lighttpd load: {REQUESTS} requests, {AT_ONCE} at a time, "
              f"{len(want)} bytes each; failed {failed}, changed {changed}")
        if failed or changed:
            print(server.logs())
            return 1
        return 0
    finally:
        if server:
            left = server.stop()
            assert not left, f"left running: {left}"
        site.remove()


if __name__ == "__main__":
    sys.exit(main())
