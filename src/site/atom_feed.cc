/*
 * Writes a search outcome as an Atom feed, one line at a time through an AnswerOutput. Its entries
 * come only from the outcome's `sorted` rows, which are filled only when the query sorts other
 * than by page, so a page-ordered outcome gives a feed with no entries. Every text put into the
 * XML passes through XmlText first.
 */
#include "site/atom_feed.h"

#include "site/data_answers.h"
#include "site/row_dates.h"
#include "webtext/percent.h"

namespace areasearch::site {
namespace {

// A query string as a part of a URL: every byte outside printable ASCII, and each of
// `"<>\^`{|}` and the blank, percent-encoded.
std::string UrlQueryPart(std::string_view text) {
  // Bytes 0x21 to 0x7E are kept apart from the listed ones, so the blank and every byte above 0x7E
  // are encoded.
  static constexpr webtext::ByteSet kKept =
      webtext::ByteSet::Range(0x21, 0x7E).Without("\"<>\\^`{|}");
  std::string out;
  webtext::AppendPercentEncoded(text, kKept, out);
  return out;
}

std::string Timestamp(Day day) { return DayText(day) + "T00:00:00Z"; }

// The HTML answer of the same query: its words, areas, `in` and `since`.
std::string HtmlQuery(const SiteQuery& query) {
  std::string link = "?q=" + QueryEncode(query.q);
  for (const std::string& area : query.areas) link += "&area=" + QueryEncode(area);
  if (query.in != SearchIn::kAll) link += "&in=" + std::string(SearchInName(query.in));
  if (query.since) link += "&since=" + QueryEncode(query.since->text);
  return link + "&sort=new";
}

}  // namespace

std::string XmlText(std::string_view text) {
  std::string out = HtmlEscape(text);
  std::string clean;
  clean.reserve(out.size());
  for (const char c : out) {
    const auto b = static_cast<unsigned char>(c);
    // XML 1.0 does not allow control bytes other than tab, LF and CR, so each one is replaced by a
    // fixed three-byte sequence. Bytes from 0x20 upward, including those of multibyte characters,
    // pass through unchanged.
    if (b < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      clean += "\xEF\xBF\xBD";
    } else {
      clean += c;
    }
  }
  return clean;
}

void WriteAtomFeed(AnswerOutput& out, const Site& site, const SiteQuery& query,
                   const FeedPlace& place, const SearchOutcome& outcome) {
  const std::string program = site.address + PathEncode(place.script_name);
  const std::string self = program + "?" + UrlQueryPart(place.query_string);
  std::string title = site.title;
  if (!query.q.empty()) title += ": " + query.q;
  if (query.since)
    title += (query.q.empty() ? ": new since " : ", new since ") + DayText(query.since->day);

  // The feed's updated time is the latest day of any sorted row, including rows later skipped for
  // lacking a link. With no dated row it falls back to day 0.
  std::optional<Day> newest;
  for (const ShownRow& row : outcome.sorted) {
    if (row.day && (!newest || *row.day > *newest)) newest = row.day;
  }
  out.Line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  out.Line("<feed xmlns=\"http://www.w3.org/2005/Atom\">");
  out.Line("<title>" + XmlText(title) + "</title>");
  out.Line("<id>" + XmlText(self) + "</id>");
  out.Line("<link rel=\"self\" type=\"application/atom+xml\" href=\"" + XmlText(self) + "\"/>");
  out.Line("<link rel=\"alternate\" type=\"text/html\" href=\"" +
           XmlText(program + HtmlQuery(query)) + "\"/>");
  out.Line("<updated>" + Timestamp(newest ? *newest : 0) + "</updated>");
  out.Line("<author><name>" + XmlText(site.title) + "</name></author>");
  for (const ShownRow& row : outcome.sorted) {
    if (!row.link || !row.day) continue;
    // Links that begin with '/' are made absolute with the site address; any other link is kept as
    // given.
    const std::string link = row.link->starts_with('/') ? site.address + *row.link : *row.link;
    // Dropping the fragment and appending the day gives the same file listed under a later date a
    // new id, so it shows as a new entry.
    const std::string id = link.substr(0, link.find('#')) + "#" + DayText(*row.day);
    std::string summary;
    for (const std::string& line : row.description) {
      if (!summary.empty()) summary += '\n';
      summary += line;
    }
    out.Line("<entry>");
    out.Line("<title>" + XmlText(row.name) + "</title>");
    out.Line("<link href=\"" + XmlText(link) + "\"/>");
    out.Line("<id>" + XmlText(id) + "</id>");
    out.Line("<updated>" + Timestamp(*row.day) + "</updated>");
    if (!summary.empty()) out.Line("<summary>" + XmlText(summary) + "</summary>");
    out.Line("<category term=\"" + XmlText(row.area->id) + "\" label=\"" +
             XmlText(row.area->title) + "\"/>");
    out.Line("</entry>");
  }
  out.Line("</feed>");
}

}  // namespace areasearch::site
