#include "catalogue/listing_reader_bounds.h"

#include <cstring>
#include <iterator>

#include "catalogue/listing_row.h"
#include "text/byte_scan.h"

namespace areasearch {
namespace {

// The markers WholeLineFacts looks for, in the order of its Marker names.
constexpr std::string_view kMarkerTexts[] = {kTableMarker, kBaseMarker, kAnchorMarker,
                                             kOpenerMarker, kRowEndMarker};
static_assert(std::size(kMarkerTexts) == WholeLineFacts::kMarkers);

}  // namespace

void WholeLineFacts::Start() { *this = WholeLineFacts(); }

void WholeLineFacts::TakePiece(std::string_view piece) {
  if (piece.empty()) return;
  if (!quote_met_) {
    const std::size_t quote = piece.find('"');
    if (quote != std::string_view::npos) {
      quote_met_ = true;
      quote_ = size_ + quote;
    }
  }
  // Markers that begin in the bytes carried from the pieces before.
  if (carry_size_ != 0) {
    char joined[2 * (kLongestMarker - 1)];
    std::memcpy(joined, carry_, carry_size_);
    const std::size_t more = piece.size() < kLongestMarker - 1 ? piece.size() : kLongestMarker - 1;
    std::memcpy(joined + carry_size_, piece.data(), more);
    FindMarkers(std::string_view(joined, carry_size_ + more), 0, carry_size_, size_ - carry_size_,
                false);
  }
  FindMarkers(piece, 0, piece.size(), size_, true);
  utf8_.Take(piece);
  // The line's last bytes so far.
  constexpr std::size_t kCarry = kLongestMarker - 1;
  if (piece.size() >= kCarry) {
    std::memcpy(carry_, piece.data() + piece.size() - kCarry, kCarry);
    carry_size_ = kCarry;
  } else {
    const std::size_t from_carry =
        carry_size_ + piece.size() > kCarry ? kCarry - piece.size() : carry_size_;
    std::memmove(carry_, carry_ + carry_size_ - from_carry, from_carry);
    std::memcpy(carry_ + from_carry, piece.data(), piece.size());
    carry_size_ = from_carry + piece.size();
  }
  size_ += piece.size();
}

void WholeLineFacts::FindMarkers(std::string_view bytes, std::size_t from, std::size_t to,
                                 std::uint64_t offset, bool in_block) {
  const char* const data = bytes.data();
  // Every marker is "<" and an upper-case A, B or T: a candidate is looked at closely.
  const auto look_at = [&](std::size_t at) {
    for (int m = 0; m < kMarkers; ++m) {
      const std::string_view marker = kMarkerTexts[m];
      if (at + marker.size() <= bytes.size() &&
          std::memcmp(data + at + 1, marker.data() + 1, marker.size() - 1) == 0) {
        held_ |= 1u << m;
        if (m == kTable && quote_met_ && offset + at > quote_) table_after_quote_ = true;
      }
    }
  };
  const auto done = [&] { return held_ == (1u << kMarkers) - 1 && table_after_quote_; };
  if (!in_block) {
    for (std::size_t at = from; at < to && !done(); ++at) {
      if (data[at] == '<') look_at(at);
    }
    return;
  }
  // In the block, which a scan may read past (byte_scan.h): a vector of bytes at a time,
  // each "<" followed by A, B or T a bit, so that a line dense with other "<" costs no more
  // than one without.
  using namespace scan;
  for (std::size_t at = from; at < to && !done(); at += kWidth) {
    std::uint32_t bits = EqualBits(Load(data + at), '<');
    if (bits == 0) continue;
    const Vector next = Load(data + at + 1);
    bits &= (EqualBits(next, 'A') | EqualBits(next, 'B') | EqualBits(next, 'T'));
    if (to - at < kWidth) bits &= LowBits(to - at);
    for (; bits != 0; bits &= bits - 1) {
      look_at(at + static_cast<std::size_t>(__builtin_ctz(bits)));
    }
  }
}

bool WholeLineFacts::EndsHead() const {
  if (Holds(kBase) && quote_met_) return table_after_quote_;
  return Holds(kTable);
}

void WholeLineFacts::FitKeptPart(std::string& kept) const {
  if (IsUtf8()) {
    kept.resize(webtext::WithoutCutCharacter(kept));
    return;
  }
  webtext::Utf8Stream kept_check;
  kept_check.Take(kept);
  if (kept_check.WellFormed()) kept.push_back(utf8_.BreakingByte());
}

}  // namespace areasearch
