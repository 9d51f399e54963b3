/*
 * Writes the JSON search answer, the JSON error and the OpenSearch description from a query and
 * outcome that are already computed. JsonString and the JsonList joiner build every JSON value,
 * and PathEncode turns SCRIPT_NAME into the path that the description's templates point at.
 */
#include "site/data_answers.h"

#include "site/row_dates.h"
#include "webtext/percent.h"

namespace areasearch::site {
namespace {

template <typename Items, typename Each>
std::string JsonList(const Items& items, Each each) {
  // Items are joined by ", " inside brackets, and no items give [].
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ", ";
    first = false;
    out += each(item);
  }
  return out + "]";
}

}  // namespace

std::string PathEncode(std::string_view path) {
  static constexpr webtext::ByteSet kKept =
      webtext::ByteSet::AsciiAlnum().With("-._~/!$&'()*+,;=:@");
  std::string out;
  webtext::AppendPercentEncoded(path, kKept, out);
  return out;
}

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void WriteJsonResults(AnswerOutput& out, const SiteQuery& query,
                      const std::vector<const SiteArea*>& chosen, const SearchOutcome& outcome) {
  std::string json = "{\"query\": " + JsonString(query.q);
  json += ", \"terms\": " +
          JsonList(query.terms, [](const QueryTerm& t) { return JsonString(t.typed); });
  json += ", \"in\": " + JsonString(SearchInName(query.in));
  // sort and since are null when the query did not give them, rather than showing their defaults.
  json += ", \"sort\": " +
          (query.sort_given ? JsonString(SortOrderName(query.sort)) : std::string("null"));
  json +=
      ", \"since\": " + (query.since ? JsonString(DayText(query.since->day)) : std::string("null"));
  json += ", \"areas\": " + JsonList(chosen, [](const SiteArea* a) { return JsonString(a->id); });
  json += ", \"total\": " + std::to_string(outcome.total);
  json += ", \"page\": " + std::to_string(query.page);
  json += ", \"per_page\": " + std::to_string(kResultsPerPage);
  json += ", \"results\": [";
  // The add lambda shares first, which is reset again below for the skipped list.
  bool first = true;
  const auto add = [&](const ShownRow& row) {
    if (!first) json += ", ";
    first = false;
    json += "{\"area\": " + JsonString(row.area->id);
    json += ", \"area_title\": " + JsonString(row.area->title);
    json += ", \"name\": " + JsonString(row.name);
    json += ", \"url\": " + (row.link ? JsonString(*row.link) : std::string("null"));
    json += ", \"date\": " + JsonString(row.date);
    json += ", \"day\": " + (row.day ? JsonString(DayText(*row.day)) : std::string("null"));
    json += ", \"size\": " + JsonString(row.size);
    json += ", \"description\": " +
            JsonList(row.description, [](const std::string& l) { return JsonString(l); });
    json += "}";
  };
  // Rows come area by area first, then the rows of outcome.sorted, all in one results list.
  for (const AreaOutcome& area : outcome.areas) {
    for (const ShownRow& row : area.shown) add(row);
  }
  for (const ShownRow& row : outcome.sorted) add(row);
  json += "], \"skipped\": [";
  first = true;
  for (const AreaOutcome& area : outcome.areas) {
    // Only the ids of areas marked skipped are listed.
    if (!area.skipped) continue;
    if (!first) json += ", ";
    first = false;
    json += JsonString(area.area->id);
  }
  json += "]}";
  out.Line(std::move(json));
}

void WriteJsonError(AnswerOutput& out, std::string_view sentence) {
  out.Line("{\"error\": " + JsonString(sentence) + "}");
}

void WriteOpenSearch(AnswerOutput& out, const Site& site, std::string_view script_name) {
  // The address and the encoded path are HTML-escaped because they go into XML attributes.
  const std::string base = HtmlEscape(site.address + PathEncode(script_name));
  out.Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out.Line("<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">");
  out.Line("<ShortName>" + HtmlEscape(SiteShortName(site)) + "</ShortName>");
  out.Line("<Description>" + HtmlEscape(site.title) + "</Description>");
  out.Line("<InputEncoding>UTF-8</InputEncoding>");
  out.Line("<Url type=\"text/html\" template=\"" + base + "?q={searchTerms}\"/>");
  // The & between parameters is written as &amp; because it sits inside an attribute.
  out.Line("<Url type=\"application/json\" template=\"" + base +
           "?q={searchTerms}&amp;format=json\"/>");
  out.Line("</OpenSearchDescription>");
}

}  // namespace areasearch::site
