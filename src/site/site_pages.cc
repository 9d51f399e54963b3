#include "site/site_pages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "site/query.h"
#include "site/row_dates.h"
#include "site/site_style.h"
#include "webtext/bidi_controls.h"
#include "webtext/utf8.h"

namespace areasearch::site {

using webtext::DecodeUtf8;
using webtext::IsBidiControl;

namespace {

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A link to one of the program's own answers, relative to the program.
std::string SelfLink(const SiteQuery& query, std::uint32_t page) {
  std::string link = "?q=" + QueryEncode(query.q);
  for (const std::string& area : query.areas) link += "&area=" + QueryEncode(area);
  if (query.in != SearchIn::kAll) link += "&in=" + std::string(SearchInName(query.in));
  if (query.sort_given) link += "&sort=" + std::string(SortOrderName(query.sort));
  if (query.since) link += "&since=" + QueryEncode(query.since->text);
  if (page != 1) link += "&page=" + std::to_string(page);
  return HtmlEscape(link);
}

// The link to the Atom feed of the query: its words, areas, `in` and `since`.
std::string FeedLink(const SiteQuery& query) {
  std::string link = "?q=" + QueryEncode(query.q);
  for (const std::string& area : query.areas) link += "&area=" + QueryEncode(area);
  if (query.in != SearchIn::kAll) link += "&in=" + std::string(SearchInName(query.in));
  if (query.since) link += "&since=" + QueryEncode(query.since->text);
  return HtmlEscape(link + "&format=atom");
}

constexpr std::string_view kWhatsNew = "?since=30d&amp;sort=new";

// A file name escaped for HTML, with each bidi control shown as its code point
// ("<U+202E>"). Inside <bdi> a right-to-left override would still turn round
// the rest of the name ("invoice<U+202E>gpj.exe" would read "invoiceexe.jpg"),
// so the controls are shown instead of obeyed: the name reads as its bytes
// are. The cell already keeps the name from reordering what stands around it.
std::string NameEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t plain = 0;
  for (std::size_t at = 0; at < text.size();) {
    char32_t code;
    const std::size_t length = DecodeUtf8(text, at, code);
    if (IsBidiControl(code)) {
      out += HtmlEscape(text.substr(plain, at - plain));
      out += "&lt;U+";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 15];
      out += "&gt;";
      plain = at + length;
    }
    at += length;
  }
  out += HtmlEscape(text.substr(plain));
  return out;
}

std::string MarkedText(std::string_view text, const std::vector<Mark>& marks,
                       std::string (*escape)(std::string_view) = HtmlEscape) {
  std::string out;
  std::size_t at = 0;
  for (const Mark& mark : marks) {
    out += escape(text.substr(at, mark.begin - at));
    out += "<mark>";
    out += escape(text.substr(mark.begin, mark.end - mark.begin));
    out += "</mark>";
    at = mark.end;
  }
  out += escape(text.substr(at));
  return out;
}

std::string SiteTitle(const PageFrame& frame) {
  return frame.site != nullptr ? frame.site->title : std::string("File search");
}

// The chosen area as the form shows it: one ID, or "all".
std::string ChosenArea(const SiteQuery& query) {
  for (const std::string& area : query.areas) {
    if (!area.empty()) return area;
  }
  return "all";
}

// `feed`, when not empty, is the escaped link to the Atom feed of the page's query.
void WriteHead(AnswerOutput& out, const PageFrame& frame, std::string_view title,
               std::string_view feed = {}) {
  out.Line("<!DOCTYPE html>");
  out.Line("<html lang=\"" + HtmlEscape(frame.site != nullptr ? frame.site->lang : "en") + "\">");
  out.Line("<head>");
  out.Line("<meta charset=\"utf-8\">");
  out.Line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  out.Line("<title>" + HtmlEscape(title) + "</title>");
  if (frame.site != nullptr && !frame.site->address.empty()) {
    out.Line("<link rel=\"search\" type=\"application/opensearchdescription+xml\" title=\"" +
             HtmlEscape(SiteShortName(*frame.site)) + "\" href=\"?format=opensearch\">");
    if (!feed.empty()) {
      out.Line("<link rel=\"alternate\" type=\"application/atom+xml\" title=\"" +
               HtmlEscape(SiteTitle(frame)) + " feed\" href=\"" + std::string(feed) + "\">");
    }
  }
  out.Line("<style>" + std::string(kSiteStyle) + "</style>");
  out.Line("</head>");
  out.Line("<body>");
  out.Line("<header>");
  out.Line("<p class=\"site\"><a href=\"?\">" + HtmlEscape(SiteTitle(frame)) + "</a></p>");
  out.Line("</header>");
  out.Line("<main>");
}

