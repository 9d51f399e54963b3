#include "tools/listing/page_text.h"

#include <charconv>

#include "webtext/html_escape.h"
#include "webtext/percent.h"

namespace areasearch {
namespace {

void AppendReference(std::string& out, char32_t code) {
  char digits[12];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long>(code)).ptr;
  out += "&#";
  out.append(digits, end);
  out += ';';
}

// Appends `text` for an HREF value: the bytes outside `kept` but "&" percent-encoded, then
// "&" as "&amp;" (`kept` holds none of the other bytes HTML escapes but "'", which a double
// quoted value holds as it is).
void AppendForHref(std::string_view text, const webtext::ByteSet& kept, std::string& out) {
  std::string encoded;
  encoded.reserve(text.size());
  webtext::AppendPercentEncoded(text, kept.With("&"), encoded);
  webtext::AppendHtmlEscaped(encoded, out, webtext::Apostrophe::kAsIs);
}

}  // namespace

std::string PageText(std::string_view text, Charset charset) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code = NextCharacter(text, i, charset);
    if (code < 32 || (code >= 127 && code <= 0x9F)) {
      out += ' ';
    } else if (code < 127) {
      const char c = static_cast<char>(code);
      webtext::AppendHtmlEscaped(std::string_view(&c, 1), out, webtext::Apostrophe::kAsIs);
    } else {
      AppendReference(out, code);
    }
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  out.erase(out.find_last_not_of(' ') + 1);
  out.erase(0, first);
  return out;
}

std::string HrefSegment(std::string_view name) {
  static constexpr webtext::ByteSet kKept = webtext::ByteSet::AsciiAlnum().With("-._~!$'()*+,;=@");
  std::string out;
  AppendForHref(name, kKept, out);
  return out;
}

std::string HrefUrl(std::string_view url) {
  static constexpr webtext::ByteSet kKept = webtext::ByteSet::Range(33, 126).Without("\"<>");
  std::string out;
  AppendForHref(url, kKept, out);
  return out;
}

}  // namespace areasearch
