#include "tools/check/listing_check.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/file_obj.h"
#include "catalogue/listing_reader.h"
#include "pages/results_page.h"
#include "platform/directory.h"
#include "request/request_driver.h"
#include "site/url.h"
#include "text/failure.h"
#include "text/text_io.h"
#include "tools/check/checking_platform.h"
#include "tools/check/listing_verdict.h"
#include "tools/check/pitfall_rules.h"
#include "tools/check/quoted_text.h"
#include "tools/check/requested_file.h"
#include "tools/check/site_rows.h"
#include "tools/unfound_rows.h"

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

// The failure report's message for an input/output error, as the search
// writes it: its words, or "I/O error" and the number, then a period.
std::string FailureMessage(int error) {
  const std::string_view words = IoErrorWords(error);
  return (words.empty() ? "I/O error " + std::to_string(error) : std::string(words)) + ".";
}

// True when `bytes` hold anything but blanks.
bool HoldsText(std::string_view bytes) {
  return bytes.find_first_not_of(" \t") != std::string_view::npos;
}

// The URL that a browser makes of the results page's link (the link base,
// "/" and a Name as the listing page writes it) against the form's base URL;
// nothing when it makes none that it follows.
std::optional<std::string> LinkUrl(std::string_view base_url, std::string_view link_base,
                                   std::string_view name) {
  return ResolveLink(base_url,
                     std::string(link_base) + std::string(kLinkSeparator) + AttributeText(name));
}

// LinkUrl for a message: quoted, or "no URL".
std::string ShownUrl(std::string_view base_url, std::string_view link_base, std::string_view name) {
  const std::optional<std::string> url = LinkUrl(base_url, link_base, name);
  return url ? Quoted(*url) : std::string("no URL");
}

// Notes where a browser takes the results page's links when the listing
// path is absolute: the check finds the files on disk, but a visitor's
// browser resolves each link against the form's base URL.
void NoteLinkUrls(std::string_view link_base, const CheckOptions& options, ListingReport& report) {
  const std::string link = std::string(link_base) + std::string(kLinkSeparator) + "NAME";
  if (link_base.size() > 1 && link_base[1] == ':') {
    report.notes.push_back(ListingWarning{
        0, "link-url",
        "the results page links each row to " + Quoted(link) +
            ", which a browser reads as a URL "
            "of the scheme \"" +
            std::string(link_base.substr(0, 1)) +
            ":\" and cannot follow; give the form a directory relative to the program's working "
            "directory (the document root, for most servers)"});
  } else if (!link_base.empty() && (link_base[0] == '\\' || link_base[0] == '/')) {
    std::string url = link;
    std::replace(url.begin(), url.end(), '\\', '/');
    const std::string where = options.base_url
                                  ? "asks for as " + ShownUrl(*options.base_url, link_base, "NAME")
                                  : "reads as " + Quoted(url) + " on the base URL's host";
    report.notes.push_back(ListingWarning{
        0, "link-url",
        "the results page links each row to " + Quoted(link) + ", which a browser " + where +
            " (it takes \"\\\" for \"/\"), not as the file's place on "
            "disk: a visitor gets \"404 Not Found\" unless the web server serves that path; give "
            "the form a directory relative to the program's working directory (the document root, "
            "for most servers)"});
  }
}

// Gives each line-feed warning the command that ends every line of the page in CR LF.
void AddLineEndCommand(std::string_view path, std::vector<ListingWarning>& warnings) {
  std::string quoted = "'";
  for (const char c : path) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  for (ListingWarning& warning : warnings) {
    if (warning.kind != "line-feed") continue;
    warning.message += "; end every line in CR LF with: sed -i 's/\\r*$/\\r/' " + quoted;
  }
}

