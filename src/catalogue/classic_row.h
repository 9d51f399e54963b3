#ifndef AREASEARCH_CATALOGUE_CLASSIC_ROW_H_
#define AREASEARCH_CATALOGUE_CLASSIC_ROW_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/listing_row.h"
#include "catalogue/text_list.h"

namespace areasearch {

// The four texts of a row, as SplitRowText cuts them from
// target + " " + date + " " + size.
struct RowTexts {
  std::string_view LinkDir;
  std::string_view Name;
  std::string_view Date;
  std::string_view Size;
};
RowTexts SplitRowText(std::string_view joined);

// Leaves out "<", ">" and the bytes 127 to 255, then trims bytes 0 to 32 at
// both ends; in place.
void StripMarkup(std::string& text);

// A row as the classic search and the file entries take it: its texts cut by
// SplitRowText, and each description line through StripMarkup. Reused from
// row to row, so that its room is made once.
class ClassicRow final {
 public:
  // The texts of `row`, valid until the next call and while the row's own
  // texts are.
  RowTexts Texts(const ListingRow& row);

  // Cleans the description's lines, each as StripMarkup would.
  void CleanDescription(RowDescription& lines);
  // After CleanDescription, when no line held a markup byte: the lines,
  // trimmed, as views where they lie, in order, one run of bytes from the
  // first to the last with what lies between two of them in no line.
  bool AsRead() const { return !stored_; }
  const std::vector<std::string_view>& LinesAsRead() const { return as_read_; }
  // The cleaned lines in storage of their own; stored on first use.
  const TTextList& Lines() {
    if (!stored_) Store();
    return stored_lines_;
  }

 private:
  void Store();
  // Stores a line as `write(to)` writes it, at most `most` bytes from `to`
  // on (and LineBlock::kCopyOverrun more, which it leaves out), trimmed.
  template <typename Write>
  void StoreWritten(std::size_t most, Write write);

  std::string joined_;
  std::vector<std::string_view> as_read_;
  TTextList stored_lines_;
  bool stored_ = false;
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_CLASSIC_ROW_H_
