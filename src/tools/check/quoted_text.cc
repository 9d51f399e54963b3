#include "tools/check/quoted_text.h"

#include "webtext/utf8.h"

namespace areasearch {
namespace {

// True when `text` starts with a C1 control (U+0080 to U+009F) or a
// bidirectional control (U+202A to U+202E, U+2066 to U+2069) in UTF-8.
bool SteersTerminal(std::string_view text) {
  char32_t code;
  webtext::DecodeUtf8(text, 0, code);
  return (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text, QuoteStyle style) {
  static constexpr char kUpper[] = "0123456789ABCDEF";
  static constexpr char kLower[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    auto byte = static_cast<unsigned char>(c);
    // Valid UTF-8 is shown as the characters it spells, but for the ones that
    // steer a terminal or the direction of text.
    const bool shown = (style == QuoteStyle::kText && !SteersTerminal(text.substr(i))) ||
                       style == QuoteStyle::kJsonUtf8;
    char32_t code;
    const std::size_t utf8 = shown ? webtext::DecodeUtf8(text, i, code) : 0;
    if (utf8 > 1) {
      out.append(text.substr(i, utf8));
      i += utf8 - 1;
    } else if (c == '"' || c == '\\') {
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
      webtext::AppendUtf8(byte, out);  // U+0080 to U+00FF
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
