// Reading text files line by line: standard input and the listing page.
#include <cstring>
#include <memory>
#include <string>

#include "text/text_io.h"

namespace areasearch {
namespace {

constexpr int kErrorNotOpenForInput = 104;

}  // namespace

void TextIo::StartReading(TTextFile& file, ListingFile& listing) {
  file.block_.Clear();
  file.block_.Reserve(TTextFile::kBlockSize);
  file.taken_ = 0;
  file.size_hint_ = listing.SizeHint();
  file.listing_ = &listing;
  file.mode_ = TTextFile::Mode::kInput;
}

bool TextIo::Fill(TTextFile& file) {
  LineBlock& block = file.block_;
  // After an error nothing more is read.
  if (pending_error_ != 0) return false;
  Platform::ReadResult read = file.role_ == TTextFile::Role::kStandardInput
                                  ? platform_.ReadStandardInput(block.room(), block.capacity())
                                  : file.listing_->Read(block.room(), block.capacity());
  if (read.error != 0) {
    SetError(read.error);
    block.Clear();
    return false;
  }
  file.taken_ += read.count;
  block.Take(read.count, file.probe_);
  return true;
}

int TextIo::Peek(TTextFile& file) {
  if (file.block_.empty() && !Fill(file)) return -1;
  return static_cast<unsigned char>(file.block_.PeekByte());
}

bool TextIo::ReadyForReading(TTextFile& file) {
  if (file.mode_ == TTextFile::Mode::kInput) return true;
  if (file.role_ == TTextFile::Role::kStandardInput && file.mode_ == TTextFile::Mode::kClosed) {
    file.block_.Reserve(TTextFile::kBufferSize);
    file.mode_ = TTextFile::Mode::kInput;
    return true;
  }
  SetError(kErrorNotOpenForInput);
  return false;
}

void TextIo::GrowLongLine(const TTextFile& file, std::string& line, std::size_t more) {
  const std::uint64_t held = line.size();
  const std::uint64_t rest = file.size_hint_ > file.taken_ ? file.size_hint_ - file.taken_ : 0;
  // Up to the end of the file, and one block more should it have grown,
  // when that is within four times what the line holds: the last growth
  // then copies at most a quarter of the line. Else twice what it holds.
  const std::uint64_t to_end = held + more + rest + file.block_.capacity();
  std::uint64_t wanted = to_end <= 4 * held ? to_end : 2 * held;
  if (wanted < held + more) wanted = held + more;
  if (wanted > line.capacity() && wanted <= line.max_size()) {
    line.reserve(static_cast<std::size_t>(wanted));
  }
}

void TextIo::CollectLine(TTextFile& file, std::string& line) {
  line.clear();
  if (!ReadyForReading(file)) return;
  // Collect up to the next carriage return or end marker.
  for (;;) {
    if (file.block_.empty() && !Fill(file)) break;
    const std::string_view piece = file.block_.TakeUpToLineEnd();
    if (line.size() + piece.size() > line.capacity() && line.size() >= file.block_.capacity()) {
      GrowLongLine(file, line, piece.size());
    }
    line.append(piece);
    if (!file.block_.empty()) break;
  }
  SkipLineEnd(file);
}

void TextIo::CollectLineKeeping(TTextFile& file, std::string& room, std::size_t keep,
                                LinePieceSink& pieces) {
  room.clear();
  if (!ReadyForReading(file)) return;
  for (;;) {
    if (file.block_.empty() && !Fill(file)) break;
    const std::string_view piece = file.block_.TakeUpToLineEnd();
    pieces.TakePiece(piece);
    if (room.size() < keep) room.append(piece.substr(0, keep - room.size()));
    if (!file.block_.empty()) break;
  }
  SkipLineEnd(file);
}

void TextIo::SkipLineEnd(TTextFile& file) {
  for (;;) {
    int next = Peek(file);
    if (next < 0 || next == TTextFile::kEndMarker) return;
    file.block_.SkipByte();
    if (next == kCarriageReturn) break;
  }
  if (Peek(file) == kLineFeed) file.block_.SkipByte();
}

bool TextIo::AtEndOfBuffer(TTextFile& file) {
  if (!ReadyForReading(file)) return true;
  int next = Peek(file);
  return next < 0 || next == TTextFile::kEndMarker;
}

}  // namespace areasearch
