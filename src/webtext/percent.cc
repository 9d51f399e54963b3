/*
 * Percent-encodes bytes outside a ByteSet and decodes escapes back, appending to the caller's
 * string.
 */
#include "webtext/percent.h"

#include "webtext/ascii.h"

namespace areasearch::webtext {

void AppendPercentEncoded(std::string_view text, const ByteSet& kept, std::string& out,
                          bool blank_as_plus) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Kept bytes win, so a blank the set holds stays a blank despite blank_as_plus.
    if (kept.Holds(c)) {
      out.push_back(c);
    } else if (blank_as_plus && c == ' ') {
      out.push_back('+');
    } else {
      const auto b = static_cast<unsigned char>(c);
      // The byte is unsigned, so 0xC3 gives kHex[12] and kHex[3], which is "%C3".
      const char escape[3] = {'%', kHex[b >> 4], kHex[b & 15]};
      out.append(escape, 3);
    }
  }
}

void AppendPercentDecoded(std::string_view text, std::string& out, bool plus_is_blank) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (plus_is_blank && text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
               HexDigitValue(text[i + 2]) >= 0) {
      out.push_back(
          static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
      // Skips both digits, so "%2541" decodes once to "%41" and a decoded '+' never becomes a
      // blank.
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
}

}  // namespace areasearch::webtext
