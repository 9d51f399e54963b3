#ifndef AREASEARCH_TOOLS_UTF8_H_
#define AREASEARCH_TOOLS_UTF8_H_

#include <cstddef>
#include <string_view>

namespace areasearch {

// The length of the valid UTF-8 sequence of one character outside ASCII
// that starts `text`, or 0 when it starts with none (an ASCII byte, a byte
// of a legacy character set, a cut or overlong sequence, a surrogate).
inline std::size_t Utf8SequenceLength(std::string_view text) {
  const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || text.size() < length) return 0;
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_UTF8_H_
