"""An upgrade of a live site as the guide prints it loses no request: four clients post the
sample form to lighttpd without pause while the guide's "local-upgrade" commands put a new
program in place, again and again. Every answer must be the results page.

Usage: upgrade_test.py PROGRAM

The race is counted, not timed: each of the UPGRADES upgrades waits until every client has
had an answer since the one before, so that requests run across every rename, however busy
the machine.
"""

import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guide  # noqa: E402
import harness  # noqa: E402

UPGRADES = 30
CLIENTS = 4
BODY = b"search=editor&area=Utilities&listing=utils.htm&base=%2F&dir=areas"


def post(port):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        conn.request("POST", "/cgi-bin/areasearch", body=BODY,
                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


def main():
    program = os.path.realpath(sys.argv[1])
    site = harness.Site(program)
    server = None
    failures = []
    # A checkout-like directory for the guide's commands, holding the new build.
    view = tempfile.mkdtemp(prefix="areasearch upgrade.")
    try:
        os.makedirs(os.path.join(view, "build", "src"))
        shutil.copy(program, os.path.join(view, "build", "src", "areasearch"))
        server = harness.start_server("lighttpd", site)
        status, want = post(server.port)
        if status != 200 or b"matching file descriptions" not in want:
            raise AssertionError(f"the first search: status {status}")
        counts = [0] * CLIENTS
        bad = []
        done = threading.Event()
        lock = threading.Condition()

        def client(i):
            while not done.is_set():
                try:
                    answer = post(server.port)
                except OSError as e:
                    answer = (str(e), b"")
                with lock:
                    if answer != (200, want):
                        bad.append(answer[0])
                    counts[i] += 1
                    lock.notify_all()

        threads = [threading.Thread(target=client, args=(i,)) for i in range(CLIENTS)]
        for t in threads:
            t.start()
        upgrade = guide.local("local-upgrade", site.workdir, server.port)
        try:
            for _ in range(UPGRADES):
                with lock:
                    seen = list(counts)
                    lock.wait_for(lambda: all(c > s for c, s in zip(counts, seen)))
                ran = subprocess.run(["bash", "-euc", upgrade], cwd=view, capture_output=True)
                if ran.returncode != 0:
                    failures.append(f"the upgrade commands: exit {ran.returncode} "
                                    f"{ran.stderr!r}")
                    break
            with lock:
                seen = list(counts)
                lock.wait_for(lambda: all(c > s for c, s in zip(counts, seen)))
        finally:
            done.set()
            for t in threads:
                t.join()
        total = sum(counts)
        if bad:
            failures.append(f"{len(bad)} of {total} requests failed during {UPGRADES} "
                            f"upgrades: {sorted(set(map(str, bad)))}")
        left = sorted(os.listdir(site.cgibin))
        if left != ["areas", "areasearch"]:
            failures.append(f"the program's directory holds {left}")
        print(f"{UPGRADES} upgrades under {CLIENTS} clients: {total} requests, "
              f"{len(bad)} failed")
    finally:
        left = server.stop() if server else []
        site.remove()
        shutil.rmtree(view, ignore_errors=True)
    if left:
        failures.append(f"left running: {left}")
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
