#ifndef AREASEARCH_SITE_MATCHER_H_
#define AREASEARCH_SITE_MATCHER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "site/fold.h"
#include "site/query.h"
#include "site/row_text.h"

namespace areasearch {

// A marked stretch of one shown line: bytes [begin, end) of it, whole characters. A line's
// marks are in order, neither overlapping nor touching.
struct Mark {
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const Mark&, const Mark&) = default;
};

// The marks of one row as shown: those of the name and, for each of the first
// description_count description lines, its own.
struct RowMarks {
  std::vector<Mark> name;
  std::vector<std::vector<Mark>> description;
};

// Decides which rows match a query's terms and where a shown row is marked. Holds its
// scratch room, so that matching row after row allocates nothing once it has grown; one
// Matcher per thread.
class RowMatcher final {
 public:
  // `terms` must outlive the matcher. With no terms every row matches and nothing is marked.
  RowMatcher(const std::vector<QueryTerm>& terms, SearchIn in);

  // Whether every term on its own occurs in the folded name or in the folded description
  // (its lines joined with a blank), as `in` allows; no term spans the two.
  bool Matches(const RowText& row);

  // The marks of a row (normally one that matches): every occurrence of each term in the
  // texts `in` names, over whole characters of the text as shown, overlapping or touching
  // ones merged, cut at line ends (a phrase over two description lines gives a mark on
  // each). Slower than Matches; meant for the shown rows only.
  void MarkRow(const RowText& row, RowMarks& marks);

 private:
  const std::vector<QueryTerm>& terms_;
  SearchIn in_;
  std::string folded_name_;
  std::string joined_;
  std::string folded_description_;
};

}  // namespace areasearch

#endif  // AREASEARCH_SITE_MATCHER_H_
