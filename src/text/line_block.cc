#include "text/line_block.h"

#include <cstring>

namespace areasearch {

void LineBlock::Reserve(std::size_t capacity) {
  if (bytes_ == nullptr) {
    // Room past the block for copies that read whole vectors past a run.
    bytes_ = std::unique_ptr<char[]>(new char[capacity + kCopyOverrun]);
    marks_ = std::unique_ptr<ByteMarks[]>(new ByteMarks[capacity / kBytesPerMarks]);
    capacity_ = capacity;
  }
  Clear();
}

void LineBlock::Take(std::size_t count, const ByteProbe* probe) {
  pos_ = 0;
  if (count == 0) {
    bytes_[0] = kEndMarker;
    end_ = 1;
  } else {
    end_ = count;
  }
  const void* marker = std::memchr(bytes_.get(), kEndMarker, end_);
  marker_ = marker == nullptr
                ? end_
                : static_cast<std::size_t>(static_cast<const char*>(marker) - bytes_.get());
  // Nothing past the end marker is ever read, so nothing past it is marked.
  MarkBytes(bytes_.get(), marker_, marks_.get(), probe);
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
  const std::size_t last = PreviousMark<&ByteMarks::line_ends>(marks_.get(), 0, marker_);
  if (last == marker_) return 0;
  const std::size_t after_last = past_line_end(last);
  if (after_last < marker_) return after_last;
  // The last line end is the block's or the data's last: the line it ends
  // is not followed by a byte here.
  const std::size_t before = PreviousMark<&ByteMarks::line_ends>(marks_.get(), 0, last);
  return before == last ? 0 : past_line_end(before);
}

char* LineBlock::CopyWithoutMarkup(std::size_t begin, std::size_t end, char* to) const {
  // The runs between markup bytes are short: each goes in whole vectors,
  // which may read and write up to kCopyOverrun bytes past it.
  constexpr std::size_t kStep = kCopyOverrun;
  auto copy_run = [&](std::size_t from, std::size_t stop) {
    for (std::size_t k = from; k < stop; k += kStep) {
      std::memcpy(to + (k - from), bytes_.get() + k, kStep);
    }
    to += stop - from;
  };
  if (begin >= end) return to;
  // The markup bytes one after the other, from the words of marks.
  std::size_t word = begin / kBytesPerMarks;
  std::uint64_t bits = marks_[word].markup & (~std::uint64_t{0} << (begin % kBytesPerMarks));
  for (std::size_t at = begin;;) {
    while (bits == 0) {
      if (++word * kBytesPerMarks >= end) {
        copy_run(at, end);
        return to;
      }
      bits = marks_[word].markup;
    }
    const std::size_t markup =
        word * kBytesPerMarks + static_cast<std::size_t>(std::countr_zero(bits));
    if (markup >= end) {
      copy_run(at, end);
      return to;
    }
    copy_run(at, markup);
    at = markup + 1;
    bits &= bits - 1;
  }
}

}  // namespace areasearch
