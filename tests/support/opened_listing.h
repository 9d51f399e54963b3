#ifndef AREASEARCH_TESTS_SUPPORT_OPENED_LISTING_H_
#define AREASEARCH_TESTS_SUPPORT_OPENED_LISTING_H_

#include <cstddef>
#include <string_view>

#include "catalogue/file_obj.h"
#include "catalogue/listing_reader.h"
#include "platform/access_policy.h"
#include "search/description_search.h"
#include "text/text_io.h"

namespace areasearch::testing {

// The rows of the page at `path`, opened as the program opens it
// (AccessPolicy::OpenListing), read into `list` by LoadAllFiles; 0 when the
// policy does not open it.
inline std::size_t LoadPage(AccessPolicy& policy, TextIo& io, TFileObjList& list,
                            std::string_view path, ListingObserver* observer = nullptr) {
  ListingFile file = policy.OpenListing(path).file;
  if (!file.is_open()) return 0;
  return LoadAllFiles(io, file, list, observer).rows;
}

// SearchListing of the page at `path`, opened as the program opens it; 0 when
// the policy does not open it.
inline std::size_t SearchPage(AccessPolicy& policy, TextIo& io, std::string_view path,
                              std::string_view target, TFileObjList& found) {
  ListingFile file = policy.OpenListing(path).file;
  if (!file.is_open()) return 0;
  return SearchListing(io, file, target, found).rows;
}

}  // namespace areasearch::testing

#endif  // AREASEARCH_TESTS_SUPPORT_OPENED_LISTING_H_
