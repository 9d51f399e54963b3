#ifndef AREASEARCH_TOOLS_LISTING_LISTING_PAGE_H_
#define AREASEARCH_TOOLS_LISTING_LISTING_PAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace areasearch {

// One row of a listing page, its texts already made page text (see
// page_text.h): nothing in them can start, end or break a row.
struct ListedFile {
  std::string href_name;                 // HrefSegment of the file's name
  std::string shown_name;                // the name as the page shows it
  std::string date;                      // YYYY-MM-DD
  std::uint64_t size = 0;                // in bytes
  std::vector<std::string> description;  // page text, one item a line
};

struct ListingPageHead {
  std::string title;                // page text
  std::optional<std::string> base;  // HrefUrl of the base URL
  std::string directory;            // HrefSegment of the files' directory name
};

// The listing page in the row format the search reads: CR LF line ends,
// upper-case markers, a "<BASE HREF" line of its own when a base is given,
// the table head, then per file the lines
//   <TD ALIGN=LEFT>
//   <A HREF="directory/href_name">shown_name</A>
//   <TD ALIGN=CENTER>date
//   <TD ALIGN=RIGHT>size
//   <TD ALIGN=LEFT>
//   each description line (one empty line when there is none)
//   <TR>
std::string WriteListingPage(const ListingPageHead& head, const std::vector<ListedFile>& files);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_LISTING_PAGE_H_