// Checks that each row's link reaches a file, and that the cells keep the
// row's texts; `lines` and `entries` are the page's rows in page order.
void CheckRows(Platform& platform, std::string_view path, const CheckOptions& options,
               const std::vector<RowLines>& lines, const TFileObjList& entries,
               ListingReport& report) {
  const std::string composed = ComposedPath(path);
  const std::string link_base = LinkBase(composed);
  NoteLinkUrls(link_base, options, report);
  const std::size_t name_start = composed.find_last_of('\\') + 1;
  if (link_base.size() < name_start) {
    // Cut before its first byte, the link base leaves each link a path on
    // the base URL's host.
    const std::string browser_url =
        options.base_url
            ? " (a browser asks for " + ShownUrl(*options.base_url, link_base, "NAME") + ")"
        : link_base.empty() ? " (a browser asks the base URL's host for \"/NAME\", at the top "
                              "of the site)"
                            : std::string();
    report.warnings.push_back(ListingWarning{
        0, "dot-in-directory",
        "the first \".\" of the listing path stands in its directory " +
            Quoted(std::string_view(composed).substr(0, name_start - 1)) +
            ": the results page cuts the link base there, so every row links to " +
            Quoted(link_base + std::string(kLinkSeparator) + "NAME") + browser_url +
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
    // The row-on-one-line warning says what went wrong with such a row.
    if (row_lines.cells_on_anchor_line) continue;
    if (CheckAnchorTarget(row_lines, &entry, report.warnings)) continue;
    if (row_lines.target.find(' ') != std::string::npos) {
      std::string escaped = row_lines.target;
      for (std::size_t at = escaped.find(' '); at != std::string::npos;
           at = escaped.find(' ', at + 3)) {
        escaped.replace(at, 1, "%20");
      }
      report.warnings.push_back(ListingWarning{
          row.line, "blank-in-link",
          "the link target " + Quoted(row_lines.target) +
              " holds a blank: the search splits a row's target, date and size at blanks, so "
              "what follows the blank moves into Date and Size (the results show Name " +
              Quoted(entry.Name) + ", Date " + Quoted(entry.Date) + ", Size " + Quoted(entry.Size) +
              "); write each blank of the target as %20 (" + Quoted(escaped) + ")"});
      continue;
    }
    if (CheckRowTexts(row_lines, entry, row.link, reaches, report.warnings)) continue;
    if (reaches) continue;
    ++missing;
    if (!dir_there) continue;
    const std::size_t first_slash = row_lines.target.find('/');
    const std::size_t last_slash = row_lines.target.rfind('/');
    const std::string subfolder =
        first_slash != last_slash
            ? "; the results link only the part of the target after its last \"/\", so a file "
              "in a subfolder (" +
                  Quoted(std::string_view(row_lines.target).substr(0, last_slash + 1)) +
                  ") is not reached: put it directly into the directory the results link"
            : std::string();
    report.warnings.push_back(ListingWarning{
        row.line, "no-file",
        "the results page links this row to " + Quoted(row.link) + ", but no file " +
            Quoted(requested) + " stands " + where +
            ": a visitor who follows the link gets \"404 Not Found\"; put the file there" +
            (own_dir ? ", or name the directory that holds the files with --files" : "") +
            subfolder});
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
  report.shows_urls = options.base_url.has_value();
  const SiteArea* const area = options.site_area;
  if (area != nullptr) {
    report.area = area->id;
    report.area_line = area->line;
  }
  // What a visitor meets when the page cannot be opened.
  const std::string_view visitors =
      area != nullptr ? "site search passes the area over, and its visitors read that the area "
                        "could not be searched"
                      : "every visitor gets the failure report";
  CheckingPlatform platform(system);
  // The search's own rules over what the reader is given, as in the program:
  // one judgement, and the page it lets be read opened.
  AccessPolicy policy(platform);
  ListingOpening opening = policy.OpenListing(path);
  ExistenceVerdict verdict = JudgeExistence(opening.verdict);
  if (!verdict.there) {
    if (verdict.readable) {
      report.warnings.push_back(ListingWarning{0, verdict.kind, verdict.reason});
    } else {
      report.readable = false;
      report.error = verdict.reason;
    }
    return report;
  }
  // The page cannot be read: what the search answers instead.
  const auto unreadable = [&](std::string error) {
    report.readable = false;
    report.error = std::move(error);
    report.warnings.clear();
    return report;
  };
  if (opening.error == kAccessDeniedError) {
    // The words every tool uses for a file it may not open, then the search's own.
    return unreadable(area != nullptr
                          ? "permission denied (" + std::string(visitors) + ")"
                          : "permission denied (the search answers with its failure report: \"" +
                                FailureMessage(opening.error) + "\")");
  }
  if (opening.error != 0) return unreadable(FailureMessage(opening.error));
  const std::string too_large =
      "the page holds more than " + std::to_string(CheckingPlatform::kMaxPageBytes >> 20) +
      " MiB, more than areasearch-check reads; check a part of it, cut at a \"<TR>\" line";
  // Refused before the reader makes room for it.
  if (opening.file.SizeHint() > CheckingPlatform::kMaxPageBytes) return unreadable(too_large);

  if (const std::optional<ClosedToOthers> closed = FirstClosedToOthers(path)) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", closed->mode);
    report.warnings.push_back(ListingWarning{
        0, "closed-to-others",
        (closed->is_directory
             ? "other users cannot search the directory " + Quoted(closed->path) +
                   " on the way to the page (mode " + mode + ")"
             : "other users cannot read the page (mode " + std::string(mode) + ")") +
            ": the web server usually runs as another account (www-data, nobody), which "
            "cannot open it, so " +
            std::string(visitors) + "; allow it with chmod " +
            (closed->is_directory ? "o+x " : "o+r ") + closed->path});
  }

  TextIo io(policy);
  TFileObjList entries;
  PitfallObserver observer(report.warnings);
  opening.file.StopAfter(CheckingPlatform::kMaxPageBytes);
  const ListingRead read = LoadAllFiles(io, opening.file, entries, &observer);
  if (opening.file.past_limit()) return unreadable(too_large);
  if (read.error) return unreadable(FailureMessage(read.error.number));
  observer.Finish();
  AddLineEndCommand(path, report.warnings);
  if (platform.end_marker_at) {
    CheckEndMarker(platform.returns_before_end_marker,
                   platform.given - *platform.end_marker_at - 1 + platform.unread, report.warnings);
  }

  const std::string link_base = LinkBase(ComposedPath(path));
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    const TFileObj& entry = entries.Object(i);
    CheckedRow row;
    row.line = i < observer.rows().size() ? observer.rows()[i].anchor : 0;
    row.name = entry.Name;
    row.date = entry.Date;
    row.size = entry.Size;
    row.link = link_base;
    row.link += kLinkSeparator;
    row.link += entry.Name;
    if (options.base_url) row.url = LinkUrl(*options.base_url, link_base, entry.Name);
    row.description_lines = entry.Desc.Count();
    // The row-on-one-line warning says already why such a row has no text.
    const bool one_line = i < observer.rows().size() && (observer.rows()[i].cells_on_anchor_line ||
                                                         observer.rows()[i].size_missing);
    if (!HoldsText(entry.Desc.Bytes()) && !one_line) {
      report.warnings.push_back(ListingWarning{
          row.line, "no-description",
          "this row has no description text that the search reads, and " +
              std::string(kUnfoundRow) +
              "; describe the file on the lines after \"<TD ALIGN=LEFT>\" (for a page that "
              "areasearch-listing writes, in the FILES.BBS or DESCRIPT.ION beside the files)"});
    }
    report.rows.push_back(std::move(row));
  }
  if (area != nullptr) {
    for (const RowLines& lines : observer.rows()) {
      if (!lines.cells_on_anchor_line) CheckAnchorTarget(lines, nullptr, report.warnings);
    }
    CheckSiteRows(system, path, *area, options.document_root, report);
  } else {
    CheckRows(platform, path, options, observer.rows(), entries, report);
  }
  // Page-wide warnings first, then in line order.
  const auto by_line = [](const ListingWarning& a, const ListingWarning& b) {
    return a.line < b.line;
  };
  std::stable_sort(report.warnings.begin(), report.warnings.end(), by_line);
  std::stable_sort(report.notes.begin(), report.notes.end(), by_line);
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