void WriteForm(AnswerOutput& out, const PageFrame& frame) {
  const SiteQuery& query = frame.query;
  out.Line("<form method=\"get\" action=\"?\" accept-charset=\"UTF-8\" role=\"search\">");
  out.Line("<div class=\"fields\">");
  out.Line("<span class=\"field field-q\">");
  out.Line("<label for=\"q\">Search for</label>");
  out.Line("<input type=\"search\" id=\"q\" name=\"q\" value=\"" + HtmlEscape(query.q) +
           "\" aria-describedby=\"help\">");
  out.Line("</span>");
  out.Line("<span class=\"field\">");
  out.Line("<label for=\"area\">in</label>");
  out.Line("<select id=\"area\" name=\"area\">");
  const std::string chosen = ChosenArea(query);
  const bool several = query.areas.size() >= 2;
  auto option = [&](std::string_view value, std::string_view text, bool selected) {
    out.Line("<option value=\"" + HtmlEscape(value) + "\"" + (selected ? " selected" : "") + ">" +
             HtmlEscape(text) + "</option>");
  };
  // Several areas: the first one stands for them in the choice, the others ride along in
  // hidden fields, so that searching again keeps them all ("All areas" still wins).
  if (several) {
    option(query.areas.front(), "these " + std::to_string(query.areas.size()) + " areas", true);
  }
  option("all", "All areas", !several && chosen == "all");
  if (frame.site != nullptr) {
    for (const SiteArea& area : frame.site->areas) {
      option(area.id, area.title, !several && chosen == area.id);
    }
  }
  out.Line("</select>");
  if (several) {
    for (std::size_t i = 1; i < query.areas.size(); ++i) {
      out.Line("<input type=\"hidden\" name=\"area\" value=\"" + HtmlEscape(query.areas[i]) +
               "\">");
    }
  }
  out.Line("</span>");
  out.Line("<span class=\"field\">");
  out.Line("<label for=\"in\">looking at</label>");
  out.Line("<select id=\"in\" name=\"in\">");
  option("all", "names and descriptions", query.in == SearchIn::kAll);
  option("desc", "descriptions", query.in == SearchIn::kDesc);
  option("name", "names", query.in == SearchIn::kName);
  out.Line("</select>");
  out.Line("</span>");
  out.Line("<button type=\"submit\">Search</button>");
  out.Line("</div>");
  out.Line(
      "<p id=\"help\" class=\"help\">All words must appear; put a phrase in double quotes. "
      "Letter case and accents are ignored.</p>");
  out.Line("</form>");
}

void WriteTail(AnswerOutput& out) {
  out.Line("</main>");
  out.Line("</body>");
  out.Line("</html>");
}

void WriteSkipped(AnswerOutput& out, const SearchOutcome& outcome) {
  std::size_t skipped = 0;
  for (const AreaOutcome& area : outcome.areas) skipped += area.skipped;
  if (skipped == 0) return;
  out.Line("<section class=\"notice\" aria-labelledby=\"skipped\">");
  out.Line("<h2 id=\"skipped\">Not searched</h2>");
  if (outcome.limit_reached) {
    out.Line("<p>This search read as much as one search may; some areas were left out.</p>");
  }
  // More than three: a count, and the titles folded away.
  const bool folded = skipped > 3;
  if (folded) {
    out.Line("<details>");
    out.Line("<summary>" + std::to_string(skipped) + " areas could not be searched</summary>");
  }
  out.Line("<ul>");
  for (const AreaOutcome& area : outcome.areas) {
    if (!area.skipped) continue;
    out.Line("<li>" + HtmlEscape(area.area->title) + (folded ? "" : " could not be searched.") +
             "</li>");
  }
  out.Line("</ul>");
  if (folded) out.Line("</details>");
  out.Line("</section>");
}

