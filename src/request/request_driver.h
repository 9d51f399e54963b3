#ifndef AREASEARCH_REQUEST_REQUEST_DRIVER_H_
#define AREASEARCH_REQUEST_REQUEST_DRIVER_H_

#include <string>

#include "catalogue/file_obj.h"
#include "platform/platform.h"
#include "request/form_decoder.h"
#include "text/text_file.h"
#include "text/text_io.h"

namespace areasearch {

// Everything one run keeps from its start to its end.
struct RunState {
  explicit RunState(Platform& platform) : io(platform) {}

  TextIo io;
  std::string RequestLine;
  FormValues form;
  std::string MatchCountText;
  TFileObjList FoundFiles;
  TTextFile ListingFile{TTextFile::Role::kNamedFile};
};

// Handles one request from standard input to the page on standard output and
// ends the process; never returns.
[[noreturn]] void RunRequest(Platform& platform);

// The full path of the listing: RootDir, a backslash and the listing name,
// with every slash turned into a backslash.
std::string ComposeListingPath(std::string_view root_dir, std::string_view listing_name);

}  // namespace areasearch

#endif  // AREASEARCH_REQUEST_REQUEST_DRIVER_H_
