/*
 * Implements the out-of-line text helpers declared with them: slicing and cutting by 1-based
 * positions clamped to the text, ASCII-only lowering, decimal text of 32-bit integers, and
 * escaping for HTML pages and for one-line log entries. The functions share no state.
 */
#include "text/text.h"

#include <algorithm>
#include <cstring>

#include "webtext/html_escape.h"

namespace areasearch {

std::string_view TextSlice(std::string_view text, std::ptrdiff_t start, std::ptrdiff_t count) {
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  if (start < 1) start = 1;
  if (count <= 0 || start > length) return std::string_view();
  // Clamped to the bytes left from start: length 5, start 4, count 10 gives 2 bytes.
  count = std::min(count, length - start + 1);
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

void TextCut(std::string& text, std::ptrdiff_t start, std::ptrdiff_t count) {
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  // Unlike TextSlice, start is not raised to 1 here.
  if (start < 1 || start > length || count <= 0) return;
  count = std::min(count, length - start + 1);
  text.erase(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

std::string TextLower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = LowerByte(c);
  return lowered;
}

std::string_view IntText(std::int32_t n, char (&room)[11]) {
  // Widened first, so that the most negative value has a magnitude too.
  std::int64_t value = n;
  // Eleven bytes hold the longest result, "-2147483648": a sign and ten digits. Digits are written
  // from the end leftward.
  char* end = room + sizeof room;
  char* p = end;
  const bool negative = value < 0;
  if (negative) value = -value;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (negative) *--p = '-';
  return std::string_view(p, static_cast<std::size_t>(end - p));
}

std::string IntText(std::int32_t n) {
  char room[11];
  // The view points into room, so it is copied before room goes out of scope.
  return std::string(IntText(n, room));
}

std::string MarkupText(std::string_view text) {
  return webtext::HtmlEscape(text, webtext::Apostrophe::kAsIs);
}

std::string EscapeForLog(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (char c : text) {
    if (ShownAsIs(c)) {
      line += c;
    } else {
      char escaped[4];
      EscapedByte(c, escaped);
      // All four bytes are appended; escaped has no terminator.
      line.append(escaped, sizeof escaped);
    }
  }
  return line;
}

}  // namespace areasearch
