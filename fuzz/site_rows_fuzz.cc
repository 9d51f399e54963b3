// Site search's row texts on any bytes: the first line is the query's q, the next the row's
// anchor line, the others its description lines (lines end at LF). The matcher must agree
// with the plain definition (fold the whole name and the whole joined description, then
// look for each term), the prefilter passes over no row that matches and says "surely" of
// none that does not, the reader's probe bytes are in every row that matches a term, its marks lie
// in order inside the texts shown, the folding in pieces gives the whole fold, and the base scan
// takes any line. Every one of these is linear in the input: a per-input time limit (fuzz/run.sh)
// catches one that is not.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "site/matcher.h"
#include "site/query.h"
#include "site/row_prefilter.h"
#include "site/row_text.h"
#include "site/url.h"
#include "webtext/code_pages.h"
#include "webtext/fold.h"

namespace {

using namespace areasearch;
using namespace areasearch::webtext;

bool MatchesByDefinition(const RowText& row, const std::vector<QueryTerm>& terms, SearchIn in) {
  std::string name;
  FoldInto(row.name, name);
  std::string joined;
  for (std::size_t i = 0; i < row.description_count; ++i) {
    if (i != 0) joined.push_back(' ');
    joined.append(row.description[i]);
  }
  std::string description;
  FoldInto(joined, description);
  for (const QueryTerm& term : terms) {
    const bool in_name = in != SearchIn::kDesc && name.find(term.folded) != std::string::npos;
    const bool in_description =
        in != SearchIn::kName && description.find(term.folded) != std::string::npos;
    if (!in_name && !in_description) return false;
  }
  return true;
}

void CheckMarks(const std::vector<Mark>& marks, std::string_view text) {
  std::size_t last_end = 0;
  bool first = true;
  for (const Mark& mark : marks) {
    FUZZ_CHECK(mark.begin < mark.end && mark.end <= text.size());
    FUZZ_CHECK(first || mark.begin > last_end);
    first = false;
    last_end = mark.end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at <= input.size();) {
    const std::size_t end = std::min(input.find('\n', at), input.size());
    lines.push_back(input.substr(at, end - at));
    at = end + 1;
  }
  // The program takes at most 500 bytes of q and 16 terms; past those, the cost of each row
  // grows with the query as well as the row, and the time limit would flag inputs that no
  // request can bring.
  std::string q;
  AppendAsUtf8(lines[0].substr(0, 500), CodePage::kWindows1252, q);
  std::vector<QueryTerm> terms = SplitTerms(q);
  if (terms.size() > 16) terms.resize(16);

  RowText row;
  RowTextBuilder builder;
  const std::string_view anchor = lines.size() > 1 ? lines[1] : std::string_view();
  builder.StartRow(anchor, anchor.substr(0, anchor.find('"')), "", "", CodePage::kCp437, row);
  for (std::size_t i = 2; i < lines.size(); ++i) {
    builder.AddDescriptionLine(lines[i], CodePage::kCp437, row);
    BaseHrefIn(lines[i]);
  }
  // The prefilter passes over no row that matches.
  const std::vector<std::string_view> raw(lines.begin() + (lines.size() > 1 ? 1 : 0), lines.end());
  const RowPrefilter prefilter(terms);
  const bool may = prefilter.MayMatch(raw, CodePage::kCp437);
  const bool surely = !raw.empty() && prefilter.SurelyMatches(raw.data() + 1, raw.size() - 1);
  // The reader's probe: a row that matches any one term holds one of its bytes.
  // Made again only for a new query: each reads the whole folding table.
  static std::string last_q;
  static std::optional<RowBytes> row_bytes;
  if (!row_bytes || q != last_q) {
    row_bytes.emplace(terms);
    last_q = q;
  }
  const ByteProbe* probe = row_bytes->ProbeFor(CodePage::kCp437);
  bool holds_probe_byte = probe == nullptr;
  for (const std::string_view line : raw) {
    for (const char c : line) holds_probe_byte = holds_probe_byte || probe->classes.Holds(c);
  }
  for (const QueryTerm& term : terms) {
    const std::vector<QueryTerm> one{term};
    FUZZ_CHECK(holds_probe_byte || !RowMatcher(one, SearchIn::kAll).Matches(row));
  }
  // The probe for rows that must match every term: such a row holds one of its bytes.
  const ByteProbe* every = row_bytes->ProbeForEveryTerm(CodePage::kCp437);
  bool holds_every_byte = every == nullptr;
  for (const std::string_view line : raw) {
    for (const char c : line) holds_every_byte = holds_every_byte || every->classes.Holds(c);
  }
  FUZZ_CHECK(holds_every_byte || !RowMatcher(terms, SearchIn::kAll).Matches(row));
  for (const SearchIn in : {SearchIn::kAll, SearchIn::kDesc, SearchIn::kName}) {
    RowMatcher matcher(terms, in);
    const bool matches = matcher.Matches(row);
    FUZZ_CHECK(matches == MatchesByDefinition(row, terms, in));
    FUZZ_CHECK(may || !matches);
    FUZZ_CHECK(!surely || in == SearchIn::kName || matches);
    RowMarks marks;
    matcher.MarkRow(row, marks);
    CheckMarks(marks.name, row.name);
    FUZZ_CHECK(marks.description.size() == row.description_count);
    for (std::size_t i = 0; i < row.description_count; ++i) {
      CheckMarks(marks.description[i], row.description[i]);
    }
  }

  // The raw text folded in pieces, with a small overlap, is the whole fold.
  std::string whole;
  FoldInto(input, whole);
  FoldStream stream;
  stream.Start(&input, 1, true, 3);
  std::string pieces;
  while (stream.Next()) {
    const std::string_view text = stream.text();
    for (std::size_t i = stream.fresh(); i < text.size(); ++i) {
      FUZZ_CHECK(stream.SourceBegin(i) < stream.SourceEnd(i));
      FUZZ_CHECK(stream.SourceEnd(i) <= input.size());
    }
    pieces.append(text.substr(stream.fresh()));
  }
  FUZZ_CHECK(pieces == whole);
  return 0;
}
