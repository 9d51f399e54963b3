#include "text/text_io.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "text/text.h"

namespace areasearch {
namespace {

constexpr std::size_t kMaxModuleName = 63;

constexpr int kErrorNotOpen = 103;
constexpr int kErrorNotOpenForInput = 104;
constexpr int kErrorNotOpenForOutput = 105;

std::string_view CutAtNul(std::string_view path) { return path.substr(0, path.find('\0')); }

// Small fixed-capacity text: the failure report is built without the heap,
// because it must also be written when memory has run out.
class FixedText {
 public:
  void Add(std::string_view bytes) {
    std::size_t n = std::min(bytes.size(), sizeof data_ - size_);
    std::memcpy(data_ + size_, bytes.data(), n);
    size_ += n;
  }
  void AddDecimal(std::int32_t n) {
    char room[11];
    Add(IntText(n, room));
  }
  void AddHex8(std::uint32_t n) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char hex[8];
    for (int i = 7; i >= 0; --i, n >>= 4) hex[i] = kDigits[n & 15];
    Add(std::string_view(hex, 8));
  }
  char* tail() { return data_ + size_; }
  std::size_t room() const { return sizeof data_ - size_; }
  void Grow(std::size_t n) { size_ += n; }
  std::string_view view() const { return std::string_view(data_, size_); }

 private:
  char data_[256];
  std::size_t size_ = 0;
};

// The messages of the input/output failure, by the platform's error number.
constexpr struct {
  int error;
  std::string_view message;
} kIoMessages[] = {
    {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
    {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
    {106, "Invalid numeric input"},
};

void AddIoMessage(FixedText& text, int error) {
  for (const auto& known : kIoMessages) {
    if (known.error == error) {
      text.Add(known.message);
      return;
    }
  }
  text.Add("I/O error ");
  text.AddDecimal(error);
}

}  // namespace

TextIo::TextIo(Platform& platform) : platform_(platform) {}

void TextIo::OpenTextFile(TTextFile& file, std::string_view path) {
  std::string_view name = CutAtNul(path).substr(0, kMaxListingPath);
  file.pos_ = file.end_ = file.marker_ = 0;
  file.mode_ = TTextFile::Mode::kClosed;
  Platform::OpenResult opened = policy_.OpenListing(name);
  if (opened.error != 0) {
    SetError(opened.error);
    return;
  }
  if (!file.block_) {
    file.block_ = std::unique_ptr<char[]>(new char[TTextFile::kBlockSize]);
    file.block_marks_ =
        std::unique_ptr<ByteMarks[]>(new ByteMarks[TTextFile::kBlockSize / kBytesPerMarks]);
  }
  file.data_ = file.block_.get();
  file.marks_ = file.block_marks_.get();
  file.capacity_ = TTextFile::kBlockSize;
  file.taken_ = 0;
  file.size_hint_ = platform_.FileSize(opened.handle);
  file.handle_ = opened.handle;
  file.mode_ = TTextFile::Mode::kInput;
}

bool TextIo::Fill(TTextFile& file) {
  Platform::ReadResult read = file.role_ == TTextFile::Role::kStandardInput
                                  ? policy_.ReadRequest(file.data_, file.capacity_)
                                  : platform_.ReadFile(file.handle_, file.data_, file.capacity_);
  file.pos_ = 0;
  if (read.error != 0) {
    SetError(read.error);
    file.end_ = file.marker_ = 0;
    return false;
  }
  if (read.count == 0) {
    file.data_[0] = TTextFile::kEndMarker;
    file.end_ = 1;
  } else {
    file.end_ = read.count;
    file.taken_ += read.count;
  }
  const void* marker = std::memchr(file.data_, TTextFile::kEndMarker, file.end_);
  file.marker_ = marker == nullptr
                     ? file.end_
                     : static_cast<std::size_t>(static_cast<const char*>(marker) - file.data_);
  // Nothing past the end marker is ever read, so nothing past it is marked.
  MarkBytes(file.data_, file.marker_, file.marks_);
  return true;
}

int TextIo::Peek(TTextFile& file) {
  if (file.pos_ == file.end_ && !Fill(file)) return -1;
  return static_cast<unsigned char>(file.data_[file.pos_]);
}

bool TextIo::ReadyForReading(TTextFile& file) {
  if (file.mode_ == TTextFile::Mode::kInput) return true;
  if (file.role_ == TTextFile::Role::kStandardInput && file.mode_ == TTextFile::Mode::kClosed) {
    file.mode_ = TTextFile::Mode::kInput;
    return true;
  }
  SetError(kErrorNotOpenForInput);
  return false;
}

void TextIo::MakeRoomForLongLine(const TTextFile& file, std::string& line) {
  const std::uint64_t rest = file.size_hint_ > file.taken_ ? file.size_hint_ - file.taken_ : 0;
  // The rest of the file, plus one more block should it have grown.
  const std::uint64_t wanted = line.size() + rest + file.capacity_;
  if (wanted > line.capacity() && wanted <= line.max_size()) {
    line.reserve(static_cast<std::size_t>(wanted));
  }
}

void TextIo::CollectLine(TTextFile& file, std::string& line) {
  line.clear();
  if (!ReadyForReading(file)) return;
  // Collect up to the next carriage return or end marker.
  for (;;) {
    if (file.pos_ == file.end_ && !Fill(file)) break;
    // Nothing can be read past the end marker, so only a carriage return
    // before it needs to be looked for.
    const std::size_t stop = NextMark<&ByteMarks::line_ends>(file.marks_, file.pos_, file.marker_);
    line.append(file.data_ + file.pos_, stop - file.pos_);
    file.pos_ = stop;
    if (file.pos_ != file.end_) break;
    if (line.size() >= file.capacity_ && line.size() <= 2 * file.capacity_) {
      MakeRoomForLongLine(file, line);
    }
  }
  // Skip past the line end: a carriage return and one line feed after it.
  for (;;) {
    int next = Peek(file);
    if (next < 0 || next == TTextFile::kEndMarker) return;
    ++file.pos_;
    if (next == kCarriageReturn) break;
  }
  if (Peek(file) == kLineFeed) ++file.pos_;
}

bool TextIo::AtEndOfBuffer(TTextFile& file) {
  if (!ReadyForReading(file)) return true;
  int next = Peek(file);
  return next < 0 || next == TTextFile::kEndMarker;
}

void TextIo::CloseTextFile(TTextFile& file) {
  if (file.mode_ == TTextFile::Mode::kClosed) {
    if (file.role_ != TTextFile::Role::kStandardInput) SetError(kErrorNotOpen);
    return;
  }
  if (file.mode_ == TTextFile::Mode::kOutput) Flush(file);
  if (file.role_ == TTextFile::Role::kNamedFile) {
    int error = platform_.CloseFile(file.handle_);
    if (error != 0) SetError(error);
    file.handle_ = -1;
  }
  file.pos_ = file.end_ = 0;
  file.mode_ = TTextFile::Mode::kClosed;
}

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
    std::size_t n = std::min(bytes.size(), TTextFile::kBufferSize - file.end_);
    std::memcpy(file.buffer_ + file.end_, bytes.data(), n);
    file.end_ += n;
    bytes.remove_prefix(n);
    if (file.end_ == TTextFile::kBufferSize && !Flush(file)) return false;
  }
  return true;
}

