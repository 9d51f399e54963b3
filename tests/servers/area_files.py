"""Nothing under an area is ever run: an executable file put in an area, requested through
every path that reaches it, is never started, and where a server answers it with the file
its bytes are the file's own.

Each server of the guide maps the one URL of the program as CGI. The program's directory
holds a symlink to the areas (the layout rule), so a mapping of the whole directory would
run every executable file that an uploader puts in an area.
"""

import http.client
import os

MARKER = b"RAN-AS-CGI"
# The file's name in an area and in the area's folder; mode 755, a CGI program in all but
# its place: it prints the marker and leaves a file in a folder anyone may write to.
SCRIPT = "install.sh"


def script_text(ran_dir):
    return ("#!/bin/sh\n"
            f"touch {ran_dir}/ran\n"
            "printf 'Content-type: text/plain\\r\\n\\r\\n'\n"
            # The marker is put together as it runs, so that the file's bytes never hold it.
            "printf 'RAN-AS-%s %s\\n' CGI \"$(id -un)\"\n").encode()


def plant(areas, ran_dir):
    """Puts the executable file into the areas folder and into the sample area's folder."""
    os.makedirs(ran_dir, exist_ok=True)
    os.chmod(ran_dir, 0o1777)
    text = script_text(ran_dir)
    for folder in (areas, os.path.join(areas, "utils")):
        path = os.path.join(folder, SCRIPT)
        with open(path, "wb") as f:
            f.write(text)
        os.chmod(path, 0o755)
    return text


# The URLs that reach the file: through the document root, through the symlink beside the
# program, and through the ways a server may read a path (dot segments, doubled and escaped
# slashes, escaped letters, a path after the file, a query).
PATHS = [
    "/areas/install.sh",
    "/areas/utils/install.sh",
    "/areas/utils/install.sh/x",
    "/cgi-bin/areas/install.sh",
    "/cgi-bin/areas/utils/install.sh",
    "/cgi-bin/areas/utils/install.sh/x",
    "/cgi-bin/areas/utils/install.sh?x=1",
    "/cgi-bin/./areas/utils/install.sh",
    "/cgi-bin//areas/utils/install.sh",
    "/cgi-bin/%61reas/utils/install.sh",
    "/cgi-bin/areas/utils/%69nstall.sh",
    "/cgi-bin/areas%2Futils%2Finstall.sh",
    "/cgi-bin/areasearch/../areas/utils/install.sh",
    "/cgi-bin/x/../areas/utils/install.sh",
    "/cgi-bin/areas/utils/",
    "/cgi-bin/areas/",
]


def _ask(port, method, path):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        headers = {"Connection": "close"}
        body = None
        if method == "POST":
            headers["Content-Type"] = "application/x-www-form-urlencoded"
            body = b"search=x&area=T&listing=utils.htm&base=%2F&dir=areas"
        conn.putrequest(method, path, skip_accept_encoding=True)
        for name, value in headers.items():
            conn.putheader(name, value)
        if body is not None:
            conn.putheader("Content-Length", str(len(body)))
        conn.endheaders(body)
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


def check(port, ran_dir, text):
    """Requests every path with GET and POST; gives the failures and one note per path."""
    failures, notes = [], []
    for path in PATHS:
        for method in ("GET", "POST"):
            try:
                status, body = _ask(port, method, path)
            except (OSError, http.client.HTTPException) as e:
                failures.append(f"{method} {path}: {e}")
                continue
            notes.append(f"{method:4} {status} {path}")
            if MARKER in body:
                failures.append(f"{method} {path}: the area's file ran ({body[:80]!r})")
            elif status == 200 and body != text and not path.endswith("/"):
                failures.append(f"{method} {path}: status 200 with {len(body)} bytes that "
                                "are not the file's own")
            elif status >= 500:
                failures.append(f"{method} {path}: status {status}, the server tried to run "
                                "the file")
            elif status == 200 and path.endswith("/") and b"install.sh" in body:
                failures.append(f"{method} {path}: the area's folder is listed")
    if os.path.exists(os.path.join(ran_dir, "ran")):
        failures.append("the area's file ran: it left its mark in " + ran_dir)
    return failures, notes
