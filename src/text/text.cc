#include "text/text.h"

#include <algorithm>
#include <cstring>

namespace areasearch {

std::size_t TextFind(std::string_view pattern, std::string_view text) {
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

std::string TextSlice(std::string_view text, std::ptrdiff_t start, std::ptrdiff_t count) {
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  if (start < 1) start = 1;
  if (count <= 0 || start > length) return std::string();
  count = std::min(count, length - start + 1);
  return std::string(
      text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

void TextCut(std::string& text, std::ptrdiff_t start, std::ptrdiff_t count) {
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  if (start < 1 || start > length || count <= 0) return;
  count = std::min(count, length - start + 1);
  text.erase(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

std::string TextLower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = LowerByte(c);
  return lowered;
}

std::string_view TextTrim(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string_view IntText(std::int32_t n, char (&room)[11]) {
  // Widened first, so that the most negative value has a magnitude too.
  std::int64_t value = n;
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
  return std::string(IntText(n, room));
}

std::string MarkupText(std::string_view text) {
  std::string marked;
  marked.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        marked += "&amp;";
        break;
      case '<':
        marked += "&lt;";
        break;
      case '>':
        marked += "&gt;";
        break;
      case '"':
        marked += "&quot;";
        break;
      default:
        marked += c;
    }
  }
  return marked;
}

std::string EscapeControlBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line;
  line.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 15];
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace areasearch
