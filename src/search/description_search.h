#ifndef AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_
#define AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
  bool Holds(TextListView desc) const { return HoldsWith(kBestLevel, desc); }
  bool HoldsWith(Level level, TextListView desc) const;
  // The same answer for lines as read and trimmed: `lines` lie in one run of
  // bytes, in order, and what lies between two of them belongs to no line.
  bool HoldsInLinesAsRead(const std::vector<std::string_view>& lines) const {
    return HoldsInLinesAsReadWith(kBestLevel, lines);
  }
  bool HoldsInLinesAsReadWith(Level level, const std::vector<std::string_view>& lines) const;
  static bool LevelAvailable(Level level);
  // The two bytes of the target that are looked for first, for a reader that
  // marks them as it reads; nullptr for the empty target.
  const ByteProbe* Probe() const { return lowered_target_.empty() ? nullptr : &probe_; }

 private:
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
  static constexpr Level kBestLevel = Level::kSse2;
#else
  static constexpr Level kBestLevel = Level::kPortable;
#endif

  // Whether the target starts at `bytes`, A to Z in either case.
  bool MatchesAt(const char* bytes) const;
  // Whether the target is at some place in bytes [0, size) for which
  // `counts(place)` is true; the places are tried from the left.
  template <typename Counts>
  bool Find(Level level, const char* bytes, std::size_t size, Counts counts) const;

  std::string lowered_target_;
  // Per byte of the target: 32 for a letter, else 0. A byte c matches the
  // lowered target byte t exactly when (c | fold) == t.
  std::string fold_;
  // The positions in the target of the two bytes that are looked for first:
  // the least common in ordinary text, so that the whole target has to be
  // compared at few places. The same position twice for a one-byte target.
  std::size_t first_probe_ = 0;
  std::size_t second_probe_ = 0;
  ByteProbe probe_{};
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
