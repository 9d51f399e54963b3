#ifndef AREASEARCH_TOOLS_CHECK_CHECK_PRINTERS_H_
#define AREASEARCH_TOOLS_CHECK_CHECK_PRINTERS_H_

#include <string>
#include <vector>

#include "tools/check/listing_report.h"

namespace areasearch {

// The reports for people: a line per page, a line per row, a line per warning
// in the form "path:line: warning: message".
std::string FormatCheckText(const std::vector<ListingReport>& reports);
// The same as one JSON document. Bytes from 128 to 255 in texts, which carry
// no character set, are written as the code points U+0080 to U+00FF.
std::string FormatCheckJson(const std::vector<ListingReport>& reports);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_CHECK_PRINTERS_H_
