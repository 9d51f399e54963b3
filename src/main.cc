#include "platform/platform.h"
#include "request/request_driver.h"
#include "request/version_run.h"
#include "site/site_request.h"

int main(int argc, char** argv) {
  areasearch::Platform& platform = areasearch::SystemPlatform();
  if (areasearch::IsVersionRun(platform, argc, argv)) {
    return areasearch::AnswerVersion(platform);
  }
  // Someone who starts the program at a terminal would otherwise wait in
  // silence; the page itself is the same either way.
  if (platform.StandardInputIsTerminal() && !areasearch::site::IsSiteRequest(platform)) {
    platform.ShowNote(
        "areasearch reads one line of url-encoded form data from standard input "
        "(search=...&area=...&listing=...&base=...&dir=...), then writes the page.");
  }
  areasearch::RunRequest(platform);
}
