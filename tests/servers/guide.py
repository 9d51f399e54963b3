"""The blocks of docs/deployment.md that the tests run, read out of the guide itself.

A block is the indented code block right after a line `<!-- test: NAME -->`. The guide's
unprivileged set-ups name one site directory and one port, which a reader changes to their
own; local() makes exactly these two substitutions.
"""

import os
import re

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
