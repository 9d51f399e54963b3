"""Runs the sample site behind a real web server, for tests and for scripts/serve.sh.

Everything comes out of docs/deployment.md, as its unprivileged set-ups print it, with only
the substitutions that the guide names (guide.py): the site directory is made by the
guide's commands, each server's configuration is the guide's block, and the server is
started by the guide's command line. A site is a temporary directory:

    WORKDIR/htdocs/             the document root (a copy of examples/htdocs)
    WORKDIR/cgi-bin/areasearch  a copy of the program under test
    WORKDIR/cgi-bin/areas       a symlink to htdocs/areas, so that the form's directory "areas"
                                resolves from the program's working directory
    WORKDIR/var/                what the servers write: logs, pid files, sockets
    WORKDIR/*.conf              the servers' configurations

Each server runs in a process group of its own and is stopped by signalling that group; stop()
then checks that no process of the group, and none that works inside WORKDIR, is left.
"""

import os
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guide  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
# The sample site file of the bundled areas, which site search reads.
SAMPLE_SITE_FILE = os.path.join(REPO, "examples", "site.conf")
SAMPLE_DOCROOT = os.path.join(REPO, "examples", "htdocs")
# A server process run from a clean environment sees only this.
CLEAN_ENV = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin"}


def port_taken(port):
    """True when another program listens on 127.0.0.1:port (the servers bind with
    SO_REUSEADDR, so a closed connection's leftovers do not count)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return True
    return False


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
    """The temporary directory that a server serves, made by the guide's commands."""

    def __init__(self, program, docroot=SAMPLE_DOCROOT, site_search=False,
                 site_file=SAMPLE_SITE_FILE):
        # Whether the configurations carry the guide's line that switches site search on.
        self.site_search = site_search
        # A blank and a "." in the path, as a reader's site directory may have: every path
        # the guide's blocks name must be quoted.
        self.workdir = os.path.realpath(tempfile.mkdtemp(prefix="areasearch site."))
        # Servers drop to an unprivileged user for their workers and CGI runs.
        os.chmod(self.workdir, 0o755)
        self._run_guide_commands(program, docroot, site_file)
        self.docroot = os.path.join(self.workdir, "htdocs")
        self.cgibin = os.path.join(self.workdir, "cgi-bin")
        self.program = os.path.join(self.cgibin, "areasearch")
        self.vardir = os.path.join(self.workdir, "var")
        # The allowed root that every configuration of the guide sets.
        self.root = os.path.realpath(os.path.join(self.docroot, "areas"))
        for base, dirs, files in os.walk(self.workdir):
            for name in dirs:
                os.chmod(os.path.join(base, name), 0o755)
            for name in files:
                os.chmod(os.path.join(base, name), 0o644)
        os.chmod(self.program, 0o755)

    def _run_guide_commands(self, program, docroot, site_file):
        """Runs the guide's "local-site" commands as printed, in a directory that looks like
        the checkout to them: examples/htdocs is the document root to serve and
        build/src/areasearch the program under test."""
        view = tempfile.mkdtemp(prefix="areasearch checkout.")
        try:
            # A copy, not a symlink: "cp -r" copies a symlink as it is.
            shutil.copytree(docroot, os.path.join(view, "examples", "htdocs"), symlinks=True)
            shutil.copy(site_file, os.path.join(view, "examples", "site.conf"))
            os.makedirs(os.path.join(view, "build", "src"))
            os.symlink(os.path.realpath(program), os.path.join(view, "build", "src", "areasearch"))
            script = guide.local("local-site", self.workdir, 0)
            subprocess.run(["bash", "-euc", script], cwd=view, check=True)
        finally:
            shutil.rmtree(view, ignore_errors=True)

    def configure(self, kind, port):
        """Writes the guide's configuration of kind, for this site and port, where the guide
        saves it; started as root, with the lines the guide adds for root; for site search,
        with the guide's line that switches it on, right after the AREASEARCH_ROOT line as
        the guide says."""
        text = guide.local(f"{kind}-local-conf", self.workdir, port)
        if self.site_search:
            text = guide.with_line(text, guide.local(f"{kind}-site-line", self.workdir, port))
        if os.geteuid() == 0:
            lines = guide.block(f"{kind}-root-lines")
            # nginx's user directive belongs to its main context: the top of the file.
            text = lines + text if kind == "nginx" else text + lines
        path = os.path.join(self.workdir, CONFIG_FILES[kind])
        with open(path, "w", encoding="ascii") as f:
            f.write(text)
        return path

    def remove(self):
        shutil.rmtree(self.workdir, ignore_errors=True)


