#include "site/site_pages.h"

#include <string>

#include "site/bidi_controls.h"
#include "site/query.h"
#include "site/site_style.h"
#include "site/utf8.h"

namespace areasearch::site {
namespace {

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A link to one of the program's own answers, relative to the program.
std::string SelfLink(const SiteQuery& query, std::uint32_t page) {
  std::string link = "?q=" + QueryEncode(query.q);
  for (const std::string& area : query.areas) link += "&area=" + QueryEncode(area);
  if (query.in != SearchIn::kAll) link += "&in=" + std::string(SearchInName(query.in));
  if (page != 1) link += "&page=" + std::to_string(page);
  return HtmlEscape(link);
}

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

void WriteHead(AnswerOutput& out, const PageFrame& frame, std::string_view title) {
  out.Line("<!DOCTYPE html>");
  out.Line("<html lang=\"en\">");
  out.Line("<head>");
  out.Line("<meta charset=\"utf-8\">");
  out.Line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  out.Line("<title>" + HtmlEscape(title) + "</title>");
  if (frame.site != nullptr && !frame.site->address.empty()) {
    out.Line("<link rel=\"search\" type=\"application/opensearchdescription+xml\" title=\"" +
             HtmlEscape(SiteShortName(*frame.site)) + "\" href=\"?format=opensearch\">");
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
  out.Line("<label for=\"q\">Search for</label>");
  out.Line("<input type=\"search\" id=\"q\" name=\"q\" value=\"" + HtmlEscape(query.q) +
           "\" aria-describedby=\"help\">");
  out.Line("<label for=\"area\">in</label>");
  out.Line("<select id=\"area\" name=\"area\">");
  const std::string chosen = ChosenArea(query);
  auto option = [&](std::string_view value, std::string_view text, bool selected) {
    out.Line("<option value=\"" + HtmlEscape(value) + "\"" + (selected ? " selected" : "") + ">" +
             HtmlEscape(text) + "</option>");
  };
  option("all", "All areas", chosen == "all");
  if (frame.site != nullptr) {
    for (const SiteArea& area : frame.site->areas) option(area.id, area.title, chosen == area.id);
  }
  out.Line("</select>");
  out.Line("<label for=\"in\">looking at</label>");
  out.Line("<select id=\"in\" name=\"in\">");
  option("all", "names and descriptions", query.in == SearchIn::kAll);
  option("desc", "descriptions", query.in == SearchIn::kDesc);
  option("name", "names", query.in == SearchIn::kName);
  out.Line("</select>");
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
  bool any = false;
  for (const AreaOutcome& area : outcome.areas) any = any || area.skipped;
  if (!any) return;
  out.Line("<section class=\"notice\" aria-labelledby=\"skipped\">");
  out.Line("<h2 id=\"skipped\">Not searched</h2>");
  if (outcome.limit_reached) {
    out.Line("<p>This search read as much as one search may; some areas were left out.</p>");
  }
  out.Line("<ul>");
  for (const AreaOutcome& area : outcome.areas) {
    if (area.skipped)
      out.Line("<li>" + HtmlEscape(area.area->title) + " could not be searched.</li>");
  }
  out.Line("</ul>");
  out.Line("</section>");
}

void WriteAreaTable(AnswerOutput& out, const AreaOutcome& area, std::string_view q) {
  const std::string id = "area-" + area.area->id;
  const std::string title = HtmlEscape(area.area->title);
  out.Line("<section aria-labelledby=\"" + id + "\">");
  out.Line("<h2 id=\"" + id + "\"><a href=\"" + HtmlEscape(area.area->url) + "\">" + title +
           "</a></h2>");
  out.Line("<table>");
  out.Line("<caption>" + Count(area.matches, "file", "files") + " in " + title + " for &#8220;" +
           HtmlEscape(q) + "&#8221;</caption>");
  out.Line(
      "<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">Date</th>"
      "<th scope=\"col\">Size</th><th scope=\"col\">Description</th></tr></thead>");
  out.Line("<tbody>");
  for (const ShownRow& row : area.shown) {
    std::string line = "<tr><td class=\"name\">";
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
    line += "</td></tr>";
    out.Line(std::move(line));
  }
  out.Line("</tbody>");
  out.Line("</table>");
  out.Line("</section>");
}

}  // namespace

void WriteSearchPage(AnswerOutput& out, const PageFrame& frame) {
  WriteHead(out, frame, "Search " + SiteTitle(frame));
  out.Line("<h1>Search " + HtmlEscape(SiteTitle(frame)) + "</h1>");
  WriteForm(out, frame);
  WriteTail(out);
}

void WriteResultsPage(AnswerOutput& out, const PageFrame& frame, const SearchOutcome& outcome) {
  const SiteQuery& query = frame.query;
  WriteHead(out, frame, query.q + " \xE2\x80\x93 " + SiteTitle(frame));
  out.Line("<h1>Search " + HtmlEscape(SiteTitle(frame)) + "</h1>");
  WriteForm(out, frame);
  const std::string q = HtmlEscape(query.q);
  if (outcome.total == 0) {
    out.Line("<h2>No file found</h2>");
    out.Line("<p class=\"count\">No file found for &#8220;" + q + "&#8221;.</p>");
    out.Line("<p>Try fewer words, another area, or check the spelling.</p>");
    WriteSkipped(out, outcome);
    WriteTail(out);
    return;
  }
  std::size_t with_matches = 0;
  for (const AreaOutcome& area : outcome.areas) with_matches += area.matches != 0;
  out.Line("<p class=\"count\">" + Count(outcome.total, "file", "files") + " found for &#8220;" +
           q + "&#8221; in " + Count(with_matches, "area", "areas") + ".</p>");
  WriteSkipped(out, outcome);
  const std::size_t pages = (outcome.total + kResultsPerPage - 1) / kResultsPerPage;
  if (query.page > pages) {
    out.Line("<p>There are only " + Count(pages, "page", "pages") + " of results. <a href=\"" +
             SelfLink(query, 1) + "\">Go to the first page</a>.</p>");
    WriteTail(out);
    return;
  }
  for (const AreaOutcome& area : outcome.areas) {
    if (!area.shown.empty()) WriteAreaTable(out, area, query.q);
  }
  if (pages > 1) {
    out.Line("<nav aria-label=\"Result pages\">");
    out.Line("<p>Page " + std::to_string(query.page) + " of " + std::to_string(pages) + "</p>");
    if (query.page > 1) {
      out.Line("<a rel=\"prev\" href=\"" + SelfLink(query, query.page - 1) +
               "\">Previous page</a>");
    }
    if (query.page < pages) {
      out.Line("<a rel=\"next\" href=\"" + SelfLink(query, query.page + 1) + "\">Next page</a>");
    }
    out.Line("</nav>");
  }
  WriteTail(out);
}

void WriteErrorPage(AnswerOutput& out, const PageFrame& frame, std::string_view heading,
                    std::string_view sentence, const SearchOutcome* outcome) {
  WriteHead(out, frame, std::string(heading) + " \xE2\x80\x93 " + SiteTitle(frame));
  out.Line("<h1>" + HtmlEscape(heading) + "</h1>");
  out.Line("<p>" + HtmlEscape(sentence) + "</p>");
  if (outcome != nullptr) WriteSkipped(out, *outcome);
  WriteForm(out, frame);
  WriteTail(out);
}

}  // namespace areasearch::site
