"""docs/architecture.md's claims on the build, held to src/'s CMake files and sources: every
folder of the folders table exists and every folder of src/ is in it; a folder's libraries are
the ones its row names; each library links only its own folder's libraries and those of the
folders its row names, each of them below it in the table; no file outside src/platform/
includes a system header; and src/ writes each text primitive once, in src/webtext/.

Usage: architecture_test.py [TREE]   (TREE: another checkout's top, for trying the test)
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
SRC = os.path.join(sys.argv[1] if len(sys.argv) > 1 else REPO, "src")
DOC = os.path.join(REPO, "docs", "architecture.md")

# What only a copy of a text primitive writes, with the one file that may hold each.
PRIMITIVES = [
    ("a UTF-8 decoder", r"& 0xC0\) == 0x80|0xF4 && .*0x8F|0xF4 && .*0x90", "webtext/utf8.h"),
    ("a UTF-8 encoder", r"0xE0 \| \(", "webtext/utf8.cc"),
    ("a percent decoder", r"\* 16 \+ ", "webtext/percent.cc"),
    ("a percent encoder", r"['\"]%['\"]\)?;\n\s*[\w.]+(?: \+= |\.push_back\()\w+\[\w+ >> 4\]",
     "webtext/percent.cc"),
    ("an HTML escape", r'(=|\+=|append\() ?"&quot;"', "webtext/html_escape.cc"),
    ("a list of code pages", r"enum class \w+ \{[^}]*kCp437", "webtext/code_pages.h"),
    ("an ASCII blank test", r"bool Is\w*(Blank|Space)\w*\(char c\) \{", "webtext/ascii.h"),
]
SYSTEM_HEADERS = re.compile(r"#include <(unistd|windows|fcntl|dirent|signal|io|direct|time|"
                            r"sys/\w+|linux/\w+|winsock2|shlwapi)\.h>")


def table(failures):
    """The folders table: [(folder, libraries, linked folders)] in its order."""
    with open(DOC, encoding="utf-8") as f:
        text = f.read()
    rows = re.findall(r"^\| `(\w+)/` \| ([^|]*) \| ([^|]*) \|", text, re.M)
    if not rows:
        failures.append("docs/architecture.md has no folders table")
    out = []
    for folder, libraries, links in rows:
        out.append((folder, re.findall(r"`(areasearch_\w+)`", libraries),
                    re.findall(r"`(\w+)/`", links)))
    return out


def cmake_targets():
    """{target: (folder of its sources, [linked areasearch_ targets])} from src/'s CMake files."""
    targets = {}
    for root, _, files in os.walk(SRC):
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
            text = re.sub(r"#.*", "", f.read())
        here = os.path.relpath(root, SRC)
        for kind, name, body in re.findall(r"add_(library|executable)\((\S+)\s([^)]*)\)", text):
            sources = [s for s in body.split() if re.match(r"^[\w/.]+\.(cc|h)$", s)]
            folders = {os.path.normpath(os.path.join(here, s)).split(os.sep)[0] for s in sources}
            if len(folders) != 1:
                raise SystemExit(f"{name}: sources in {sorted(folders)}")
            targets.setdefault(name, (folders.pop(), []))
        for name, body in re.findall(r"target_link_libraries\((\S+)\s([^)]*)\)", text):
            if name in targets:
                targets[name][1].extend(re.findall(r"\bareasearch_\w+", body))
    return targets


def check_layout(rows, failures):
    folders = [folder for folder, _, _ in rows]
    on_disk = sorted(d for d in os.listdir(SRC) if os.path.isdir(os.path.join(SRC, d)))
    if sorted(folders) != on_disk:
        failures.append(f"the table's folders {sorted(folders)} are not src/'s {on_disk}")
    targets = cmake_targets()
    libraries = {name: folder for name, (folder, _) in targets.items()
                 if name.startswith("areasearch_")}
    for folder, named, links in rows:
        made = sorted(name for name, home in libraries.items() if home == folder)
        if sorted(named) != made:
            failures.append(f"{folder}/: the table names {sorted(named)}, CMake makes {made}")
        below = folders[folders.index(folder) + 1:]
        for linked in links:
            if linked not in below:
                failures.append(f"{folder}/ links {linked}/, which is not below it")
    allowed = {folder: set(links) | {folder} for folder, _, links in rows}
    for name, (folder, linked) in sorted(targets.items()):
        if folder not in allowed:
            continue  # src/main.cc's program
        for other in linked:
            home = libraries.get(other)
            if home is None:
                failures.append(f"{name} links {other}, which no folder makes")
            elif home not in allowed[folder]:
                failures.append(f"{name} ({folder}/) links {other} ({home}/), which its row "
                                "does not name")


def sources():
    for root, _, files in os.walk(SRC):
        for name in sorted(files):
            if name.endswith((".cc", ".h", ".inc")) and not name.endswith("_test.cc"):
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as f:
                    yield os.path.relpath(path, SRC).replace(os.sep, "/"), f.read()


def check_sources(failures):
    for path, text in sources():
        if not path.startswith("platform/") and SYSTEM_HEADERS.search(text):
            failures.append(f"{path} includes a system header")
        for what, pattern, home in PRIMITIVES:
            if path == home:
                continue
            match = re.search(pattern, text)
            if match:
                failures.append(f"{path} writes {what} again: {match.group(0)!r}; "
                                f"{home} holds it")


def main():
    failures = []
    rows = table(failures)
    check_layout(rows, failures)
    check_sources(failures)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print(f"docs/architecture.md: {len(rows)} folders as the build has them")


if __name__ == "__main__":
    main()
