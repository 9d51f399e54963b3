#ifndef AREASEARCH_SITE_FOLD_H_
#define AREASEARCH_SITE_FOLD_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch {

// Folding makes texts that a visitor takes for the same words equal byte for byte, in this
// order: compatibility decomposition (NFKD), full case folding (CaseFolding.txt status C and
// F, never T), NFKD again; then the combining marks U+0300-036F, 1AB0-1AFF, 1DC0-1DFF,
// 20D0-20FF and FE20-FE2F dropped where they follow a Latin or Greek letter (through other
// such marks); ø→o, ł→l, đ→d, ħ→h, æ→ae, œ→oe, þ→th, ı→i, ё→е (the precomposed letter);
// ‘ ’ ʼ → ' and “ ” „ « » → "; every run of White_Space characters as one
// blank (U+0020). Blanks at the ends are kept (as one blank each); callers trim where they
// need to. Bytes that are not well-formed UTF-8 fold to U+FFFD, one per byte. The tables
// come from the Unicode Character Database at build time (kUnicodeVersion) and are the
// same on every build.
//
// So "Köln", "KÖLN" and "koln" fold alike, "Straße" to "strasse", "ＺＩＰ" to "zip",
// while "が" keeps its mark and stays apart from "か".

// The Unicode version of the tables, such as "15.0.0".
extern const char kUnicodeVersion[];

// Replaces `out` with the folded form of `utf8`. Reuses `out`'s room: no allocation per
// character, and ASCII runs take a fast path. This is the call for the hot path.
void FoldInto(std::string_view utf8, std::string& out);

// The folded form of a text and where each of its bytes came from.
struct FoldedText {
  std::string text;
  // For each byte of `text`, the byte range [begin, end) of the source character it comes
  // from (a source character may give several bytes, even several characters; a run of
  // white space gives one blank whose range is the whole run). source_begin.size() ==
  // source_end.size() == text.size().
  std::vector<std::uint32_t> source_begin;
  std::vector<std::uint32_t> source_end;
};

// Replaces `out` with the folded form of `utf8` and its source ranges (for placing marks on
// the text as shown, and for the query's terms as typed). Slower than FoldInto.
void FoldWithSources(std::string_view utf8, FoldedText& out);

}  // namespace areasearch

#endif  // AREASEARCH_SITE_FOLD_H_
