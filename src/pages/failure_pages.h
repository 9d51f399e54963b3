#ifndef AREASEARCH_PAGES_FAILURE_PAGES_H_
#define AREASEARCH_PAGES_FAILURE_PAGES_H_

#include <string_view>

#include "catalogue/file_obj.h"
#include "catalogue/found_rows.h"
#include "text/text_io.h"

namespace areasearch {

// Each page writes its lines and releases `found`; returns the first output
// error, at its check site (none: the run ends with exit code 0).
IoError WriteErrorPage(TextIo& io, TFileObjList& found);
IoError WriteNotFoundPage(TextIo& io, std::string_view search_target, std::string_view area_title,
                          TFileObjList& found);
IoError WriteErrorPage(TextIo& io, FoundRows& found);
IoError WriteNotFoundPage(TextIo& io, std::string_view search_target, std::string_view area_title,
                          FoundRows& found);

}  // namespace areasearch

#endif  // AREASEARCH_PAGES_FAILURE_PAGES_H_
