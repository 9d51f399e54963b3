/*
 * Asks AccessPolicy::JudgeListing about a path and turns its ListingAbsence into an
 * ExistenceVerdict that carries a kind and a sentence for the operator.
 */
#include "tools/listing_verdict.h"

#include "platform/access_policy.h"

namespace areasearch {
namespace {

// Every refusal is built here with the first flag false, the second true, a kind and a reason; the
// missing and directory cases build theirs directly, with the second flag false and no kind.
ExistenceVerdict Refused(std::string kind, std::string reason) {
  return ExistenceVerdict{false, true, std::move(kind), std::move(reason)};
}

}  // namespace

// The verdict is the program's own (AccessPolicy::JudgeListing); only its
// words for the operator are the check's.
ExistenceVerdict JudgeExistence(Platform& platform, std::string_view path) {
  AccessPolicy policy(platform);
  const ListingVerdict verdict = policy.JudgeListing(path);
  switch (verdict.absence) {
    case ListingAbsence::kThere:
      // A page that is there gets a default verdict.
      return ExistenceVerdict{};
    case ListingAbsence::kMissing:
      return ExistenceVerdict{false, false, "", "no file stands at this path"};
    case ListingAbsence::kDirectory:
      return ExistenceVerdict{false, false, "", "this path names a directory"};
    case ListingAbsence::kOutsideRoot:
      return Refused("outside-root", "the page lies outside the allowed root " + verdict.root +
                                         " (AREASEARCH_ROOT, else DOCUMENT_ROOT): the search "
                                         "refuses it; give the path of a page inside the root");
    case ListingAbsence::kUnresolvable:
    case ListingAbsence::kWildcard:
    case ListingAbsence::kNoRoot:
      // Unresolvable, wildcard and no-root paths share the outside-root kind; the opening words of
      // their message come from AbsenceLine.
      return Refused("outside-root", AbsenceLine(verdict) +
                                         " (AREASEARCH_ROOT, else DOCUMENT_ROOT): the search "
                                         "refuses it; give the path of a page inside the root");
    case ListingAbsence::kNotRegularFile:
      return Refused("not-a-file",
                     "this path names no regular file (a FIFO, a device or a socket): the search "
                     "refuses it");
    case ListingAbsence::kTooLong:
      return Refused("path-length", "the path is " + std::to_string(verdict.path.size()) +
                                        " bytes long: the search refuses paths longer than " +
                                        std::to_string(kMaxListingPath) +
                                        " bytes, so it never reads this page");
    case ListingAbsence::kFileTime:
      return Refused("file-time",
                     "the page's time of last change lies in the year " +
                         std::to_string(verdict.local_year) + ", outside " +
                         std::to_string(kFirstListingYear) + " to " +
                         std::to_string(kLastListingYear) +
                         ": the search refuses the page (give it a current time, e.g. with "
                         "touch)");
  }
  // Reached only for a ListingAbsence value the switch does not list, which gets the same default
  // verdict as a page that is there.
  return ExistenceVerdict{};
}

}  // namespace areasearch
