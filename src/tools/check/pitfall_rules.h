#ifndef AREASEARCH_TOOLS_CHECK_PITFALL_RULES_H_
#define AREASEARCH_TOOLS_CHECK_PITFALL_RULES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/file_obj.h"
#include "catalogue/listing_reader.h"
#include "tools/check/listing_report.h"

namespace areasearch {

// The lines of one row, as the reader took them.
struct RowLines {
  std::size_t anchor = 0;
  std::size_t date = 0;
  std::size_t size = 0;
  // The size line as read, whole.
  std::string size_line;
  // The row's parts as the reader took them: its link target and the date
  // and size cells' text.
  std::string target;
  std::string date_text;
  std::string size_text;
  // What the anchor itself names, between its own quotes: the target its
  // author meant.
  std::string anchor_href;
  // The anchor line holds the row's other cells too, so the reader took
  // the lines after it for them.
  bool cells_on_anchor_line = false;
  // The row has no size line: its opener stood on the size's line.
  bool size_missing = false;
};

// Turns what the reader made of each line into warnings: every pitfall that
// shows in a line and its role. Rows are noted for the checks that need the
// program's entries too.
class PitfallObserver final : public ListingObserver {
 public:
  explicit PitfallObserver(std::vector<ListingWarning>& warnings) : warnings_(warnings) {}

  void LineRead(std::size_t number, ListingLineRole role, std::string_view line) override;
  void RowRead(const ListingRow& row) override;
  // After the reader: the warnings that need the whole page.
  void Finish();

  const std::vector<RowLines>& rows() const { return rows_; }

 private:
  void Warn(std::size_t line, std::string_view kind, std::string message);
  void CheckLineFeeds(std::size_t number, std::string_view line);
  void CheckHeadMarkers(std::size_t number, std::string_view line);
  void CheckSkippedMarkers(std::size_t number, std::string_view line);
  void CheckNoOpener(std::size_t number, std::string_view line);
  void CheckOpener(std::size_t number, std::string_view line);
  void CheckDescription(std::size_t number, std::string_view line);
  void CheckRowTag(std::size_t number, std::string_view line);
  void EndDescription(std::size_t number, bool page_ended);

  std::vector<ListingWarning>& warnings_;
  std::vector<RowLines> rows_;
  // Markers spelled otherwise in the head; they matter only when the head
  // never ends.
  std::vector<ListingWarning> head_markers_;
  bool saw_table_ = false;
  // Since an anchor spelled otherwise, no row has started.
  bool in_unseen_row_ = false;
  std::size_t last_line_ = 0;
  std::size_t row_line_ = 0;
  bool first_description_line_ = false;
  // The first description line, when it holds "<TR>" and so does not end it.
  std::size_t row_end_taken_ = 0;
  std::string row_end_shown_;
  // The description has run past the end its author meant.
  bool swallowing_ = false;
  // Lines of the description that hold only tags, kept until it ends.
  std::vector<ListingWarning> tags_only_;
  // How the results show each of those lines.
  std::vector<std::string> tags_only_shown_;
  // Lines that hold an anchor, whatever the reader made of them.
  std::size_t anchor_lines_ = 0;
  // Line feeds without a carriage return in the lines so far.
  std::size_t lone_feeds_ = 0;
};

// Warns of an anchor line where a double quote before the anchor's own
// makes the search take another text for the row's link target than the
// anchor names; the classic results show the row `entry`, when given. True
// when it warned.
bool CheckAnchorTarget(const RowLines& lines, const TFileObj* entry,
                       std::vector<ListingWarning>& warnings);

// Warns of date and size lines whose markup or slashes change what the
// results show for the row `entry`, which the results page links to `link`.
// Gives true when a "/" moved the Name, which the warning then said of the
// link.
bool CheckRowTexts(const RowLines& lines, const TFileObj& entry, std::string_view link,
                   bool link_reaches_file, std::vector<ListingWarning>& warnings);

// Warns of a byte 26 that stands before more bytes: it stands after
// `returns_before` carriage returns, and `after` bytes follow it.
void CheckEndMarker(std::size_t returns_before, std::uint64_t after,
                    std::vector<ListingWarning>& warnings);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_PITFALL_RULES_H_
