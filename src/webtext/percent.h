#ifndef AREASEARCH_WEBTEXT_PERCENT_H_
#define AREASEARCH_WEBTEXT_PERCENT_H_

#include <cstdint>
#include <string>
#include <string_view>

// Percent encoding and decoding, as URLs and forms write bytes.
namespace areasearch::webtext {

// A set of bytes, built at compile time: the bytes an encoding leaves as they are.
class ByteSet {
 public:
  constexpr ByteSet() = default;

  // The ASCII letters and digits.
  static constexpr ByteSet AsciiAlnum() {
    return Range('a', 'z').With(Range('A', 'Z')).With(Range('0', '9'));
  }
  // The bytes from `first` to `last`.
  static constexpr ByteSet Range(unsigned char first, unsigned char last) {
    ByteSet set;
    for (unsigned b = first; b <= last; ++b) set.Set(static_cast<unsigned char>(b), true);
    return set;
  }
  // This set and the bytes of `bytes`.
  constexpr ByteSet With(std::string_view bytes) const {
    ByteSet set = *this;
    for (const char c : bytes) set.Set(static_cast<unsigned char>(c), true);
    return set;
  }
  constexpr ByteSet With(const ByteSet& other) const {
    ByteSet set = *this;
    for (int i = 0; i < 4; ++i) set.words_[i] |= other.words_[i];
    return set;
  }
  // This set without the bytes of `bytes`.
  constexpr ByteSet Without(std::string_view bytes) const {
    ByteSet set = *this;
    for (const char c : bytes) set.Set(static_cast<unsigned char>(c), false);
    return set;
  }

  constexpr bool Holds(char c) const {
    const auto b = static_cast<unsigned char>(c);
    return (words_[b >> 6] >> (b & 63)) & 1;
  }

 private:
  constexpr void Set(unsigned char b, bool on) {
    const std::uint64_t bit = std::uint64_t{1} << (b & 63);
    words_[b >> 6] = on ? words_[b >> 6] | bit : words_[b >> 6] & ~bit;
  }

  std::uint64_t words_[4] = {0, 0, 0, 0};
};

// Appends `text` to `out` with every byte outside `kept` percent-encoded (upper-case digits).
// With `blank_as_plus` (a form's encoding), a blank that `kept` does not hold becomes "+".
void AppendPercentEncoded(std::string_view text, const ByteSet& kept, std::string& out,
                          bool blank_as_plus = false);

// Appends `text` to `out` with each "%" and two hexadecimal digits (either case) turned into
// the byte they name; any other "%" stays as it is. With `plus_is_blank` (a query string's
// form encoding), each "+" of `text` becomes a blank, while a "%2B" stays a "+".
void AppendPercentDecoded(std::string_view text, std::string& out, bool plus_is_blank = false);

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_PERCENT_H_
