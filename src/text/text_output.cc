// Writing lines to standard output through its buffer.
#include <algorithm>
#include <cstring>

#include "text/text_io.h"

namespace areasearch {
namespace {

constexpr int kErrorNotOpenForOutput = 105;

}  // namespace

bool TextIo::Flush(TTextFile& file) {
  if (file.end_ == 0) return true;
  int error = platform_.WriteStandardOutput(file.buffer_, file.end_);
  file.end_ = 0;
  if (error != 0) {
    SetError(error);
    return false;
  }
  return true;
}

bool TextIo::Put(TTextFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    // A whole piece goes to the platform from where it lies, in the same
    // piece the buffer would have made.
    if (file.end_ == 0 && bytes.size() >= TTextFile::kBufferSize) {
      if (int error = platform_.WriteStandardOutput(bytes.data(), TTextFile::kBufferSize);
          error != 0) {
        SetError(error);
        return false;
      }
      bytes.remove_prefix(TTextFile::kBufferSize);
      continue;
    }
    std::size_t n = std::min(bytes.size(), TTextFile::kBufferSize - file.end_);
    std::memcpy(file.buffer_ + file.end_, bytes.data(), n);
    file.end_ += n;
    bytes.remove_prefix(n);
    if (file.end_ == TTextFile::kBufferSize && !Flush(file)) return false;
  }
  return true;
}

bool TextIo::ReadyForOutput(TTextFile& out) {
  if (out.mode_ == TTextFile::Mode::kOutput) return true;
  Platform::OutputKind kind = platform_.StandardOutputKind();
  if (kind == Platform::OutputKind::kUnknown) {
    SetError(kErrorNotOpenForOutput);
    return false;
  }
  out.mode_ = TTextFile::Mode::kOutput;
  out.flush_each_line_ = kind == Platform::OutputKind::kCharacterDevice;
  out.end_ = 0;
  return true;
}

void TextIo::EmitText(std::string_view text, const std::size_t* ends, std::size_t count) {
  TTextFile& out = standard_output_;
  if (count == 0 || pending_error_ != 0 || !ReadyForOutput(out)) return;
  if (!out.flush_each_line_) {
    Put(out, text);
    return;
  }
  // A console gets each line at once.
  for (std::size_t i = 0, begin = 0; i < count; begin = ends[i++]) {
    if (!Put(out, text.substr(begin, ends[i] - begin)) || !Flush(out)) return;
  }
}

void TextIo::EmitLines(std::string_view text) {
  TTextFile& out = standard_output_;
  if (text.empty() || pending_error_ != 0 || !ReadyForOutput(out)) return;
  if (Put(out, text) && out.flush_each_line_) Flush(out);
}

void TextIo::EmitLine(std::initializer_list<std::string_view> pieces) {
  TTextFile& out = standard_output_;
  if (pending_error_ != 0 || !ReadyForOutput(out)) return;
  // Most lines fit into the room left in the buffer without filling it:
  // then they are only copied there.
  std::size_t size = 2;
  for (std::string_view piece : pieces) size += piece.size();
  if (size < TTextFile::kBufferSize - out.end_) {
    for (std::string_view piece : pieces) {
      // An empty view may have no data at all, which memcpy must not see.
      if (piece.empty()) continue;
      std::memcpy(out.buffer_ + out.end_, piece.data(), piece.size());
      out.end_ += piece.size();
    }
    out.buffer_[out.end_++] = '\r';
    out.buffer_[out.end_++] = '\n';
  } else {
    for (std::string_view piece : pieces) {
      if (!Put(out, piece)) return;
    }
    if (!Put(out, "\r\n")) return;
  }
  if (out.flush_each_line_) Flush(out);
}

}  // namespace areasearch
