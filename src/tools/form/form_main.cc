// areasearch-form: writes the search form of an area, with values that reach
// the program exactly as the operator gave them.
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tools/command_line.h"
#include "tools/form/search_form.h"
#include "tools/tool_output.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: areasearch-form --title TITLE --listing FILE --base URL --dir DIR\n"
    "                       [--action URL] [--page] [--request TEXT]\n"
    "Writes the HTML search form of a file area: a text field for the visitor and the\n"
    "area's title, listing page, base URL and server directory as hidden fields, in the\n"
    "order the program takes them.\n"
    "\n"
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
    "(exit status 2).\n";

// A page that did not reach standard output whole is a failure.
int Write(areasearch::Platform& platform, std::string_view text) {
  return areasearch::WriteToolOutput(platform, text) == 0 ? 0 : 2;
}

int Fail(areasearch::Platform& platform, const std::string& message) {
  platform.ShowNote("areasearch-form: " + message);
  return 2;
}

int Run(areasearch::Platform& platform, const std::vector<std::string_view>& args) {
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
