// areasearch-form: writes the search form of an area, with values that reach
// the program exactly as the operator gave them.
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

// Written as is by --help. The options it lists are those of kOptions, together with --help and
// --version, which ReadToolArguments answers itself.
constexpr std::string_view kUsage =
    "Usage: areasearch-form --title TITLE --listing FILE --base URL --dir DIR\n"
    "                       [--action URL] [--page [--site-search]] [--request TEXT]\n"
    "       areasearch-form --site SITEFILE [--action URL] [--page]\n"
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
    "  --dir DIR       the server directory of the listing page, relative to the\n"
    "                  program's working directory\n"
    "  --action URL    where the form posts (default /cgi-bin/areasearch)\n"
    "  --page          write a whole HTML page around the form, with a label for the\n"
    "                  text field and a link to the listing page (with --site: to\n"
    "                  every area's listing page)\n"
    "  --site-search   with --page: link site search too, a GET of the action URL\n"
    "                  (for a program run with AREASEARCH_SITE set)\n"
    "  --request TEXT  write instead the request line that a browser posts when a\n"
    "                  visitor searches for TEXT\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Values with bytes that a browser cannot bring to the program intact are refused\n"
    "(exit status 2). A directory with a \".\" or an absolute one gets a warning on\n"
    "standard error: the results page's links would not reach the files; the form is\n"
    "written all the same, with exit status 0. A site file\n"
    "with errors writes no form (exit status 2): each error is shown as\n"
    "SITEFILE:LINE: what is wrong.\n";

// A page that did not reach standard output whole is a failure.
int Write(areasearch::Platform& platform, std::string_view text) {
  // Any nonzero result from WriteToolOutput becomes exit code 2.
  return areasearch::WriteToolOutput(platform, text) == 0 ? 0 : 2;
}

// Notes begin with this name, and --help prints kUsage.
constexpr areasearch::ToolNames kTool = {"areasearch-form", kUsage};
// The first four are required.
constexpr areasearch::ToolOption kOptions[] = {{"--title", "a value"},
                                               {"--listing", "a value"},
                                               {"--base", "a value"},
                                               {"--dir", "a value"},
                                               {"--action", "a value"},
                                               {"--request", "a value"},
                                               {"--page"},
                                               {"--site-search"},
                                               {"--site", "a site file"}};
// Each enumerator is its option's index in kOptions and so in arguments.given. Run's ranges
// kTitle..kDir, kTitle..kAction and kTitle..kSite depend on this order, so the two lists change
// together.
enum Option { kTitle, kListing, kBase, kDir, kAction, kRequest, kPage, kSiteSearch, kSite };

// areasearch-form --site SITEFILE [--action URL] [--page]: the site-search form.
int RunSite(areasearch::Platform& platform, std::string_view site_path, std::string_view action,
            bool page) {
  // Every error line is noted with the tool's name before the run ends with 2, so no form is
  // written from a site file with errors.
  const areasearch::ToolSiteFile file = areasearch::ReadToolSiteFile(site_path);
  if (!file.error_lines.empty()) {
    for (const std::string& line : file.error_lines) platform.ShowNote("areasearch-form: " + line);
    return 2;
  }
  return Write(platform, areasearch::MakeSiteSearchForm(file.reading.site, action, page));
}

int Run(areasearch::Platform& platform, const std::vector<std::string_view>& args) {
  areasearch::ToolArguments arguments;
  // A returned code means the run ends there: after --help, --version or a command-line fault.
  if (const std::optional<int> code =
          areasearch::ReadToolArguments(platform, kTool, kOptions, args, arguments)) {
    return *code;
  }
  // Operands are refused, so a lone "-" or any argument after "--" ends the run with 2.
  if (!arguments.operands.empty()) {
    return areasearch::CommandLineFault(platform, kTool,
                                        "unknown argument " + std::string(arguments.operands[0]));
  }
  // --site switches to the site-search form. Every option before kSite except --action and --page
  // is refused, --site-search among them.
  if (const std::optional<std::string_view> site = arguments.given[kSite]) {
    for (std::size_t i = kTitle; i < kSite; ++i) {
      if (i != kAction && i != kPage && arguments.given[i]) {
        return areasearch::CommandLineFault(platform, kTool,
                                            "--site takes no other options than --action and "
                                            "--page, not " +
                                                std::string(kOptions[i].name));
      }
    }
    // An empty value, as from "--site=", names no file.
    if (site->empty())
      return areasearch::CommandLineFault(platform, kTool, "--site needs a site file");
    // Without --action the form posts to /cgi-bin/areasearch; --page only needs to be present.
    return RunSite(platform, *site, arguments.given[kAction].value_or("/cgi-bin/areasearch"),
                   arguments.given[kPage].has_value());
  }
  // kTitle to kDir are the four required options; one given with an empty value still counts as
  // given.
  for (std::size_t i = kTitle; i <= kDir; ++i) {
    if (!arguments.given[i]) {
      return areasearch::CommandLineFault(platform, kTool,
                                          std::string(kOptions[i].name) + " is required");
    }
  }
  areasearch::FormSettings settings;
  // values[i] lines up with the enum from kTitle to kAction, so the loop copies each option given
  // into its field. A field whose option was not given keeps its FormSettings value.
  std::string* const values[] = {&settings.title, &settings.listing, &settings.base, &settings.dir,
                                 &settings.action};
  for (std::size_t i = kTitle; i <= kAction; ++i) {
    if (arguments.given[i]) values[i]->assign(*arguments.given[i]);
  }
  settings.page = arguments.given[kPage].has_value();
  settings.site_search = arguments.given[kSiteSearch].has_value();
  // --site-search without --page is a command-line fault, exit 2.
  if (settings.site_search && !settings.page) {
    return areasearch::CommandLineFault(platform, kTool, "--site-search goes with --page");
  }
  const std::optional<std::string_view> request_target = arguments.given[kRequest];
  // Checked before either output, so --request is refused for the same values the form would
  // refuse; each problem gets its own note.
  std::vector<std::string> problems = areasearch::SearchFormProblems(settings);
  if (!problems.empty()) {
    for (const std::string& problem : problems) platform.ShowNote("areasearch-form: " + problem);
    return 2;
  }
  if (request_target) {
    std::vector<areasearch::FormField> fields = areasearch::SearchFormFields(settings);
    // The search text goes into the first of the fields SearchFormFields gives; the others keep
    // the settings' values.
    fields[0].value.assign(*request_target);
    return Write(platform, areasearch::BrowserRequest(fields));
  }
  // The warnings are noted after the form is written and leave its exit code as it is: 0 when the
  // form was written whole, else 2.
  const int code = Write(platform, areasearch::MakeSearchForm(settings));
  // The form works as written; the warnings say where its result links fail.
  for (const std::string& warning : areasearch::SearchFormWarnings(settings)) {
    platform.ShowNote("areasearch-form: warning: " + warning);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is left out; each argument is viewed in place, not copied.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return Run(areasearch::SystemPlatform(), args);
}