void TextIo::EmitLine(std::initializer_list<std::string_view> pieces) {
  TTextFile& out = standard_output_;
  if (out.mode_ != TTextFile::Mode::kOutput) {
    Platform::OutputKind kind = platform_.StandardOutputKind();
    if (kind == Platform::OutputKind::kUnknown) {
      SetError(kErrorNotOpenForOutput);
      return;
    }
    out.mode_ = TTextFile::Mode::kOutput;
    out.flush_each_line_ = kind == Platform::OutputKind::kCharacterDevice;
    out.end_ = 0;
  }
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

void TextIo::TellOperator(std::string_view line) { platform_.ShowNote(EscapeControlBytes(line)); }

void TextIo::ReportPendingError(CheckSite site) {
  FixedText message;
  AddIoMessage(message, pending_error_);
  pending_error_ = 0;
  ReportFailure(Failure{"EInOutError", message.view(), site});
}

void TextIo::ReportFailure(const Failure& failure) {
  FixedText report;
  report.Add("Exception ");
  report.Add(failure.class_name);
  report.Add(" in module ");
  std::size_t name_size =
      platform_.ExecutableName(report.tail(), std::min(report.room(), kMaxModuleName));
  report.Grow(name_size);
  report.Add(" at ");
  report.AddHex8(static_cast<std::uint32_t>(failure.location));
  report.Add(".\n");
  report.Add(failure.message);
  if (!failure.message.empty() && failure.message.back() != '.') report.Add(".");
  if (console_switch_) {
    // A failure while the report is written is not reported again.
    EmitLine(report.view());
  } else {
    platform_.ShowFailure("Application Error", report.view());
  }
  EndProcess(1);
}

void TextIo::EndProcess(int code) {
  CloseTextFile(standard_input_);
  if (standard_output_.mode_ == TTextFile::Mode::kOutput) {
    // The platform may still hold bytes of earlier writes; they go too.
    const bool flushed = Flush(standard_output_);
    const bool handed_over = platform_.FlushStandardOutput() == 0;
    // The page did not reach the server whole: never let that pass as success.
    if (!(flushed && handed_over) && code == 0) code = 1;
  }
  standard_output_.mode_ = TTextFile::Mode::kClosed;
  pending_error_ = 0;
  platform_.ExitProcess(code);
  std::abort();  // ExitProcess never returns; this keeps the promise visible.
}

}  // namespace areasearch
