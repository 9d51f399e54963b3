#ifndef AREASEARCH_WEBTEXT_ASCII_H_
#define AREASEARCH_WEBTEXT_ASCII_H_

#include <cstddef>
#include <string_view>

// The ASCII classes of the parsers of site search, the tools and the program.
namespace areasearch::webtext {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

// The blank and the tab: what separates the words of a line in a site file, a description
// file or a header's list.
inline bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// HTML's ASCII white space: the blank, tab, LF, FF and CR, which part the attributes of a
// tag. (The vertical tab is not among them.)
inline bool IsHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The value of a hexadecimal digit of either case; -1 for any other byte.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `a` and `b` are equal with A to Z taken as a to z.
inline bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_ASCII_H_
