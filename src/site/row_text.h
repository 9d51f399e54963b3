#ifndef AREASEARCH_SITE_ROW_TEXT_H_
#define AREASEARCH_SITE_ROW_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "webtext/code_pages.h"

namespace areasearch {

// A listing's raw line read as site search shows it, in this order: the line as UTF-8 where
// the whole line is well-formed, else read in `page`; tags removed, where a tag is "<"
// followed by an ASCII letter, "/", "!" or "?", up to the next ">" of the line (a tag with
// no ">" runs to the end of the line), and any other "<" is text; a BR or P tag (any letter
// case, opening or closing, with attributes) gives a blank; then character references
// decoded (references.h); control characters other than tab become U+FFFD. Appends to `out`;
// not trimmed.
void AppendShownText(std::string_view raw_line, webtext::CodePage page, std::string& out);

// `text` trimmed of white space at both ends, each run of white space inside as one blank.
// White space here is tab, LF, FF, CR, blank and every other Unicode White_Space character.
// Replaces `out`.
void CollapseWhiteSpace(std::string_view text, std::string& out);

// One row's texts as site search shows and compares them, all UTF-8.
struct RowText {
  std::string name;
  std::string date;  // the date cell shown and trimmed
  std::string size;  // the size cell shown and trimmed
  // Each description line shown, trimmed, white space runs as one blank; empty lines
  // dropped. Only the first `description_count` entries count: the vector keeps its room
  // from row to row.
  std::vector<std::string> description;
  std::size_t description_count = 0;
};

// Builds a RowText from the raw parts of a listing row (catalogue's ListingRow), reusing its
// room from row to row: no allocation per row once the room has grown.
class RowTextBuilder final {
 public:
  // Starts a row: clears the description and sets the name, the date and the size.
  // The name: the anchor target's references decoded, cut at the first "?" or "#", one
  // trailing "/" dropped, what follows the last "/", its percent escapes decoded (so "%2F"
  // shows as "/"), and those bytes read as a line is read (UTF-8 if well-formed, else
  // `page`; control characters as U+FFFD). Where that is empty, the anchor's text: what
  // `anchor_line` shows (AppendShownText), trimmed and collapsed.
  // `date` and `size` are the cells' raw text (after their first ">").
  void StartRow(std::string_view anchor_line, std::string_view target, std::string_view date,
                std::string_view size, webtext::CodePage page, RowText& row);

  // Adds one raw description line of the row started last: shown, trimmed, collapsed;
  // dropped when that leaves it empty.
  void AddDescriptionLine(std::string_view raw_line, webtext::CodePage page, RowText& row);

 private:
  std::string text_;
  std::string scratch_;
  std::string scratch2_;
};

// The name of a row on its own (as RowTextBuilder::StartRow makes it).
std::string RowName(std::string_view anchor_line, std::string_view target, webtext::CodePage page);

}  // namespace areasearch

#endif  // AREASEARCH_SITE_ROW_TEXT_H_
