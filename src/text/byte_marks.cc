#include "text/byte_marks.h"

#include <bit>

#include "text/vector_avx2.h"
#include "text/vector_level.h"
#include "text/vector_sse2.h"

namespace areasearch {
namespace {

constexpr char kEndMarker = 26;

bool IsProbeByte(char c, char want, char fold) { return static_cast<char>(c | fold) == want; }

bool IsMarked(char c, const ByteProbe& probe) {
  return probe.any_of ? probe.classes.Holds(c) : IsProbeByte(c, probe.first, probe.first_fold);
}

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
      if (IsMarked(c, probe)) m |= std::uint64_t{1} << i;
      end_marker = end_marker || c == kEndMarker;
    }
    marks[word] = m;
  }
  return end_marker;
}

#ifdef AREASEARCH_X86_64

namespace sse2_kernel {
using V = sse2::Vector;
#include "text/byte_marks_kernel.inc"
}  // namespace sse2_kernel

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2_kernel {
using V = avx2::Vector;
#include "text/byte_marks_kernel.inc"

// The bytes of a set, by the classes of their two halves (ByteClasses), 32
// at a time: a table lookup for each half.
std::size_t MarkSet(const char* bytes, std::size_t size, std::uint64_t* marks,
                    const ByteClasses& classes, bool& end_marker) {
  const V low = V::Repeat16(classes.low);
  const V high = V::Repeat16(classes.high);
  const V end = V::Splat(kEndMarker);
  V ends = V::Zero();
  const std::size_t words = size / kBytesPerMarks;
  for (std::size_t word = 0; word < words; ++word) {
    const char* const at = bytes + word * kBytesPerMarks;
    std::uint64_t m = 0;
    for (std::size_t part = 0; part < kBytesPerMarks / kWidth; ++part) {
      const V v = V::Load(at + kWidth * part);
      ends |= v == end;
      const V in = v.LowHalves().Lookup16(low) & v.HighHalves().Lookup16(high);
      const std::uint32_t out = (in == V::Zero()).TopBits();
      m |= std::uint64_t{~out} << (kWidth * part);
    }
    marks[word] = m;
  }
  end_marker = ends.TopBits() != 0;
  return words;
}
}  // namespace avx2_kernel
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // AREASEARCH_X86_64

}  // namespace

ByteClasses MakeByteClasses(const bool (&in)[256]) {
  // The low halves of the set's bytes, for each high half.
  std::uint16_t lows_of[16] = {};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    if (in[byte])
      lows_of[byte >> 4] = static_cast<std::uint16_t>(lows_of[byte >> 4] | 1u << (byte & 15));
  }
  // One class for each distinct set of low halves; past eight, the last takes them all.
  std::uint16_t class_lows[8] = {};
  std::size_t count = 0;
  ByteClasses classes{};
  for (std::size_t high = 0; high < 16; ++high) {
    if (lows_of[high] == 0) continue;
    std::size_t k = 0;
    while (k < count && class_lows[k] != lows_of[high]) ++k;
    if (k == count) {
      if (count < 8) {
        ++count;
      } else {
        k = 7;
      }
      class_lows[k] = static_cast<std::uint16_t>(class_lows[k] | lows_of[high]);
    }
    classes.high[high] = static_cast<std::uint8_t>(classes.high[high] | 1u << k);
  }
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t low = 0; low < 16; ++low) {
      if ((class_lows[k] >> low & 1) != 0) {
        classes.low[low] = static_cast<std::uint8_t>(classes.low[low] | 1u << k);
      }
    }
  }
  return classes;
}

bool MarkBytesAt(VectorLevel level, const char* bytes, std::size_t size, std::uint64_t* marks,
                 const ByteProbe& probe) {
  std::size_t words_done = 0;
  bool end_marker = false;
#ifdef AREASEARCH_X86_64
  // A set needs a table lookup, which SSE2 lacks: there the portable code marks it.
  if (probe.any_of) {
    if (level == VectorLevel::kAvx2) {
      words_done = avx2_kernel::MarkSet(bytes, size, marks, probe.classes, end_marker);
    }
  } else if (level == VectorLevel::kAvx2) {
    words_done = avx2_kernel::Mark(bytes, size, marks, probe, end_marker);
  } else if (level == VectorLevel::kSse2) {
    words_done = sse2_kernel::Mark(bytes, size, marks, probe, end_marker);
  }
#else
  (void)level;
#endif
  return MarkPortable(bytes, size, marks, probe, words_done) || end_marker;
}

bool MarkBytes(const char* bytes, std::size_t size, std::uint64_t* marks, const ByteProbe& probe) {
  return MarkBytesAt(BestVectorLevel(), bytes, size, marks, probe);
}

}  // namespace areasearch
