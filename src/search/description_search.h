#ifndef AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_
#define AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/classic_row.h"
#include "catalogue/file_obj.h"
#include "catalogue/found_rows.h"
#include "catalogue/listing_reader.h"
#include "catalogue/listing_row.h"
#include "catalogue/text_list.h"
#include "platform/access_policy.h"
#include "text/line_block.h"
#include "text/text_io.h"
#include "text/vector_level.h"

namespace areasearch {

// Tells whether one of a description's lines holds the target, letters A to Z
// compared without regard to case. An empty target is in no line.
class DescriptionMatcher final {
 public:
  explicit DescriptionMatcher(std::string_view target);
  bool Holds(TextListView desc) const { return HoldsAt(kLevel, desc); }
  // The same answer for lines trimmed where the reader found them: `lines`
  // lie in one run of bytes, in order, and what lies between two of them
  // belongs to no line.
  bool HoldsInLinesAsRead(const std::vector<std::string_view>& lines) const {
    return HoldsInLinesAsReadAt(kLevel, lines);
  }
  // The same answer for the same lines when they lie in `block`, whose marks
  // were made with this matcher's probe: the target is compared only where
  // the marks show the probe's first byte.
  bool HoldsInMarkedLines(const LineBlock& block, const std::vector<std::string_view>& lines) const;
  // The two bytes of the target that are looked for first, for a reader that
  // marks them as it reads; nullptr for the empty target.
  const ByteProbe* Probe() const { return lowered_target_.empty() ? nullptr : &probe_; }

  // The answers at a given level, which the CPU must run
  // (VectorLevelAvailable); every level gives the same. The vector levels
  // look at 16 places at a time.
  bool HoldsAt(VectorLevel level, TextListView desc) const;
  bool HoldsInLinesAsReadAt(VectorLevel level, const std::vector<std::string_view>& lines) const;

 private:
#ifdef AREASEARCH_X86_64
  static constexpr VectorLevel kLevel = VectorLevel::kSse2;
#else
  static constexpr VectorLevel kLevel = VectorLevel::kPortable;
#endif

  // Whether the target starts at `bytes`, A to Z in either case.
  bool MatchesAt(const char* bytes) const;
  // Whether the target is at some place in bytes [0, size) for which
  // `counts(place)` is true; the places are tried from the left.
  template <typename Counts>
  bool Find(VectorLevel level, const char* bytes, std::size_t size, Counts counts) const;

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

// A sink that appends to `found` a copy of every row whose description, as
// ClassicRow cleans it, holds `target`, with all of its lines, in page
// order. Only the matching rows are ever kept, so memory grows with the
// answer, not with the page.
class MatchingRows final : public EntrySink {
 public:
  MatchingRows(std::string_view target, TFileObjList& found);
  // The same rows kept as the results page writes them (FoundRows).
  MatchingRows(std::string_view target, FoundRows& found);
  void TakeRow(ListingRow& row) override;
  const ByteProbe* Probe() const override { return matcher_.Probe(); }

 private:
  template <typename Lines>
  void Keep(const ListingRow& row, const Lines& lines);

  DescriptionMatcher matcher_;
  ClassicRow classic_;
  // Exactly one of the two.
  TFileObjList* entries_ = nullptr;
  FoundRows* rows_ = nullptr;
};

// Reads the listing page `file` as ReadListing does and appends to `found` a
// copy of every row whose description holds `target`, with all of its lines
// as stored, in page order, through MatchingRows. Returns what ReadListing
// returns: the number of rows the page held, matching or not, and its error.
ListingRead SearchListing(TextIo& io, ListingFile& file, std::string_view target,
                          TFileObjList& found);

}  // namespace areasearch

#endif  // AREASEARCH_SEARCH_DESCRIPTION_SEARCH_H_
