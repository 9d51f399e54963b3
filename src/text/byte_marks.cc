#include "text/byte_marks.h"

#include <bit>
#include <cstring>

#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#define AREASEARCH_X86_64 1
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

std::uint64_t Sse2Bits(__m128i v, int part) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)))
         << (16 * part);
}

// SSE2 is part of every x86-64 CPU.
template <bool kWithProbe>
std::size_t MarkSse2Words(const char* bytes, std::size_t size, ByteMarks* marks,
                          const ByteProbe* probe) {
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i del = _mm_set1_epi8(127);
  const ByteProbe p = kWithProbe ? *probe : ByteProbe{0, 0, 0, 0, 0};
  const __m128i first = _mm_set1_epi8(p.first);
  const __m128i first_fold = _mm_set1_epi8(p.first_fold);
  const __m128i second = _mm_set1_epi8(p.second);
  const __m128i second_fold = _mm_set1_epi8(p.second_fold);
  const std::size_t words = size / kBytesPerMarks;
  const PairWords pair_words = kWithProbe ? PairWordsOf(p, size) : PairWords{0, 0};
  for (std::size_t word = 0; word < words; ++word) {
    const char* const at = bytes + word * kBytesPerMarks;
    const bool pairs_in_vectors = kWithProbe && pair_words.Holds(word);
    ByteMarks m{0, 0, 0, 0, 0};
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      const __m128i is_lt = _mm_cmpeq_epi8(v, lt);
      const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, del));
      m.line_ends |= Sse2Bits(_mm_cmpeq_epi8(v, cr), part);
      m.tag_starts |= Sse2Bits(is_lt, part);
      // The bytes 128 to 255 are those whose top bit is set.
      m.markup |= Sse2Bits(_mm_or_si128(_mm_or_si128(is_lt, other), v), part);
      if constexpr (kWithProbe) {
        const __m128i is_first = _mm_cmpeq_epi8(_mm_or_si128(v, first_fold), first);
        m.probe_first |= Sse2Bits(is_first, part);
        if (pairs_in_vectors) {
          const __m128i w =
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + p.second_offset + 16 * part));
          m.probe_pairs |= Sse2Bits(
              _mm_and_si128(is_first, _mm_cmpeq_epi8(_mm_or_si128(w, second_fold), second)), part);
        }
      }
    }
    if (kWithProbe && !pairs_in_vectors) {
      m.probe_pairs = PairsPortable(bytes, size, word * kBytesPerMarks, m.probe_first, p);
    }
    marks[word] = m;
  }
  return words;
}

__attribute__((target("avx2"))) std::uint64_t Avx2Bits(__m256i v, int part) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)))
         << (32 * part);
}

template <bool kWithProbe>
__attribute__((target("avx2"))) std::size_t MarkAvx2Words(const char* bytes, std::size_t size,
                                                          ByteMarks* marks,
                                                          const ByteProbe* probe) {
  const __m256i cr = _mm256_set1_epi8(kCarriageReturn);
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i gt = _mm256_set1_epi8('>');
  const __m256i del = _mm256_set1_epi8(127);
  const ByteProbe p = kWithProbe ? *probe : ByteProbe{0, 0, 0, 0, 0};
  const __m256i first = _mm256_set1_epi8(p.first);
  const __m256i first_fold = _mm256_set1_epi8(p.first_fold);
  const __m256i second = _mm256_set1_epi8(p.second);
  const __m256i second_fold = _mm256_set1_epi8(p.second_fold);
  const std::size_t words = size / kBytesPerMarks;
  const PairWords pair_words = kWithProbe ? PairWordsOf(p, size) : PairWords{0, 0};
  for (std::size_t word = 0; word < words; ++word) {
    const char* const at = bytes + word * kBytesPerMarks;
    const bool pairs_in_vectors = kWithProbe && pair_words.Holds(word);
    ByteMarks m{0, 0, 0, 0, 0};
    for (int part = 0; part < 2; ++part) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * part));
      const __m256i is_lt = _mm256_cmpeq_epi8(v, lt);
      const __m256i other = _mm256_or_si256(_mm256_cmpeq_epi8(v, gt), _mm256_cmpeq_epi8(v, del));
      m.line_ends |= Avx2Bits(_mm256_cmpeq_epi8(v, cr), part);
      m.tag_starts |= Avx2Bits(is_lt, part);
      m.markup |= Avx2Bits(_mm256_or_si256(_mm256_or_si256(is_lt, other), v), part);
      if constexpr (kWithProbe) {
        const __m256i is_first = _mm256_cmpeq_epi8(_mm256_or_si256(v, first_fold), first);
        m.probe_first |= Avx2Bits(is_first, part);
        if (pairs_in_vectors) {
          const __m256i w = _mm256_loadu_si256(
              reinterpret_cast<const __m256i*>(at + p.second_offset + 32 * part));
          m.probe_pairs |=
              Avx2Bits(_mm256_and_si256(is_first,
                                        _mm256_cmpeq_epi8(_mm256_or_si256(w, second_fold), second)),
                       part);
        }
      }
    }
    if (kWithProbe && !pairs_in_vectors) {
      m.probe_pairs = PairsPortable(bytes, size, word * kBytesPerMarks, m.probe_first, p);
    }
    marks[word] = m;
  }
  return words;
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

void MarkBytesWith(MarkLevel level, const char* bytes, std::size_t size, ByteMarks* marks,
                   const ByteProbe* probe) {
  std::size_t words_done = 0;
#ifdef AREASEARCH_X86_64
  if (level == MarkLevel::kAvx2) {
    words_done = probe != nullptr ? MarkAvx2Words<true>(bytes, size, marks, probe)
                                  : MarkAvx2Words<false>(bytes, size, marks, probe);
  }
  if (level == MarkLevel::kSse2) {
    words_done = probe != nullptr ? MarkSse2Words<true>(bytes, size, marks, probe)
                                  : MarkSse2Words<false>(bytes, size, marks, probe);
  }
#else
  (void)level;
#endif
  MarkPortable(bytes, size, marks, probe, words_done);
}

void MarkBytes(const char* bytes, std::size_t size, ByteMarks* marks, const ByteProbe* probe) {
  // The widest way this CPU runs, chosen once.
  static const MarkLevel best = MarkLevelAvailable(MarkLevel::kAvx2)   ? MarkLevel::kAvx2
                                : MarkLevelAvailable(MarkLevel::kSse2) ? MarkLevel::kSse2
                                                                       : MarkLevel::kPortable;
  MarkBytesWith(best, bytes, size, marks, probe);
}

}  // namespace areasearch
