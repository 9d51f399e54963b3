#include "site/area_search.h"

#include <algorithm>
#include <string_view>

#include "catalogue/listing_reader.h"
#include "platform/platform_wrapper.h"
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

// Gathers each row's raw lines as the reader reads them, and takes the row
// when the reader hands it over.
class RowCollector final : public ListingObserver, public EntrySink {
 public:
  RowCollector(const Area& area, const SiteQuery& query, std::size_t& total, AreaOutcome& outcome)
      : area_(area), query_(query), total_(total), outcome_(outcome) {
    const std::size_t first = (static_cast<std::size_t>(query.page) - 1) * kResultsPerPage;
    shown_begin_ = first;
    shown_end_ = first + kResultsPerPage;
  }

  void LineRead(std::size_t, ListingLineRole role, std::string_view line) override {
    switch (role) {
      case ListingLineRole::kHead:
      case ListingLineRole::kTable:
        TakeHeadLine(line);
        break;
      case ListingLineRole::kAnchor:
        anchor_.assign(line);
        date_.clear();
        size_.clear();
        description_.clear();
        break;
      case ListingLineRole::kDate:
        date_.assign(line);
        break;
      case ListingLineRole::kSize:
        size_.assign(line);
        break;
      case ListingLineRole::kDescription:
        description_.emplace_back(line);
        break;
      default:
        break;
    }
  }

  void TakeEntry(std::string_view, RowDescription&) override { TakeRow(); }

 private:
  static constexpr std::string_view kBaseStart = "<BASE HREF=\"";

  void TakeHeadLine(std::string_view line) {
    if (base_ready_) return;
    const std::size_t at = line.find(kBaseStart);
    if (at == std::string_view::npos) {
      if (line.find("<TABLE") != std::string_view::npos) Base();
      return;
    }
    const std::size_t value = at + kBaseStart.size();
    const std::size_t close = line.find('"', value);
    base_href_.assign(
        line.substr(value, close == std::string_view::npos ? line.size() - value : close - value));
    base_ = ResolveBase(area_.url, base_href_);
    base_ready_ = true;
  }

  const std::string& Base() {
    if (!base_ready_) {
      base_ = area_.url;
      base_ready_ = true;
    }
    return base_;
  }

  void TakeRow() {
    const std::size_t first_quote = anchor_.find('"');
    const std::size_t second_quote =
        first_quote == std::string::npos ? std::string::npos : anchor_.find('"', first_quote + 1);
    const std::string_view target =
        second_quote == std::string::npos
            ? std::string_view()
            : std::string_view(anchor_).substr(first_quote + 1, second_quote - first_quote - 1);
    raw_lines_.clear();
    raw_lines_.emplace_back(anchor_);
    for (const std::string& line : description_) raw_lines_.emplace_back(line);
    if (!MayMatchRaw(query_.terms, raw_lines_)) return;
    std::string name = RowName(target, anchor_, area_.charset);
    std::vector<std::string> lines = DescriptionLines(description_, area_.charset);
    std::string joined;
    for (const std::string& line : lines) {
      if (!joined.empty()) joined += ' ';
      joined += line;
    }
    const bool want_name = query_.in != Field::kDesc;
    const bool want_desc = query_.in != Field::kName;
    const std::string folded_name = want_name ? FoldText(name) : std::string();
    const std::string folded_desc = want_desc ? FoldText(joined) : std::string();
    if (!Matches(query_.terms, folded_name, folded_desc, query_.in)) return;
    const std::size_t index = total_++;
    ++outcome_.matches;
    if (index < shown_begin_ || index >= shown_end_) return;

    ShownRow row;
    if (want_name) row.name_marks = MarkRanges(name, query_.terms);
    row.name = std::move(name);
    row.link = ResolveLink(Base(), target);
    row.date = CellText(date_, area_.charset);
    row.size = CellText(size_, area_.charset);
    if (want_desc) {
      // Marked on the lines as joined for matching, then cut at each line's end.
      const Marks marks = MarkRanges(joined, query_.terms);
      std::size_t offset = 0;
      for (const std::string& line : lines) {
        Marks in_line;
        for (const auto& [begin, end] : marks) {
          const std::size_t from = std::max(begin, offset);
          const std::size_t to = std::min(end, offset + line.size());
          if (from < to) in_line.emplace_back(from - offset, to - offset);
        }
        row.description_marks.push_back(std::move(in_line));
        offset += line.size() + 1;
      }
    } else {
      row.description_marks.resize(lines.size());
    }
    row.description = std::move(lines);
    outcome_.shown.push_back(std::move(row));
  }

  const Area& area_;
  const SiteQuery& query_;
  std::size_t& total_;
  AreaOutcome& outcome_;
  std::size_t shown_begin_;
  std::size_t shown_end_;
  bool base_ready_ = false;
  std::string base_href_;
  std::string base_;
  std::string anchor_;
  std::string date_;
  std::string size_;
  std::vector<std::string> description_;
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
                          const std::vector<const Area*>& chosen, const SiteQuery& query) {
  AreaReadingPlatform reading(platform, site.max_bytes);
  TextIo io(reading);
  io.TurnOnConsoleSwitch();
  SearchOutcome outcome;
  for (const Area* area : chosen) {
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
    const ListingVerdict verdict = io.policy().JudgeListing(path);
    if (!verdict.there()) {
      skip(AbsenceLine(verdict));
      continue;
    }
    reading.StartArea();
    RowCollector rows(*area, query, outcome.total, result);
    const std::size_t count = ReadListing(io, path, rows, &rows);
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
