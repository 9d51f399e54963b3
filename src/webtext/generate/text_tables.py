#!/usr/bin/env python3
"""Writes the data tables of site search as C++ sources, at build time.

  text_tables.py unicode UCD_DIR VERSION OUTPUT.cc OUTPUT.h
                                              folding tables from the Unicode Character Database
                                              of that version, and the header of their layout
  text_tables.py references OUTPUT           HTML's named character references
  text_tables.py code-pages OUTPUT           the upper halves of the single-byte code pages
  text_tables.py bidi-controls UCD_DIR OUTPUT the characters of the Bidi_Control property

The Unicode tables come from Debian's unicode-data files (/usr/share/unicode); the named
references from the list Python keeps of HTML's (html.entities.html5); the code pages from
Python's codecs. The output depends on nothing else, so every build of one source tree gets
the same bytes.
"""
import codecs
import html.entities
import os
import re
import sys

# Combining marks dropped after a Latin or Greek letter.
DROPPED_MARKS = [(0x0300, 0x036F), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF), (0x20D0, 0x20FF),
                 (0xFE20, 0xFE2F)]
# Letters a visitor writes without their stroke or as two letters, and typographic quotes.
REPLACED = {0x00F8: "o", 0x0142: "l", 0x0111: "d", 0x0127: "h", 0x00E6: "ae", 0x0153: "oe",
            0x00FE: "th", 0x0131: "i", 0x2018: "'", 0x2019: "'", 0x02BC: "'", 0x201C: '"',
            0x201D: '"', 0x201E: '"', 0x00AB: '"', 0x00BB: '"'}
# Letters read as another before they are decomposed: Russian writes ё as е in most texts.
REPLACED_WHOLE = {0x0401: "\u0435", 0x0451: "\u0435"}
BLOCK = 64
# The layout of a code point's 32-bit entry in the folding tables: the fields (name, first
# bit, width, meaning) and the flags (name, bit, meaning). The tables and the header that
# reads them (unicode_tables.h) are both written from this.
FIELDS = [("FoldStart", 0, 16, "where its folded form starts in kFoldPool"),
          ("FoldLength", 16, 5, "how many code points its folded form has; 0: it folds to itself"),
          ("CombiningClass", 21, 8, "its canonical combining class")]
FLAGS = [("kFoldWhiteSpace", 29, "it is White_Space"),
         ("kFoldLatinGreek", 30, "it is a Latin or Greek letter"),
         ("kFoldDroppedMark", 31, "it is a combining mark dropped after a Latin or Greek letter")]
FIELD = {name: (first, width) for name, first, width, _ in FIELDS}
FLAG = {name: 1 << bit for name, bit, _ in FLAGS}
HANGUL_FIRST, HANGUL_LAST = 0xAC00, 0xD7A3


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8", newline="") as old:
            if old.read() == text:
                return
    except OSError:
        pass
    with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    os.replace(path + ".tmp", path)


def read_fields(path):
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    if ".." in text:
        first, last = text.split("..")
        return range(int(first, 16), int(last, 16) + 1)
    return range(int(text, 16), int(text, 16) + 1)


def version_of(path):
    with open(path, encoding="utf-8") as lines:
        match = re.match(r"# \w+-(\d+\.\d+\.\d+)\.txt", lines.readline())
    if not match:
        sys.exit(f"{path}: no version on its first line")
    return match.group(1)


