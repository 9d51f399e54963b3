#include "site/area_search.h"

#include <algorithm>
#include <deque>
#include <string_view>

#include "catalogue/listing_reader.h"
#include "platform/path_text.h"
#include "site/index/site_index.h"
#include "site/row_link.h"
#include "site/row_prefilter.h"
#include "site/row_text.h"
#include "site/shown_bounds.h"
#include "site/sorted_rows_packed.h"
#include "site/url.h"
#include "text/text_io.h"
#include "webtext/fold.h"
#include "webtext/references.h"

namespace areasearch::site {

using webtext::FoldInto;

namespace {

// Takes each row the reader gives it: shows, folds and matches it, counts the matches, and
// keeps those on the page shown.
class RowCollector final : public EntrySink, public index::IndexedRowSink {
  using Verdict = RowPrefilter::Verdict;

 public:
  // `single_terms`, when not empty, holds each term of the query alone: the rows that hold
  // each are counted while no row matched them all.
  RowCollector(const SiteArea& area, const SiteQuery& query, std::size_t& total,
               AreaOutcome& outcome, SortedRows<ShownRow>* sorted,
               const std::vector<std::vector<QueryTerm>>& single_terms, RowBytes& row_bytes)
      : area_(area),
        query_(query),
        matcher_(query.terms, query.in),
        prefilter_(query.terms),
        row_bytes_(row_bytes),
        probe_(!single_terms.empty() && total == 0 ? row_bytes.ProbeFor(area.charset)
                                                   : row_bytes.ProbeForEveryTerm(area.charset)),
        single_terms_(single_terms),
        total_(total),
        outcome_(outcome),
        links_(area.url),
        sorted_(sorted),
        shown_begin_((static_cast<std::size_t>(query.page) - 1) * kResultsPerPage),
        shown_end_(shown_begin_ + kResultsPerPage) {}

  // Fills the shown row's texts from the row's, each cut to what a page shows of it
  // (shown_bounds.h), and marks them: the marks lie within what is shown.
  void BoundAndMark(ShownRow& shown) {
    // First cut in bytes of the text (what is written is never shorter), then marked, then
    // cut in bytes written.
    bool name_cut = false;
    shown_text_.name.assign(Prefix(text_.name, kShownNameBytes, name_cut));
    shown_text_.description.resize(text_.description_count);
    std::size_t left = kShownDescriptionBytes;
    std::size_t count = 0;
    bool description_cut = false;
    for (std::size_t i = 0; i < text_.description_count && !description_cut; ++i) {
      const std::string_view line = Prefix(text_.description[i], left, description_cut);
      shown_text_.description[i].assign(line);
      left -= line.size();
      ++count;
      if (left == 0 && i + 1 < text_.description_count) description_cut = true;
    }
    shown_text_.description_count = count;
    matcher_.MarkRow(shown_text_, marks_);

    std::vector<std::string> name{std::move(shown_text_.name)};
    std::vector<std::vector<Mark>> name_marks{std::move(marks_.name)};
    CutToBudget(name, 1, name_marks, kShownNameBytes, name_cut);
    shown.name = std::move(name[0]);
    shown.name_marks = std::move(name_marks[0]);
    shown.description.assign(shown_text_.description.begin(),
                             shown_text_.description.begin() + static_cast<std::ptrdiff_t>(count));
    shown.description_marks = std::move(marks_.description);
    shown.description_marks.resize(count);
    const std::size_t kept = CutToBudget(shown.description, count, shown.description_marks,
                                         kShownDescriptionBytes, description_cut);
    shown.description.resize(kept);
    shown.description_marks.resize(kept);
    for (const auto& [text, cell] :
         {std::pair{&text_.date, &shown.date}, std::pair{&text_.size, &shown.size}}) {
      bool cut = false;
      std::vector<std::string> one{std::string(Prefix(*text, kShownCellBytes, cut))};
      std::vector<std::vector<Mark>> none(1);
      CutToBudget(one, 1, none, kShownCellBytes, cut);
      *cell = std::move(one[0]);
    }
  }

  // The first bytes of `text`, at most `limit`; sets `cut` when that is not all of it.
  static std::string_view Prefix(std::string_view text, std::size_t limit, bool& cut) {
    const std::string_view first = FirstBytes(text, limit);
    if (first.size() != text.size()) cut = true;
    return first;
  }

  void TakeHeadLine(std::string_view line) override { links_.TakeHeadLine(line); }

