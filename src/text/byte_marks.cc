#include "text/byte_marks.h"

#include <bit>
#include <cstring>

#include "text/vector_level.h"

#ifdef AREASEARCH_X86_64
#include <immintrin.h>
#endif

namespace areasearch {
namespace {

constexpr char kEndMarker = 26;

bool IsProbeByte(char c, char want, char fold) { return static_cast<char>(c | fold) == want; }

// Byte by byte, from word `from_word` on: for the tail of a block and for
// CPUs without the vectors. Returns whether the bytes hold the end marker.
bool MarkPortable(const char* bytes, std::size_t size, std::uint64_t* marks, const ByteProbe& probe,
                  std::size_t from_word) {
  bool end_marker = false;
  for (std::size_t word = from_word; word * kBytesPerMarks < size; ++word) {
    const std::size_t begin = word * kBytesPerMarks;
    const std::size_t count = size - begin < kBytesPerMarks ? size - begin : kBytesPerMarks;
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = bytes[begin + i];
      if (IsProbeByte(c, probe.first, probe.first_fold)) m |= std::uint64_t{1} << i;
      end_marker = end_marker || c == kEndMarker;
    }
    marks[word] = m;
  }
  return end_marker;
}

#ifdef AREASEARCH_X86_64

namespace sse2 {
typedef char V __attribute__((vector_size(16)));
std::uint32_t TopBits(V v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(__m128i(v))); }
#include "text/byte_marks_kernel.inc"
}  // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
typedef char V __attribute__((vector_size(32)));
std::uint32_t TopBits(V v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(__m256i(v))); }
#include "text/byte_marks_kernel.inc"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // AREASEARCH_X86_64

}  // namespace

bool MarkBytesWithForTesting(VectorLevel level, const char* bytes, std::size_t size,
                             std::uint64_t* marks, const ByteProbe& probe) {
  std::size_t words_done = 0;
  bool end_marker = false;
#ifdef AREASEARCH_X86_64
  if (level == VectorLevel::kAvx2) words_done = avx2::Mark(bytes, size, marks, probe, end_marker);
  if (level == VectorLevel::kSse2) words_done = sse2::Mark(bytes, size, marks, probe, end_marker);
#else
  (void)level;
#endif
  return MarkPortable(bytes, size, marks, probe, words_done) || end_marker;
}

bool MarkBytes(const char* bytes, std::size_t size, std::uint64_t* marks, const ByteProbe& probe) {
  return MarkBytesWithForTesting(BestVectorLevel(), bytes, size, marks, probe);
}

}  // namespace areasearch
