"""Every program that a test's shell script starts is there before the tests start: part of
Debian's essential set, or in a package that the test command installs first (BUILD_PACKAGES
and TEST_PACKAGES of scripts/lib/packages.sh, with what they depend on directly). The
companion of test_programs_test.cmake, which looks at the program each test starts itself;
this one reads the scripts those tests run (bash SCRIPT ...) for the commands in them. Tests
that wait for a set-up test (a fixture) may use what it installs and are left out, as are the
set-up tests, which install what they run. Packages of priority required count as there: a
minimal Debian system (debootstrap --variant=minbase) holds them.

Usage: script_programs_test.py BUILD_DIR "PACKAGE..."
"""

import json
import os
import re
import shutil
import subprocess
import sys

# A word in the place of a command: at the start of a line or after | ; & ( $( && || or a
# keyword that a command follows; not a variable's assignment (NAME=...).
COMMAND = re.compile(r"(?:^|[|;&(`]|\$\(|\b(?:then|do|else|exec|time|!)\s)\s*"
                     r"([A-Za-z][A-Za-z0-9_.+-]*)(?=$|[\s;)|&])")
SHELL_WORDS = set("""if then else elif fi for while until do done case esac in function select
return local declare export readonly unset shift set trap eval exec source break continue true
false test echo printf read cd pwd wait kill command type hash alias ulimit umask coproc mapfile
readarray let getopts exit builtin enable shopt times jobs fg bg disown suspend logout""".split())


def installed_packages():
    """Every installed package: its direct dependencies, and whether a minimal Debian system
    holds it (essential, or of priority required). One dpkg-query for all."""
    out = subprocess.run(["dpkg-query", "-W", "-f=${Package}\t${Essential}\t${Priority}\t"
                          "${Pre-Depends}, ${Depends}\n"], capture_output=True, text=True,
                         check=True).stdout
    depends, minimal = {}, set()
    for line in out.split("\n"):
        fields = line.split("\t")
        if len(fields) != 4:
            continue
        depends[fields[0]] = re.findall(r"(?:^|, )([a-z0-9.+-]+)", fields[3])
        if fields[1] == "yes" or fields[2] == "required":
            minimal.add(fields[0])
    return depends, minimal


def owners(paths):
    """The package of each path that dpkg knows, in one dpkg-query."""
    out = subprocess.run(["dpkg-query", "-S", *paths], capture_output=True, text=True).stdout
    found = {}
    for line in out.split("\n"):
        package, _, path = line.partition(": ")
        if path:
            found[path.strip()] = package.split(":")[0].split(",")[0].strip()
    return found


def unquoted(text):
    """`text` with its comments and what its quotes hold blanked out, so that a ";" or "|" in
    a message starts no command: all of a single-quoted string; in a double-quoted one every
    byte but a "$(" and the command it starts. The quotes' state runs on across lines."""
    out, quote = [], None
    for i, c in enumerate(text):
        if quote == "#":
            if c == "\n":
                quote = None
            out.append(c if c == "\n" else " ")
        elif quote == "'":
            out.append("\n" if c == "\n" else " ")
            if c == "'":
                quote = None
        elif quote == '"':
            if c == '"' and text[i - 1] != "\\":
                quote = None
            out.append(c if c in '"\n' or (c == "(" and text[i - 1] == "$") or
                       (c == "$" and text[i + 1:i + 2] == "(") else " ")
        else:
            if c in "'\"" and text[i - 1:i] != "\\":
                quote = c
            elif c == "#" and text[i - 1:i] in ("", " ", "\t", "\n", ";"):
                quote = c
                c = " "
            out.append(c)
    return "".join(out)


def commands_of(script):
    """The command words of a shell script, less the functions it defines."""
    with open(script, encoding="utf-8", errors="replace") as f:
        text = f.read()
    defined = set(re.findall(r"^\s*([A-Za-z_][A-Za-z0-9_-]*)\s*\(\)", text, re.M))
    words = set()
    heredoc = None
    for line in unquoted(text).split("\n"):
        if heredoc:
            if line.strip() == heredoc:
                heredoc = None
            continue
        start = re.search(r"<<-?\s*'?\"?([A-Za-z_]+)", line)
        code = line.split(" #", 1)[0]
        if not code.lstrip().startswith("#"):
            words.update(COMMAND.findall(code))
        if start:
            heredoc = start.group(1)
    return {w for w in words if w not in SHELL_WORDS and w not in defined}


def main():
    build, packages = sys.argv[1], sys.argv[2].split()
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                           capture_output=True, text=True, check=True).stdout
    depends, minimal = installed_packages()
    installed = set(packages)
    for name in packages:
        installed.update(depends.get(name, []))
    failures = []
    scripts = {}
    for test in json.loads(shown)["tests"]:
        props = {p["name"] for p in test.get("properties", [])}
        command = test.get("command") or []
        # A set-up test installs what it runs; the tests that wait for one may use it.
        if props & {"FIXTURES_REQUIRED", "FIXTURES_SETUP"} or len(command) < 2:
            continue
        if os.path.basename(command[0]) == "bash" and command[1].endswith(".sh"):
            scripts.setdefault(command[1], []).append(test["name"])
    found = {}
    for script, tests in sorted(scripts.items()):
        for word in sorted(commands_of(script)):
            path = shutil.which(word, path="/usr/bin:/bin:/usr/sbin:/sbin")
            if path:
                found[(script, word)] = (path, os.path.realpath(path))
    known = owners(sorted({p for pair in found.values() for p in pair}))
    for (script, word), (path, real) in sorted(found.items()):
        package = known.get(path) or known.get(real)
        if package and package not in minimal and package not in installed:
            failures.append(f"{', '.join(scripts[script])} runs {word} ({script}), which is in "
                            f"{package}: neither essential nor installed first")
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if not failures:
        print(f"the {len(scripts)} scripts of tests that wait for no set-up run only programs "
              "that are there first")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
