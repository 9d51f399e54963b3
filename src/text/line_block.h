#ifndef AREASEARCH_TEXT_LINE_BLOCK_H_
#define AREASEARCH_TEXT_LINE_BLOCK_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "text/byte_marks.h"
#include "text/byte_scan.h"

namespace areasearch {

// The bytes of one read from a text file, with the marks of a probe when one
// is given, and the reading position in them. A line ends at a carriage
// return, which one line feed may follow; the end marker (byte 26) ends the
// data, and nothing at or past it is ever read.
//
// A "whole line" here is one whose line end lies in the block and is
// followed there by at least one more byte before the end marker: it is
// never the last line of the data, and the read after it needs no refill.
// Whole lines are handed out as views into the block, valid until the block
// is refilled (Take). Positions are offsets into the block.
class LineBlock final {
 public:
  // How far past a run of the block's bytes a copy of it may read, and past
  // its end in the room it goes to may write: one vector.
  static constexpr std::size_t kCopyOverrun = kScanOverrun;
  static constexpr char kEndMarker = 26;

  LineBlock() = default;
  LineBlock(const LineBlock&) = delete;
  LineBlock& operator=(const LineBlock&) = delete;

  // Makes room for reads of `capacity` bytes (a multiple of 64), if there is
  // none yet, and empties the block.
  void Reserve(std::size_t capacity);
  bool reserved() const { return bytes_ != nullptr; }
  std::size_t capacity() const { return capacity_; }
  // Where a read puts up to capacity() bytes before Take.
  char* room() { return bytes_; }
  // Takes the `count` bytes a read put into room(), 0 at the end of the data
  // (the block then holds just the end marker), and marks the probe's first
  // byte in them when a probe is given.
  void Take(std::size_t count, const ByteProbe* probe);
  // Forgets the bytes: the block is then empty.
  void Clear() { pos_ = end_ = marker_ = whole_lines_end_ = 0; }

  // Whether every byte of the block has been read.
  bool empty() const { return pos_ == end_; }
  // Whether the next byte is the end marker; the block must not be empty.
  bool AtEndMarker() const { return pos_ == marker_; }
  // The next byte; the block must not be empty.
  char PeekByte() const { return bytes_[pos_]; }
  void SkipByte() { ++pos_; }
  // Gives the bytes from the position up to the next carriage return or end
  // marker, or the block's end, and moves past them.
  std::string_view TakeUpToLineEnd() {
    const std::size_t stop = FindByteIn(bytes_, pos_, marker_, kCarriageReturn);
    const std::string_view bytes(bytes_ + pos_, stop - pos_);
    pos_ = stop;
    return bytes;
  }

  // Reads the next line when it is a whole line, without its line end, and
  // returns true; else returns false and consumes nothing.
  // WARNING: this is performance-critical; please benchmark any changes.
  bool NextLine(std::string_view& line) {
    const std::size_t begin = pos_;
    if (begin >= whole_lines_end_) return false;
    const char* const bytes = bytes_;
    const std::size_t end = FindByteIn(bytes, begin, whole_lines_end_, kCarriageReturn);
    pos_ = bytes[end + 1] == kLineFeed ? end + 2 : end + 1;
    line = std::string_view(bytes + begin, end - begin);
    return true;
  }
  // Where `line`, a line NextLine gave, begins and ends in the block.
  std::size_t BeginOf(std::string_view line) const {
    return static_cast<std::size_t>(line.data() - bytes_);
  }
  std::size_t EndOf(std::string_view line) const { return BeginOf(line) + line.size(); }

  // The whole lines still to be read are [position(), whole_lines_end()).
  std::size_t position() const { return pos_; }
  std::size_t whole_lines_end() const { return pos_ < whole_lines_end_ ? whole_lines_end_ : pos_; }
  // Moves the position to `to`, the start of a whole line still to be read,
  // or whole_lines_end().
  void SkipTo(std::size_t to) { pos_ = to; }

  // About bytes of the block. FindMarker gives the first position in
  // [from, to) where `marker`, which begins with "<", begins and ends, or
  // `to`.
  std::size_t FindMarker(std::size_t from, std::size_t to, std::string_view marker) const {
    const char* const bytes = bytes_;
    for (std::size_t at = FindByteIn(bytes, from, to, '<'); at + marker.size() <= to;
         at = FindByteIn(bytes, at + 1, to, '<')) {
      if (std::memcmp(bytes + at + 1, marker.data() + 1, marker.size() - 1) == 0) return at;
    }
    return to;
  }
  // Whether bytes [begin, end) hold a markup byte (IsMarkupByte).
  bool HoldsMarkup(std::size_t begin, std::size_t end) const {
    return HoldsMarkupIn(bytes_, begin, end);
  }
  // Copies bytes [begin, end) without their markup bytes to `to`, which has
  // room for them all and kCopyOverrun bytes more; gives the end of the copy.
  char* CopyWithoutMarkup(std::size_t begin, std::size_t end, char* to) const {
    return CopyWithoutMarkupIn(bytes_, begin, end, to);
  }
  // The first carriage return in [from, to), or `to`.
  std::size_t NextLineEnd(std::size_t from, std::size_t to) const {
    return FindByteIn(bytes_, from, to, kCarriageReturn);
  }
  // Where the line after the carriage return at `line_end` starts, when a
  // byte follows it in the block.
  std::size_t PastLineEnd(std::size_t line_end) const {
    return bytes_[line_end + 1] == kLineFeed ? line_end + 2 : line_end + 1;
  }
  // The start of the whole line that holds position `at`, which is not a
  // line feed, looking back no further than `from`, a line's start.
  std::size_t LineStart(std::size_t from, std::size_t at) const {
    // Most often `at` is at the line's start, right after a line end.
    if (at == from) return from;
    const char before = bytes_[at - 1];
    if (before == kCarriageReturn ||
        (before == kLineFeed && at - 1 > from && bytes_[at - 2] == kCarriageReturn)) {
      return at;
    }
    const std::size_t line_end = FindLastByteIn(bytes_, from, at, kCarriageReturn);
    return line_end == at ? from : PastLineEnd(line_end);
  }
  const char* data() const { return bytes_; }
  // The probe marks of the block (MarkBytes), when Take was given a probe;
  // they cover bytes [0, marked_end()).
  const std::uint64_t* probe_marks() const { return probe_marks_.get(); }
  std::size_t marked_end() const { return end_; }
  // How many times Take has been called: what was learnt of the bytes and
  // marks holds only while it stays the same.
  std::size_t takes() const { return takes_; }

 private:
  static constexpr char kCarriageReturn = 13;
  static constexpr char kLineFeed = 10;

  // Where the whole lines of freshly taken bytes end.
  std::size_t WholeLinesEnd() const;

  std::unique_ptr<char[]> storage_;
  // storage_'s bytes, at hand without the smart pointer's look.
  char* bytes_ = nullptr;
  std::unique_ptr<std::uint64_t[]> probe_marks_;
  std::size_t capacity_ = 0;
  // Bytes [pos_, end_) are still to be read.
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // The first end marker in the block, or end_.
  std::size_t marker_ = 0;
  std::size_t whole_lines_end_ = 0;
  std::size_t takes_ = 0;
};

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_LINE_BLOCK_H_
