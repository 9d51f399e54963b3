#ifndef AREASEARCH_TEXT_TEXT_FILE_H_
#define AREASEARCH_TEXT_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/access_policy.h"
#include "platform/platform.h"
#include "text/byte_marks.h"
#include "text/line_block.h"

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
  static constexpr std::size_t kCopyOverrun = LineBlock::kCopyOverrun;
  // Marks the end of the readable data, in the file or after its last byte.
  static constexpr char kEndMarker = LineBlock::kEndMarker;

  explicit TTextFile(Role role) : role_(role) {}
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  Role role() const { return role_; }
  Mode mode() const { return mode_; }
  // The bytes read and not yet taken, for a reader that takes whole lines
  // from them itself; empty unless the file is open for input.
  LineBlock& block() { return block_; }

 private:
  friend class TextIo;

  Role role_;
  Mode mode_ = Mode::kClosed;
  // A named file open for reading: the listing it reads.
  ListingFile* listing_ = nullptr;
  bool flush_each_line_ = false;
  // Input only: the bytes read and not yet taken.
  LineBlock block_;
  // Input only: the probe marked in every block, if any.
  const ByteProbe* probe_ = nullptr;
  // Input only: the bytes read so far, and the size the platform gave for
  // the file when it was opened (0 when it gave none).
  std::uint64_t taken_ = 0;
  std::uint64_t size_hint_ = 0;
  // Output only: bytes [0, end_) of buffer_ wait to be written.
  std::size_t end_ = 0;
  char buffer_[kBufferSize];
};

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_TEXT_FILE_H_
