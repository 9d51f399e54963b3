#ifndef AREASEARCH_WEBTEXT_ASCII_H_
#define AREASEARCH_WEBTEXT_ASCII_H_

#include <cstddef>
#include <string>
#include <string_view>

// ASCII helpers of site search's parsers.
namespace areasearch::webtext {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The value of a hexadecimal digit of either case; -1 for any other byte.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends `text` to `out` with each "%" and two hexadecimal digits (either case) turned into
// the byte they name; any other "%" stays as it is. With `plus_is_blank` (a query string's
// form encoding), each "+" of `text` becomes a blank, while a "%2B" stays a "+".
inline void AppendPercentDecoded(std::string_view text, std::string& out,
                                 bool plus_is_blank = false) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (plus_is_blank && text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
               HexDigitValue(text[i + 2]) >= 0) {
      out.push_back(
          static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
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
