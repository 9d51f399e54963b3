#ifndef AREASEARCH_TEXT_VECTOR_AVX2_H_
#define AREASEARCH_TEXT_VECTOR_AVX2_H_

#include "text/vector_level.h"

#ifdef AREASEARCH_X86_64

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

// Code that calls these must itself be compiled for AVX2, and run only where
// VectorLevelAvailable(VectorLevel::kAvx2).
#define AREASEARCH_AVX2 __attribute__((target("avx2")))

namespace areasearch::avx2 {

// Thirty-two bytes in an AVX2 register. Its comparisons give a byte of all
// ones where they hold and 0 where not.
struct Vector {
  static constexpr std::size_t kWidth = 32;

  __m256i raw;

  // The thirty-two bytes at `at`, which need no alignment.
  AREASEARCH_AVX2 static Vector Load(const char* at) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))};
  }
  AREASEARCH_AVX2 static Vector Splat(char c) { return {_mm256_set1_epi8(c)}; }
  AREASEARCH_AVX2 static Vector Zero() { return {_mm256_setzero_si256()}; }
  // The sixteen bytes at `table` in each half, for Lookup16.
  AREASEARCH_AVX2 static Vector Repeat16(const std::uint8_t (&table)[16]) {
    return {_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)))};
  }

  AREASEARCH_AVX2 Vector operator==(Vector other) const {
    return {_mm256_cmpeq_epi8(raw, other.raw)};
  }
  AREASEARCH_AVX2 Vector operator|(Vector other) const { return {_mm256_or_si256(raw, other.raw)}; }
  AREASEARCH_AVX2 Vector operator&(Vector other) const {
    return {_mm256_and_si256(raw, other.raw)};
  }
  AREASEARCH_AVX2 Vector& operator|=(Vector other) { return *this = *this | other; }

  // Each byte's low four bits, and its high four bits shifted down.
  AREASEARCH_AVX2 Vector LowHalves() const { return *this & Splat(15); }
  AREASEARCH_AVX2 Vector HighHalves() const {
    return Vector{_mm256_srli_epi16(raw, 4)} & Splat(15);
  }

  // Byte i is the byte of `table` (Repeat16) at the low four bits of byte i
  // of this vector, or 0 where byte i has its top bit set.
  AREASEARCH_AVX2 Vector Lookup16(Vector table) const {
    return {_mm256_shuffle_epi8(table.raw, raw)};
  }

  // Bit i set when byte i has its top bit set.
  AREASEARCH_AVX2 std::uint32_t TopBits() const {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(raw));
  }
};

}  // namespace areasearch::avx2

#endif  // AREASEARCH_X86_64

#endif  // AREASEARCH_TEXT_VECTOR_AVX2_H_
