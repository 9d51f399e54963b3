// Reading text files line by line: standard input and the listing page.
#include <cstring>
#include <memory>
#include <string>

#include "text/text_io.h"

namespace areasearch {
namespace {

constexpr int kErrorNotOpenForInput = 104;

std::string_view CutAtNul(std::string_view path) { return path.substr(0, path.find('\0')); }

}  // namespace

void TextIo::OpenTextFile(TTextFile& file, std::string_view path) {
  std::string_view name = CutAtNul(path).substr(0, kMaxListingPath);
  file_in_hand_.assign(name);
  file.pos_ = file.end_ = file.marker_ = file.whole_lines_end_ = 0;
  file.mode_ = TTextFile::Mode::kClosed;
  Platform::OpenResult opened = policy_.OpenListing(name);
  if (opened.error != 0) {
    SetError(opened.error);
    return;
  }
  if (!file.block_) {
    // Room past the block for copies that read whole vectors past a run.
    file.block_ =
        std::unique_ptr<char[]>(new char[TTextFile::kBlockSize + TTextFile::kCopyOverrun]);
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
    file.end_ = file.marker_ = file.whole_lines_end_ = 0;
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
  MarkBytes(file.data_, file.marker_, file.marks_, file.probe_);
  file.whole_lines_end_ = WholeLinesEnd(file);
  return true;
}

std::size_t TextIo::WholeLinesEnd(const TTextFile& file) {
  // Past a carriage return and the one line feed after it; a line feed that
  // the next read may bring is not known yet at the buffer's end.
  auto past_line_end = [&file](std::size_t carriage_return) {
    std::size_t next = carriage_return + 1;
    if (next < file.end_ && file.data_[next] == kLineFeed) ++next;
    return next;
  };
  const std::size_t last = PreviousMark<&ByteMarks::line_ends>(file.marks_, 0, file.marker_);
  if (last == file.marker_) return 0;
  const std::size_t after_last = past_line_end(last);
  if (after_last < file.marker_) return after_last;
  // The last line end is the buffer's or the data's last: the line it ends
  // is not followed by a byte here.
  const std::size_t before = PreviousMark<&ByteMarks::line_ends>(file.marks_, 0, last);
  return before == last ? 0 : past_line_end(before);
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

}  // namespace areasearch
