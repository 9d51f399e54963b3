// areasearch-form: writes the search form of an area, with values that reach
// the program exactly as the operator gave them.
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tools/command_line.h"
#include "tools/form/search_form.h"
#include "tools/form/site_form.h"
#include "tools/site_file_reading.h"
#include "tools/tool_output.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: areasearch-form --title TITLE --listing FILE --base URL --dir DIR\n"
    "                       [--action URL] [--page] [--request TEXT]\n"
    "       areasearch-form --site SITEFILE [--action URL]\n"
    "Writes the HTML search form of a file area: a text field for the visitor and the\n"
    "area's title, listing page, base URL and server directory as hidden fields, in the\n"
    "order the program takes them. With --site, writes instead the site-search form of\n"
    "the site file SITEFILE: one search over every area it names, or over the one the\n"
    "visitor chooses.\n"
    "\n"
    "  --site SITEFILE the site file whose site-search form to write\n"
    "  --title TITLE   the area's display name\n"
    "  --listing FILE  the listing page's file name, within DIR\n"
    "  --base URL      the base URL against which the files' links are resolved\n"
    "  --dir DIR       the server directory of the listing page\n"
    "  --action URL    where the form posts (default /cgi-bin/areasearch)\n"
    "  --page          write a whole HTML page around the form\n"
    "  --request TEXT  write instead the request line that a browser posts when a\n"
    "                  visitor searches for TEXT\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Values with bytes that a browser cannot bring to the program intact are refused\n"
    "(exit status 2), and so is a site file with errors, each shown as\n"
    "SITEFILE:LINE: what is wrong.\n";

// A page that did not reach standard output whole is a failure.
int Write(areasearch::Platform& platform, std::string_view text) {
  return areasearch::WriteToolOutput(platform, text) == 0 ? 0 : 2;
}

int Fail(areasearch::Platform& platform, const std::string& message) {
  platform.ShowNote("areasearch-form: " + message);
  return 2;
}

// areasearch-form --site SITEFILE [--action URL]: the site-search form.
int RunSite(areasearch::Platform& platform, const std::vector<std::string_view>& args) {
  std::string_view site_path;
  std::string_view action = "/cgi-bin/areasearch";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help") return Write(platform, kUsage);
    if (arg == "--version") return Write(platform, "areasearch-form " AREASEARCH_VERSION "\n");
    if (arg != "--site" && arg != "--action") {
      return Fail(platform, "--site takes no other option than --action, not " + std::string(arg) +
                                " (see areasearch-form --help)");
    }
    if (i + 1 == args.size() || args[i + 1].empty()) {
      return Fail(platform, std::string(arg) + " needs a value");
    }
    (arg == "--site" ? site_path : action) = args[++i];
  }
  const areasearch::ToolSiteFile file = areasearch::ReadToolSiteFile(site_path);
  if (!file.error_lines.empty()) {
    for (const std::string& line : file.error_lines) platform.ShowNote("areasearch-form: " + line);
    return 2;
  }
  return Write(platform, areasearch::MakeSiteSearchForm(file.reading.site, action));
}

int Run(areasearch::Platform& platform, const std::vector<std::string_view>& args) {
  if (std::find(args.begin(), args.end(), "--site") != args.end()) return RunSite(platform, args);
  areasearch::FormSettings settings;
  std::optional<std::string> request_target;
  std::string target;
  // The first four are required.
  static constexpr std::string_view kNames[] = {"--title", "--listing", "--base",
                                                "--dir",   "--action",  "--request"};
  constexpr std::size_t kRequest = 5;
  std::string* const values[] = {&settings.title, &settings.listing, &settings.base,
                                 &settings.dir,   &settings.action,  &target};
  bool given[std::size(kNames)] = {};
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help") {
      return Write(platform, kUsage);
    }
    if (arg == "--version") {
      return Write(platform, "areasearch-form " AREASEARCH_VERSION "\n");
    }
    if (arg == "--page") {
      settings.page = true;
      continue;
    }
    const areasearch::TakenOption taken = areasearch::TakeValueOption(kNames, args, i);
    if (!taken.which) {
      return Fail(platform,
                  "unknown argument " + std::string(arg) + " (see areasearch-form --help)");
    }
    if (!taken.value) return Fail(platform, std::string(arg) + " needs a value");
    values[*taken.which]->assign(*taken.value);
    given[*taken.which] = true;
    if (*taken.which == kRequest) request_target = target;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    if (!given[i]) {
      return Fail(platform, std::string(kNames[i]) + " is required (see areasearch-form --help)");
    }
  }
  std::vector<std::string> problems = areasearch::SearchFormProblems(settings);
  if (!problems.empty()) {
    for (const std::string& problem : problems) platform.ShowNote("areasearch-form: " + problem);
    return 2;
  }
  if (request_target) {
    std::vector<areasearch::FormField> fields = areasearch::SearchFormFields(settings);
    fields[0].value = *request_target;
    return Write(platform, areasearch::BrowserRequest(fields));
  }
  return Write(platform, areasearch::MakeSearchForm(settings));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return Run(areasearch::SystemPlatform(), args);
}
