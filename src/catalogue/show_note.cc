#include "catalogue/show_note.h"

#include <string>

namespace areasearch {

void ShowNote(Platform& platform, std::string_view text) {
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
  platform.ShowNote(line);
}

}  // namespace areasearch
