#ifndef AREASEARCH_SITE_STAND_INS_H_
#define AREASEARCH_SITE_STAND_INS_H_

// Small stand-ins for the pure parts of site search (the site file, the query,
// folding, the texts of a row, the matcher, link resolution), so that the
// answers can be written and tested before the full versions arrive. They
// keep the shape of the full versions' interfaces; their folding covers ASCII
// and Latin-1 only, and their reference list is short.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace areasearch::site {

// ---- the site file ----

enum class Charset { kWindows1252, kCp437, kCp850, kCp866 };

struct Area {
  std::string id;
  std::string title;
  std::string listing;
  std::string url;
  Charset charset = Charset::kWindows1252;
  // The line of its "[area ID]" header.
  std::size_t line = 0;
};

struct Site {
  std::string title;
  std::string short_title;
  std::string address;
  std::uint64_t max_bytes = std::uint64_t{256} << 20;
  std::vector<Area> areas;
};

struct SiteFileError {
  std::size_t line = 0;
  std::string what;
};

// Reads a site file's bytes into `site`; gives the first error met in file
// order, or nothing.
std::optional<SiteFileError> ParseSiteFile(std::string_view bytes, Site& site);

// The OpenSearch ShortName: short_title, else the title cut at its last blank
// within 16 characters.
std::string ShortName(const Site& site);

// ---- the query ----

enum class Field { kAll, kDesc, kName };
enum class Format { kHtml, kJson, kOpenSearch };

struct Term {
  std::string typed;   // as typed, quotes dropped
  std::string folded;  // as compared
};

struct SiteQuery {
  std::string q;
  std::vector<std::string> areas;
  Field in = Field::kAll;
  std::uint32_t page = 1;
  Format format = Format::kHtml;
  std::vector<Term> terms;
};

enum class QueryProblem {
  kNone,
  kTooLong,       // QUERY_STRING over 4,096 bytes
  kRepeated,      // q, in, page or format given twice
  kBadValue,      // in, page or format not one of their values
  kQTooLong,      // q over 500 bytes
  kTooManyTerms,  // more than 16 words and phrases
};

inline constexpr std::size_t kMaxQueryString = 4096;
inline constexpr std::size_t kMaxQ = 500;
inline constexpr std::size_t kMaxTerms = 16;

// Decodes QUERY_STRING into `query`. The format is taken as soon as it is
// decoded, so that a later problem can still be answered in it.
QueryProblem DecodeQuery(std::string_view query_string, SiteQuery& query);

// ---- folding ----

// Text as compared, with the source byte range [begin, end) of the character
// each folded byte came from.
struct Folded {
  std::string text;
  std::vector<std::uint32_t> begin;
  std::vector<std::uint32_t> end;
};
Folded Fold(std::string_view utf8);
std::string FoldText(std::string_view utf8);

// ---- the texts of a row ----

// A raw line as UTF-8: as it is where the whole line is valid UTF-8, else
// read in the charset.
std::string LineToUtf8(std::string_view line, Charset charset);
// Tags removed (BR and P as a blank), character references decoded.
std::string CleanText(std::string_view utf8);
// Trimmed, runs of white space as one blank.
std::string SquashBlanks(std::string_view text);
// The row's name from its anchor's target, else from its anchor text.
std::string RowName(std::string_view target, std::string_view anchor_line, Charset charset);
// A cell's text: after the line's first '>', read, cleaned and trimmed.
std::string CellText(std::string_view line, Charset charset);
// A row's description lines, read, cleaned, squashed, empty ones dropped.
std::vector<std::string> DescriptionLines(const std::vector<std::string>& raw, Charset charset);
// Character references decoded in a text (an attribute value).
std::string DecodeReferences(std::string_view text);

// ---- the matcher ----

bool Matches(const std::vector<Term>& terms, std::string_view folded_name,
             std::string_view folded_desc, Field in);
// Whether a row whose raw lines are `lines` may match: false only where the row surely
// does not (every line ASCII without '<', '&' or '%', and a term of ASCII without blanks in
// none of them, letter case ignored). A cheap look before the row is cleaned and folded.
bool MayMatchRaw(const std::vector<Term>& terms, const std::vector<std::string_view>& lines);
// Byte ranges of `text` (as shown) covered by the terms' occurrences in its
// folded form, in order, overlapping or touching ones merged.
std::vector<std::pair<std::size_t, std::size_t>> MarkRanges(std::string_view text,
                                                            const std::vector<Term>& terms);

// ---- links ----

// The base of a page's links: its BASE HREF (raw, may be empty) resolved
// against the area's url.
std::string ResolveBase(std::string_view area_url, std::string_view base_href);
// The row's link, its target resolved against the base; nothing where the
// result is neither a path nor an http/https URL.
std::optional<std::string> ResolveLink(std::string_view base, std::string_view target);

}  // namespace areasearch::site

#endif  // AREASEARCH_SITE_STAND_INS_H_
