/*
 * Turns the program's ListingVerdict, taken from AccessPolicy, into the ExistenceVerdict the check
 * reports. The kind and reason strings are the operator's words. kNone gives a default-constructed
 * verdict. A missing page or a directory gives a plain reason with both flags false and no kind.
 * Every other absence passes through Refused, which sets the second flag. Refused also appends the
 * line the program leaves in the error log, from AbsenceLine, so the operator can match the report
 * to the server log.
 */
#include "tools/check/listing_verdict.h"

#include <utility>

namespace areasearch {
namespace {

// A page the search refuses; the operator finds the program's own line for
// it in the server's error log.
ExistenceVerdict Refused(std::string kind, std::string reason, const ListingVerdict& verdict) {
  // `reason` is taken by value, so the log line is appended to this copy, quoted, before the copy
  // is moved into the result.
  reason += " (the line the program leaves in the error log: \"" + AbsenceLine(verdict) + "\")";
  return ExistenceVerdict{false, true, std::move(kind), std::move(reason)};
}

}  // namespace

// The verdict is the program's own (AccessPolicy::OpenListing); only its
// words for the operator are the check's.
ExistenceVerdict JudgeExistence(const ListingVerdict& verdict) {
  // Each reason is built from fields of the verdict that fit its case: the root, the path's length
  // or the page's local year.
  switch (verdict.absence) {
    case ListingAbsence::kNone:
      return ExistenceVerdict{};
    case ListingAbsence::kMissing:
      return ExistenceVerdict{false, false, "", "no file stands at this path"};
    case ListingAbsence::kDirectory:
      return ExistenceVerdict{false, false, "", "this path names a directory"};
    case ListingAbsence::kOutsideRoot:
      return Refused("outside-root",
                     "the page lies outside the allowed root " + verdict.root +
                         " (AREASEARCH_ROOT, else DOCUMENT_ROOT): the search "
                         "refuses it; give the path of a page inside the root",
                     verdict);
    case ListingAbsence::kUnresolvable:
      return Refused("unresolvable",
                     "the path cannot be resolved (too long, a symlink loop, a directory that "
                     "cannot be searched) under the allowed root " +
                         verdict.root +
                         ": the search refuses it, as it refuses every path it cannot place "
                         "inside the root",
                     verdict);
    case ListingAbsence::kWildcard:
      return Refused("wildcard",
                     "the path holds \"*\" or \"?\": under the allowed root " + verdict.root +
                         " the search refuses it; name the page itself",
                     verdict);
    case ListingAbsence::kNoRoot:
      return Refused("no-root",
                     "GATEWAY_INTERFACE is set and neither AREASEARCH_ROOT nor DOCUMENT_ROOT: "
                     "run so by a web server, the search refuses every page; set "
                     "AREASEARCH_ROOT to the directory that holds the file areas",
                     verdict);
    case ListingAbsence::kNotRegularFile:
      return Refused("not-a-file",
                     "this path names no regular file (a FIFO, a device or a socket): the search "
                     "refuses it",
                     verdict);
    // The length is the byte count of verdict.path, set against kMaxListingPath.
    case ListingAbsence::kTooLong:
      return Refused("path-length",
                     "the path is " + std::to_string(verdict.path.size()) +
                         " bytes long: the search refuses paths longer than " +
                         std::to_string(kMaxListingPath) + " bytes, so it never reads this page",
                     verdict);
    // The year is the local year of the page's time of last change, set against kFirstListingYear
    // and kLastListingYear.
    case ListingAbsence::kFileTime:
      return Refused("file-time",
                     "the page's time of last change lies in the year " +
                         std::to_string(verdict.local_year) + ", outside " +
                         std::to_string(kFirstListingYear) + " to " +
                         std::to_string(kLastListingYear) +
                         ": the search refuses the page; give it a current time, e.g. with touch",
                     verdict);
  }
  // Reached only by a value outside the cases above, which then counts as no absence.
  return ExistenceVerdict{};
}

}  // namespace areasearch
