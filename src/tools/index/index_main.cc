// areasearch-index: writes the index of a site file's areas that site search reads in place
// of the listings that have not changed since.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tools/command_line.h"
#include "tools/index/site_indexing.h"
#include "tools/tool_output.h"

namespace {

// The help text; kTool hands it, with the tool's name, to the shared command-line reading and
// fault messages.
constexpr std::string_view kUsage =
    "Usage: areasearch-index SITEFILE\n"
    "Reads every area's listing page that the site file SITEFILE names, as site search\n"
    "reads it, and writes the index file that its `index` setting names: a new file\n"
    "beside it, renamed over it when it is whole, so that a running search keeps the\n"
    "one it opened. Site search answers each area whose listing has not changed since\n"
    "from the index, and reads the others. Run it after each upload of listings.\n"
    "\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Writes one line to standard output: the index, its areas and rows. An area whose\n"
    "listing is missing, cannot be read, or changes while it is read is left out, with a\n"
    "line on standard error (exit status 1); site search reads it live. A site file\n"
    "with errors, one without an `index` setting, or an index that cannot be written:\n"
    "exit status 2.\n";

constexpr areasearch::ToolNames kTool = {"areasearch-index", kUsage};

// The progress line on a terminal: rewritten in place, cleared at the end.
void ShowProgress(const areasearch::IndexProgress& at) {
  // The leading "\r" puts each update at the start of the same line, so it overwrites the one
  // before.
  std::fprintf(stderr, "\rareasearch-index: area %zu of %zu, %zu rows ", at.area, at.areas,
               at.rows);
  std::fflush(stderr);
}

int Run(areasearch::Platform& platform, const std::vector<std::string_view>& args) {
  areasearch::ToolArguments arguments;
  // A returned code ends the run at once, as for --help or --version; otherwise the operands are
  // filled in.
  if (const std::optional<int> code =
          areasearch::ReadToolArguments(platform, kTool, {}, args, arguments)) {
    return *code;
  }
  // Exactly one operand is accepted, with a separate message for none and for several.
  if (arguments.operands.size() != 1) {
    return areasearch::CommandLineFault(
        platform, kTool,
        arguments.operands.empty() ? "a site file is needed" : "one site file at a time");
  }
  // Progress is shown only on a terminal, so error output sent to a file holds no carriage
  // returns.
  const bool terminal = platform.StandardErrorIsTerminal();
  const areasearch::IndexRunResult result = areasearch::IndexSite(
      platform, arguments.operands[0],
      terminal ? std::function<void(const areasearch::IndexProgress&)>(ShowProgress) : nullptr);
  if (terminal) {
    // "\r" and the erase-to-end-of-line sequence clear the progress line before any note is
    // written below it.
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
  }
  for (const std::string& note : result.notes) platform.ShowNote("areasearch-index: " + note);
  // A failed write of the summary makes the run fail with 2, even when every area was indexed.
  if (!result.summary.empty() && areasearch::WriteToolOutput(platform, result.summary) != 0) {
    return 2;
  }
  // IndexSite's own code: 0 when every area was indexed, 1 when some were left out, 2 when the run
  // failed.
  return result.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return Run(areasearch::SystemPlatform(), args);
}
