#ifndef AREASEARCH_WEBTEXT_UTF8_H_
#define AREASEARCH_WEBTEXT_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// UTF-8, read and written once for site search, the tools and their tables.
namespace areasearch::webtext {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character at `bytes[position]` (which must be inside `bytes`) and the number of bytes
// it takes. A byte that does not start a well-formed UTF-8 sequence (a continuation byte,
// C0, C1 or F5 to FF, an overlong form, a surrogate, beyond U+10FFFF, cut short) is an
// error: U+FFFD, one byte long. A well-formed character outside ASCII takes two bytes or
// more, so a length of 1 at a byte from 0x80 up tells the error apart from a U+FFFD that
// stands in the text.
inline std::size_t DecodeUtf8(std::string_view bytes, std::size_t position, char32_t& code) {
  const auto byte = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[position + i]));
  };
  const char32_t lead = byte(0);
  const std::size_t left = bytes.size() - position;
  const auto tail = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
  code = 0xFFFD;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (left < 2 || !tail(1)) return 1;
    code = ((lead & 0x1F) << 6) | (byte(1) & 0x3F);
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !tail(1) || !tail(2)) return 1;
    if (lead == 0xE0 && byte(1) < 0xA0) return 1;   // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 1;  // a surrogate
    code = ((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !tail(1) || !tail(2) || !tail(3)) return 1;
    if (lead == 0xF0 && byte(1) < 0x90) return 1;   // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 1;  // beyond U+10FFFF
    code = ((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
           (byte(3) & 0x3F);
    return 4;
  }
  return 1;
}

// Whether DecodeUtf8 found an error at `bytes[position]`, given the length it returned.
inline bool IsUtf8Error(std::string_view bytes, std::size_t position, std::size_t length) {
  return length == 1 && static_cast<unsigned char>(bytes[position]) >= 0x80;
}

// The bytes of the sequence that `lead` begins; 0 for a byte that begins none.
inline std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether bytes given in pieces, in order, are well-formed UTF-8, as IsUtf8 says of them
// joined; in bounded room, whatever the pieces hold.
class Utf8Stream final {
 public:
  void Take(std::string_view piece);
  bool WellFormed() const { return ok_ && needed_ == 0; }
  // Where they are not: the byte that began the sequence that broke or was cut short.
  char BreakingByte() const { return static_cast<char>(lead_); }

 private:
  bool ok_ = true;
  // The continuation bytes still needed, the range the next one must fall in, and the byte
  // that began their sequence.
  int needed_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
  unsigned char lead_ = 0;
};

inline void Utf8Stream::Take(std::string_view piece) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(piece.data());
  const std::size_t size = piece.size();
  std::size_t i = 0;
  while (ok_ && i < size) {
    if (needed_ != 0) {
      const unsigned char byte = bytes[i++];
      if (byte < low_ || byte > high_) {
        ok_ = false;
        return;
      }
      --needed_;
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    // ASCII eight bytes at a time, and whole characters of two or three bytes at once.
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
      const unsigned b0 = bytes[i];
      const unsigned b1 = bytes[i + 1];
      const unsigned b2 = bytes[i + 2];
      if (b0 < 0x80) {
        ++i;
      } else if (b0 >= 0xC2 && b0 <= 0xDF && (b1 & 0xC0) == 0x80) {
        i += 2;
      } else if ((b0 & 0xF0) == 0xE0 && (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 &&
                 !(b0 == 0xE0 && b1 < 0xA0) && !(b0 == 0xED && b1 >= 0xA0)) {
        i += 3;
      } else {
        break;
      }
    }
    if (i == size) break;
    const unsigned char byte = bytes[i++];
    if (byte < 0x80) continue;
    lead_ = byte;
    needed_ = static_cast<int>(Utf8SequenceLength(byte)) - 1;
    if (needed_ < 0) {
      ok_ = false;
      return;
    }
    // The second byte's range shuts out overlong forms, surrogates and what lies above
    // U+10FFFF.
    low_ = byte == 0xE0 ? 0xA0 : byte == 0xF0 ? 0x90 : 0x80;
    high_ = byte == 0xED ? 0x9F : byte == 0xF4 ? 0x8F : 0xBF;
  }
}

// The length of `bytes` without a character cut short at its end (one whose lead byte is
// there and some of its continuation bytes are not).
inline std::size_t WithoutCutCharacter(std::string_view bytes) {
  std::size_t lead = bytes.size();
  while (lead > 0 && bytes.size() - lead < 3 &&
         (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) {
    --lead;
  }
  if (lead == 0) return bytes.size();
  --lead;
  const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(bytes[lead]));
  return length > 1 && bytes.size() - lead < length ? lead : bytes.size();
}

// Appends the UTF-8 form of `code` (which must be a scalar value) to `out`.
void AppendUtf8(char32_t code, std::string& out);

// Whether `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF. Plain ASCII is.
bool IsUtf8(std::string_view bytes);

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_UTF8_H_
