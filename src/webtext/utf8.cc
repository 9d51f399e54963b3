/*
 * Writes code points as UTF-8 and checks whole byte strings for well-formedness, relying on
 * DecodeUtf8 for each non-ASCII sequence.
 */
#include "webtext/utf8.h"

namespace areasearch::webtext {

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    // Three bytes cover up to U+FFFF: U+20AC gives 0xE2, 0x82, 0xAC.
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t code;
    const std::size_t length = DecodeUtf8(bytes, i, code);
    // DecodeUtf8 gives length 1 for a byte from 0x80 up only on an error, so this tells a bad byte
    // from a written U+FFFD.
    if (length == 1) return false;
    i += length;
  }
  return true;
}

}  // namespace areasearch::webtext
