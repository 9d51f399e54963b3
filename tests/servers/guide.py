"""The blocks of docs/deployment.md that the tests run, read out of the guide itself.

A block is the indented code block right after a line `<!-- test: NAME -->`. The guide's
unprivileged set-ups name one site directory and one port, which a reader changes to their
own; local() makes exactly these two substitutions.
"""

import os
import re
import shlex
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
GUIDE = os.path.join(REPO, "docs", "deployment.md")
# The site directory and the port that the guide's unprivileged set-ups name.
GUIDE_SITE = "/home/you/site"
GUIDE_PORT = "8080"

_MARK = re.compile(r"^<!-- test: ([a-z0-9-]+) -->$")


def blocks(path=GUIDE):
    """Every marked block of the guide, by name, as its text with the indent removed."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    found = {}
    i = 0
    while i < len(lines):
        mark = _MARK.match(lines[i])
        i += 1
        if not mark:
            continue
        body = []
        while i < len(lines) and (lines[i].startswith("    ") or
                                  (lines[i] == "" and i + 1 < len(lines) and
                                   lines[i + 1].startswith("    "))):
            body.append(lines[i][4:])
            i += 1
        assert body, f"{path}: the block {mark.group(1)} is empty"
        assert mark.group(1) not in found, f"{path}: two blocks named {mark.group(1)}"
        found[mark.group(1)] = "\n".join(body) + "\n"
    return found


def block(name):
    text = blocks().get(name)
    assert text is not None, f"{GUIDE}: no block {name}"
    return text


def local(name, site, port):
    """A block of the unprivileged set-ups with the reader's site directory and port."""
    text = block(name).replace(GUIDE_SITE, site)
    return re.sub(r"\b" + GUIDE_PORT + r"\b", str(port), text)


def debian_steps(kind, systemd):
    """The blocks of the Debian system way for one server (apache, nginx or lighttpd), each
    after what it needs; the guide prints them in this order."""
    steps = ["system-install", f"{kind}-system-server", "system-site", "system-site-file",
             "system-site-check", f"{kind}-system-conf"]
    if kind == "nginx" and not systemd:
        steps.append("nginx-system-no-systemd")
    return steps + [f"{kind}-system-commands"]


def printed_order(names, path=GUIDE):
    """The blocks in the order the guide prints them."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return sorted(names, key=lambda name: text.index(f"<!-- test: {name} -->"))


# Where the guide writes each server's configuration on a Debian system.
SYSTEM_CONF = {"apache": "/etc/apache2/conf-available/areasearch.conf",
               "nginx": "/etc/nginx/sites-available/areasearch",
               "lighttpd": "/etc/lighttpd/conf-available/90-areasearch.conf"}
# Where the guide saves the site file on a Debian system.
SYSTEM_SITE_FILE = "/etc/areasearch/site.conf"


def with_line(conf, line):
    """A configuration with a line of the guide put right after its AREASEARCH_ROOT line, at
    that line's indent, as the guide says to add the line that switches site search on."""
    lines = conf.split("\n")
    at = next(i for i, l in enumerate(lines) if "AREASEARCH_ROOT" in l)
    indent = lines[at][:len(lines[at]) - len(lines[at].lstrip())]
    lines.insert(at + 1, indent + line.strip())
    return "\n".join(lines)


def system_conf(kind, site_search=True):
    """The Debian configuration of kind as the guide prints it, with its site-search line."""
    text = block(f"{kind}-system-conf")
    return with_line(text, block(f"{kind}-system-site-line")) if site_search else text


def debian_script(kind, checkout=REPO, systemd=False):
    """The Debian system way for one server as one shell script, run in the checkout: the
    blocks as printed, in the order printed, each configuration written where the guide
    saves it."""
    lines = ["set -eu"]
    for name in printed_order(debian_steps(kind, systemd)):
        lines.append(f"echo '--- {name}' >&2")
        if name.endswith("-system-conf"):
            lines += [f"cat >{SYSTEM_CONF[kind]} <<'GUIDE_BLOCK'",
                      system_conf(kind).rstrip("\n"), "GUIDE_BLOCK"]
        elif name == "system-site-file":
            lines += [f"mkdir -p {os.path.dirname(SYSTEM_SITE_FILE)}",
                      f"cat >{SYSTEM_SITE_FILE} <<'GUIDE_BLOCK'", block(name).rstrip("\n"),
                      "GUIDE_BLOCK"]
        else:
            # Each shell block in a shell of its own, started in the checkout.
            lines += [f"(cd {shlex.quote(checkout)} && bash -euc {shlex.quote(block(name))})"]
    return "\n".join(lines) + "\n"


def commands(text):
    """The command lines of a shell block: a trailing backslash joins lines; a trailing "&"
    is kept as the second item (the command runs on in the background)."""
    joined = text.replace("\\\n", " ")
    result = []
    for line in joined.split("\n"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        background = line.endswith("&")
        result.append((line.rstrip("&").strip(), background))
    return result


if __name__ == "__main__":
    # guide.py debian-way KIND [CHECKOUT]: the Debian system way for KIND as a shell script.
    if len(sys.argv) in (3, 4) and sys.argv[1] == "debian-way" and sys.argv[2] in SYSTEM_CONF:
        sys.stdout.write(debian_script(sys.argv[2], *sys.argv[3:]))
        sys.exit(0)
    print("usage: guide.py debian-way apache|nginx|lighttpd [CHECKOUT]", file=sys.stderr)
    sys.exit(2)