// A row's cells: the name (a link where it has one), the date, the size, the description
// lines.
std::string RowCells(const ShownRow& row) {
  std::string line = "<td class=\"name\">";
  if (row.link) {
    line += "<a href=\"" + HtmlEscape(*row.link) + "\">" +
            MarkedText(row.name, row.name_marks, NameEscape) + "</a>";
  } else {
    line += MarkedText(row.name, row.name_marks, NameEscape);
  }
  line += "</td><td class=\"date\">" + HtmlEscape(row.date) + "</td><td class=\"size\">" +
          HtmlEscape(row.size) + "</td><td class=\"desc\">";
  for (std::size_t i = 0; i < row.description.size(); ++i) {
    if (i != 0) line += "<br>";
    line += MarkedText(row.description[i], row.description_marks[i]);
  }
  return line + "</td>";
}

// What the results are for, escaped: "for “q”", "new since 1997-03-01", or both.
std::string ForWhat(const SiteQuery& query) {
  std::string out;
  if (!query.q.empty()) out = "for &#8220;" + HtmlEscape(query.q) + "&#8221;";
  if (query.since) {
    if (!out.empty()) out += " ";
    out += "dated " + DayText(query.since->day) + " or later";
  }
  return out;
}

// The lang attribute of an area's part of the page, where its language is not the page's.
std::string LangAttribute(const SiteArea& area, const PageFrame& frame) {
  if (frame.site == nullptr || area.lang == frame.site->lang) return "";
  return " lang=\"" + HtmlEscape(area.lang) + "\"";
}

void WriteAreaTable(AnswerOutput& out, const PageFrame& frame, const AreaOutcome& area) {
  const std::string id = "area-" + area.area->id;
  const std::string title = HtmlEscape(area.area->title);
  out.Line("<section aria-labelledby=\"" + id + "\"" + LangAttribute(*area.area, frame) + ">");
  out.Line("<h2 id=\"" + id + "\"><a href=\"" + HtmlEscape(area.area->url) + "\">" + title +
           "</a></h2>");
  out.Line("<table>");
  const std::string shown =
      area.shown.size() < area.matches
          ? std::to_string(area.shown.size()) + " of " + Count(area.matches, "file", "files")
          : Count(area.matches, "file", "files");
  out.Line("<caption>" + shown + " in " + title + " " + ForWhat(frame.query) + "</caption>");
  out.Line(
      "<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">Date</th>"
      "<th scope=\"col\">Size</th><th scope=\"col\">Description</th></tr></thead>");
  out.Line("<tbody>");
  for (const ShownRow& row : area.shown) out.Line("<tr>" + RowCells(row) + "</tr>");
  out.Line("</tbody>");
  out.Line("</table>");
  out.Line("</section>");
}

std::string_view SortWords(SortOrder sort) {
  switch (sort) {
    case SortOrder::kNew:
      return "newest first";
    case SortOrder::kName:
      return "by name";
    case SortOrder::kSize:
      return "largest first";
    case SortOrder::kPage:
      break;
  }
  return "";
}

