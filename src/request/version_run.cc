/*
 * Detects an operator's command-line version query outside any CGI run and answers it with one
 * line on standard output.
 */
#include "request/version_run.h"

#include <string_view>

namespace areasearch {

bool IsVersionRun(Platform& platform, int argc, const char* const* argv) {
  if (argc != 2 || std::string_view(argv[1]) != "--version") return false;
  return platform.EnvironmentValue("GATEWAY_INTERFACE").empty() &&
         platform.EnvironmentValue("REQUEST_METHOD").empty();
}

int AnswerVersion(Platform& platform) {
  constexpr std::string_view kLine = "areasearch " AREASEARCH_VERSION "\n";
  if (platform.WriteStandardOutput(kLine.data(), kLine.size()) != 0) return 1;
  // A failed flush also gives 1, since the buffered line may never have reached the output.
  return platform.FlushStandardOutput() == 0 ? 0 : 1;
}

}  // namespace areasearch
