#include "tools/check/requested_file.h"

#include <cstdint>

#include "webtext/ascii.h"
#include "webtext/percent.h"
#include "webtext/utf8.h"

namespace areasearch {
namespace {

// Decodes the reference at the start of `text` (which begins with "&") into
// `out`; gives the number of bytes it took, or 0 when it is none.
std::size_t DecodeReference(std::string_view text, std::string& out) {
  static constexpr struct {
    std::string_view name;
    char byte;
  } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& named : kNamed) {
    if (text.substr(0, named.name.size()) == named.name) {
      out += named.byte;
      return named.name.size();
    }
  }
  if (text.size() < 3 || text[1] != '#') return 0;
  const bool hex = text[2] == 'x' || text[2] == 'X';
  std::size_t at = hex ? 3 : 2;
  const std::size_t digits_start = at;
  std::uint32_t code = 0;
  while (at < text.size() && at - digits_start < 7) {
    const int digit = hex ? webtext::HexDigitValue(text[at])
                          : (text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1);
    if (digit < 0) break;
    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    ++at;
  }
  if (at == digits_start) return 0;
  // As in an HTML attribute: the ";" may be missing, and a number that names
  // no character stands for U+FFFD.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  webtext::AppendUtf8(code, out);
  return at < text.size() && text[at] == ';' ? at + 1 : at;
}

}  // namespace

std::string AttributeText(std::string_view written) {
  std::string attribute;
  attribute.reserve(written.size());
  for (std::size_t i = 0; i < written.size();) {
    if (written[i] == '&') {
      if (const std::size_t taken = DecodeReference(written.substr(i), attribute)) {
        i += taken;
        continue;
      }
    }
    attribute += written[i++];
  }
  return attribute;
}

std::string RequestedFileName(std::string_view name) {
  std::string attribute = AttributeText(name);
  const std::size_t end = attribute.find_first_of("?#");
  if (end != std::string::npos) attribute.resize(end);

  std::string path;
  path.reserve(attribute.size());
  webtext::AppendPercentDecoded(attribute, path);
  return path;
}

}  // namespace areasearch