  // The reader passes over the rows that hold none of the bytes that may give a term.
  const ByteProbe* Probe() const override { return probe_; }
  // A row costs bounded room, whatever the listing holds.
  bool BoundsRows() const override { return true; }

  void TakeRow(ListingRow& row) override {
    lines_split_ = false;
    built_ = false;
    row_ = &row;
    bool full = false;
    switch (Look(prefilter_)) {
      case Verdict::kCannotMatch:
        break;
      case Verdict::kSurelyMatches:
        full = true;
        break;
      default:
        Build();
        full = matcher_.Matches(text_);
    }
    Judge(full, row.target);
  }

  // A row from the index: its texts are what Build makes of the row read live.
  void TakeIndexedRow(RowText& text, std::string_view target) override {
    std::swap(text_, text);
    built_ = true;
    row_ = nullptr;
    Judge(matcher_.Matches(text_), target);
    std::swap(text_, text);
  }

  // A row the index found to match: only counted, as Judge counts it, where it is neither
  // shown nor dated nor sorted nor counted per term.
  bool TakeIndexedMatch() override {
    if (query_.since || sorted_ != nullptr || (!single_terms_.empty() && total_ == 0) ||
        (total_ >= shown_begin_ && total_ < shown_end_)) {
      return false;
    }
    ++total_;
    ++outcome_.matches;
    return true;
  }

 private:
  // Counts and keeps the row whose texts were matched (`full`: all terms), by its dates.
  void Judge(bool full, std::string_view target) {
    const bool counting = !single_terms_.empty() && total_ == 0;
    if (!full) {
      if (counting) CountTerms();
      return;
    }
    // A match that is neither shown nor dated nor sorted is only counted: its texts need not
    // be made.
    if (!query_.since && sorted_ == nullptr && (total_ < shown_begin_ || total_ >= shown_end_)) {
      ++total_;
      ++outcome_.matches;
      if (counting) StopCounting();
      return;
    }
    Build();
    const std::optional<Day> day = ReadDay(text_.date, area_.dates);
    if (query_.since && (!day || *day < query_.since->day)) {
      if (counting) CountTerms();
      return;
    }
    const std::size_t index = total_++;
    ++outcome_.matches;
    if (counting) StopCounting();
    if (sorted_ != nullptr) {
      if (query_.sort == SortOrder::kName) folded_name_ = SortedName(text_.name);
      RowKey key = KeyOf(query_.sort, day,
                         query_.sort == SortOrder::kSize ? ReadByteSize(text_.size) : std::nullopt,
                         query_.sort == SortOrder::kName ? folded_name_ : std::string(), index);
      if (sorted_->Wants(key)) sorted_->Stage(std::move(key), Shown(target, day));
      return;
    }
    if (index < shown_begin_ || index >= shown_end_) return;
    outcome_.shown.push_back(Shown(target, day));
  }

  // The rows that hold each term alone are counted no more once a row matched them all: from
  // the next block on, the reader hands over only those that may hold the term least often
  // held.
  void StopCounting() {
    if (probe_ != nullptr) row_bytes_.ProbeForEveryTerm(area_.charset);
  }

  // What `prefilter` tells of the row read live: kCannotMatch, kSurelyMatches (only where
  // the description is searched) or kMayMatch. The whole description is looked at at once
  // where it lies in the reader's block and no line of it is dropped by the row's bounds,
  // else (and where that is unsure) line by line.
  Verdict Look(const RowPrefilter& prefilter) {
    const bool description = query_.in != SearchIn::kName;
    const RowDescription& lines = row_->description;
    if (lines.block() != nullptr && lines.KeepsWholeRun()) {
      const std::string_view run(lines.block()->data() + lines.run_begin(),
                                 lines.run_end() - lines.run_begin());
      const Verdict verdict = prefilter.Look(row_->anchor_line, run, description);
      if (verdict != Verdict::kUnknown) return verdict;
    } else if (description &&
               prefilter.SurelyMatches(RawLines().data() + 1, RawLines().size() - 1)) {
      return Verdict::kSurelyMatches;
    }
    return prefilter.MayMatch(RawLines(), area_.charset, row_->target) ? Verdict::kMayMatch
                                                                       : Verdict::kCannotMatch;
  }

  // The raw lines of the row read live: its anchor line, then its description lines.
  const std::vector<std::string_view>& RawLines() {
    if (!lines_split_) {
      raw_lines_.clear();
      raw_lines_.push_back(row_->anchor_line);
      for (std::string_view line : row_->description) raw_lines_.push_back(line);
      lines_split_ = true;
    }
    return raw_lines_;
  }

