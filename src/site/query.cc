/*
 * Turns a site-search query string into a SiteQuery with a refusal reason, and splits q into
 * folded search terms. DecodeSiteQuery first walks every "&"-separated part: it keeps the first
 * value of each single-valued parameter, notes any repeat and collects each area ID once. Only
 * then does it run its checks in a fixed order, returning at the first failure with whatever it
 * has filled so far, so `json` and q are set even for a refusal. SplitTerms works on the folded
 * text and uses its byte-to-source map to recover each term as typed. The remaining functions go
 * the other way, writing values for the program's own links.
 */
#include "site/query.h"

#include <algorithm>
#include <optional>

#include "site/row_dates.h"
#include "webtext/ascii.h"
#include "webtext/code_pages.h"
#include "webtext/fold.h"
#include "webtext/percent.h"

namespace areasearch {

using webtext::AppendAsUtf8;
using webtext::AppendPercentDecoded;
using webtext::CodePage;
using webtext::FoldedText;
using webtext::FoldWithSources;

namespace {

// A name or value of the query string decoded: "+" as a blank, "%" and two hex digits as
// the byte; any other "%" stays.
std::string FormDecode(std::string_view text) {
  // Decoding keeps or shrinks every byte or escape, so the input's length is enough room.
  std::string out;
  out.reserve(text.size());
  AppendPercentDecoded(text, out, /*plus_is_blank=*/true);
  return out;
}

// Names are exact and case-sensitive; anything else, the empty value included, gives none, which
// the caller turns into kBadIn, as it does kBadFormat and kBadSort for the next two.
std::optional<SearchIn> SearchInNamed(std::string_view value) {
  if (value == "all") return SearchIn::kAll;
  if (value == "desc") return SearchIn::kDesc;
  if (value == "name") return SearchIn::kName;
  return std::nullopt;
}

std::optional<AnswerFormat> AnswerFormatNamed(std::string_view value) {
  if (value == "html") return AnswerFormat::kHtml;
  if (value == "json") return AnswerFormat::kJson;
  if (value == "opensearch") return AnswerFormat::kOpenSearch;
  if (value == "atom") return AnswerFormat::kAtom;
  return std::nullopt;
}

std::optional<SortOrder> SortOrderNamed(std::string_view value) {
  if (value == "page") return SortOrder::kPage;
  if (value == "new") return SortOrder::kNew;
  if (value == "name") return SortOrder::kName;
  if (value == "size") return SortOrder::kSize;
  return std::nullopt;
}

// "YYYY-MM-DD" naming a day that exists, or 1 to 36500 (no leading zero) and "d".
std::optional<SinceDay> SinceNamed(std::string_view value) {
  // `text` keeps the value as given for both forms; for a relative one `day` stays 0 here.
  SinceDay since;
  since.text = std::string(value);
  const auto digits = [](std::string_view run) {
    return !run.empty() &&
           std::all_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // The shape is checked first: ten bytes, dashes at 4 and 7, digits elsewhere, so "2000-2-29"
  // fails here.
  if (value.size() == 10 && value[4] == '-' && value[7] == '-' && digits(value.substr(0, 4)) &&
      digits(value.substr(5, 2)) && digits(value.substr(8, 2))) {
    const auto number = [&](std::size_t at, std::size_t n) {
      int v = 0;
      for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (value[i] - '0');
      return v;
    };
    // DayOf decides whether the day exists; the tests show 2000-02-29 accepted and 1999-02-29
    // refused.
    const std::optional<Day> day = DayOf(number(0, 4), number(5, 2), number(8, 2));
    if (!day) return std::nullopt;
    since.day = *day;
    return since;
  }
  // Two to six bytes means one to five digits and a final 'd'; the first-byte test refuses "0d"
  // and "07d", and "7D" fails the 'd' test.
  if (value.size() >= 2 && value.size() <= 6 && value.back() == 'd' && value[0] != '0' &&
      digits(value.substr(0, value.size() - 1))) {
    // Five digits at most keep n under 100000, so it cannot overflow.
    std::uint32_t n = 0;
    for (std::size_t i = 0; i + 1 < value.size(); ++i) {
      n = n * 10 + static_cast<std::uint32_t>(value[i] - '0');
    }
    // "36500d" passes and "36501d" is refused.
    if (n > kMaxDaysBack) return std::nullopt;
    since.relative = true;
    since.days_back = n;
    return since;
  }
  return std::nullopt;
}

// 1 to 9 digits without a leading zero.
std::optional<std::uint32_t> PageNumber(std::string_view value) {
  // Nine digits at most keep the value under 1,000,000,000, inside uint32_t; the leading-zero test
  // also refuses "0".
  if (value.empty() || value.size() > 9 || value[0] == '0') return std::nullopt;
  std::uint32_t number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return number;
}

// The folded form's bytes [from, to) as typed: the source from the first byte's character
// to the last one's.
std::string Typed(std::string_view q, const FoldedText& folded, std::size_t from, std::size_t to) {
  // Needs from < to, which SplitTerms ensures; each folded byte maps to the source bytes of the
  // character it came from, so a two-byte letter folded to one byte is copied whole, and blanks
  // typed twice inside a phrase stay twice in `typed`.
  const std::size_t begin = folded.source_begin[from];
  const std::size_t end = folded.source_end[to - 1];
  return std::string(q.substr(begin, end - begin));
}

}  // namespace

std::vector<QueryTerm> SplitTerms(std::string_view q) {
  FoldedText folded;
  FoldWithSources(q, folded);
  const std::string_view text = folded.text;
  std::vector<QueryTerm> terms;
  // Trims blanks of the folded text at both ends and drops an empty result, which keeps
  // QueryTerm::folded non-empty; an unclosed "forget  to " ends as typed "forget  to" and folded
  // "forget to".
  const auto add = [&](std::size_t from, std::size_t to, bool phrase) {
    while (from < to && text[from] == ' ') ++from;
    while (to > from && text[to - 1] == ' ') --to;
    if (from == to) return;
    terms.push_back(
        {Typed(q, folded, from, to), std::string(text.substr(from, to - from)), phrase});
  };
  // The scan runs over folded text, so whatever folds to a blank or to '"' splits words or opens
  // phrases; the tests show this for a tab and for typographic quotes.
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // A quote opens a phrase only at the start of a word; a quote inside a word is passed in the
    // word branch and stays part of it.
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      add(i + 1, end, true);
      // The scan resumes just past the closing quote, so in "a"b (quote, a, quote, b) the phrase a
      // is followed by the word b with no blank between.
      i = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    // find gives npos for the last word, and min turns that into the text's end.
    const std::size_t end = std::min(text.find(' ', i), text.size());
    add(i, end, false);
    i = end;
  }
  return terms;
}

QueryDecoding DecodeSiteQuery(std::string_view query_string) {
  QueryDecoding result;
  SiteQuery& query = result.query;
  std::optional<std::string> q, in, page, format, sort, since;
  bool repeated = false;
  bool every_area = false;
  // The first value wins; a later one only sets `repeated`, which is reported after the length
  // check.
  const auto take = [&](std::optional<std::string>& slot, std::string value) {
    if (slot) {
      repeated = true;
    } else {
      slot = std::move(value);
    }
  };
  // The parts are decoded even when the string is too long, so that format=json still
  // makes the refusal JSON.
  std::size_t start = 0;
  // `<=` gives the part after a final "&", or the whole empty string, one turn; that part is empty
  // and skipped, and `start` then passes the end.
  while (start <= query_string.size()) {
    std::size_t end = query_string.find('&', start);
    if (end == std::string_view::npos) end = query_string.size();
    const std::string_view part = query_string.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    // The name is everything before the first "="; a part without "=" has an empty value, so "q"
    // alone means an empty q.
    const std::size_t equals = part.find('=');
    const std::string name = FormDecode(part.substr(0, equals));
    const std::string_view raw_value =
        equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
    // Names are compared as decoded bytes, case-sensitively; values are decoded only for the names
    // below, so another parameter such as "x=%ZZ" is passed over.
    if (name == "q") {
      take(q, FormDecode(raw_value));
    } else if (name == "in") {
      take(in, FormDecode(raw_value));
    } else if (name == "page") {
      take(page, FormDecode(raw_value));
    } else if (name == "format") {
      take(format, FormDecode(raw_value));
    } else if (name == "sort") {
      take(sort, FormDecode(raw_value));
    } else if (name == "since") {
      take(since, FormDecode(raw_value));
    } else if (name == "area") {
      std::string id = FormDecode(raw_value);
      // An empty or "all" ID asks for every area and is not recorded; any other ID is recorded
      // once, in first-seen order, even beside "all", so each can still be checked against the
      // site file.
      if (id.empty() || id == "all") {
        every_area = true;
      } else if (std::find(query.named_areas.begin(), query.named_areas.end(), id) ==
                 query.named_areas.end()) {
        query.named_areas.push_back(std::move(id));
      }
    }
  }
  // With every_area, `areas` stays empty, which is how every area is asked for.
  if (!every_area) query.areas = query.named_areas;
  // Set from the first format value before any check, so an over-long or repeated query can still
  // be refused as JSON; a second format never changes it.
  result.json = format && *format == "json";

  // Returns a copy of the result with the problem set, so each check below ends the decoding at
  // the first failure.
  const auto refuse = [&](QueryProblem problem) {
    result.problem = problem;
    return result;
  };
  // q as UTF-8 first, so that a refusal still shows it.
  if (q) AppendAsUtf8(*q, CodePage::kWindows1252, query.q);
  // Checked only after the walk, so `json` and q are already filled for the refusal.
  if (query_string.size() > kMaxQueryString) return refuse(QueryProblem::kTooLong);
  if (repeated) return refuse(QueryProblem::kRepeated);
  if (in) {
    const auto named = SearchInNamed(*in);
    if (!named) return refuse(QueryProblem::kBadIn);
    query.in = *named;
  }
  if (page) {
    const auto number = PageNumber(*page);
    if (!number) return refuse(QueryProblem::kBadPage);
    query.page = *number;
  }
  if (format) {
    const auto named = AnswerFormatNamed(*format);
    if (!named) return refuse(QueryProblem::kBadFormat);
    query.format = *named;
  }
  if (sort) {
    const auto named = SortOrderNamed(*sort);
    if (!named) return refuse(QueryProblem::kBadSort);
    query.sort = *named;
    query.sort_given = true;
  }
  if (since) {
    auto named = SinceNamed(*since);
    if (!named) return refuse(QueryProblem::kBadSince);
    query.since = std::move(*named);
  }
  // sort defaults to kPage, so the limit binds only when another sort was given:
  // sort=name&page=101 is refused, sort=page&page=101 is not.
  if (query.sort != SortOrder::kPage && query.page > kMaxSortedPage) {
    return refuse(QueryProblem::kSortedPastEnd);
  }
  // Measured on *q, the decoded bytes before the UTF-8 conversion: 500 "%41" escapes decode to 500
  // bytes and pass, 501 do not.
  if (q && q->size() > kMaxQ) return refuse(QueryProblem::kQueryTooLong);
  // Terms come from the UTF-8 form, and the limit counts a phrase as one term.
  query.terms = SplitTerms(query.q);
  if (query.terms.size() > kMaxTerms) return refuse(QueryProblem::kTooManyTerms);
  return result;
}

std::string QueryEncode(std::string_view value) {
  // The kept set is built once; every other byte except the blank becomes an escape, so a value
  // holding "+", "%" or "&" decodes back to itself through DecodeSiteQuery.
  static constexpr webtext::ByteSet kKept = webtext::ByteSet::AsciiAlnum().With("-._~");
  std::string out;
  out.reserve(value.size());
  webtext::AppendPercentEncoded(value, kKept, out, /*blank_as_plus=*/true);
  return out;
}

std::string_view SearchInName(SearchIn in) {
  // kAll and any value outside the listed cases fall through to "all"; the next two functions do
  // the same with "html" and "page".
  switch (in) {
    case SearchIn::kDesc:
      return "desc";
    case SearchIn::kName:
      return "name";
    case SearchIn::kAll:
      break;
  }
  return "all";
}

std::string_view AnswerFormatName(AnswerFormat format) {
  switch (format) {
    case AnswerFormat::kJson:
      return "json";
    case AnswerFormat::kOpenSearch:
      return "opensearch";
    case AnswerFormat::kAtom:
      return "atom";
    case AnswerFormat::kHtml:
      break;
  }
  return "html";
}

std::string_view SortOrderName(SortOrder sort) {
  switch (sort) {
    case SortOrder::kNew:
      return "new";
    case SortOrder::kName:
      return "name";
    case SortOrder::kSize:
      return "size";
    case SortOrder::kPage:
      break;
  }
  return "page";
}

}  // namespace areasearch
