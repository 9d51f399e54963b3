#ifndef AREASEARCH_TEXT_BYTE_MARKS_H_
#define AREASEARCH_TEXT_BYTE_MARKS_H_

#include <bit>
#include <cstddef>
#include <cstdint>

#include "text/byte_scan.h"
#include "text/vector_level.h"

namespace areasearch {

// A set of bytes as two tables of sixteen classes' bits: byte b is in it when
// low[b % 16] & high[b / 16] is not 0. Eight classes tell any set whose
// bytes, grouped by their high half, show at most eight sets of low halves;
// MakeByteClasses widens a set with more until they do.
struct ByteClasses {
  std::uint8_t low[16];
  std::uint8_t high[16];

  bool Holds(char c) const {
    const auto byte = static_cast<unsigned char>(c);
    return (low[byte & 15] & high[byte >> 4]) != 0;
  }
};

// The classes of the bytes b with in[b] true: every one of them, and more
// only where the set needs more than eight classes.
ByteClasses MakeByteClasses(const bool (&in)[256]);

// What a reader wants marked in each block, so that it can pass over the
// places that cannot hold a searched text without looking at them again.
//
// Two bytes of a text (any_of false): a byte c is the first probe byte when
// (c | first_fold) == first, so a fold of 32 takes a lower-case letter in
// both cases; the same for the second, which lies `second_offset` bytes after
// the first (before it when negative; the same byte when 0). Only the first
// is marked.
//
// A set of bytes (any_of true): every byte that `classes` holds is marked.
struct ByteProbe {
  char first;
  char first_fold;
  char second;
  char second_fold;
  std::ptrdiff_t second_offset;
  bool any_of = false;
  ByteClasses classes{};
};

// The marks of a block: one word for each 64 bytes, bit i of word w set when
// byte 64 * w + i is the probe's first byte (or a byte of its set). A block is marked once, when it
// is read, in one vector compare for each 32 bytes; a row is then passed over
// by a look at a few words.
inline constexpr std::size_t kBytesPerMarks = 64;

// Marks bytes [0, size) into marks[0, (size + 63) / 64); the bits of the last
// word past `size` are 0. Returns whether the bytes hold the end marker
// (byte 26), which the same pass looks for. Uses the widest vector
// instructions that the CPU has, chosen once.
bool MarkBytes(const char* bytes, std::size_t size, std::uint64_t* marks, const ByteProbe& probe);

// The first position in [from, limit) whose bit is set, or `limit`. The
// marks must cover [0, limit).
inline std::size_t NextMark(const std::uint64_t* marks, std::size_t from, std::size_t limit) {
  if (from >= limit) return limit;
  std::size_t word = from / kBytesPerMarks;
  std::uint64_t bits = marks[word] & (~std::uint64_t{0} << (from % kBytesPerMarks));
  while (bits == 0) {
    if (++word * kBytesPerMarks >= limit) return limit;
    bits = marks[word];
  }
  const std::size_t at = word * kBytesPerMarks + static_cast<std::size_t>(std::countr_zero(bits));
  return at < limit ? at : limit;
}

// Whether a bit is set in [from, limit): one pass without an early exit, for
// a range of a few words. The marks must cover [0, limit).
inline bool MarksIn(const std::uint64_t* marks, std::size_t from, std::size_t limit) {
  if (from >= limit) return false;
  const std::size_t first = from / kBytesPerMarks;
  const std::size_t last = (limit - 1) / kBytesPerMarks;
  const std::uint64_t head = ~std::uint64_t{0} << (from % kBytesPerMarks);
  const std::uint64_t tail =
      ~std::uint64_t{0} >> (kBytesPerMarks - 1 - (limit - 1) % kBytesPerMarks);
  if (first == last) return (marks[first] & head & tail) != 0;
  std::uint64_t bits = (marks[first] & head) | (marks[last] & tail);
  for (std::size_t word = first + 1; word < last; ++word) bits |= marks[word];
  return bits != 0;
}

// MarkBytes at a given level, which the CPU must run (VectorLevelAvailable):
// every level gives the same marks.
bool MarkBytesAt(VectorLevel level, const char* bytes, std::size_t size, std::uint64_t* marks,
                 const ByteProbe& probe);

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_BYTE_MARKS_H_