  // Makes the texts of the row read live, once a row.
  void Build() {
    if (built_) return;
    const ListingRow& row = *row_;
    builder_.StartRow(row.anchor_line, row.target, row.date, row.size, area_.charset, text_);
    for (std::string_view line : row.description) {
      builder_.AddDescriptionLine(line, area_.charset, text_);
    }
    built_ = true;
  }

  // Counts the row for each term it holds on its own, when it passes `since`.
  void CountTerms() {
    if (single_matchers_.empty()) {
      for (const std::vector<QueryTerm>& terms : single_terms_) {
        single_matchers_.emplace_back(terms, query_.in);
        single_prefilters_.emplace_back(terms);
      }
      outcome_.term_counts.assign(single_terms_.size(), 0);
    }
    std::optional<bool> passes;
    for (std::size_t i = 0; i < single_terms_.size(); ++i) {
      // A row from the index has no raw lines: its texts are made already.
      const Verdict verdict = row_ != nullptr ? Look(single_prefilters_[i]) : Verdict::kMayMatch;
      if (verdict == Verdict::kCannotMatch) continue;
      const bool surely = verdict == Verdict::kSurelyMatches;
      if (!passes) {
        if (query_.since) Build();
        const std::optional<Day> day =
            query_.since ? ReadDay(text_.date, area_.dates) : std::nullopt;
        passes = !query_.since || (day && *day >= query_.since->day);
      }
      if (!*passes) continue;
      if (!surely) Build();
      if (surely || single_matchers_[i].Matches(text_)) ++outcome_.term_counts[i];
    }
  }

  ShownRow Shown(std::string_view target, std::optional<Day> day) {
    ShownRow shown;
    shown.area = &area_;
    BoundAndMark(shown);
    shown.day = day;
    // A link of kilobytes is no link a visitor follows: the name is shown without it.
    if (target.size() <= kShownLinkBytes) {
      shown.link = links_.Link(target);
      if (shown.link && EscapedSize(*shown.link) > kShownLinkBytes) shown.link.reset();
    }
    return shown;
  }