// The one table of a sorted answer, over all areas, with the area of each row.
void WriteSortedTable(AnswerOutput& out, const PageFrame& frame, const SearchOutcome& outcome) {
  out.Line("<section aria-labelledby=\"sorted\">");
  out.Line("<h2 id=\"sorted\">Results " + std::string(SortWords(frame.query.sort)) + "</h2>");
  out.Line("<table>");
  const std::string shown =
      outcome.sorted.size() < outcome.total
          ? std::to_string(outcome.sorted.size()) + " of " + Count(outcome.total, "file", "files")
          : Count(outcome.total, "file", "files");
  out.Line("<caption>" + shown + " " + ForWhat(frame.query) + ", " +
           std::string(SortWords(frame.query.sort)) + "</caption>");
  out.Line(
      "<thead><tr><th scope=\"col\">Area</th><th scope=\"col\">Name</th>"
      "<th scope=\"col\">Date</th><th scope=\"col\">Size</th>"
      "<th scope=\"col\">Description</th></tr></thead>");
  out.Line("<tbody>");
  for (const ShownRow& row : outcome.sorted) {
    out.Line("<tr" + LangAttribute(*row.area, frame) + "><td class=\"area\"><a href=\"" +
             HtmlEscape(row.area->url) + "\">" + HtmlEscape(row.area->title) + "</a></td>" +
             RowCells(row) + "</tr>");
  }
  out.Line("</tbody>");
  out.Line("</table>");
  out.Line("</section>");
}

// With two or more terms and no match: each term on its own, with the files that hold it
// (a link to that search alone), or the words that no file holds.
void WriteTermCounts(AnswerOutput& out, const SiteQuery& query, const SearchOutcome& outcome) {
  if (outcome.term_counts.size() != query.terms.size() || query.terms.size() < 2) return;
  out.Line("<p>No file holds all of these together. On their own:</p>");
  out.Line("<ul class=\"terms\">");
  for (std::size_t i = 0; i < query.terms.size(); ++i) {
    const QueryTerm& term = query.terms[i];
    const std::string shown =
        term.phrase ? "&#8220;" + HtmlEscape(term.typed) + "&#8221;" : HtmlEscape(term.typed);
    const std::size_t count = outcome.term_counts[i];
    if (count == 0) {
      out.Line("<li>" + shown + ": no file</li>");
      continue;
    }
    SiteQuery alone = query;
    alone.q = term.phrase ? "\"" + term.typed + "\"" : term.typed;
    out.Line("<li><a href=\"" + SelfLink(alone, 1) + "\">" + shown +
             "</a>: " + Count(count, "file", "files") + "</li>");
  }
  out.Line("</ul>");
}

// The query as titles show it: q, or the day a what's-new list counts from.
std::string QueryTitle(const SiteQuery& query) {
  if (!query.q.empty() || !query.since) return query.q;
  return "Files dated " + DayText(query.since->day) + " or later";
}

// Where the page stands among the pages ("Results 101\u2013200 of 290") and links to the
// first, previous, next and last page; above the rows, the next page comes first, so that
// the keyboard meets it before the rows.
void WritePaging(AnswerOutput& out, const SiteQuery& query, std::size_t total, std::size_t pages,
                 bool above) {
  const std::size_t first = (static_cast<std::size_t>(query.page) - 1) * kResultsPerPage + 1;
  const std::size_t last = std::min(total, first + kResultsPerPage - 1);
  if (pages <= 1) return;
  out.Line(std::string("<nav class=\"pages\" aria-label=\"Result pages") +
           (above ? "" : ", again") + "\">");
  out.Line("<p>Results " + std::to_string(first) + "\xE2\x80\x93" + std::to_string(last) + " of " +
           std::to_string(total) + " (page " + std::to_string(query.page) + " of " +
           std::to_string(pages) + ")</p>");
  std::vector<std::string> links;
  const auto link = [&](std::string_view rel, std::uint32_t page, std::string_view text) {
    links.push_back("<a" + (rel.empty() ? std::string() : " rel=\"" + std::string(rel) + "\"") +
                    " href=\"" + SelfLink(query, page) + "\">" + std::string(text) + "</a>");
  };
  const auto page_count = static_cast<std::uint32_t>(pages);
  if (above && query.page < page_count) link("next", query.page + 1, "Next page");
  if (query.page > 1) link("", 1, "First page");
  if (query.page > 1) link("prev", query.page - 1, "Previous page");
  if (!above && query.page < page_count) link("next", query.page + 1, "Next page");
  if (query.page < page_count) link("", page_count, "Last page");
  std::string line = "<ul>";
  for (const std::string& item : links) line += "<li>" + item + "</li>";
  out.Line(line + "</ul>");
  out.Line("</nav>");
}

}  // namespace

