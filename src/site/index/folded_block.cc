/*
 * Packs one block's folded row texts and reads them back, then judges which rows hold which query
 * terms. The builder appends each row's name and description to one text and records where each
 * ends, along with its day, as little-endian 32-bit numbers. FoldedBlock::Set checks those parts
 * against a row count and decodes the ends once. BlockJudge::Judge scans the whole text for each
 * term with FindBytes. It maps each hit to a row and field through the ends and sets one bit per
 * held term.
 */
#include "site/index/folded_block.h"

#include <algorithm>
#include <cstring>

#include "site/index/text_search.h"

namespace areasearch::index {
namespace {

void AppendNumber(std::uint32_t value, std::string& out) {
  // Low byte first: 0x01020304 becomes the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void FoldedBlockBuilder::Clear() {
  rows_ = 0;
  text_.clear();
  ends_.clear();
  days_.clear();
}

void FoldedBlockBuilder::AddRow(std::string_view folded_name, std::string_view folded_description,
                                std::optional<Day> day) {
  ++rows_;
  text_.append(folded_name);
  // The name's end is also where the description starts. The row's end is where the next row's
  // name starts, which is what row_start relies on.
  AppendNumber(static_cast<std::uint32_t>(text_.size()), ends_);
  text_.append(folded_description);
  AppendNumber(static_cast<std::uint32_t>(text_.size()), ends_);
  // kNoDay marks a row without a day; the signed value is stored as its 32-bit pattern.
  AppendNumber(static_cast<std::uint32_t>(day ? static_cast<std::int32_t>(*day) : kNoDay), days_);
}

std::uint32_t FoldedBlock::Number(std::string_view bytes, std::size_t at) {
  // Copied out whole, then put together: the compiler makes one load of it.
  unsigned char b[4];
  // Reads the at-th four-byte number, so the caller must keep `at` below the count of numbers in
  // `bytes`.
  std::memcpy(b, bytes.data() + 4 * at, sizeof b);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

bool FoldedBlock::Set(std::size_t rows, std::string_view text, std::string_view ends,
                      std::string_view days) {
  rows_ = 0;
  text_ = text;
  days_ = days;
  ends_.clear();
  // Each row needs 8 bytes of ends and 4 of days. Any other size leaves rows_ at 0.
  if (ends.size() != 8 * rows || days.size() != 4 * rows) return false;
  ends_.resize(2 * rows);
  for (std::size_t i = 0; i < 2 * rows; ++i) ends_[i] = Number(ends, i);
  rows_ = rows;
  std::size_t at = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    // The ends must never go back: each name ends at or after the previous row's end, and each row
    // at or after its name.
    if (name_end(row) < at || row_end(row) < name_end(row)) return false;
    at = row_end(row);
  }
  // The last row must end exactly at the text's end, so a text that is too short or too long is
  // refused.
  return at == text.size();
}

std::optional<Day> FoldedBlock::day(std::size_t row) const {
  const std::int32_t day = static_cast<std::int32_t>(Number(days_, row));
  if (day == kNoDay) return std::nullopt;
  return Day{day};
}

BlockJudge::BlockJudge(const std::vector<QueryTerm>& terms, SearchIn in) : terms_(terms), in_(in) {
  // Only the first 32 terms get a bit, matching the 32-bit entries of `held`.
  for (std::size_t t = 0; t < terms.size() && t < 32; ++t) all_ |= 1u << t;
}

void BlockJudge::Judge(const FoldedBlock& block, std::vector<std::uint32_t>& held) const {
  held.assign(block.rows(), 0);
  const std::string_view text = block.text();
  for (std::size_t t = 0; t < terms_.size() && t < 32; ++t) {
    const std::string_view term = terms_[t].folded;
    const std::uint32_t bit = 1u << t;
    std::size_t row = 0;
    std::size_t at = 0;
    while (at < text.size() && text.size() - at >= term.size()) {
      const std::size_t start = FindBytes(text, at, term);
      if (start == std::string_view::npos) break;
      while (block.row_end(row) <= start) ++row;
      const bool in_name = start < block.name_end(row);
      const std::size_t field_end = in_name ? block.name_end(row) : block.row_end(row);
      const bool looked_in = in_name ? in_ != SearchIn::kDesc : in_ != SearchIn::kName;
      // The whole occurrence must lie within its field. "zipa" starts in the name "editor.zip" but
      // runs into the description, so it does not count.
      if (looked_in && start + term.size() <= field_end) {
        held[row] |= bit;
        // The row holds the term now, so later occurrences in it add nothing.
        at = block.row_end(row);
      } else {
        // Any later occurrence that starts in this text runs past its end too, or is in a
        // text not looked in.
        at = field_end;
      }
    }
  }
}

}  // namespace areasearch::index
