#include "catalogue/listing_reader_bounds.h"

#include <cstring>

#include "catalogue/listing_row.h"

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
    FindMarkers(std::string_view(joined, carry_size_ + more), 0, carry_size_, size_ - carry_size_);
  }
  FindMarkers(piece, 0, piece.size(), size_);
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
                                 std::uint64_t offset) {
  const char* const data = bytes.data();
  for (const void* found = std::memchr(data + from, '<', to - from); found != nullptr;) {
    // Once every marker is held (and a table after the quote), nothing more can change.
    if (held_ == (1u << kMarkers) - 1 && table_after_quote_) return;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    // Every marker's second byte is an upper-case letter: most other "<" are passed by one
    // compare.
    const char second = at + 1 < bytes.size() ? data[at + 1] : 0;
    if (second == 'A' || second == 'B' || second == 'T') {
      for (int m = 0; m < kMarkers; ++m) {
        const std::string_view marker = kMarkerTexts[m];
        if (marker[1] == second && at + marker.size() <= bytes.size() &&
            std::memcmp(data + at + 1, marker.data() + 1, marker.size() - 1) == 0) {
          held_ |= 1u << m;
          if (m == kTable && quote_met_ && offset + at > quote_) table_after_quote_ = true;
        }
      }
    }
    found = at + 1 < to ? std::memchr(data + at + 1, '<', to - at - 1) : nullptr;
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
