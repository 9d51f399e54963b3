#ifndef AREASEARCH_TOOLS_CHECK_LISTING_VERDICT_H_
#define AREASEARCH_TOOLS_CHECK_LISTING_VERDICT_H_

#include <string>
#include <string_view>

#include "platform/access_policy.h"

namespace areasearch {

// What the search's existence test makes of a listing path.
struct ExistenceVerdict {
  bool there = true;
  // False when the path names nothing that can be read as a page (no file, a
  // directory): the check reports an error instead of a warning.
  bool readable = true;
  std::string kind;  // of the warning, when there is something but it is refused
  std::string reason;
};

// Why the search does not take the page, in the words of the check for the
// program's own verdict (AccessPolicy::OpenListing).
ExistenceVerdict JudgeExistence(const ListingVerdict& verdict);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_LISTING_VERDICT_H_
