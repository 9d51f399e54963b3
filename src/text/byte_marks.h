#ifndef AREASEARCH_TEXT_BYTE_MARKS_H_
#define AREASEARCH_TEXT_BYTE_MARKS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/vector_level.h"

namespace areasearch {

// The bytes that cleaning a description leaves out: "<", ">" and 127 to 255.
inline bool IsMarkupByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == '<' || byte == '>' || byte >= 127;
}

// Whether the text holds a markup byte. Most texts hold none: one pass
// without an early exit, which the compiler can vectorise.
inline bool HoldsMarkupBytes(std::string_view text) {
  unsigned char any = 0;
  for (char c : text) any = static_cast<unsigned char>(any | IsMarkupByte(c));
  return any != 0;
}

// Two bytes of a searched text that a reader wants marked in each block, so
// that it can pass over the places that cannot hold the text without looking
// at them again. A byte c is the first probe byte when (c | first_fold) ==
// first, so a fold of 32 takes a lower-case letter in both cases; the same
// for the second, which lies `second_offset` bytes after the first (before it
// when negative; the same byte when 0).
struct ByteProbe {
  char first;
  char first_fold;
  char second;
  char second_fold;
  std::ptrdiff_t second_offset;
};

// What a line reader needs to know of 64 bytes read from a text file, one bit
// per byte (bit i for byte i), so that a block is looked at once when it is
// read, not again for each line: where lines end (the carriage return), where
// a marker may begin (every marker of a listing starts with "<"), which
// bytes are markup bytes, and, when a probe is given, where its bytes are.
struct ByteMarks {
  std::uint64_t line_ends;
  std::uint64_t tag_starts;
  std::uint64_t markup;
  // The probe's first byte.
  std::uint64_t probe_first;
  // The probe's first byte where its second byte is at its offset too, or
  // where that place lies outside the marked bytes: these marks may say too
  // much at the edges of a block, never too little.
  std::uint64_t probe_pairs;
};
inline constexpr std::size_t kBytesPerMarks = 64;

// Marks bytes [0, size) into marks[0, (size + 63) / 64); the bits of the last
// word past `size` are 0, and so are the probe marks without a probe. Uses
// the widest vector instructions that the CPU has, chosen once.
void MarkBytes(const char* bytes, std::size_t size, ByteMarks* marks,
               const ByteProbe* probe = nullptr);

// The first position in [from, limit) whose bit of `field` is set, or
// `limit`. The marks must cover [0, limit).
template <std::uint64_t ByteMarks::*field>
inline std::size_t NextMark(const ByteMarks* marks, std::size_t from, std::size_t limit) {
  if (from >= limit) return limit;
  std::size_t word = from / kBytesPerMarks;
  std::uint64_t bits = marks[word].*field & (~std::uint64_t{0} << (from % kBytesPerMarks));
  while (bits == 0) {
    if (++word * kBytesPerMarks >= limit) return limit;
    bits = marks[word].*field;
  }
  const std::size_t at = word * kBytesPerMarks + static_cast<std::size_t>(std::countr_zero(bits));
  return at < limit ? at : limit;
}

// The last position in [from, limit) whose bit of `field` is set, or
// `limit` when there is none. The marks must cover [0, limit).
template <std::uint64_t ByteMarks::*field>
inline std::size_t PreviousMark(const ByteMarks* marks, std::size_t from, std::size_t limit) {
  if (from >= limit) return limit;
  std::size_t word = (limit - 1) / kBytesPerMarks;
  const std::size_t top = (limit - 1) % kBytesPerMarks;
  std::uint64_t bits = marks[word].*field & (~std::uint64_t{0} >> (kBytesPerMarks - 1 - top));
  const std::size_t first_word = from / kBytesPerMarks;
  while (bits == 0) {
    if (word == first_word) return limit;
    bits = marks[--word].*field;
  }
  const std::size_t at = word * kBytesPerMarks +
                         (kBytesPerMarks - 1 - static_cast<std::size_t>(std::countl_zero(bits)));
  return at >= from ? at : limit;
}

// The bits of `field` set in [from, limit), or-ed together as they stand in
// their words (so only whether it is 0 tells anything): one pass without an
// early exit, for a range of a few words.
template <std::uint64_t ByteMarks::*field>
inline std::uint64_t MarksIn(const ByteMarks* marks, std::size_t from, std::size_t limit) {
  if (from >= limit) return 0;
  const std::size_t first = from / kBytesPerMarks;
  const std::size_t last = (limit - 1) / kBytesPerMarks;
  const std::uint64_t head = ~std::uint64_t{0} << (from % kBytesPerMarks);
  const std::uint64_t tail =
      ~std::uint64_t{0} >> (kBytesPerMarks - 1 - (limit - 1) % kBytesPerMarks);
  if (first == last) return marks[first].*field & head & tail;
  std::uint64_t bits = (marks[first].*field & head) | (marks[last].*field & tail);
  for (std::size_t word = first + 1; word < last; ++word) bits |= marks[word].*field;
  return bits;
}

// Extra functions, for tests and benchmarks.

// MarkBytes at a given level, which the CPU must run (VectorLevelAvailable).
void MarkBytesWithForTesting(VectorLevel level, const char* bytes, std::size_t size,
                             ByteMarks* marks, const ByteProbe* probe = nullptr);

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_BYTE_MARKS_H_
