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

// The 64-bit FNV-1a hash of a file's bytes, taken piece by piece.
class ByteHash final {
 public:
  void Add(std::string_view bytes) {
    std::uint64_t hash = hash_;
    for (const char c : bytes) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3ull;
    }
    hash_ = hash;
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_LISTING_IDENTITY_H_
