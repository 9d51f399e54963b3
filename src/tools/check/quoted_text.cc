#include "tools/check/quoted_text.h"

namespace areasearch {

void AppendQuoted(std::string& out, std::string_view text, QuoteStyle style) {
  static constexpr char kUpper[] = "0123456789ABCDEF";
  static constexpr char kLower[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 32 && byte < 127) {
      out += c;
    } else if (style == QuoteStyle::kText) {
      out += "\\x";
      out += kUpper[byte >> 4];
      out += kUpper[byte & 15];
    } else if (byte < 128) {
      out += "\\u00";
      out += kLower[byte >> 4];
      out += kLower[byte & 15];
    } else {
      // U+0080 to U+00FF in UTF-8.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  out += '"';
}

std::string Quoted(std::string_view text) {
  std::string out;
  AppendQuoted(out, text, QuoteStyle::kText);
  return out;
}

}  // namespace areasearch