# Where the guide saves each server's configuration, in the site directory.
CONFIG_FILES = {"apache": "apache2.conf", "nginx": "nginx.conf", "lighttpd": "lighttpd.conf"}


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
        for folder in (self.site.workdir, self.site.vardir):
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


class GuideServer(Server):
    """A server started as the guide's unprivileged set-up prints it."""

    def launch(self):
        self.site.configure(self.kind, self.port)
        run = guide.commands(guide.local(f"{self.kind}-local-run", self.site.workdir, self.port))
        if os.geteuid() == 0 and f"{self.kind}-root-commands" in guide.blocks():
            # Root's commands come first; a background command among them takes the place of
            # the one that starts the same program.
            extra = guide.commands(
                guide.local(f"{self.kind}-root-commands", self.site.workdir, self.port))
            for line, background in extra:
                if not background:
                    subprocess.run(shlex.split(line), check=True, env=CLEAN_ENV)
                    continue
                program = server_program(line)
                run = [(line, True) if server_program(old) == program else (old, bg)
                       for old, bg in run]
        for line, background in run:
            argv = shlex.split(line)
            group = self._group(os.path.basename(argv[0]) + str(len(self.groups)), argv)
            socket_path = next((argv[i + 1][len("unix:"):] for i, word in enumerate(argv[:-1])
                                if word == "-s" and argv[i + 1].startswith("unix:")), None)
            if background and socket_path:
                deadline = time.monotonic() + 10.0
                while (not os.path.exists(socket_path) and group.alive() and
                       time.monotonic() < deadline):
                    time.sleep(0.02)


def server_program(line):
    """The server program that a command line of the guide starts (behind runuser or
    prlimit, if any)."""
    return next(w for w in shlex.split(line) if w.startswith("/usr/sbin/"))


class Lighttpd(GuideServer):
    kind = "lighttpd"


class Apache(GuideServer):
    kind = "apache"


class Nginx(GuideServer):
    kind = "nginx"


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
    parser.add_argument("--usage", default="--port PORT",
                        help="how the caller's command line names the port, for the message")
    parser.add_argument("--copy", action="store_true",
                        help="(always so now) serve a copy of examples/htdocs")
    parser.add_argument("--site-search", action="store_true",
                        help="switch site search on with the guide's line and examples/site.conf")
    parser.add_argument("--docroot", default=SAMPLE_DOCROOT,
                        help="serve this directory instead of examples/htdocs")
    parser.add_argument("--site-file", default=SAMPLE_SITE_FILE,
                        help="the site file that site search reads, instead of examples/site.conf")
    parser.add_argument("--watch-stdin", action="store_true",
                        help="also stop when standard input closes (for a parent test)")
    args = parser.parse_args(argv)
    if args.port and port_taken(args.port):
        print(f"port {args.port} is taken: another program listens on 127.0.0.1:{args.port}; "
              f"give a free port as the argument ({args.usage})", file=sys.stderr)
        return 1
    site = Site(args.program, docroot=args.docroot, site_search=args.site_search,
                site_file=args.site_file)
    stop = []
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    server = None
    try:
        server = start_server(args.kind, site, args.port or None)
        print(server.url + "index.html", flush=True)
        if args.site_search:
            print(server.url + "cgi-bin/areasearch", flush=True)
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
    print("usage: harness.py serve KIND PROGRAM [--port N] [--copy] [--site-search] "
          "[--watch-stdin]",
          file=sys.stderr)
    sys.exit(2)
