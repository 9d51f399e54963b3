"""Inside the namespaces of system_test.sh: the guide's Debian set-up of one server, run as
printed, then the sample form posted to it on port 80.

Usage: system_test.py KIND
"""

import http.client
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import area_files  # noqa: E402
import guide  # noqa: E402

SYSTEM_CONF = guide.SYSTEM_CONF
# Where the program's standard error lands with the Debian service: lighttpd's in the file
# that the guide's server.breakagelog names.
SYSTEM_ERROR_LOG = {"apache": "/var/log/apache2/error.log", "nginx": "/var/log/nginx/error.log",
                    "lighttpd": "/var/log/lighttpd/breakage.log"}
# Where Debian's services keep the access log, as the guide says (lighttpd's is off unless its
# accesslog module is enabled).
SYSTEM_ACCESS_LOG = {"apache": "/var/log/apache2/access.log", "nginx": "/var/log/nginx/access.log"}
SERVICES = {"apache": ["apache2"], "nginx": ["nginx", "fcgiwrap"], "lighttpd": ["lighttpd"]}
BODY = b"search=editor&area=Utilities&listing=utils.htm&base=%2F&dir=areas"
ROOT = "/var/www/html/areas"
# Where the area's executable file leaves its mark if it ever runs (the namespace's own /run).
RAN_DIR = "/run/areasearch-ran"
# How the program's lines reach the error log, as the guide says: Apache's mod_cgid writes
# them bare, each line as the program wrote it; nginx quotes them after its own words.
LOG_LINE = {"apache": re.compile(rb"^request from another site refused: origin http://evil\.example",
                                 re.M),
            "nginx": re.compile(rb'FastCGI sent in stderr: "request from another site refused: '
                                rb'origin http://evil\.example'),
            "lighttpd": re.compile(rb"^request from another site refused: origin "
                                   rb"http://evil\.example", re.M)}


