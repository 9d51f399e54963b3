#ifndef AREASEARCH_SITE_SITE_FILE_H_
#define AREASEARCH_SITE_SITE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "site/row_dates.h"
#include "webtext/code_pages.h"

namespace areasearch {

inline constexpr std::size_t kMaxAreas = 1000;
inline constexpr std::uint64_t kDefaultMaxBytes = 1ull << 30;

// One `[area ID]` section of a site file.
struct SiteArea {
  std::string id;       // 1 to 32 of a-z 0-9 _ -, never "all"
  std::string title;    // any UTF-8
  std::string listing;  // the listing page's file as named: relative to the site file's
                        // directory, or absolute; the caller joins and checks it
  std::string url;      // "/" and a byte other than "/", or an http:// or https:// URL; ASCII
  webtext::CodePage charset = webtext::CodePage::kWindows1252;
  // Other IDs that name this area too (old IDs kept for bookmarks), each as an ID, none of
  // them another area's ID or alias.
  std::vector<std::string> aliases;
  std::string lang;  // its language tag; the site's when not given
  DateOrder dates = DateOrder::kYmd;
  std::size_t line = 0;  // the line of its [area ID] header
};

// What a site file says.
struct Site {
  std::string title;
  std::string short_title;  // as given; empty when not given (see SiteShortName)
  std::string address;      // scheme, host and port, no trailing "/"; empty when not given
  std::uint64_t max_bytes = kDefaultMaxBytes;
  std::string lang = "en";  // the language tag of its pages
  // The index file made by areasearch-index, as named (relative to the site file's
  // directory, or absolute); empty when not given.
  std::string index;
  std::vector<SiteArea> areas;  // in file order, at least one when there are no errors
};

// One error of a site file: its 1-based line (0 for a file that cannot be opened, which the
// caller reports itself) and what is wrong, a short sentence without the path, such as
// "unknown setting \"colour\"".
struct SiteFileError {
  std::size_t line = 0;
  std::string message;
};

struct SiteFileReading {
  Site site;                          // meaningful only when `errors` is empty
  std::vector<SiteFileError> errors;  // in file order
};

// Reads a site file's bytes: UTF-8, a leading BOM skipped, lines ending at LF, CR LF or CR,
// comments ("#" as the first non-blank byte) and blank lines ignored; `name = value` split
// at the first "=" and trimmed; settings before the first section belong to the site.
// Errors: a line that is not UTF-8; an unknown setting, line or section; a setting given
// twice in one section; a missing required setting (met at the end of its section, with the
// line of its header; the site's at the first section or the end); a bad value (any value
// that holds a control character, C0 or C1, or a noncharacter is one); the ID "all" or an ID
// or alias given twice; no area or more than kMaxAreas. With `every_error` false the
// reading stops at the first error met in file order (the program's case); with it true,
// every error is listed (areasearch-check --site).
SiteFileReading ReadSiteFile(std::string_view bytes, bool every_error);

// The OpenSearch ShortName: short_title where given, else the title when it has at most 16
// characters, else the title cut at its last blank within its first 16 characters (at 16
// characters where there is no blank there).
std::string SiteShortName(const Site& site);

// Finds an area by its ID or one of its aliases; nullptr when there is none.
const SiteArea* FindArea(const Site& site, std::string_view id);

// The path an area's listing is opened by: `listing` as named where it is absolute, else
// beneath the directory of the site file named `site_file`.
std::string AreaListingPath(std::string_view site_file, std::string_view listing);

// The path the site's index file is opened by, joined as AreaListingPath joins a listing.
inline std::string SiteIndexPath(std::string_view site_file, std::string_view index) {
  return AreaListingPath(site_file, index);
}

}  // namespace areasearch

#endif  // AREASEARCH_SITE_SITE_FILE_H_
