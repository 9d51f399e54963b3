#ifndef AREASEARCH_SITE_INDEX_FOLDED_BLOCK_H_
#define AREASEARCH_SITE_INDEX_FOLDED_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "site/query.h"
#include "site/row_dates.h"

namespace areasearch::index {

// A block is a run of consecutive rows of one area, at most kBlockRows. The index keeps each
// block's folded texts together: `text`, every row's folded name then its folded
// description (its lines joined with a blank); `ends`, for each row the offsets in `text`
// where its name and its description end, as two 32-bit little-endian numbers; `days`, for
// each row its day as a 32-bit little-endian number, kNoDay when it has none.
inline constexpr std::size_t kBlockRows = 64;
inline constexpr std::int32_t kNoDay = INT32_MIN;

// Builds one block's texts, row by row.
class FoldedBlockBuilder final {
 public:
  void Clear();
  void AddRow(std::string_view folded_name, std::string_view folded_description,
              std::optional<Day> day);

  std::size_t rows() const { return rows_; }
  std::string_view text() const { return text_; }
  std::string_view ends() const { return ends_; }
  std::string_view days() const { return days_; }

 private:
  std::size_t rows_ = 0;
  std::string text_;
  std::string ends_;
  std::string days_;
};

// One block as the index gives it back; the views must outlive it.
class FoldedBlock final {
 public:
  // False where the parts do not describe `rows` rows.
  bool Set(std::size_t rows, std::string_view text, std::string_view ends, std::string_view days);

  std::size_t rows() const { return rows_; }
  std::size_t name_end(std::size_t row) const { return ends_[2 * row]; }
  std::size_t row_end(std::size_t row) const { return ends_[2 * row + 1]; }
  std::size_t row_start(std::size_t row) const { return row == 0 ? 0 : row_end(row - 1); }
  // Nothing for a row without a day.
  std::optional<Day> day(std::size_t row) const;
  std::string_view text() const { return text_; }

 private:
  static std::uint32_t Number(std::string_view bytes, std::size_t at);

  std::size_t rows_ = 0;
  std::string_view text_;
  std::vector<std::uint32_t> ends_;  // read once
  std::string_view days_;
};

// Judges a block's rows as RowMatcher::Matches judges a row's texts: a term is held where
// it occurs in the folded name or the folded description, as `in` allows, never across the
// two. Its work grows with the block's bytes and the terms' count, not with their length.
class BlockJudge final {
 public:
  // `terms` (at most 32) must outlive the judge.
  BlockJudge(const std::vector<QueryTerm>& terms, SearchIn in);

  // Sets `held` to one entry per row of `block`: bit t set where the row holds term t.
  void Judge(const FoldedBlock& block, std::vector<std::uint32_t>& held) const;
  // Every term held.
  std::uint32_t all() const { return all_; }

 private:
  const std::vector<QueryTerm>& terms_;
  SearchIn in_;
  std::uint32_t all_ = 0;
};

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_FOLDED_BLOCK_H_
