#ifndef AREASEARCH_TEXT_VECTOR_PORTABLE_H_
#define AREASEARCH_TEXT_VECTOR_PORTABLE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace areasearch::portable {

// Sixteen bytes in the vector extension GCC and Clang share, for CPUs whose
// vectors have no code of their own here; the same operations, with the same
// results, as sse2::Vector. Its comparisons give a byte of all ones where
// they hold and 0 where not.
struct Vector {
  static constexpr std::size_t kWidth = 16;
  typedef char Raw __attribute__((vector_size(16)));

  Raw raw;

  // The sixteen bytes at `at`, which need no alignment.
  static Vector Load(const char* at) {
    Vector v;
    std::memcpy(&v.raw, at, kWidth);
    return v;
  }
  static Vector Splat(char c) { return {Raw{} + c}; }
  static Vector Zero() { return {Raw{}}; }

  Vector operator==(Vector other) const { return {reinterpret_cast<Raw>(raw == other.raw)}; }
  Vector operator|(Vector other) const { return {raw | other.raw}; }
  Vector operator&(Vector other) const { return {raw & other.raw}; }
  Vector& operator|=(Vector other) { return *this = *this | other; }

  // Bit i set when byte i has its top bit set.
  std::uint32_t TopBits() const {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kWidth; ++i) {
      bits |= static_cast<std::uint32_t>((static_cast<unsigned char>(raw[i]) >> 7) & 1) << i;
    }
    return bits;
  }
};

}  // namespace areasearch::portable

#endif  // AREASEARCH_TEXT_VECTOR_PORTABLE_H_
