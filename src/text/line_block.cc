#include "text/line_block.h"

#include <cstring>

namespace areasearch {

void LineBlock::Reserve(std::size_t capacity) {
  if (bytes_ == nullptr) {
    // Room past the block for copies that read whole vectors past a run.
    storage_ = std::unique_ptr<char[]>(new char[capacity + kCopyOverrun]);
    bytes_ = storage_.get();
    capacity_ = capacity;
  }
  Clear();
}

void LineBlock::Take(std::size_t count, const ByteProbe* probe) {
  ++takes_;
  pos_ = 0;
  if (count == 0) {
    bytes_[0] = kEndMarker;
    end_ = 1;
  } else {
    end_ = count;
  }
  // The marking pass also tells whether the rare end marker is there to be
  // looked for; without a probe, memchr looks.
  bool end_marker = true;
  if (probe != nullptr) {
    if (probe_marks_ == nullptr) {
      probe_marks_ = std::unique_ptr<std::uint64_t[]>(
          new std::uint64_t[(capacity_ + kBytesPerMarks - 1) / kBytesPerMarks]);
    }
    end_marker = MarkBytes(bytes_, end_, probe_marks_.get(), *probe);
  }
  const void* marker = end_marker ? std::memchr(bytes_, kEndMarker, end_) : nullptr;
  marker_ = marker == nullptr ? end_
                              : static_cast<std::size_t>(static_cast<const char*>(marker) - bytes_);
  whole_lines_end_ = WholeLinesEnd();
}

std::size_t LineBlock::WholeLinesEnd() const {
  // Past a carriage return and the one line feed after it; a line feed that
  // the next read may bring is not known yet at the block's end.
  auto past_line_end = [this](std::size_t carriage_return) {
    std::size_t next = carriage_return + 1;
    if (next < end_ && bytes_[next] == kLineFeed) ++next;
    return next;
  };
  const std::size_t last = FindLastByteIn(bytes_, 0, marker_, kCarriageReturn);
  if (last == marker_) return 0;
  const std::size_t after_last = past_line_end(last);
  if (after_last < marker_) return after_last;
  // The last line end is the block's or the data's last: the line it ends
  // is not followed by a byte here.
  const std::size_t before = FindLastByteIn(bytes_, 0, last, kCarriageReturn);
  return before == last ? 0 : past_line_end(before);
}

}  // namespace areasearch