  const SiteArea& area_;
  const SiteQuery& query_;
  RowMatcher matcher_;
  RowPrefilter prefilter_;
  RowBytes& row_bytes_;
  // Fills the probe for rows that may match any one term while they are counted, then for
  // rows that may match every term.
  const ByteProbe* const probe_;
  const std::vector<std::vector<QueryTerm>>& single_terms_;
  std::deque<RowMatcher> single_matchers_;  // a deque: a matcher does not move
  std::vector<RowPrefilter> single_prefilters_;
  bool built_ = false;
  bool lines_split_ = false;         // raw_lines_ holds the lines of row_
  const ListingRow* row_ = nullptr;  // the row read live; nullptr for a row from the index
  std::size_t& total_;
  AreaOutcome& outcome_;
  RowLinker links_;
  SortedRows<ShownRow>* sorted_;  // nullptr in page order
  const std::size_t shown_begin_;
  const std::size_t shown_end_;
  RowTextBuilder builder_;
  RowText text_;
  RowMarks marks_;
  RowText shown_text_;
  std::vector<std::string_view> raw_lines_;
  std::string folded_name_;
};

// The index's record of `area` where the index covers it as `listing`, its listing opened,
// is now: the stamp is the open file's own, so the rows the index gives are those of the
// very file the policy judged.
const index::IndexedArea* IndexedArea(const index::SiteIndex* index, const SiteArea& area,
                                      const ListingFile& listing) {
  if (index == nullptr || index->Covers(area, listing.stamp()) != index::Coverage::kCovered) {
    return nullptr;
  }
  return index->Find(area);
}

std::string ErrorText(int error) {
  switch (error) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    default:
      return "I/O error " + std::to_string(error);
  }
}

// Hands `rows` the head lines the index kept of an area, as the live read would.
void TakeHeadLines(std::string_view head, RowCollector& rows) {
  for (std::size_t at = 0; at < head.size();) {
    const std::size_t end = std::min(head.find('\n', at), head.size());
    rows.TakeHeadLine(head.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace

bool SearchOutcome::AllSkipped() const {
  return std::all_of(areas.begin(), areas.end(), [](const AreaOutcome& a) { return a.skipped; });
}

SearchOutcome SearchAreas(AccessPolicy& policy, TextIo& io, std::string_view site_file,
                          const Site& site, const std::vector<const SiteArea*>& chosen,
                          const SiteQuery& query, index::SiteIndex* index) {
  // The bytes of listings read so far, against site.max_bytes.
  std::uint64_t bytes_read = 0;
  bool over_budget = false;
  SearchOutcome outcome;
  const std::size_t first_shown = (static_cast<std::size_t>(query.page) - 1) * kResultsPerPage;
  std::optional<SortedRows<ShownRow>> sorted;
  if (query.sort != SortOrder::kPage) sorted.emplace(query.sort, first_shown + kResultsPerPage);
  std::vector<std::vector<QueryTerm>> single_terms;
  if (query.terms.size() >= 2) {
    for (const QueryTerm& term : query.terms) single_terms.push_back({term});
  }
  RowBytes row_bytes(query.terms);
  for (const SiteArea* area : chosen) {
    AreaOutcome& result = outcome.areas.emplace_back();
    result.area = area;
    const std::string path = AreaListingPath(site_file, area->listing);
    auto skip = [&](std::string reason) {
      outcome.total -= result.matches;
      result.matches = 0;
      result.shown.clear();
      result.skipped = true;
      result.reason = "area " + area->id + ": " + std::move(reason);
    };
    if (over_budget) {
      skip("not searched: the listings read reached max_bytes");
      outcome.limit_reached = true;
      continue;
    }
    // Unconfined, the existence test would take them as wildcards.
    if (HasWildcard(path)) {
      skip("listing " + path + " refused: \"*\" and \"?\" name no file");
      continue;
    }
    ListingOpening opening = policy.OpenListing(path);
    if (!opening.verdict.there()) {
      skip(AbsenceLine(opening.verdict));
      continue;
    }
    if (opening.error == 0) result.stamp = opening.file.stamp();
    RowCollector rows(*area, query, outcome.total, result, sorted ? &*sorted : nullptr,
                      single_terms, row_bytes);
    ListingRead read;
    auto read_live = [&](RowCollector& sink) {
      opening.file.StopAfter(site.max_bytes - bytes_read);
      read = ReadListing(io, opening.file, sink);
      bytes_read += opening.file.bytes_read();
      over_budget = opening.file.past_limit();
    };
    const index::IndexedArea* indexed =
        opening.error == 0 ? IndexedArea(index, *area, opening.file) : nullptr;
    if (indexed != nullptr) {
      // From the index, as the live read below would give it: the rows it may narrow to are
      // judged alike, and the listing counts against max_bytes as if it were read.
      TakeHeadLines(indexed->head, rows);
      bytes_read += indexed->identity.stamp.size;
      over_budget = bytes_read > site.max_bytes;
      read.rows = static_cast<std::size_t>(indexed->row_count);
      if (over_budget || read.rows == 0 ||
          index->Candidates(*indexed, query, !single_terms.empty() && outcome.total == 0, rows)) {
        opening.file.Close();
      } else {
        // An index that fails on the way is as none from here on. The areas before keep
        // their answers; this one's rows from it are taken back, and it and the rest are
        // read live, this one from the file already open.
        outcome.index_failure = index->failure();
        index = nullptr;
        bytes_read -= indexed->identity.stamp.size;
        outcome.total -= result.matches;
        if (sorted) sorted->EndArea(false);
        result = AreaOutcome();
        result.area = area;
        result.stamp = opening.file.stamp();
        RowCollector live(*area, query, outcome.total, result, sorted ? &*sorted : nullptr,
                          single_terms, row_bytes);
        read_live(live);
      }
    } else if (opening.error == 0) {
      read_live(rows);
    }
    const int error = opening.error != 0 ? opening.error : read.error.number;
    const bool passed_over = over_budget || error != 0 || read.rows == 0;
    if (sorted) sorted->EndArea(!passed_over);
    if (over_budget) {
      skip("not searched: the listings read reached max_bytes");
      outcome.limit_reached = true;
    } else if (error != 0) {
      skip("listing " + path + " cannot be read: " + ErrorText(error));
    } else if (read.rows == 0) {
      skip("listing " + path + " has no rows");
    }
  }
  if (sorted) outcome.sorted = sorted->Take(first_shown, first_shown + kResultsPerPage);
  if (!single_terms.empty() && outcome.total == 0) {
    outcome.term_counts.assign(single_terms.size(), 0);
    for (const AreaOutcome& area : outcome.areas) {
      if (area.skipped) continue;
      for (std::size_t i = 0; i < area.term_counts.size(); ++i) {
        outcome.term_counts[i] += area.term_counts[i];
      }
    }
  }
  return outcome;
}

}  // namespace areasearch::site
