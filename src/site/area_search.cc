#include "site/area_search.h"

#include <algorithm>
#include <string_view>

#include "catalogue/listing_reader.h"
#include "platform/platform_wrapper.h"
#include "site/references.h"
#include "site/row_prefilter.h"
#include "site/row_text.h"
#include "site/shown_bounds.h"
#include "site/url.h"
#include "text/text_io.h"

namespace areasearch::site {
namespace {

// The platform the listings are read through: it counts the bytes read
// against the request's budget, and turns a failed open or read into the end
// of the data, remembering the error, so that the area is passed over
// instead of ending the run.
class AreaReadingPlatform final : public PlatformWrapper {
 public:
  AreaReadingPlatform(Platform& target, std::uint64_t budget)
      : PlatformWrapper(target), budget_(budget) {}

  OpenResult OpenForReading(std::string_view path) override {
    return Opened(PlatformWrapper::OpenForReading(path));
  }
  OpenResult OpenBeneath(std::string_view root, std::string_view below) override {
    return Opened(PlatformWrapper::OpenBeneath(root, below));
  }
  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    if (handle == kFailedHandle || error_ != 0 || over_budget_) return {0, 0};
    if (read_ >= budget_) {
      over_budget_ = true;
      return {0, 0};
    }
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, budget_ - read_ + 1));
    ReadResult result = PlatformWrapper::ReadFile(handle, buffer, size);
    if (result.error != 0) {
      error_ = result.error;
      return {0, 0};
    }
    read_ += result.count;
    if (read_ > budget_) {
      over_budget_ = true;
      return {0, 0};
    }
    return result;
  }
  std::uint64_t FileSize(Handle handle) override {
    return handle == kFailedHandle ? 0 : PlatformWrapper::FileSize(handle);
  }
  int CloseFile(Handle handle) override {
    return handle == kFailedHandle ? 0 : PlatformWrapper::CloseFile(handle);
  }

  // Starts an area: its errors are its own.
  void StartArea() { error_ = 0; }
  int error() const { return error_; }
  bool over_budget() const { return over_budget_; }

 private:
  // Stands for a file that could not be opened: it reads as empty.
  static constexpr Handle kFailedHandle = -7;

  OpenResult Opened(OpenResult result) {
    if (result.error == 0) return result;
    error_ = result.error;
    return {kFailedHandle, 0, FileKind::kRegularFile};
  }

  std::uint64_t budget_;
  std::uint64_t read_ = 0;
  int error_ = 0;
  bool over_budget_ = false;
};

// Takes each row the reader gives it: shows, folds and matches it, counts the matches, and
// keeps those on the page shown.
class RowCollector final : public EntrySink {
 public:
  RowCollector(const SiteArea& area, const SiteQuery& query, std::size_t& total,
               AreaOutcome& outcome)
      : area_(area),
        matcher_(query.terms, query.in),
        prefilter_(query.terms),
        total_(total),
        outcome_(outcome),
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

  void TakeHeadLine(std::string_view line) override {
    if (!base_href_) base_href_ = BaseHrefIn(line);
  }

  void TakeRow(ListingRow& row) override {
    raw_lines_.clear();
    raw_lines_.push_back(row.anchor_line);
    for (std::string_view line : row.description) raw_lines_.push_back(line);
    if (!prefilter_.MayMatch(raw_lines_, area_.charset)) return;
    builder_.StartRow(row.anchor_line, row.target, row.date, row.size, area_.charset, text_);
    for (std::string_view line : row.description) {
      builder_.AddDescriptionLine(line, area_.charset, text_);
    }
    if (!matcher_.Matches(text_)) return;
    const std::size_t index = total_++;
    ++outcome_.matches;
    if (index < shown_begin_ || index >= shown_end_) return;

    ShownRow shown;
    BoundAndMark(shown);
    if (!base_) base_ = LinkBase(area_.url, base_href_);
    std::string target;
    AppendDecodedReferences(row.target, target);
    // A link of kilobytes is no link a visitor follows: the name is shown without it.
    if (target.size() <= kShownLinkBytes) {
      shown.link = ResolveLink(*base_, target);
      if (shown.link && EscapedSize(*shown.link) > kShownLinkBytes) shown.link.reset();
    }
    outcome_.shown.push_back(std::move(shown));
  }

 private:
  const SiteArea& area_;
  RowMatcher matcher_;
  RowPrefilter prefilter_;
  std::size_t& total_;
  AreaOutcome& outcome_;
  const std::size_t shown_begin_;
  const std::size_t shown_end_;
  std::optional<std::string> base_href_;
  std::optional<std::string> base_;
  RowTextBuilder builder_;
  RowText text_;
  RowMarks marks_;
  RowText shown_text_;
  std::vector<std::string_view> raw_lines_;
};

bool HasWildcard(std::string_view path) { return path.find_first_of("*?") != std::string::npos; }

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

}  // namespace

bool SearchOutcome::AllSkipped() const {
  return std::all_of(areas.begin(), areas.end(), [](const AreaOutcome& a) { return a.skipped; });
}

std::string ListingPathOf(std::string_view site_file, std::string_view listing) {
  const bool absolute = listing.starts_with('/') || listing.starts_with('\\') ||
                        (listing.size() >= 2 && listing[1] == ':');
  const std::size_t slash = site_file.find_last_of("/\\");
  if (absolute || slash == std::string_view::npos) return std::string(listing);
  std::string path(site_file.substr(0, slash + 1));
  path.append(listing);
  return path;
}

SearchOutcome SearchAreas(Platform& platform, std::string_view site_file, const Site& site,
                          const std::vector<const SiteArea*>& chosen, const SiteQuery& query) {
  AreaReadingPlatform reading(platform, site.max_bytes);
  AccessPolicy policy(reading);
  TextIo io(policy);
  io.TurnOnConsoleSwitch();
  SearchOutcome outcome;
  for (const SiteArea* area : chosen) {
    AreaOutcome& result = outcome.areas.emplace_back();
    result.area = area;
    const std::string path = ListingPathOf(site_file, area->listing);
    auto skip = [&](std::string reason) {
      outcome.total -= result.matches;
      result.matches = 0;
      result.shown.clear();
      result.skipped = true;
      result.reason = "area " + area->id + ": " + std::move(reason);
    };
    if (reading.over_budget()) {
      skip("not searched: the listings read reached max_bytes");
      outcome.limit_reached = true;
      continue;
    }
    if (HasWildcard(path)) {
      skip("listing " + path + " refused: \"*\" and \"?\" name no file");
      continue;
    }
    const ListingVerdict verdict = policy.JudgeListing(path);
    if (!verdict.there()) {
      skip(AbsenceLine(verdict));
      continue;
    }
    reading.StartArea();
    RowCollector rows(*area, query, outcome.total, result);
    const std::size_t count = ReadListing(policy, io, path, rows).rows;
    if (reading.over_budget()) {
      skip("not searched: the listings read reached max_bytes");
      outcome.limit_reached = true;
    } else if (reading.error() != 0) {
      skip("listing " + path + " cannot be read: " + ErrorText(reading.error()));
    } else if (count == 0) {
      skip("listing " + path + " has no rows");
    }
  }
  return outcome;
}

}  // namespace areasearch::site
