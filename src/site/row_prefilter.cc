#include "site/row_prefilter.h"

#include <algorithm>

#include "site/fold.h"
#include "site/utf8.h"

namespace areasearch {
namespace {

// Whether the bytes of `line` may be changed by folding beyond what its ASCII bytes alone
// give: a reference, an escape, or a character outside ASCII that may fold into ASCII.
bool MayChange(std::string_view line, CodePage page) {
  // Most lines hold none of these bytes: one pass without an early exit, which the compiler
  // can make a vector loop.
  unsigned any = 0;
  for (const char c : line) {
    any |= static_cast<unsigned>(c == '&') | static_cast<unsigned>(c == '%') |
           static_cast<unsigned>(static_cast<unsigned char>(c) >= 0x80);
  }
  if (any == 0) return false;
  bool utf8_known = false;
  bool utf8 = false;
  // The last character outside ASCII that folds into no ASCII: pages repeat their letters,
  // and a character of a long folded form is looked up once.
  char32_t last_apart = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x80) {
      if (byte == '&' || byte == '%') return true;
      ++i;
      continue;
    }
    if (!utf8_known) {
      utf8 = IsUtf8(line);
      utf8_known = true;
    }
    char32_t code;
    std::size_t length = 1;
    if (utf8) {
      length = DecodeUtf8(line, i, code);
    } else {
      code = UpperHalf(page)[byte - 0x80];
    }
    if (code != last_apart) {
      if (FoldMayGiveAscii(code)) return true;
      last_apart = code;
    }
    i += length;
  }
  return false;
}

}  // namespace

RowPrefilter::RowPrefilter(const std::vector<QueryTerm>& terms) {
  for (const QueryTerm& term : terms) {
    const bool simple = std::all_of(term.folded.begin(), term.folded.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80 && c != ' ';
    });
    if (simple) finders_.emplace_back(term.folded);
  }
}

bool RowPrefilter::Holds(std::string_view line, const TermFinder& finder) {
  if (finder.HoldsCaseBlind(line)) return true;
  if (line.find('<') == std::string_view::npos) return false;
  // The line with its tags left out, byte by byte: only lines with markup come here.
  TermFinder::CaseBlindStream untagged(finder);
  // Where the next ">" of the line is, at or after the position looked at: found once for
  // every stretch, so that many "<" before one ">" (or none) cost no more.
  std::size_t close = 0;
  bool no_close = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '<' && i + 1 < line.size() && !no_close) {
      const char next = static_cast<char>(line[i + 1] | 0x20);
      if ((next >= 'a' && next <= 'z') || line[i + 1] == '/' || line[i + 1] == '!' ||
          line[i + 1] == '?') {
        if (close <= i) {
          close = line.find('>', i + 1);
          no_close = close == std::string_view::npos;
        }
        if (!no_close) {
          i = close;
          continue;
        }
      }
    }
    if (untagged.Take(c)) return true;
  }
  return false;
}

bool RowPrefilter::MayMatch(const std::vector<std::string_view>& lines, CodePage page) const {
  if (finders_.empty()) return true;
  for (const std::string_view line : lines) {
    if (MayChange(line, page)) return true;
  }
  for (const TermFinder& finder : finders_) {
    const bool found = std::any_of(lines.begin(), lines.end(),
                                   [&](std::string_view l) { return Holds(l, finder); });
    if (!found) return false;
  }
  return true;
}

}  // namespace areasearch
