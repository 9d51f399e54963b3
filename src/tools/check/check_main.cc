// areasearch-check: shows a site operator what the search sees in listing
// pages, and every pitfall that the reader passes over without a word.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "site/url.h"
#include "tools/check/check_printers.h"
#include "tools/check/index_coverage.h"
#include "tools/check/listing_check.h"
#include "tools/check/site_dates_check.h"
#include "tools/command_line.h"
#include "tools/site_file_reading.h"
#include "tools/tool_output.h"

namespace {

// Usage text handed to the command-line reader through kTool; the exit statuses it names are the
// ones Run and RunSite return.
constexpr std::string_view kUsage =
    "Usage: areasearch-check [--json | --summary] [--files DIR] [--base URL] LISTING...\n"
    "       areasearch-check [--json | --summary] [--document-root DIR] --site SITEFILE\n"
    "Reads each listing page exactly as a search reads it and prints what the search\n"
    "sees: the rows, with Name, Date, Size, the link the results page writes and the\n"
    "number of description lines, then a warning with its line number for every\n"
    "pitfall the search passes over. Give each LISTING as the form's directory, a \"/\"\n"
    "and the listing name, from the program's working directory.\n"
    "With --site, checks the site file SITEFILE of site search instead: it lists each\n"
    "of its errors as SITEFILE:LINE: what is wrong, then checks the listing page of\n"
    "every area it names, each row with the texts and the link site search shows,\n"
    "and warns of each link that reaches no file.\n"
    "\n"
    "  --site FILE           check the site file FILE and every area's listing page\n"
    "  --document-root DIR   with --site: the web server's document root, where the\n"
    "                        files of path links are looked for (by default: the\n"
    "                        root that each listing's place and its url imply)\n"
    "  --json                print one JSON document instead of text\n"
    "  --summary             print one line per page: its rows and warnings\n"
    "  --files DIR           look for the rows' files in DIR instead of where the\n"
    "                        links point\n"
    "  --base URL            the form's base URL: show the URL each row's link\n"
    "                        points to\n"
    "  --help                print this help and exit\n"
    "  --version             print the version and exit\n"
    "\n"
    "Exit status: 0 when every page is clean, 1 when there are warnings or the site\n"
    "file has errors, 2 when a page cannot be read (or holds more than 64 MiB) or the\n"
    "command line is wrong.\n";

constexpr areasearch::ToolNames kTool = {"areasearch-check", kUsage};
// Each entry's position is its index in arguments.given, so this order must match the Option enum.
// The entries with a second text are the ones whose values Run reads.
constexpr areasearch::ToolOption kOptions[] = {{"--json"},
                                               {"--files", "a directory"},
                                               {"--site", "a site file"},
                                               {"--base", "a URL"},
                                               {"--summary"},
                                               {"--document-root", "a directory"}};
// Indexes into arguments.given, in the order of kOptions.
enum Option { kJson, kFiles, kSite, kBase, kSummary, kDocumentRoot };

enum class Format { kText, kJson, kSummary };

// areasearch-check --site: the site file's errors, then every good area's listing page
// checked as a listing given on the command line is, with site search's texts and links.
int RunSite(areasearch::Platform& platform, std::string_view site_path,
            const areasearch::CheckOptions& given, Format format) {
  // The areas are checked even when the site file has error lines; those lines change only the
  // exit status and the output.
  const areasearch::ToolSiteFile file = areasearch::ReadToolSiteFile(site_path);
  std::vector<areasearch::ListingReport> reports;
  for (const areasearch::SiteArea& area : file.reading.site.areas) {
    // Each area gets its own copy, so that site_area points at that area alone. The pointer stays
    // valid while `file` lives, which is to the end of RunSite.
    areasearch::CheckOptions options = given;
    options.site_area = &area;
    reports.push_back(areasearch::CheckListing(
        platform, areasearch::AreaListingPath(site_path, area.listing), options));
    // The text printer's AreaOf names the page's site file from this.
    reports.back().site_file.assign(site_path);
  }
  // The dates of each area and the bytes of all listings against max_bytes.
  const areasearch::SiteDatesReport dates =
      areasearch::CheckSiteDates(platform, site_path, file.reading.site, reports);
  // A dates warning turns a clean 0 into 1 but never lowers a 2. Site-file errors then give 1
  // unless some page was unreadable: listings 0 with one error line gives 1, while listings 2
  // stays 2.
  int listings = areasearch::CheckExitCode(reports);
  if (dates.warned && listings == 0) listings = 1;
  const int code = file.error_lines.empty() || listings == 2 ? listings : 1;
  // What the index covers: for the operator, whatever the exit status.
  const areasearch::IndexCoverage coverage =
      areasearch::CheckIndexCoverage(platform, site_path, file.reading.site);
  std::string out;
  // The JSON document carries the site file's errors, the exit code and the coverage inside it.
  // The text forms list the error lines first instead.
  if (format == Format::kJson) {
    const areasearch::SiteFileFindings findings{std::string(site_path), file.reading.errors, code,
                                                &coverage};
    out = areasearch::FormatCheckJson(reports, &findings);
  } else {
    for (const std::string& line : file.error_lines) out.append(line).push_back('\n');
    if (!reports.empty()) {
      // Only the text form puts a blank line between the error lines and the pages; the summary
      // runs straight on.
      if (!out.empty() && format == Format::kText) out.push_back('\n');
      out.append(format == Format::kSummary ? areasearch::FormatCheckSummary(reports)
                                            : areasearch::FormatCheckText(reports));
    }
    // A summary keeps to one line a page: of the dates it shows only the warnings.
    bool first = true;
    // In the text form, the dates block and then the coverage block each start after one blank
    // line. That blank line is written only when its block has a line to show.
    for (const std::string& line : dates.lines) {
      if (format == Format::kSummary && line.find("warning: ") == std::string::npos) continue;
      if (first && format == Format::kText) out.push_back('\n');
      first = false;
      out.append(line).push_back('\n');
    }
    first = true;
    // Coverage lines are shown whole in the summary as well as in the text form.
    for (const std::string& line : areasearch::IndexCoverageLines(coverage)) {
      if (first && format == Format::kText) out.push_back('\n');
      first = false;
      out.append(line).push_back('\n');
    }
  }
  // A failed write gives 2 even when every page was clean.
  if (areasearch::WriteToolOutput(platform, out) != 0) return 2;
  return code;
}

// Reads the options and refuses combinations that cannot go together. It then checks either the
// site file's areas or the listings given as operands.
int Run(areasearch::Platform& platform, const std::vector<std::string_view>& args) {
  areasearch::ToolArguments arguments;
  // When the reader returns a code, Run stops there and returns that code unchanged.
  if (const std::optional<int> code =
          areasearch::ReadToolArguments(platform, kTool, kOptions, args, arguments)) {
    return *code;
  }
  const bool json = arguments.given[kJson].has_value();
  const bool summary = arguments.given[kSummary].has_value();
  if (json && summary) {
    return areasearch::CommandLineFault(platform, kTool, "give --json or --summary, not both");
  }
  const Format format = json ? Format::kJson : summary ? Format::kSummary : Format::kText;
  areasearch::CheckOptions options;
  if (const std::optional<std::string_view> files = arguments.given[kFiles]) {
    // An empty --files value must be refused, because an empty files_dir is how the --site check
    // below tells that --files was not given.
    if (files->empty())
      return areasearch::CommandLineFault(platform, kTool, "--files needs a directory");
    options.files_dir.assign(*files);
  }
  if (const std::optional<std::string_view> base = arguments.given[kBase]) {
    // The results page's links resolve against it as they stand in the page.
    if (!areasearch::ResolveLink(*base, "x")) {
      return areasearch::CommandLineFault(
          platform, kTool, "--base needs a path that begins with \"/\", or an http or https URL");
    }
    options.base_url.emplace(*base);
  }
  const std::vector<std::string_view>& paths = arguments.operands;
  if (const std::optional<std::string_view> site = arguments.given[kSite]) {
    if (site->empty())
      return areasearch::CommandLineFault(platform, kTool, "--site needs a site file");
    // --site checks the listings the site file names, so operands, --base and --files are refused
    // with it rather than ignored.
    if (!paths.empty() || options.base_url || !options.files_dir.empty()) {
      return areasearch::CommandLineFault(
          platform, kTool, "--site takes no listing pages, no --base and no --files");
    }
    // --document-root is read only here; given without --site it is a fault below.
    if (const std::optional<std::string_view> root = arguments.given[kDocumentRoot]) {
      if (root->empty()) {
        return areasearch::CommandLineFault(platform, kTool, "--document-root needs a directory");
      }
      options.document_root.emplace(*root);
    }
    return RunSite(platform, *site, options, format);
  }
  if (arguments.given[kDocumentRoot]) {
    return areasearch::CommandLineFault(platform, kTool, "--document-root goes with --site");
  }
  // Without --site, at least one operand is needed.
  if (paths.empty()) return areasearch::CommandLineFault(platform, kTool, "no listing page given");
  std::vector<areasearch::ListingReport> reports;
  // Each listing is checked on its own, in command-line order, and an unreadable one still yields
  // a report for the printers.
  for (std::string_view path : paths)
    reports.push_back(areasearch::CheckListing(platform, path, options));
  std::string out = format == Format::kJson      ? areasearch::FormatCheckJson(reports)
                    : format == Format::kSummary ? areasearch::FormatCheckSummary(reports)
                                                 : areasearch::FormatCheckText(reports);
  if (areasearch::WriteToolOutput(platform, out) != 0) return 2;
  // With no site file, the exit status follows the reports alone.
  return areasearch::CheckExitCode(reports);
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments after the program name, as views into argv, which outlives Run.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return Run(areasearch::SystemPlatform(), args);
}
