#ifndef AREASEARCH_TEXT_BYTE_MARKS_H_
#define AREASEARCH_TEXT_BYTE_MARKS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// What a line reader needs to know of 64 bytes read from a text file, one bit
// per byte (bit i for byte i), so that a block is looked at once when it is
// read, not again for each line: where lines end (the carriage return), where
// a marker may begin (every marker of a listing starts with "<") and which
// bytes are markup bytes.
struct ByteMarks {
  std::uint64_t line_ends;
  std::uint64_t tag_starts;
  std::uint64_t markup;
};
inline constexpr std::size_t kBytesPerMarks = 64;

// Marks bytes [0, size) into marks[0, (size + 63) / 64); the bits of the last
// word past `size` are 0. Uses the widest vector instructions that the CPU
// has, chosen once.
void MarkBytes(const char* bytes, std::size_t size, ByteMarks* marks);

// The ways MarkBytes can work, all with the same results; for tests and
// benchmarks. kAvx2 needs a CPU that has it.
enum class MarkLevel { kPortable, kSse2, kAvx2 };
bool MarkLevelAvailable(MarkLevel level);
void MarkBytesWith(MarkLevel level, const char* bytes, std::size_t size, ByteMarks* marks);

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

// Whether a bit of `field` is set in [from, limit).
template <std::uint64_t ByteMarks::*field>
inline bool AnyMark(const ByteMarks* marks, std::size_t from, std::size_t limit) {
  return NextMark<field>(marks, from, limit) < limit;
}

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_BYTE_MARKS_H_
