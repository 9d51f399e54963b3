#include "webtext/references.h"

#include <algorithm>
#include <cstdint>

#include "webtext/ascii.h"
#include "webtext/code_page_tables.h"
#include "webtext/code_pages.h"
#include "webtext/reference_table.h"
#include "webtext/utf8.h"

namespace areasearch::webtext {
namespace {

// The character a numeric reference stands for in text.
char32_t NumericCharacter(std::uint32_t number) {
  if (number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)) return 0xFFFD;
  if (number >= 0x80 && number <= 0x9F) {
    const char16_t mapped = kUpperHalfWindows1252[number - 0x80];
    // Bytes windows-1252 leaves undefined stay the C1 control they name, which is replaced.
    return mapped == 0xFFFD ? 0xFFFD : mapped;
  }
  if ((number < 0x20 && number != '\t') || number == 0x7F) return 0xFFFD;
  return number;
}

// Decodes a numeric reference whose "&#" is at `text[at]`; returns the bytes it takes, or 0
// when no digit follows (then it is text).
std::size_t DecodeNumeric(std::string_view text, std::size_t at, std::string& out) {
  std::size_t i = at + 2;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const std::size_t digits = i;
  std::uint32_t number = 0;
  for (; i < text.size(); ++i) {
    const int value =
        hex ? HexDigitValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (value < 0) break;
    // Past U+10FFFF the value only has to stay too large.
    number = std::min<std::uint32_t>(number * (hex ? 16 : 10) + static_cast<std::uint32_t>(value),
                                     0x110000);
  }
  if (i == digits) return 0;
  if (i < text.size() && text[i] == ';') ++i;
  AppendUtf8(NumericCharacter(number), out);
  return i - at;
}

const NamedReference* FindName(std::string_view name) {
  const NamedReference* const end = kNamedReferences + kNamedReferenceCount;
  const NamedReference* found = std::lower_bound(
      kNamedReferences, end, name,
      [](const NamedReference& entry, std::string_view key) { return entry.name < key; });
  return found != end && found->name == name ? found : nullptr;
}

// Decodes a named reference whose "&" is at `text[at]`: the longest name of the list that
// the text goes on with. Returns the bytes it takes, or 0 when none (then it is text).
std::size_t DecodeNamed(std::string_view text, std::size_t at, std::string& out) {
  std::size_t run = 0;
  while (at + 1 + run < text.size() && run < kLongestReferenceName &&
         IsAsciiAlnum(text[at + 1 + run])) {
    ++run;
  }
  if (run == 0) return 0;
  if (at + 1 + run < text.size() && text[at + 1 + run] == ';') {
    if (const NamedReference* found = FindName(text.substr(at + 1, run + 1))) {
      out.append(found->value);
      return run + 2;
    }
  }
  // Only the old names work without ";", and any of them may be followed by more letters.
  for (std::size_t length = run; length > 0; --length) {
    if (const NamedReference* found = FindName(text.substr(at + 1, length))) {
      out.append(found->value);
      return length + 1;
    }
  }
  return 0;
}

}  // namespace

void AppendDecodedReferences(std::string_view text, std::string& out) {
  std::size_t done = 0;
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at)) {
    out.append(text.substr(done, at - done));
    std::size_t taken = 0;
    if (at + 1 < text.size()) {
      taken = text[at + 1] == '#' ? DecodeNumeric(text, at, out) : DecodeNamed(text, at, out);
    }
    if (taken == 0) {
      out.push_back('&');
      taken = 1;
    }
    at += taken;
    done = at;
  }
  out.append(text.substr(done));
}

}  // namespace areasearch::webtext
