#ifndef AREASEARCH_PLATFORM_BLOCK_IO_H_
#define AREASEARCH_PLATFORM_BLOCK_IO_H_

#include <cstddef>
#include <cstring>

#include "platform/platform.h"

namespace areasearch {

// The program reads and writes in pieces of up to 128 bytes. A system call
// per piece costs far more than everything else a run does with the bytes,
// so both halves of the platform move the bytes to and from the system in
// large blocks. The pieces still arrive in the same order, and the end of
// the data and any failure at the same place in the data.
inline constexpr std::size_t kSystemBlockSize = 64 * 1024;

// Serves the reads of one open file from blocks read ahead.
class ReadAhead final {
 public:
  void Start(Platform::Handle handle) {
    handle_ = handle;
    serving_ = true;
    pos_ = end_ = 0;
  }
  void Stop(Platform::Handle handle) {
    if (Serves(handle)) serving_ = false;
  }
  bool Serves(Platform::Handle handle) const { return serving_ && handle == handle_; }

  // `read(buffer, size)` reads from the system; a failure or the end of the
  // data is passed on when the block that was read ahead is used up.
  template <typename Read>
  Platform::ReadResult Take(char* buffer, std::size_t size, Read read) {
    if (pos_ == end_) {
      // A read of a whole block or more goes straight into the caller's room.
      if (size >= sizeof block_) return read(buffer, size);
      Platform::ReadResult block = read(block_, sizeof block_);
      if (block.error != 0 || block.count == 0) return block;
      pos_ = 0;
      end_ = block.count;
    }
    std::size_t n = size < end_ - pos_ ? size : end_ - pos_;
    std::memcpy(buffer, block_ + pos_, n);
    pos_ += n;
    return {n, 0};
  }

 private:
  Platform::Handle handle_ = -1;
  bool serving_ = false;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  char block_[kSystemBlockSize];
};

// Holds what is written to standard output and hands it to the system a
// block at a time. A failure of the system's write is given back by the
// call that made it, the next one or Flush; the bytes held then are lost,
// as the bytes of a failed write are.
class OutputGather final {
 public:
  // `write(bytes, size)` writes all of the bytes to the system; gives 0 or
  // an error number. What goes to a console (a character device) is written
  // as soon as a line is whole, in one write: it shows every line the moment
  // the program flushes it, however many pieces the line came in.
  template <typename Write>
  int Put(const char* bytes, std::size_t size, Platform::OutputKind kind, Write write) {
    if (size > sizeof block_ - held_) {
      if (int error = Flush(write); error != 0) return error;
      if (size >= sizeof block_) return write(bytes, size);
    }
    std::memcpy(block_ + held_, bytes, size);
    held_ += size;
    if (kind == Platform::OutputKind::kCharacterDevice && size != 0 && bytes[size - 1] == '\n') {
      return Flush(write);
    }
    return 0;
  }

  template <typename Write>
  int Flush(Write write) {
    if (held_ == 0) return 0;
    const std::size_t size = held_;
    held_ = 0;
    return write(block_, size);
  }

 private:
  std::size_t held_ = 0;
  char block_[kSystemBlockSize];
};

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_BLOCK_IO_H_
