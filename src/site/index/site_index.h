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
#include "site/index/candidate_terms.h"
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
};

// An index file opened for reading only. The rows it gives an area are a superset of the
// rows that match a query: the caller judges each as it judges a row read live.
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

  // Hands `sink` every row of `area` that may match `query`'s terms and pass its `since`;
  // with `each_term`, every row that may hold any one of the terms (the rows counted per
  // term). False when the index failed on the way (failure()): the rows handed are then
  // not all.
  bool Candidates(const IndexedArea& area, const SiteQuery& query, bool each_term,
                  IndexedRowSink& sink);
  // Why the index failed after it was opened; empty while it works.
  const std::string& failure() const;

 private:
  SiteIndex();
  bool Load(const std::string& path, std::string& why);
  // The trigrams that begin with `start` (one or two characters), at most `limit`; nothing
  // when there are more.
  // A statement prepared once per index, reset for its next values.
  Statement& Prepared(const std::string& sql);
  // How many rows hold a trigram.
  std::int64_t RowsHolding(std::string_view gram);
  // How one folded term narrows the rows.
  TermNarrowing TermRows(std::string_view folded);
  // How the query's terms narrow together (any: rows holding any one of them), worked out
  // once a query.
  const TermNarrowing& QueryRows(const SiteQuery& query, bool any);
  // The candidates of an area that a full-text query (`sql`, MATCH `expression`) finds.
  bool TrigramCandidates(const IndexedArea& area, const std::string& sql,
                         const std::string& expression, const SiteQuery& query,
                         IndexedRowSink& sink);
  // Steps the running full-text query to its next row.
  void Advance();
  // Hands the row `rows` stands on to `sink`.
  void GiveRow(Statement& rows, IndexedRowSink& sink);
  // Whether few of the area's rows are dated on or after `since`.
  bool FewSince(const IndexedArea& area, Day since);
  std::optional<std::vector<std::string>> GramsBeginningWith(std::string_view start,
                                                             std::size_t limit);

  std::unique_ptr<Database> db_;
  std::map<std::string, std::unique_ptr<Statement>, std::less<>> statements_;
  const SiteQuery* narrowed_query_ = nullptr;
  std::vector<TermNarrowing> term_rows_;
  std::optional<TermNarrowing> together_[2];
  // The full-text query that runs on from one area to the next.
  struct Cursor {
    Statement* statement = nullptr;
    std::string key;         // its statement, MATCH expression and since day
    std::int64_t start = 0;  // the first row it was started from
    bool pending = false;    // whether it stands on a row not given yet
    std::int64_t pending_row = 0;
  };
  Cursor cursor_;
  std::map<std::string, IndexedArea, std::less<>> areas_;
  RowText text_;
  std::string target_;
};

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_SITE_INDEX_H_
