#ifndef AREASEARCH_SITE_INDEX_INDEX_WRITER_H_
#define AREASEARCH_SITE_INDEX_INDEX_WRITER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "site/index/folded_block.h"
#include "site/index/gram_postings.h"
#include "site/index/listing_identity.h"
#include "site/index/sqlite_db.h"
#include "site/row_dates.h"
#include "site/row_text.h"
#include "site/site_file.h"

namespace areasearch::index {

// Writes a new index file, area by area: the rows of an area are kept only when the area
// ends with Keep. Nothing is written where it could be seen half done: the caller writes
// to a temporary name and renames the finished file over the old one.
class IndexWriter final {
 public:
  // Creates the file at `path`, which must not be there yet; false on an error.
  bool Begin(const std::string& path);

  // Starts an area of the site file.
  void StartArea(const SiteArea& area);
  void AddHeadLine(std::string_view line);
  // Adds a row of the area started last: its texts as site search shows them, its raw
  // anchor target and its day.
  void AddRow(const RowText& text, std::string_view target, std::optional<Day> day);
  // Ends the area: its rows are kept with the listing's identity, or, with `identity`
  // nothing (the listing changed while it was read, or could not be read), left out.
  void EndArea(const std::optional<ListingIdentity>& identity);

  // Writes the gram lists, makes the day index and closes the file; false on an error.
  bool Finish();

  bool ok() const { return db_.ok(); }
  const std::string& error() const { return db_.error(); }

 private:
  // Writes the block being made, if it has rows.
  void EndBlock();
  // Writes the gram lists gathered so far as one segment.
  void FlushPostings();

  Database db_;
  std::unique_ptr<Statement> insert_row_;
  std::unique_ptr<Statement> insert_block_;
  std::unique_ptr<Statement> insert_postings_;
  std::unique_ptr<Statement> insert_area_;
  std::unique_ptr<PostingLists> postings_ = std::make_unique<PostingLists>();
  std::int64_t segment_ = 0;
  FoldedBlockBuilder block_;
  std::int64_t next_block_ = 1;
  std::int64_t first_block_ = 1;
  std::int64_t block_first_row_ = 1;
  const SiteArea* area_ = nullptr;
  std::string head_;
  std::int64_t area_number_ = 0;
  std::int64_t next_row_ = 1;
  std::int64_t first_row_ = 1;
  std::string description_;
  std::string joined_;
  std::string folded_name_;
  std::string folded_description_;
};

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_INDEX_WRITER_H_
