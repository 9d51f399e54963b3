#include "text/byte_marks.h"

#include <cstring>

#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#define AREASEARCH_X86_64 1
#include <immintrin.h>
#endif

namespace areasearch {
namespace {

constexpr char kCarriageReturn = 13;

// Byte by byte: for the tail of a block and for CPUs without the vectors.
void MarkPortable(const char* bytes, std::size_t size, ByteMarks* marks) {
  for (std::size_t word = 0; word * kBytesPerMarks < size; ++word) {
    const std::size_t begin = word * kBytesPerMarks;
    const std::size_t count = size - begin < kBytesPerMarks ? size - begin : kBytesPerMarks;
    ByteMarks m{0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
      const char c = bytes[begin + i];
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (c == kCarriageReturn) m.line_ends |= bit;
      if (c == '<') m.tag_starts |= bit;
      if (IsMarkupByte(c)) m.markup |= bit;
    }
    marks[word] = m;
  }
}

#ifdef AREASEARCH_X86_64

// SSE2 is part of every x86-64 CPU.
std::size_t MarkSse2Words(const char* bytes, std::size_t size, ByteMarks* marks) {
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i del = _mm_set1_epi8(127);
  const std::size_t words = size / kBytesPerMarks;
  for (std::size_t word = 0; word < words; ++word) {
    ByteMarks m{0, 0, 0};
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(
          reinterpret_cast<const __m128i*>(bytes + word * kBytesPerMarks + 16 * part));
      const __m128i is_lt = _mm_cmpeq_epi8(v, lt);
      const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, del));
      const int shift = 16 * part;
      m.line_ends |= static_cast<std::uint64_t>(
                         static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr))))
                     << shift;
      m.tag_starts |=
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(is_lt))) << shift;
      // The bytes 128 to 255 are those whose top bit is set.
      m.markup |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                      _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(is_lt, other), v))))
                  << shift;
    }
    marks[word] = m;
  }
  return words * kBytesPerMarks;
}

__attribute__((target("avx2"))) std::size_t MarkAvx2Words(const char* bytes, std::size_t size,
                                                          ByteMarks* marks) {
  const __m256i cr = _mm256_set1_epi8(kCarriageReturn);
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i gt = _mm256_set1_epi8('>');
  const __m256i del = _mm256_set1_epi8(127);
  const std::size_t words = size / kBytesPerMarks;
  for (std::size_t word = 0; word < words; ++word) {
    ByteMarks m{0, 0, 0};
    for (int part = 0; part < 2; ++part) {
      const __m256i v = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(bytes + word * kBytesPerMarks + 32 * part));
      const __m256i is_lt = _mm256_cmpeq_epi8(v, lt);
      const __m256i other = _mm256_or_si256(_mm256_cmpeq_epi8(v, gt), _mm256_cmpeq_epi8(v, del));
      const int shift = 32 * part;
      m.line_ends |= static_cast<std::uint64_t>(
                         static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, cr))))
                     << shift;
      m.tag_starts |=
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(is_lt)))
          << shift;
      m.markup |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                      _mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(is_lt, other), v))))
                  << shift;
    }
    marks[word] = m;
  }
  return words * kBytesPerMarks;
}

bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

#endif  // AREASEARCH_X86_64

}  // namespace

bool MarkLevelAvailable(MarkLevel level) {
  switch (level) {
    case MarkLevel::kPortable:
      return true;
#ifdef AREASEARCH_X86_64
    case MarkLevel::kSse2:
      return true;
    case MarkLevel::kAvx2:
      return CpuHasAvx2();
#endif
    default:
      return false;
  }
}

void MarkBytesWith(MarkLevel level, const char* bytes, std::size_t size, ByteMarks* marks) {
  std::size_t done = 0;
#ifdef AREASEARCH_X86_64
  if (level == MarkLevel::kAvx2) done = MarkAvx2Words(bytes, size, marks);
  if (level == MarkLevel::kSse2) done = MarkSse2Words(bytes, size, marks);
#else
  (void)level;
#endif
  MarkPortable(bytes + done, size - done, marks + done / kBytesPerMarks);
}

void MarkBytes(const char* bytes, std::size_t size, ByteMarks* marks) {
  // The widest way this CPU runs, chosen once.
  static const MarkLevel best = MarkLevelAvailable(MarkLevel::kAvx2)   ? MarkLevel::kAvx2
                                : MarkLevelAvailable(MarkLevel::kSse2) ? MarkLevel::kSse2
                                                                       : MarkLevel::kPortable;
  MarkBytesWith(best, bytes, size, marks);
}

}  // namespace areasearch
