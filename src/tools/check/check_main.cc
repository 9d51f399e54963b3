// areasearch-check: shows a site operator what the search sees in listing
// pages, and every pitfall that the reader passes over without a word.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tools/check/check_printers.h"
#include "tools/check/listing_check.h"
#include "tools/command_line.h"
#include "tools/tool_output.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: areasearch-check [--json] [--files DIR] LISTING...\n"
    "Reads each listing page exactly as a search reads it and prints what the search\n"
    "sees: the rows, with Name, Date, Size, the link the results page writes and the\n"
    "number of description lines, then a warning with its line number for every\n"
    "pitfall the search passes over. Give each LISTING as the form's directory, a \"/\"\n"
    "and the listing name, from the program's working directory.\n"
    "\n"
    "  --json       print one JSON document instead of text\n"
    "  --files DIR  look for the rows' files in DIR instead of where the links point\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Exit status: 0 when every page is clean, 1 when there are warnings, 2 when a\n"
    "page cannot be read (or holds more than 64 MiB) or the command line is wrong.\n";

constexpr areasearch::ToolNames kTool = {"areasearch-check", kUsage};
constexpr areasearch::ToolOption kOptions[] = {{"--json"}, {"--files", "a directory"}};
enum Option { kJson, kFiles };

int Run(areasearch::Platform& platform, const std::vector<std::string_view>& args) {
  areasearch::ToolArguments arguments;
  if (const std::optional<int> code =
          areasearch::ReadToolArguments(platform, kTool, kOptions, args, arguments)) {
    return *code;
  }
  const bool json = arguments.given[kJson].has_value();
  areasearch::CheckOptions options;
  if (const std::optional<std::string_view> files = arguments.given[kFiles]) {
    if (files->empty())
      return areasearch::CommandLineFault(platform, kTool, "--files needs a directory");
    options.files_dir.assign(*files);
  }
  const std::vector<std::string_view>& paths = arguments.operands;
  if (paths.empty()) return areasearch::CommandLineFault(platform, kTool, "no listing page given");
  std::vector<areasearch::ListingReport> reports;
  for (std::string_view path : paths)
    reports.push_back(areasearch::CheckListing(platform, path, options));
  std::string out =
      json ? areasearch::FormatCheckJson(reports) : areasearch::FormatCheckText(reports);
  if (areasearch::WriteToolOutput(platform, out) != 0) return 2;
  return areasearch::CheckExitCode(reports);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return Run(areasearch::SystemPlatform(), args);
}
