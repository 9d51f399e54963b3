#ifndef AREASEARCH_TEXT_TEXT_FILE_H_
#define AREASEARCH_TEXT_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "text/byte_marks.h"

namespace areasearch {

// A file or standard handle read or written line by line through a buffer.
// Standard input and output move their bytes in pieces of 128; a named file
// open for reading takes them in blocks of 64 KB, so that most lines can be
// given in place. No answer of the program depends on the size. Its
// operations live in TextIo, which owns the pending error.
class TTextFile final {
 public:
  enum class Role { kStandardInput, kStandardOutput, kNamedFile };
  enum class Mode { kClosed, kInput, kOutput };
  static constexpr std::size_t kBufferSize = 128;
  static constexpr std::size_t kBlockSize = 64 * 1024;
  // How far past a run of a block's bytes a copy of it may read, and past
  // its end in the room it goes to may write: one vector.
  static constexpr std::size_t kCopyOverrun = 32;
  // Marks the end of the readable data, in the file or after its last byte.
  static constexpr char kEndMarker = 26;

  explicit TTextFile(Role role) : role_(role) {}
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  Role role() const { return role_; }
  Mode mode() const { return mode_; }
  // Whether the last line read lies in place in the buffer.
  bool line_in_place() const { return line_in_place_; }

 private:
  friend class TextIo;

  Role role_;
  Mode mode_ = Mode::kClosed;
  Platform::Handle handle_ = -1;
  bool flush_each_line_ = false;
  // Bytes [pos_, end_) of data_ are still to be read; for output, [0, end_)
  // wait to be written.
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // Input only: the position of the first end marker in the buffer, or end_.
  // Reads never pass it, since an end marker is never consumed.
  std::size_t marker_ = 0;
  // Input only: the end of the whole lines in the buffer that are each
  // followed there by at least one more byte before the end marker.
  std::size_t whole_lines_end_ = 0;
  // Input only: the probe marked in every block, if any.
  const ByteProbe* probe_ = nullptr;
  // Input only: the bytes read so far, and the size the platform gave for
  // the file when it was opened (0 when it gave none). A line longer than a
  // block is collected in room for the rest of the file at once.
  std::uint64_t taken_ = 0;
  std::uint64_t size_hint_ = 0;
  // Input only: the last line given in place lies at [line_begin_, line_end_)
  // of data_; when line_in_place_ is false it was collected elsewhere.
  bool line_in_place_ = false;
  std::size_t line_begin_ = 0;
  std::size_t line_end_ = 0;
  // The buffer: buffer_ for the standard handles, block_ for a named file.
  char* data_ = buffer_;
  ByteMarks* marks_ = buffer_marks_;
  std::size_t capacity_ = kBufferSize;
  char buffer_[kBufferSize + kCopyOverrun];
  ByteMarks buffer_marks_[kBufferSize / kBytesPerMarks];
  std::unique_ptr<char[]> block_;
  std::unique_ptr<ByteMarks[]> block_marks_;
};

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_TEXT_FILE_H_
