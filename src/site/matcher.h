#ifndef AREASEARCH_SITE_MATCHER_H_
#define AREASEARCH_SITE_MATCHER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "site/query.h"
#include "site/row_text.h"
#include "site/term_finder.h"
#include "webtext/fold.h"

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
  // (its lines joined with a blank), as `in` allows; no term spans the two. Folds piece by
  // piece (FoldStream): the room it takes does not grow with the row.
  bool Matches(const RowText& row);

  // The marks of a row (normally one that matches): every occurrence of each term in the
  // texts `in` names, over whole characters of the text as shown, overlapping or touching
  // ones merged, cut at line ends (a phrase over two description lines gives a mark on
  // each). Slower than Matches; meant for the shown rows only.
  void MarkRow(const RowText& row, RowMarks& marks);

 private:
  // Marks in term_found_ the terms that occur in `parts` joined with a blank; stops once
  // every term is found.
  void FindTerms(const std::string_view* parts, std::size_t count);
  // The marks of every occurrence of the terms in `parts` joined with a blank, in source
  // positions of the join, sorted and merged.
  void MarkTerms(const std::string_view* parts, std::size_t count, std::vector<Mark>& marks);

  const std::vector<QueryTerm>& terms_;
  SearchIn in_;
  std::vector<TermFinder> finders_;
  std::vector<bool> term_found_;
  std::size_t terms_found_ = 0;
  // The longest term less one: what each folded piece repeats of the one before.
  std::size_t overlap_ = 0;
  webtext::FoldStream stream_;
  std::vector<std::string_view> parts_;
  std::vector<Mark> found_;
  std::vector<Mark> joined_marks_;
};

}  // namespace areasearch

#endif  // AREASEARCH_SITE_MATCHER_H_
