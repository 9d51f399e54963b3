#ifndef AREASEARCH_TEXT_TEXT_H_
#define AREASEARCH_TEXT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Operations on texts: byte strings of any length and any byte values, with
// 1-based positions and no character set. None of them fails.
namespace areasearch {

// The 1-based position of the leftmost occurrence of `pattern` in `text`;
// 0 when the pattern is empty, longer than the text, or absent. Inline, so
// that where the pattern is a constant its bytes are compared in place.
inline std::size_t TextFind(std::string_view pattern, std::string_view text) {
  if (pattern.empty() || pattern.size() > text.size()) return 0;
  // Positions from the left; the rest of the pattern is compared only where
  // its first byte matches.
  const char* const start = text.data();
  if (pattern.size() == 1) {
    const void* found = std::memchr(start, pattern[0], text.size());
    return found == nullptr ? 0
                            : static_cast<std::size_t>(static_cast<const char*>(found) - start) + 1;
  }
  const char* const last = start + (text.size() - pattern.size());
  const char* candidate = start;
  for (;;) {
    const void* first =
        std::memchr(candidate, pattern[0], static_cast<std::size_t>(last - candidate) + 1);
    if (first == nullptr) return 0;
    candidate = static_cast<const char*>(first);
    if (std::memcmp(candidate + 1, pattern.data() + 1, pattern.size() - 1) == 0) {
      return static_cast<std::size_t>(candidate - start) + 1;
    }
    if (candidate == last) return 0;
    ++candidate;
  }
}

// Up to `count` bytes from 1-based `start`; a start below 1 counts as 1. A
// view into `text`.
std::string_view TextSlice(std::string_view text, std::ptrdiff_t start, std::ptrdiff_t count);

// Removes up to `count` bytes from 1-based `start`, in place. Unlike
// TextSlice, a start below 1 leaves the text unchanged.
void TextCut(std::string& text, std::ptrdiff_t start, std::ptrdiff_t count);

// A to Z become a to z; every other byte, 128 to 255 included, stays.
std::string TextLower(std::string_view text);
inline char LowerByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Without the leading and trailing bytes 0 to 32. Inline: it runs for every
// description line that is stored.
inline std::string_view TextTrim(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string IntText(std::int32_t n);
// IntText without the heap: the digits are written into `room`.
std::string_view IntText(std::int32_t n, char (&room)[11]);

// For use inside an HTML page: & < > and the double quote become entities.
std::string MarkupText(std::string_view text);

// For a line in the server's error log: every byte outside printable ASCII
// (0 to 31, 127 and 128 to 255), which a visitor could have put into the
// text, becomes \xNN, so that the text stays one line and carries no
// terminal escapes (0x9B is one on 8-bit terminals).
inline bool ShownAsIs(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 32 && byte < 127;
}
// The \xNN form of a byte that is not shown as it is, in lower-case hex.
inline void EscapedByte(char c, char (&out)[4]) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto byte = static_cast<unsigned char>(c);
  out[0] = '\\';
  out[1] = 'x';
  out[2] = kHex[byte >> 4];
  out[3] = kHex[byte & 15];
}
std::string EscapeForLog(std::string_view text);

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_TEXT_H_
