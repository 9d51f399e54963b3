#include "platform/platform.h"
#include "request/request_driver.h"
#include "site/site_request.h"

int main() {
  areasearch::Platform& platform = areasearch::SystemPlatform();
  // Someone who starts the program at a terminal would otherwise wait in
  // silence; the page itself is the same either way.
  if (platform.StandardInputIsTerminal() && !areasearch::site::IsSiteRequest(platform)) {
    platform.ShowNote(
        "areasearch reads one line of url-encoded form data from standard input "
        "(search=...&area=...&listing=...&base=...&dir=...), then writes the page.");
  }
  areasearch::RunRequest(platform);
}