def hangul(code):
    index = code - HANGUL_FIRST
    parts = [0x1100 + index // 588, 0x1161 + (index % 588) // 28]
    if index % 28:
        parts.append(0x11A7 + index % 28)
    return parts


def unicode_tables(ucd, expected, output, header):
    version = version_of(os.path.join(ucd, "CaseFolding.txt"))
    if version != expected:
        sys.exit(f"{ucd}: the Unicode Character Database is of version {version}; this source "
                 f"tree expects {expected} (AREASEARCH_UNICODE_VERSION)")
    for name in ("PropList.txt", "Scripts.txt"):
        if version_of(os.path.join(ucd, name)) != version:
            sys.exit(f"{name}: not of Unicode {version}")
    decomposition, ccc, category = {}, {}, {}
    for fields in read_fields(os.path.join(ucd, "UnicodeData.txt")):
        code = int(fields[0], 16)
        category[code] = fields[2]
        if fields[3] != "0":
            ccc[code] = int(fields[3])
        if fields[5]:
            parts = fields[5].split()
            if parts[0].startswith("<"):
                parts = parts[1:]
            decomposition[code] = [int(part, 16) for part in parts]
    folding = {}
    for fields in read_fields(os.path.join(ucd, "CaseFolding.txt")):
        if fields[1] in ("C", "F"):
            folding[int(fields[0], 16)] = [int(part, 16) for part in fields[2].split()]
    white_space = set()
    for fields in read_fields(os.path.join(ucd, "PropList.txt")):
        if fields[1] == "White_Space":
            white_space.update(code_range(fields[0]))
    latin_greek = set()
    for fields in read_fields(os.path.join(ucd, "Scripts.txt")):
        if fields[1] in ("Latin", "Greek"):
            latin_greek.update(c for c in code_range(fields[0]) if category.get(c, "")[:1] == "L")

    def nfkd(codes):
        out = []
        for code in codes:
            if HANGUL_FIRST <= code <= HANGUL_LAST:
                out.extend(hangul(code))
            elif code in decomposition:
                out.extend(nfkd(decomposition[code]))
            else:
                out.append(code)
        # Canonical order: marks sorted by combining class, stably, between starters.
        result, run = [], []
        for code in out + [None]:
            if code is not None and ccc.get(code, 0):
                run.append(code)
                continue
            result.extend(sorted(run, key=lambda c: ccc[c]))
            run = []
            if code is not None:
                result.append(code)
        return result

    def fold(codes):
        codes = [ord(r) for c in codes for r in REPLACED_WHOLE.get(c, chr(c))]
        for _ in range(4):
            step = nfkd(codes)
            step = [f for c in step for f in folding.get(c, [c])]
            step = nfkd(step)
            step = [ord(r) for c in step for r in REPLACED.get(c, chr(c))]
            if step == codes:
                return codes
            codes = step
        sys.exit("folding does not settle")

    pool, entries = [], {}
    for code in range(0x110000):
        if HANGUL_FIRST <= code <= HANGUL_LAST or 0xD800 <= code <= 0xDFFF:
            continue
        if code not in category and code not in white_space:
            continue
        mapped = fold([code])
        flags = field("CombiningClass", ccc.get(code, 0))
        if code in white_space:
            flags |= FLAG["kFoldWhiteSpace"]
        if code in latin_greek:
            flags |= FLAG["kFoldLatinGreek"]
        if any(first <= code <= last for first, last in DROPPED_MARKS):
            flags |= FLAG["kFoldDroppedMark"]
        if mapped != [code]:
            flags |= field("FoldStart", len(pool)) | field("FoldLength", len(mapped))
            pool.extend(mapped)
        if flags:
            entries[code] = flags
    # Marks in the dropped ranges that are unassigned still count as such marks.
    for first, last in DROPPED_MARKS:
        for code in range(first, last + 1):
            entries[code] = entries.get(code, 0) | FLAG["kFoldDroppedMark"]

    blocks, block_index, index = [], {}, []
    for start in range(0, 0x110000, BLOCK):
        block = tuple(entries.get(code, 0) for code in range(start, start + BLOCK))
        if block not in block_index:
            block_index[block] = len(blocks)
            blocks.append(block)
        index.append(block_index[block])
    if len(blocks) >= 1 << 16:
        sys.exit("folding tables: too many blocks")

    out = ["// Generated by src/webtext/generate/text_tables.py from the Unicode Character Database",
           f"// {version}. Do not edit.", '#include "webtext/unicode_tables.h"', "",
           "namespace areasearch::webtext {", "",
           f'const char kUnicodeVersion[] = "{version}";', ""]
    out.append(f"const std::uint16_t kFoldIndex[{len(index)}] = {{")
    out.extend(wrap([str(i) for i in index]))
    out.append("};")
    out.append(f"const std::uint32_t kFoldBlocks[{len(blocks) * BLOCK}] = {{")
    out.extend(wrap([f"0x{v:X}u" for block in blocks for v in block]))
    out.append("};")
    out.append(f"const char32_t kFoldPool[{max(len(pool), 1)}] = {{")
    out.extend(wrap([f"0x{v:X}" for v in pool] or ["0"]))
    out.append("};")
    out.extend(["", "}  // namespace areasearch::webtext", ""])
    write_if_changed(output, "\n".join(out))
    write_if_changed(header, layout_header(version, white_space))


def field(name, value):
    first, width = FIELD[name]
    if value >= 1 << width:
        sys.exit(f"folding tables: {name} overflows")
    return value << first


def layout_header(version, white_space):
    ascii_white_space = sum(1 << code for code in white_space if code < 64)
    lead_bytes = sorted({chr(code).encode("utf-8")[0] for code in white_space if code >= 0x80})
    lead_test = " || ".join(f"byte == 0x{b:X}" for b in lead_bytes) or "false"
    out = ["// Generated by src/webtext/generate/text_tables.py from the Unicode Character Database",
           f"// {version}. Do not edit.",
           "#ifndef AREASEARCH_WEBTEXT_UNICODE_TABLES_H_",
           "#define AREASEARCH_WEBTEXT_UNICODE_TABLES_H_", "",
           "#include <cstdint>", "",
           '#include "webtext/fold.h"', "",
           "// The folding tables (unicode_tables.cc beside this header). Each code point has one",
           "// 32-bit entry, found through kFoldIndex by blocks of 64 code points:"]
    rows = [(f"bits {first}-{first + width - 1}", meaning) for _, first, width, meaning in FIELDS]
    rows += [(f"bit {bit}", meaning) for _, bit, meaning in FLAGS]
    out += [f"//   {where:<11} {meaning}" for where, meaning in rows]
    out += ["// Hangul syllables are decomposed by their algorithm, not by the tables.",
            "namespace areasearch::webtext {", "",
            "extern const std::uint16_t kFoldIndex[];",
            "extern const std::uint32_t kFoldBlocks[];",
            "extern const char32_t kFoldPool[];", ""]
    out += [f"inline constexpr std::uint32_t {name} = 1u << {bit};" for name, bit, _ in FLAGS]
    out += ["", "inline std::uint32_t FoldEntry(char32_t code) {",
            f"  return kFoldBlocks[static_cast<std::uint32_t>(kFoldIndex[code >> 6]) * {BLOCK} + "
            f"(code & {BLOCK - 1})];", "}"]
    for name, first, width, _ in FIELDS:
        shifted = f"(entry >> {first})" if first else "entry"
        out.append(f"inline std::uint32_t {name}(std::uint32_t entry) "
                   f"{{ return {shifted} & 0x{(1 << width) - 1:X}; }}")
    out += ["",
            "// Whether `code` (a code point up to U+10FFFF) is White_Space.",
            "inline bool IsWhiteSpace(char32_t code) { return (FoldEntry(code) & kFoldWhiteSpace) != 0; }",
            "",
            "// Whether the byte `c` is an ASCII White_Space character (tab, LF, VT, FF, CR, blank):",
            "// the same characters as IsWhiteSpace, without a look at the tables.",
            "inline bool IsAsciiWhiteSpace(char c) {",
            "  const auto byte = static_cast<unsigned char>(c);",
            f"  return byte < 64 && ((std::uint64_t{{0x{ascii_white_space:X}}} >> byte) & 1) != 0;",
            "}", "",
            "// Whether the byte `c` may start the UTF-8 form of a White_Space character above ASCII:",
            "// a text without such bytes can be copied in runs up to its next ASCII byte.",
            "inline bool MayStartWideWhiteSpace(char c) {",
            "  const auto byte = static_cast<unsigned char>(c);",
            f"  return {lead_test};",
            "}", "",
            "}  // namespace areasearch::webtext", "",
            "#endif  // AREASEARCH_WEBTEXT_UNICODE_TABLES_H_", ""]
    return "\n".join(out)


def wrap(items, width=96):
    lines, line = [], "   "
    for item in items:
        if len(line) + len(item) + 2 > width:
            lines.append(line)
            line = "   "
        line += " " + item + ","
    if line.strip():
        lines.append(line)
    return lines


def c_string(data):
    # Every byte as a hexadecimal escape: an escape ends only at the next backslash.
    return '"' + "".join(f"\\x{b:02X}" for b in data) + '"'


def references(output):
    names = sorted(html.entities.html5.items(), key=lambda item: item[0].encode())
    out = ["// Generated by src/webtext/generate/text_tables.py from HTML's list of named character",
           "// references as Python keeps it (html.entities.html5). Do not edit.",
           '#include "webtext/reference_table.h"', "", "namespace areasearch::webtext {", "",
           "// Initialised when the program is built, not when it starts: a program",
           "// started once per request must not spend its start on a table.",
           f"constinit const NamedReference kNamedReferences[{len(names)}] = {{"]
    longest = 0
    for name, value in names:
        longest = max(longest, len(name))
        out.append(f'    {{"{name}", {c_string(value.encode())}}},')
    out.extend(["};", f"const std::size_t kNamedReferenceCount = {len(names)};",
                f"const std::size_t kLongestReferenceName = {longest};", "",
                "}  // namespace areasearch::webtext", ""])
    write_if_changed(output, "\n".join(out))


def code_pages(output):
    out = ["// Generated by src/webtext/generate/text_tables.py from Python's codecs. Do not edit.",
           "// A byte a code page leaves undefined maps to U+FFFD.",
           '#include "webtext/code_page_tables.h"', "", "namespace areasearch::webtext {", ""]
    for name, codec in (("Windows1252", "cp1252"), ("Cp437", "cp437"), ("Cp850", "cp850"),
                        ("Cp866", "cp866")):
        values = []
        for byte in range(128, 256):
            text = bytes([byte]).decode(codec, errors="replace")
            values.append(f"0x{ord(text):04X}")
        out.append(f"const char16_t kUpperHalf{name}[128] = {{")
        out.extend(wrap(values))
        out.append("};")
    out.extend(["", "}  // namespace areasearch::webtext", ""])
    write_if_changed(output, "\n".join(out))


def bidi_controls(ucd, output):
    path = os.path.join(ucd, "PropList.txt")
    codes = sorted(c for fields in read_fields(path) if fields[1] == "Bidi_Control"
                   for c in code_range(fields[0]))
    if not codes:
        sys.exit(f"{path}: no Bidi_Control")
    out = [f"// Generated by src/webtext/generate/text_tables.py from Unicode {version_of(path)}'s",
           "// PropList.txt (Bidi_Control). Do not edit.",
           '#include "webtext/bidi_controls.h"', "", "namespace areasearch::webtext {", "",
           f"const char32_t kBidiControls[{len(codes)}] = {{"]
    out.extend(wrap([f"0x{c:04X}" for c in codes]))
    out.extend(["};", f"const std::size_t kBidiControlCount = {len(codes)};", "",
                "}  // namespace areasearch::webtext", ""])
    write_if_changed(output, "\n".join(out))


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "unicode":
        unicode_tables(*sys.argv[2:6])
    elif len(sys.argv) == 3 and sys.argv[1] == "references":
        references(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "code-pages":
        code_pages(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "bidi-controls":
        bidi_controls(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
