#ifndef AREASEARCH_SITE_INDEX_SITE_INDEX_H_
#define AREASEARCH_SITE_INDEX_SITE_INDEX_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "site/index/listing_identity.h"
#include "site/query.h"
#include "site/row_dates.h"
#include "site/row_text.h"
#include "site/site_file.h"

namespace areasearch::index {

class Database;
class Statement;

// What the index holds of one area.
struct IndexedArea {
  std::string listing;  // the `listing` setting the area had when it was read
  std::int64_t charset = 0;
  std::int64_t dates = 0;
  ListingIdentity identity;
  std::int64_t number = 0;
  std::int64_t first_row = 0;
  std::int64_t row_count = 0;
  std::int64_t first_block = 0;
  std::int64_t block_count = 0;
  std::string head;  // the head's lines, each ended by a line feed
};

// Whether the index covers an area as the site file names it now.
enum class Coverage {
  kCovered,
  kChanged,  // the index holds the area, but its listing or its settings differ now
  kNew,      // the index does not hold the area
};

// Takes the candidate rows of an area, in page order.
class IndexedRowSink {
 public:
  virtual ~IndexedRowSink() = default;
  // `text` is the row's texts as the live read makes them; `target` its raw anchor target.
  virtual void TakeIndexedRow(RowText& text, std::string_view target) = 0;
  // Takes a row that the index found to match every term and `since`, without its texts,
  // where the sink needs nothing of it but that it matched; false where it needs the row
  // (TakeIndexedRow then follows).
  virtual bool TakeIndexedMatch() { return false; }
};

// An index file opened for reading only. The rows it gives an area hold every row that
// matches a query: the caller judges each as it judges a row read live. Rows the index
// judged to match by their folded texts, as the live matcher does, it may count through
// TakeIndexedMatch instead.
class SiteIndex final {
 public:
  // Opens the index at `path`; nothing, with `why` set, when it is missing, unreadable,
  // not an index of this program's version, truncated or damaged.
  static std::unique_ptr<SiteIndex> Open(const std::string& path, std::string& why);
  ~SiteIndex();

  // How the index stands to `area`, whose listing has `stamp` now (nothing: it is not
  // there).
  Coverage Covers(const SiteArea& area, const std::optional<Platform::FileStamp>& stamp) const;
  // The area's record; nullptr when the index does not hold it.
  const IndexedArea* Find(const SiteArea& area) const;

  // Hands `sink`, in page order, every row of `area` that may match `query`'s terms and
  // pass its `since` (those that surely do by TakeIndexedMatch where the sink takes them
  // so); with `each_term`, every row that may hold any one of the terms (the rows counted
  // per term), by TakeIndexedRow. False when the index failed on the way (failure()): the
  // rows handed are then not all.
  bool Candidates(const IndexedArea& area, const SiteQuery& query, bool each_term,
                  IndexedRowSink& sink);
  // Why the index failed after it was opened; empty while it works.
  const std::string& failure() const;

 private:
  // Reads on through a table in the order of its integer key, by a statement whose ?1 is
  // the first key wanted and whose last column is the key: a key a little ahead is reached
  // by stepping, rather than by a new look-up.
  class KeyCursor;

  SiteIndex();
  bool Load(const std::string& path, std::string& why);
  // A statement prepared once per index, reset for its next values.
  Statement& Prepared(const std::string& sql);
  // Appends the blocks that hold `gram`, in order; false on an error.
  bool ReadBlocks(std::uint32_t gram, std::vector<std::uint32_t>& blocks);
  // The blocks that may hold a folded term, in order; nothing: every block may.
  std::optional<std::vector<std::uint32_t>> TermBlocks(std::string_view folded);
  // The blocks that may hold every term of `query` (with `any`, any one of them), worked out
  // once for each query's terms.
  const std::optional<std::vector<std::uint32_t>>& QueryBlocks(const SiteQuery& query, bool any);
  // Hands over the rows of an area that the query's `since` lets through (`few_since`: few
  // do), every row where it has none; the sink judges the terms.
  bool RowsByDay(const IndexedArea& area, const SiteQuery& query, bool few_since,
                 IndexedRowSink& sink);
  // Hands over the rows of an area that the query's terms (and `since`) let through, judged
  // in the index's blocks.
  bool JudgedRows(const IndexedArea& area, const SiteQuery& query, bool each_term,
                  IndexedRowSink& sink);
  // Hands row `row` to `sink`; false where the index has no such row.
  bool GiveRow(std::int64_t row, IndexedRowSink& sink);
  // Hands the row `rows` stands on to `sink`.
  void GiveRowAt(Statement& rows, IndexedRowSink& sink);
  // Whether few of the area's rows are dated on or after `since`.
  bool FewSince(const IndexedArea& area, Day since);

  std::unique_ptr<Database> db_;
  std::map<std::string, std::unique_ptr<Statement>, std::less<>> statements_;
  // The terms the block lists below are for: each folded term after its length and a colon.
  std::string narrowed_terms_;
  std::optional<std::vector<std::uint32_t>> together_[2];
  bool together_known_[2] = {false, false};
  std::unique_ptr<KeyCursor> blocks_;
  std::unique_ptr<KeyCursor> rows_;
  std::map<std::string, IndexedArea, std::less<>> areas_;
  RowText text_;
  std::string target_;
  std::vector<std::uint32_t> held_;
};

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_SITE_INDEX_H_
