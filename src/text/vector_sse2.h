#ifndef AREASEARCH_TEXT_VECTOR_SSE2_H_
#define AREASEARCH_TEXT_VECTOR_SSE2_H_

#include "text/vector_level.h"

#ifdef AREASEARCH_X86_64

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace areasearch::sse2 {

// Sixteen bytes in an SSE2 register, which every x86-64 CPU has. Its
// comparisons give a byte of all ones where they hold and 0 where not.
struct Vector {
  static constexpr std::size_t kWidth = 16;

  __m128i raw;

  // The sixteen bytes at `at`, which need no alignment.
  static Vector Load(const char* at) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))};
  }
  static Vector Splat(char c) { return {_mm_set1_epi8(c)}; }
  static Vector Zero() { return {_mm_setzero_si128()}; }

  Vector operator==(Vector other) const { return {_mm_cmpeq_epi8(raw, other.raw)}; }
  Vector operator|(Vector other) const { return {_mm_or_si128(raw, other.raw)}; }
  Vector operator&(Vector other) const { return {_mm_and_si128(raw, other.raw)}; }
  Vector& operator|=(Vector other) { return *this = *this | other; }

  // Bit i set when byte i has its top bit set.
  std::uint32_t TopBits() const { return static_cast<std::uint32_t>(_mm_movemask_epi8(raw)); }
};

}  // namespace areasearch::sse2

#endif  // AREASEARCH_X86_64

#endif  // AREASEARCH_TEXT_VECTOR_SSE2_H_
