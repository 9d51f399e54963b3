"""Runs the sample site behind a real web server, for tests and for scripts/serve.sh.

A site is a temporary directory:

    WORKDIR/htdocs/           the document root (a copy of examples/htdocs, or a symlink to it)
    WORKDIR/cgi-bin/areasearch  a copy of the built program
    WORKDIR/cgi-bin/areas     a symlink to htdocs/areas, so that the form's directory "areas"
                              resolves from the program's working directory
    WORKDIR/*.conf            the server's configuration, filled in from templates/

Each server runs in a process group of its own and is stopped by signalling that group; stop()
then checks that no process of the group, and none that works inside WORKDIR, is left.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
TEMPLATES = os.path.join(HERE, "templates")
SAMPLE_DOCROOT = os.path.join(REPO, "examples", "htdocs")
# A server process run from a clean environment sees only this.
CLEAN_ENV = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin"}


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def serves(port, path, want):
    """True when the server on port answers GET path with the bytes want."""
    import http.client

    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
    try:
        conn.request("GET", path)
        resp = conn.getresponse()
        return resp.status == 200 and resp.read() == want
    except OSError:
        return False
    finally:
        conn.close()


class Site:
    """The temporary directory that a server serves."""

    def __init__(self, program, docroot=SAMPLE_DOCROOT, copy_docroot=True):
        self.workdir = os.path.realpath(tempfile.mkdtemp(prefix="areasearch-site-"))
        # Servers drop to an unprivileged user for their workers and CGI runs.
        os.chmod(self.workdir, 0o755)
        self.docroot = os.path.join(self.workdir, "htdocs")
        if copy_docroot:
            shutil.copytree(docroot, self.docroot)
            for base, dirs, files in os.walk(self.docroot):
                for name in dirs:
                    os.chmod(os.path.join(base, name), 0o755)
                for name in files:
                    os.chmod(os.path.join(base, name), 0o644)
        else:
            os.symlink(os.path.realpath(docroot), self.docroot)
        self.cgibin = os.path.join(self.workdir, "cgi-bin")
        os.mkdir(self.cgibin, 0o755)
        os.chmod(self.cgibin, 0o755)
        self.program = os.path.join(self.cgibin, "areasearch")
        shutil.copyfile(program, self.program)
        os.chmod(self.program, 0o755)
        os.symlink(os.path.join(self.docroot, "areas"), os.path.join(self.cgibin, "areas"))
        # The servers' logs; a server started as root writes them as nobody.
        self.logdir = os.path.join(self.workdir, "logs")
        os.mkdir(self.logdir, 0o755)
        if os.geteuid() == 0:
            import pwd

            nobody = pwd.getpwnam("nobody")
            os.chown(self.logdir, nobody.pw_uid, nobody.pw_gid)

    def fill(self, template, port, **extra):
        with open(os.path.join(TEMPLATES, template), encoding="ascii") as f:
            text = f.read()
        values = {"PORT": str(port), "WORKDIR": self.workdir,
                  "DOCROOT": os.path.realpath(self.docroot), "CGIBIN": self.cgibin}
        values.update(extra)
        for key, value in values.items():
            text = text.replace("@" + key + "@", value)
        left = re.findall(r"@[A-Z_]+@", text)
        assert not left, f"{template}: no value for {left}"
        path = os.path.join(self.workdir, template[: -len(".in")])
        with open(path, "w", encoding="ascii") as f:
            f.write(text)
        return path

    def remove(self):
        shutil.rmtree(self.workdir, ignore_errors=True)


def user_lines(kind):
    """Running as root, the servers hand requests to an unprivileged account."""
    if os.geteuid() != 0:
        return ""
    if kind == "apache":
        return "User nobody\nGroup nogroup"
    if kind == "lighttpd":
        return 'server.username = "nobody"\nserver.groupname = "nogroup"'
    return "user nobody nogroup;"


class Group:
    """A process started in a process group of its own."""

    def __init__(self, name, argv, log, **kwargs):
        self.name = name
        self.log = open(log, "ab")
        self.proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, env=CLEAN_ENV,
                                     start_new_session=True, **kwargs)
        self.pgid = self.proc.pid

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        """SIGTERM to the group, SIGKILL after 10 s; gives the group's leftovers (none wanted)."""
        for sig, wait in ((signal.SIGTERM, 10.0), (signal.SIGKILL, 5.0)):
            try:
                os.killpg(self.pgid, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + wait
            while time.monotonic() < deadline and group_members(self.pgid):
                self.proc.poll()
                time.sleep(0.05)
            if not group_members(self.pgid):
                break
        self.proc.wait(timeout=5)
        self.log.close()
        return group_members(self.pgid)


def group_members(pgid):
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        # fields[0] is the state, fields[2] the process group.
        if int(fields[2]) == pgid and fields[0] != b"Z":
            members.append(int(entry))
    return members


def processes_inside(path):
    """Processes whose command line or working directory lies in path."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmdline = f.read().replace(b"\0", b" ").decode("utf-8", "replace")
            cwd = os.readlink(f"/proc/{entry}/cwd")
        except OSError:
            continue
        if path in cmdline or cwd.startswith(path):
            found.append((int(entry), cmdline))
    return found


class Server:
    """One web server serving a Site on a loopback port."""

    kind = None

    def __init__(self, site, port=None):
        self.site = site
        self.port = port or free_port()
        self.groups = []

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}/"

    def launch(self):
        raise NotImplementedError

    def start(self, timeout=20.0):
        """Up when the port serves this site's form (not whatever else may hold the port)."""
        with open(os.path.join(self.site.docroot, "index.html"), "rb") as f:
            form = f.read()
        self.launch()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not all(g.alive() for g in self.groups):
                break
            if serves(self.port, "/index.html", form):
                return
            time.sleep(0.05)
        leftovers = self.stop()
        raise RuntimeError(f"{self.kind} did not come up on port {self.port} "
                           f"(leftovers {leftovers}):\n{self.logs()}")

    def stop(self):
        """Stops every group, last started first; gives what is left running (none wanted)."""
        left = []
        for group in reversed(self.groups):
            left += group.stop()
        self.groups = []
        return left + processes_inside(self.site.workdir)

    def logs(self):
        text = []
        for folder in (self.site.workdir, self.site.logdir):
            for name in sorted(os.listdir(folder)):
                if name.endswith(".log"):
                    with open(os.path.join(folder, name), "rb") as f:
                        text.append(f"--- {name}\n" + f.read().decode("utf-8", "replace"))
        return "\n".join(text)

    def _group(self, name, argv, **kwargs):
        log = os.path.join(self.site.workdir, name + ".out.log")
        group = Group(name, argv, log, **kwargs)
        self.groups.append(group)
        return group


class Lighttpd(Server):
    kind = "lighttpd"
    packages = ["lighttpd"]

    def launch(self):
        conf = self.site.fill("lighttpd.conf.in", self.port, USER_LINES=user_lines("lighttpd"))
        self._group("lighttpd", ["/usr/sbin/lighttpd", "-D", "-f", conf])


class Apache(Server):
    kind = "apache"
    packages = ["apache2"]

    def launch(self):
        conf = self.site.fill("apache2.conf.in", self.port, USER_LINES=user_lines("apache"))
        self._group("apache2", ["/usr/sbin/apache2", "-DFOREGROUND", "-f", conf])


class Nginx(Server):
    kind = "nginx"
    packages = ["nginx", "fcgiwrap"]

    def launch(self):
        sock = os.path.join(self.site.workdir, "fcgiwrap.sock")
        # umask 0: the socket must be writable by nginx's unprivileged workers.
        wrap = self._group("fcgiwrap", ["/usr/sbin/fcgiwrap", "-c", "2", "-s", "unix:" + sock,
                                        "-p", self.site.program], umask=0)
        deadline = time.monotonic() + 10.0
        while not os.path.exists(sock) and wrap.alive() and time.monotonic() < deadline:
            time.sleep(0.02)
        conf = self.site.fill("nginx.conf.in", self.port, USER_LINES=user_lines("nginx"))
        self._group("nginx", ["/usr/sbin/nginx", "-p", self.site.workdir, "-e",
                              os.path.join(self.site.workdir, "nginx-error.log"), "-c", conf])


SERVERS = {cls.kind: cls for cls in (Lighttpd, Apache, Nginx)}


def start_server(kind, site, port=None):
    """Starts a server of kind on port, or on a free port (a few tries: another process may
    take the port between the look-up and the server's bind)."""
    for attempt in range(1 if port else 3):
        server = SERVERS[kind](site, port)
        try:
            server.start()
            return server
        except RuntimeError:
            if port or attempt == 2:
                raise
    raise AssertionError("unreachable")


def serve(argv):
    """Runs the sample site until SIGINT or SIGTERM; prints the form's URL first."""
    import argparse
    import select

    parser = argparse.ArgumentParser(prog="harness.py serve")
    parser.add_argument("kind", choices=sorted(SERVERS))
    parser.add_argument("program")
    parser.add_argument("--port", type=int, default=8080, help="0 takes a free port")
    parser.add_argument("--copy", action="store_true", help="serve a copy of examples/htdocs")
    parser.add_argument("--watch-stdin", action="store_true",
                        help="also stop when standard input closes (for a parent test)")
    args = parser.parse_args(argv)
    # Run as root, the server and the program run as nobody, who may not be able to read
    # the checkout: they get a copy of the sample site that they can read.
    site = Site(args.program, copy_docroot=args.copy or os.geteuid() == 0)
    stop = []
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    server = None
    try:
        server = start_server(args.kind, site, args.port or None)
        print(server.url + "index.html", flush=True)
        while not stop and all(g.alive() for g in server.groups):
            if args.watch_stdin:
                ready, _, _ = select.select([0], [], [], 0.2)
                if ready and not os.read(0, 1024):
                    break
            else:
                time.sleep(0.2)
    finally:
        left = server.stop() if server else []
        site.remove()
    if left:
        print(f"left running: {left}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 2 and sys.argv[1] == "serve":
        sys.exit(serve(sys.argv[2:]))
    print("usage: harness.py serve KIND PROGRAM [--port N] [--copy] [--watch-stdin]",
          file=sys.stderr)
    sys.exit(2)
