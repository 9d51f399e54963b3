#include "tools/check/listing_check.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/file_obj.h"
#include "catalogue/listing_reader.h"
#include "pages/results_page.h"
#include "request/request_driver.h"
#include "text/text_io.h"
#include "tools/check/checking_platform.h"
#include "tools/check/listing_verdict.h"
#include "tools/check/pitfall_rules.h"
#include "tools/check/quoted_text.h"
#include "tools/check/requested_file.h"

namespace areasearch {
namespace {

// The listing path that the program composes from the form's directory and
// listing name, which `path` gives joined by a "/".
std::string ComposedPath(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string_view::npos) return std::string(path);
  return ComposeListingPath(path.substr(0, cut), path.substr(cut + 1));
}

// True when a file (not a directory) stands at `path`, as the program's
// platform finds paths. The allowed root plays no part: the web server, not
// the program, serves the files.
bool FileStandsAt(Platform& platform, std::string_view path) {
  std::optional<Platform::FoundEntry> entry = platform.FindFirst(path);
  return entry && entry->kind != Platform::FileKind::kDirectory;
}

bool DirectoryStandsAt(Platform& platform, std::string_view path) {
  std::optional<Platform::FoundEntry> entry = platform.FindFirst(path);
  return entry && entry->kind == Platform::FileKind::kDirectory;
}

// Checks that each row's link reaches a file, and that the cells keep the
// row's texts; `lines` and `entries` are the page's rows in page order.
void CheckRows(Platform& platform, std::string_view path, const CheckOptions& options,
               const std::vector<RowLines>& lines, const TFileObjList& entries,
               ListingReport& report) {
  const std::string composed = ComposedPath(path);
  const std::string link_base = LinkBase(composed);
  const std::size_t name_start = composed.find_last_of('\\') + 1;
  if (link_base.size() < name_start) {
    report.warnings.push_back(ListingWarning{
        0, "dot-in-directory",
        "the first \".\" of the listing path stands in its directory " +
            Quoted(std::string_view(composed).substr(0, name_start - 1)) +
            ": the results page cuts the link base there, so every row links to " +
            Quoted(link_base + std::string(kLinkSeparator) + "NAME") +
            ", which is not where the files are; give the form a directory without \".\""});
    if (options.files_dir.empty()) return;
  }
  const bool own_dir = options.files_dir.empty();
  const std::string files_dir = own_dir ? link_base : options.files_dir;
  const std::string where = own_dir
                                ? "in " + Quoted(files_dir) + ", where the results page links it"
                                : "in the directory given with --files, " + Quoted(files_dir);
  const bool dir_there = DirectoryStandsAt(platform, files_dir);
  std::size_t missing = 0;
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    const TFileObj& entry = entries.Object(i);
    CheckedRow& row = report.rows[i];
    const RowLines no_lines;
    const RowLines& row_lines = i < lines.size() ? lines[i] : no_lines;
    // The server is asked for the Name as the browser decodes it.
    const std::string requested = RequestedFileName(entry.Name);
    const std::string file = files_dir + (own_dir ? std::string(kLinkSeparator) : "/") + requested;
    const bool reaches = dir_there && !requested.empty() && FileStandsAt(platform, file);
    if (CheckRowTexts(row_lines, entry, row.link, reaches, report.warnings)) continue;
    if (reaches) continue;
    ++missing;
    if (!dir_there) continue;
    report.warnings.push_back(ListingWarning{
        row.line, "no-file",
        "the results page links this row to " + Quoted(row.link) + ", but no file " +
            Quoted(requested) + " stands " + where +
            ": a visitor who follows the link gets \"404 Not Found\"; put the file there" +
            (own_dir ? ", or name the directory that holds the files with --files" : "")});
  }
  if (!dir_there && missing > 0) {
    report.warnings.push_back(ListingWarning{
        0, "no-files-directory",
        "no directory " + Quoted(files_dir) + " stands " +
            (own_dir ? std::string("where the results page links the rows (the listing path "
                                   "up to its first \".\", then \"/\" and the Name)")
                     : std::string("where --files names it")) +
            ", so " + std::to_string(missing) + (missing == 1 ? " link reaches" : " links reach") +
            " no file and a visitor who follows one gets \"404 Not Found\"; put the files into " +
            (own_dir ? "a directory named like the listing page, beside it, or name the directory "
                       "that holds them with --files"
                     : "that directory")});
  }
}

}  // namespace

ListingReport CheckListing(Platform& system, std::string_view path, const CheckOptions& options) {
  ListingReport report;
  report.path.assign(path);
  CheckingPlatform platform(system);
  ExistenceVerdict verdict = JudgeExistence(platform, path);
  if (!verdict.there) {
    if (verdict.readable) {
      report.warnings.push_back(ListingWarning{0, verdict.kind, verdict.reason});
    } else {
      report.readable = false;
      report.error = verdict.reason;
    }
    return report;
  }

  TextIo io(platform);
  TFileObjList entries;
  PitfallObserver observer(report.warnings);
  try {
    LoadAllFiles(io, entries, path, &observer);
  } catch (const RunEnded&) {
    report.readable = false;
    report.error = platform.failure.empty() ? "the page cannot be read" : platform.failure;
    report.warnings.clear();
    return report;
  }
  if (!platform.notes.empty()) {
    // The file is there, yet the search's own test refused it: a page that
    // vanished meanwhile.
    report.warnings.push_back(ListingWarning{
        0, "refused", "the search does not take this page: \"" + platform.notes.front() + "\""});
    return report;
  }
  observer.Finish();
  CheckEndMarker(platform.given, platform.unread, report.warnings);

  const std::string link_base = LinkBase(ComposedPath(path));
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    const TFileObj& entry = entries.Object(i);
    CheckedRow row;
    row.line = i < observer.rows().size() ? observer.rows()[i].anchor : 0;
    row.Name = entry.Name;
    row.Date = entry.Date;
    row.Size = entry.Size;
    row.link = link_base;
    row.link += kLinkSeparator;
    row.link += entry.Name;
    row.description_lines = entry.Desc.Count();
    report.rows.push_back(std::move(row));
  }
  CheckRows(platform, path, options, observer.rows(), entries, report);
  // Page-wide warnings first, then in line order.
  std::stable_sort(
      report.warnings.begin(), report.warnings.end(),
      [](const ListingWarning& a, const ListingWarning& b) { return a.line < b.line; });
  return report;
}

int CheckExitCode(const std::vector<ListingReport>& reports) {
  int code = 0;
  for (const ListingReport& report : reports) {
    if (!report.readable) return 2;
    if (!report.warnings.empty()) code = 1;
  }
  return code;
}

}  // namespace areasearch
