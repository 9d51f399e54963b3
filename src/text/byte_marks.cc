#include "text/byte_marks.h"

#include <bit>
#include <cstring>

#include "text/vector_level.h"

#ifdef AREASEARCH_X86_64
#include <immintrin.h>
#endif

namespace areasearch {
namespace {

constexpr char kCarriageReturn = 13;

bool IsProbeByte(char c, char want, char fold) { return static_cast<char>(c | fold) == want; }

// The pair marks of one word, byte by byte: where a vector load at the
// second byte's offset would leave the bytes.
std::uint64_t PairsPortable(const char* bytes, std::size_t size, std::size_t begin,
                            std::uint64_t first, const ByteProbe& probe) {
  std::uint64_t pairs = 0;
  for (; first != 0; first &= first - 1) {
    const std::size_t i = begin + static_cast<std::size_t>(std::countr_zero(first));
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) + probe.second_offset;
    if (at < 0 || at >= static_cast<std::ptrdiff_t>(size) ||
        IsProbeByte(bytes[at], probe.second, probe.second_fold)) {
      pairs |= first & (~first + 1);
    }
  }
  return pairs;
}

// Byte by byte, from word `from_word` on: for the tail of a block and for
// CPUs without the vectors.
void MarkPortable(const char* bytes, std::size_t size, ByteMarks* marks, const ByteProbe* probe,
                  std::size_t from_word) {
  for (std::size_t word = from_word; word * kBytesPerMarks < size; ++word) {
    const std::size_t begin = word * kBytesPerMarks;
    const std::size_t count = size - begin < kBytesPerMarks ? size - begin : kBytesPerMarks;
    ByteMarks m{0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
      const char c = bytes[begin + i];
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (c == kCarriageReturn) m.line_ends |= bit;
      if (c == '<') m.tag_starts |= bit;
      if (IsMarkupByte(c)) m.markup |= bit;
      if (probe != nullptr && IsProbeByte(c, probe->first, probe->first_fold)) {
        m.probe_first |= bit;
      }
    }
    if (probe != nullptr) m.probe_pairs = PairsPortable(bytes, size, begin, m.probe_first, *probe);
    marks[word] = m;
  }
}

// The words [first, last) whose 64 bytes at the second byte's offset lie
// within the marked bytes, so that vector loads may take them.
struct PairWords {
  std::size_t first;
  std::size_t last;
  bool Holds(std::size_t word) const { return word >= first && word < last; }
};
PairWords PairWordsOf(const ByteProbe& probe, std::size_t size) {
  const auto words = static_cast<std::ptrdiff_t>(size / kBytesPerMarks);
  const auto bytes = static_cast<std::ptrdiff_t>(kBytesPerMarks);
  const std::ptrdiff_t offset = probe.second_offset;
  // Word w works when w * 64 + offset >= 0 and w * 64 + offset + 64 <= size.
  std::ptrdiff_t first = offset >= 0 ? 0 : (-offset + bytes - 1) / bytes;
  const std::ptrdiff_t room = static_cast<std::ptrdiff_t>(size) - offset - bytes;
  std::ptrdiff_t last = room < 0 ? 0 : room / bytes + 1;
  if (last > words) last = words;
  if (first > last) first = last;
  return PairWords{static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

#ifdef AREASEARCH_X86_64

namespace sse2 {
struct Vec {
  using V = __m128i;
  static constexpr std::size_t kWidth = 16;
  static V Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const V*>(at)); }
  static V Splat(char c) { return _mm_set1_epi8(c); }
  static V Equal(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static std::uint64_t Bits(V v, int part) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)))
           << (kWidth * static_cast<std::size_t>(part));
  }
};
#include "text/byte_marks_kernel.inc"
}  // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
struct Vec {
  using V = __m256i;
  static constexpr std::size_t kWidth = 32;
  static V Load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const V*>(at)); }
  static V Splat(char c) { return _mm256_set1_epi8(c); }
  static V Equal(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static std::uint64_t Bits(V v, int part) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)))
           << (kWidth * static_cast<std::size_t>(part));
  }
};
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
                             ByteMarks* marks, const ByteProbe* probe) {
  std::size_t words_done = 0;
#ifdef AREASEARCH_X86_64
  if (level == VectorLevel::kAvx2) words_done = avx2::Mark(bytes, size, marks, probe);
  if (level == VectorLevel::kSse2) words_done = sse2::Mark(bytes, size, marks, probe);
#else
  (void)level;
#endif
  MarkPortable(bytes, size, marks, probe, words_done);
}

void MarkBytes(const char* bytes, std::size_t size, ByteMarks* marks, const ByteProbe* probe) {
  MarkBytesWithForTesting(BestVectorLevel(), bytes, size, marks, probe);
}

}  // namespace areasearch
