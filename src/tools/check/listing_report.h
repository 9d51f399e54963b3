#ifndef AREASEARCH_TOOLS_CHECK_LISTING_REPORT_H_
#define AREASEARCH_TOOLS_CHECK_LISTING_REPORT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace areasearch {

// One row as the search sees it: copies of the file entry's Name, Date and
// Size, beside what the check adds.
struct CheckedRow {
  std::size_t line = 0;  // the anchor line
  std::string name;
  std::string date;
  std::string size;
  // The link that the results page writes for the row, as the browser
  // follows it: the listing path up to its first ".", "/" and the Name.
  std::string link;
  // False where the page shows the name without a link (site search, for a target that gives
  // no path and no http or https URL); `link` is then empty.
  bool linked = true;
  // With a base URL: the URL that a browser makes of the link, nothing when
  // it makes none that it follows (a link such as "C:\web\x/NAME").
  std::optional<std::string> url;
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
  // Whether the rows show their URLs (a base URL was given).
  bool shows_urls = false;
  std::vector<ListingWarning> warnings;
  // What the operator should know that leaves the page clean (where a
  // browser takes the links of a page named by an absolute path).
  std::vector<ListingWarning> notes;
  // Checked as an area of a site file: the area's ID and the line of its [area ID] header;
  // the rows then show site search's texts and links, and the texts are UTF-8.
  std::string area;
  std::string site_file;
  std::size_t area_line = 0;
  bool texts_utf8 = false;
};

// 2 when a page could not be read, else 1 when there are warnings, else 0.
int CheckExitCode(const std::vector<ListingReport>& reports);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_LISTING_REPORT_H_
