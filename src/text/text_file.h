#ifndef AREASEARCH_TEXT_TEXT_FILE_H_
#define AREASEARCH_TEXT_TEXT_FILE_H_

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace areasearch {

// A file or standard handle read or written line by line through a buffer of
// 128 bytes. Its operations live in TextIo, which owns the pending error.
class TTextFile final {
 public:
  enum class Role { kStandardInput, kStandardOutput, kNamedFile };
  enum class Mode { kClosed, kInput, kOutput };
  static constexpr std::size_t kBufferSize = 128;
  // Marks the end of the readable data, in the file or after its last byte.
  static constexpr char kEndMarker = 26;

  explicit TTextFile(Role role) : role_(role) {}
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  Role role() const { return role_; }
  Mode mode() const { return mode_; }
  const std::string& name() const { return name_; }

 private:
  friend class TextIo;

  Role role_;
  Mode mode_ = Mode::kClosed;
  std::string name_;
  Platform::Handle handle_ = -1;
  bool flush_each_line_ = false;
  // Bytes [pos_, end_) of buffer_ are still to be read; for output, [0, end_)
  // wait to be written.
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // Input only: the position of the first end marker in the buffer, or end_.
  // Reads never pass it, since an end marker is never consumed.
  std::size_t marker_ = 0;
  char buffer_[kBufferSize];
};

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_TEXT_FILE_H_
