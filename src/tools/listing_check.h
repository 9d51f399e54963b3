#ifndef AREASEARCH_TOOLS_LISTING_CHECK_H_
#define AREASEARCH_TOOLS_LISTING_CHECK_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace areasearch {

// One row as the search sees it.
struct CheckedRow {
  std::size_t line = 0;  // the anchor line
  std::string Name;
  std::string Date;
  std::string Size;
  std::string LinkDir;
  std::size_t description_lines = 0;
};

// A pitfall that the listing reader accepts without a word.
struct ListingWarning {
  std::size_t line = 0;  // 0 when it concerns the page as a whole
  std::string kind;      // a short fixed name, for scripts
  std::string message;
};

// What the search makes of one listing page.
struct ListingReport {
  std::string path;
  // False when the page cannot be read at all; `error` then says why.
  bool readable = true;
  std::string error;
  std::vector<CheckedRow> rows;
  std::vector<ListingWarning> warnings;
};

// Reads the page at `path` exactly as a search reads the listing path it has
// composed, through the program's own reader, and notes every pitfall.
ListingReport CheckListing(Platform& platform, std::string_view path);

// 2 when a page could not be read, else 1 when there are warnings, else 0.
int CheckExitCode(const std::vector<ListingReport>& reports);

// The reports for people: a line per page, a line per row, a line per warning
// in the form "path:line: warning: message".
std::string FormatCheckText(const std::vector<ListingReport>& reports);
// The same as one JSON document. Bytes from 128 to 255 in texts, which carry
// no character set, are written as the code points U+0080 to U+00FF.
std::string FormatCheckJson(const std::vector<ListingReport>& reports);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_CHECK_H_
