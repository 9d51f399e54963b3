/*
 * Maps names of character sets to Charset and decodes bytes one character at a time. InUtf8 and
 * ShownName both build on NextCharacter. InUtf8 rejects bytes that decode to no character, while
 * ShownName writes them, and any control character, as \xHH escapes.
 */
#include "tools/listing/charset.h"

#include "webtext/ascii.h"
#include "webtext/utf8.h"

namespace areasearch {

using webtext::kReplacementCharacter;

// The short names are matched without regard to case first; any other name is tried as a code page
// name known to webtext.
std::optional<Charset> CharsetNamed(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    Charset charset;
  } kNames[] = {
      {"utf-8", Charset::kUtf8}, {"utf8", Charset::kUtf8}, {"437", Charset::kCp437},
      {"850", Charset::kCp850},  {"866", Charset::kCp866}, {"1252", Charset::kCp1252},
  };
  for (const auto& known : kNames) {
    if (webtext::SameWithoutCase(name, known.name)) return known.charset;
  }
  if (const std::optional<webtext::CodePage> page = webtext::CodePageNamed(name)) {
    return Charset(*page);
  }
  return std::nullopt;
}

// `position` must lie before the end of `bytes`. A byte below 0x80 is one character in every set;
// UTF-8 advances by the decoded sequence's length, and a code page maps each high byte through its
// upper-half table.
char32_t NextCharacter(std::string_view bytes, std::size_t& position, Charset charset) {
  const unsigned char byte = static_cast<unsigned char>(bytes[position]);
  if (byte < 0x80) {
    ++position;
    return byte;
  }
  if (!charset.page()) {
    char32_t code;
    position += webtext::DecodeUtf8(bytes, position, code);
    return code;
  }
  ++position;
  return webtext::UpperHalf(*charset.page())[byte - 0x80];
}

std::optional<std::string> InUtf8(std::string_view bytes, Charset charset) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    const char32_t code = NextCharacter(bytes, i, charset);
    // A replacement character counts as a failure unless the bytes decoded were the replacement
    // character's own encoding.
    if (code == kReplacementCharacter && bytes.substr(start, i - start) != "\xEF\xBF\xBD") {
      return std::nullopt;
    }
    webtext::AppendUtf8(code, out);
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
    // C0 controls, DEL and C1 controls are escaped byte by byte, as are undecodable bytes. For
    // example, byte 0x1B becomes "\x1B".
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    const bool no_character =
        code == kReplacementCharacter && name.substr(start, i - start) != "\xEF\xBF\xBD";
    if (!control && !no_character) {
      webtext::AppendUtf8(code, shown);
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