void WriteSearchPage(AnswerOutput& out, const PageFrame& frame) {
  WriteHead(out, frame, "Search " + SiteTitle(frame), std::string(kWhatsNew) + "&amp;format=atom");
  out.Line("<h1>Search " + HtmlEscape(SiteTitle(frame)) + "</h1>");
  WriteForm(out, frame);
  out.Line("<p class=\"new\"><a href=\"" + std::string(kWhatsNew) +
           "\">New in the last 30 days</a></p>");
  WriteTail(out);
}

void WriteSiteResultsPage(AnswerOutput& out, const PageFrame& frame, const SearchOutcome& outcome) {
  const SiteQuery& query = frame.query;
  WriteHead(out, frame, QueryTitle(query) + " \xE2\x80\x93 " + SiteTitle(frame), FeedLink(query));
  out.Line("<h1>Search " + HtmlEscape(SiteTitle(frame)) + "</h1>");
  WriteForm(out, frame);
  if (outcome.total == 0) {
    out.Line("<h2>No file found</h2>");
    out.Line("<p class=\"count\">No file found " + ForWhat(query) + ".</p>");
    WriteTermCounts(out, query, outcome);
    out.Line("<p>Try fewer words, another area, or check the spelling.</p>");
    if (!query.areas.empty()) {
      SiteQuery everywhere = query;
      everywhere.areas.clear();
      out.Line("<p><a href=\"" + SelfLink(everywhere, 1) + "\">Search all areas</a></p>");
    }
    WriteSkipped(out, outcome);
    WriteTail(out);
    return;
  }
  std::size_t with_matches = 0;
  for (const AreaOutcome& area : outcome.areas) with_matches += area.matches != 0;
  out.Line("<p class=\"count\">" + Count(outcome.total, "file", "files") + " found " +
           ForWhat(query) + " in " + Count(with_matches, "area", "areas") + ".</p>");
  if (query.since) {
    out.Line("<p class=\"since\">Counting from " + DayText(query.since->day) +
             " (UTC): files dated that day or later.</p>");
  }
  WriteSkipped(out, outcome);
  const std::size_t pages = (outcome.total + kResultsPerPage - 1) / kResultsPerPage;
  if (query.page > pages) {
    out.Line("<p>There are only " + Count(pages, "page", "pages") + " of results. <a href=\"" +
             SelfLink(query, 1) + "\">Go to the first page</a>.</p>");
    WriteTail(out);
    return;
  }
  WritePaging(out, query, outcome.total, pages, true);
  if (query.sort != SortOrder::kPage) {
    WriteSortedTable(out, frame, outcome);
  } else {
    for (const AreaOutcome& area : outcome.areas) {
      if (!area.shown.empty()) WriteAreaTable(out, frame, area);
    }
  }
  WritePaging(out, query, outcome.total, pages, false);
  WriteTail(out);
}

void WriteSiteErrorPage(AnswerOutput& out, const PageFrame& frame, std::string_view heading,
                        std::string_view sentence, const SearchOutcome* outcome) {
  const std::string asked = frame.query.q.empty() ? "" : frame.query.q + " \xE2\x80\x93 ";
  // An error page's own query has no feed (it is refused, or nothing could be searched), so
  // it offers the site's what's-new feed, as the search page does.
  WriteHead(out, frame, asked + std::string(heading) + " \xE2\x80\x93 " + SiteTitle(frame),
            std::string(kWhatsNew) + "&amp;format=atom");
  out.Line("<h1>" + HtmlEscape(heading) + "</h1>");
  out.Line("<p>" + HtmlEscape(sentence) + "</p>");
  if (outcome != nullptr) WriteSkipped(out, *outcome);
  WriteForm(out, frame);
  WriteTail(out);
}

}  // namespace areasearch::site
