#ifndef AREASEARCH_SITE_INDEX_LISTING_IDENTITY_H_
#define AREASEARCH_SITE_INDEX_LISTING_IDENTITY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace areasearch::index {

// A listing file as the index recorded it: which file it was (device and inode), its size
// and modification time as one look at its attributes gives them, and a hash of the bytes
// the index was made from.
struct ListingIdentity {
  Platform::FileStamp stamp;
  std::uint64_t hash = 0;
};

// Whether two looks at a file's attributes name the same file, unchanged.
inline bool SameStamp(const Platform::FileStamp& a, const Platform::FileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified_seconds == b.modified_seconds &&
         a.modified_nanoseconds == b.modified_nanoseconds;
}

// A 64-bit hash of a file's bytes, taken piece by piece: FNV-1a over the bytes taken eight
// at a time as little-endian 64-bit words, the last one padded with zero bytes (a word at a
// time, it keeps up with reading the file).
class ByteHash final {
 public:
  void Add(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && held_ != 0) TakeByte(bytes[at++]);
    for (; bytes.size() - at >= 8; at += 8) {
      std::uint64_t word = 0;
      for (int i = 7; i >= 0; --i) {
        word = word << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
      }
      Mix(word);
    }
    while (at < bytes.size()) TakeByte(bytes[at++]);
  }
  std::uint64_t value() const {
    std::uint64_t hash = hash_;
    if (held_ != 0) hash = (hash ^ word_) * kPrime;
    return hash;
  }

 private:
  static constexpr std::uint64_t kPrime = 0x100000001b3ull;

  void Mix(std::uint64_t word) { hash_ = (hash_ ^ word) * kPrime; }
  void TakeByte(char c) {
    word_ |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * held_);
    if (++held_ == 8) {
      Mix(word_);
      word_ = 0;
      held_ = 0;
    }
  }

  std::uint64_t hash_ = 0xcbf29ce484222325ull;
  std::uint64_t word_ = 0;  // the bytes of a word not whole yet
  unsigned held_ = 0;
};

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_LISTING_IDENTITY_H_