def run_block(name):
    """Runs a shell block of the guide as printed, in the checkout; gives its output."""
    started = time.monotonic()
    done = subprocess.run(["bash", "-euc", guide.block(name)], cwd=guide.REPO, check=True,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    print(f"--- {name}: {time.monotonic() - started:.1f} s", flush=True)
    return done.stdout


def get(path):
    conn = http.client.HTTPConnection("127.0.0.1", 80, timeout=30)
    try:
        conn.request("GET", path, headers={"Connection": "close"})
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


def post(body, headers):
    conn = http.client.HTTPConnection("127.0.0.1", 80, timeout=30)
    try:
        conn.request("POST", "/cgi-bin/areasearch", body=body,
                     headers={"Content-Type": "application/x-www-form-urlencoded",
                              "Connection": "close", **headers})
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


def wait_for_form():
    with open("/var/www/html/index.html", "rb") as f:
        form = f.read()
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        try:
            conn = http.client.HTTPConnection("127.0.0.1", 80, timeout=2)
            conn.request("GET", "/index.html")
            resp = conn.getresponse()
            if resp.status == 200 and resp.read() == form:
                return True
        except OSError:
            pass
        time.sleep(0.1)
    return False


def man_page_example():
    """The areasearch-form(1) example of a search from a shell, as the page prints it."""
    with open(os.path.join(guide.REPO, "docs/man/areasearch-form.1.scd"), encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"A search of the same area from a shell.*?```\n(.*?)```", text, re.S)
    assert found, "areasearch-form(1) has no example of a search from a shell"
    # scdoc writes "\\" as one backslash.
    return found.group(1).replace("\\\\", "\\")


def main(kind):
    failures = []
    # Run in the order printed, which must be the order of their needs.
    needs = guide.debian_steps(kind, os.path.isdir("/run/systemd/system"))
    steps = guide.printed_order(needs)
    if steps != needs:
        failures.append(f"the guide prints the steps as {steps}; each needs the one before: "
                        f"{needs}")
    for step in steps:
        if step.endswith("-system-conf"):
            # With the guide's line that switches site search on.
            print(f"--- {step} into {SYSTEM_CONF[kind]}, with {kind}-system-site-line",
                  flush=True)
            assert SYSTEM_CONF[kind] in open(guide.GUIDE, encoding="utf-8").read()
            with open(SYSTEM_CONF[kind], "w", encoding="ascii") as f:
                f.write(guide.system_conf(kind))
            continue
        if step == "system-site-file":
            print(f"--- {step} into {guide.SYSTEM_SITE_FILE}", flush=True)
            assert guide.SYSTEM_SITE_FILE in open(guide.GUIDE, encoding="utf-8").read()
            os.makedirs(os.path.dirname(guide.SYSTEM_SITE_FILE), exist_ok=True)
            with open(guide.SYSTEM_SITE_FILE, "w", encoding="utf-8") as f:
                f.write(guide.block(step))
            continue
        run_block(step)
        if step == "system-install":
            # Which build is live, as the guide's upgrading section asks it.
            version = run_block("live-version")
            with open(os.path.join(guide.REPO, "CMakeLists.txt"), encoding="utf-8") as f:
                want = re.search(r"project\(areasearch VERSION ([0-9.]+)", f.read()).group(1)
            if version != f"areasearch {want}\n".encode():
                failures.append(f"live-version printed {version!r}")
        if step == "system-site":
            script = area_files.plant(ROOT, RAN_DIR)
    if not wait_for_form():
        failures.append("port 80 does not serve the form")
    direct = subprocess.run(["/usr/lib/cgi-bin/areasearch"], input=BODY, capture_output=True,
                            cwd="/usr/lib/cgi-bin", env={"AREASEARCH_ROOT": ROOT}, check=True)
    want = direct.stdout.split(b"\r\n\r\n", 1)[1]
    status, page = post(BODY, {"Origin": "http://127.0.0.1"})
    if status != 200 or page != want or b"Found 6 matching file descriptions" not in page:
        failures.append(f"the site's own form: status {status}, {len(page)} bytes, "
                        f"expected the results page of {len(want)} bytes")
    status, page = post(BODY, {"Origin": "http://evil.example"})
    if status != 200 or b"An unrecoverable search error has occurred!" not in page:
        failures.append(f"a post from another site: status {status}, not the search-error page")
    status, _ = post(b"search=" + b"x" * 100000 + BODY[len("search=editor"):], {})
    if status != 413:
        failures.append(f"a body over 64 KB: status {status}, expected 413")
    # Site search, switched on by the guide's line with the guide's site file; a query that
    # is not UTF-8 (an old windows-1252 form) reaches the program.
    for query, mark in (("q=editor", b"6 files found for"), ("q=K%F6ln", b"</html>")):
        status, page = get("/cgi-bin/areasearch?" + query)
        if status != 200 or mark not in page:
            failures.append(f"site search ?{query}: status {status}, {page[:200]!r}")
    found, probes = area_files.check(80, RAN_DIR, script)
    failures += found
    print(f"--- the area's executable file, {len(probes)} requests: never run")
    if kind == "apache":
        example = man_page_example()
        print(f"--- areasearch-form(1) example:\n{example}", flush=True)
        shown = subprocess.run(["bash", "-euc", example], capture_output=True)
        if b"Found 6 matching file descriptions" not in shown.stdout:
            failures.append(f"the areasearch-form(1) example: exit {shown.returncode}, "
                            f"{shown.stderr[-300:]!r}")
    started = time.monotonic()
    for service in SERVICES[kind]:
        stopped = subprocess.run(["service", service, "stop"], stdin=subprocess.DEVNULL)
        if stopped.returncode != 0:
            failures.append(f"service {service} stop: exit {stopped.returncode}")
    print(f"--- service stop: {time.monotonic() - started:.1f} s", flush=True)
    access = SYSTEM_ACCESS_LOG.get(kind)
    if access:
        with open(access, "rb") as f:
            if b'"GET /cgi-bin/areasearch?q=editor HTTP/1.1" 200 ' not in f.read():
                failures.append(f"{access} keeps no line of the search ?q=editor")
    log = SYSTEM_ERROR_LOG.get(kind)
    if log and not os.path.exists(log):
        failures.append(f"no {log}, where the guide says the program's lines go")
    elif log:
        with open(log, "rb") as f:
            if not LOG_LINE[kind].search(f.read()):
                failures.append(f"no line for the refused post in {log} as the guide says "
                                f"({LOG_LINE[kind].pattern!r})")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        for log in SYSTEM_ERROR_LOG.values():
            if os.path.exists(log):
                print(f"--- {log}\n" + open(log, errors="replace").read()[-3000:],
                      file=sys.stderr)
        return 1
    print(f"{kind}: the guide's Debian set-up as printed serves the form on port 80, finds "
          "its files, runs no file of an area, refuses another site's post and bodies over 64 KB"
          + (f", and logs the refusal in {log}" if log else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
