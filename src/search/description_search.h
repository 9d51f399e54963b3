#ifndef AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_
#define AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "catalogue/file_obj.h"
#include "catalogue/text_list.h"
#include "text/text_io.h"

namespace areasearch {

// Tells whether one of a description's lines holds the target, letters A to Z
// compared without regard to case. An empty target is in no line.
class DescriptionMatcher final {
 public:
  // The ways Holds can look for candidates, all with the same answers; for
  // tests and benchmarks.
  enum class Level { kPortable, kSse2 };
  explicit DescriptionMatcher(std::string_view target);
  bool Holds(TextListView desc) const;
  bool HoldsWith(Level level, TextListView desc) const;
  static bool LevelAvailable(Level level);

 private:
  // Whether the target starts at `at` of `bytes`, A to Z in either case.
  bool MatchesAt(const char* bytes) const;
  // Whether the match at `at` lies within one line; moves `line` on to the
  // line that holds `at`.
  bool WithinLine(TextListView desc, std::size_t at, std::size_t& line) const;

  std::string lowered_target_;
  // Per byte of the target: 32 for a letter, else 0. A byte c matches the
  // lowered target byte t exactly when (c | fold) == t.
  std::string fold_;
  // The positions in the target of the two bytes that are looked for first:
  // the least common in ordinary text, so that the whole target has to be
  // compared at few places. The same position twice for a one-byte target.
  std::size_t first_probe_ = 0;
  std::size_t second_probe_ = 0;
};

// Reads the listing page at `path` and appends to `found` a copy of every row
// whose description holds `target`, with all of its lines as stored, in page
// order. Gives the number of rows the page held, matching or not. Only the
// matching rows are ever kept, so memory grows with the answer, not with the
// page.
std::size_t SearchListing(TextIo& io, std::string_view path, std::string_view target,
                          TFileObjList& found);

}  // namespace areasearch

#endif  // AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_
