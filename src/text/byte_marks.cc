#include "text/byte_marks.h"

#include <bit>
#include <cstring>

#include "text/vector_level.h"

#ifdef AREASEARCH_X86_64
#include <immintrin.h>
#endif

namespace areasearch {
namespace {

bool IsProbeByte(char c, char want, char fold) { return static_cast<char>(c | fold) == want; }

// Byte by byte, from word `from_word` on: for the tail of a block and for
// CPUs without the vectors.
void MarkPortable(const char* bytes, std::size_t size, std::uint64_t* marks, const ByteProbe& probe,
                  std::size_t from_word) {
  for (std::size_t word = from_word; word * kBytesPerMarks < size; ++word) {
    const std::size_t begin = word * kBytesPerMarks;
    const std::size_t count = size - begin < kBytesPerMarks ? size - begin : kBytesPerMarks;
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (IsProbeByte(bytes[begin + i], probe.first, probe.first_fold)) m |= std::uint64_t{1} << i;
    }
    marks[word] = m;
  }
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

void MarkBytesWithForTesting(VectorLevel level, const char* bytes, std::size_t size,
                             std::uint64_t* marks, const ByteProbe& probe) {
  std::size_t words_done = 0;
#ifdef AREASEARCH_X86_64
  if (level == VectorLevel::kAvx2) words_done = avx2::Mark(bytes, size, marks, probe);
  if (level == VectorLevel::kSse2) words_done = sse2::Mark(bytes, size, marks, probe);
#else
  (void)level;
#endif
  MarkPortable(bytes, size, marks, probe, words_done);
}

void MarkBytes(const char* bytes, std::size_t size, std::uint64_t* marks, const ByteProbe& probe) {
  MarkBytesWithForTesting(BestVectorLevel(), bytes, size, marks, probe);
}

}  // namespace areasearch
