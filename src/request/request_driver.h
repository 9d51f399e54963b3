#ifndef AREASEARCH_REQUEST_REQUEST_DRIVER_H_
#define AREASEARCH_REQUEST_REQUEST_DRIVER_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace areasearch {

// Handles one request from standard input to the page on standard output and
// ends the process; never returns.
[[noreturn]] void RunRequest(Platform& platform);

// The full path of the listing: RootDir, a backslash and the listing name,
// with every slash turned into a backslash.
std::string ComposeListingPath(std::string_view root_dir, std::string_view listing_name);

}  // namespace areasearch

#endif  // AREASEARCH_REQUEST_REQUEST_DRIVER_H_
