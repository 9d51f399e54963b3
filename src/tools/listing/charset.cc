#include "tools/listing/charset.h"

#include "tools/utf8_text.h"
#include "webtext/code_pages.h"

namespace areasearch {

using webtext::CodePage;
using webtext::UpperHalf;
namespace {

constexpr char32_t kReplacement = 0xFFFD;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The length of the well-formed UTF-8 sequence at `position` and its code
// point; 0 when none starts there.
std::size_t Utf8Sequence(std::string_view bytes, std::size_t position, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(position);
  std::size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() - position < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(position + i);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::optional<Charset> CharsetNamed(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    Charset charset;
  } kNames[] = {
      {"utf-8", Charset::kUtf8},          {"utf8", Charset::kUtf8},
      {"cp437", Charset::kCp437},         {"ibm437", Charset::kCp437},
      {"437", Charset::kCp437},           {"cp850", Charset::kCp850},
      {"ibm850", Charset::kCp850},        {"850", Charset::kCp850},
      {"cp866", Charset::kCp866},         {"ibm866", Charset::kCp866},
      {"866", Charset::kCp866},           {"cp1252", Charset::kCp1252},
      {"windows-1252", Charset::kCp1252}, {"1252", Charset::kCp1252},
      {"iso-8859-1", Charset::kCp1252},
  };
  for (const auto& known : kNames) {
    if (SameWithoutCase(name, known.name)) return known.charset;
  }
  return std::nullopt;
}

bool IsValidUtf8(std::string_view bytes) {
  char32_t code;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8Sequence(bytes, i, code);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

char32_t NextCharacter(std::string_view bytes, std::size_t& position, Charset charset) {
  const unsigned char byte = static_cast<unsigned char>(bytes[position]);
  if (byte < 0x80) {
    ++position;
    return byte;
  }
  const char16_t* upper_half = nullptr;
  switch (charset) {
    case Charset::kUtf8: {
      char32_t code;
      const std::size_t length = Utf8Sequence(bytes, position, code);
      position += length == 0 ? 1 : length;
      return length == 0 ? kReplacement : code;
    }
    case Charset::kCp437:
      upper_half = UpperHalf(CodePage::kCp437);
      break;
    case Charset::kCp850:
      upper_half = UpperHalf(CodePage::kCp850);
      break;
    case Charset::kCp866:
      upper_half = UpperHalf(CodePage::kCp866);
      break;
    case Charset::kCp1252:
      upper_half = UpperHalf(CodePage::kWindows1252);
      break;
  }
  ++position;
  return upper_half[byte - 0x80];
}

std::optional<std::string> InUtf8(std::string_view bytes, Charset charset) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    const char32_t code = NextCharacter(bytes, i, charset);
    if (code == kReplacement && bytes.substr(start, i - start) != "\xEF\xBF\xBD") {
      return std::nullopt;
    }
    AppendUtf8(out, code);
  }
  return out;
}

std::string ShownName(std::string_view name, Charset charset) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t start = i;
    const char32_t code = NextCharacter(name, i, charset);
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    const bool no_character =
        code == kReplacement && name.substr(start, i - start) != "\xEF\xBF\xBD";
    if (!control && !no_character) {
      AppendUtf8(shown, code);
      continue;
    }
    for (std::size_t b = start; b < i; ++b) {
      const auto byte = static_cast<unsigned char>(name[b]);
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 15];
    }
  }
  return shown;
}

}  // namespace areasearch
