#ifndef AREASEARCH_REQUEST_RUN_END_H_
#define AREASEARCH_REQUEST_RUN_END_H_

#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "text/failure.h"
#include "text/text_io.h"

namespace areasearch {

// What the failure report knows besides the failure: the listing in hand
// (open, or being opened, or failing to close), and site search's answer to
// a failure, written in place of the report: lines each ended by CR LF, with
// their status and headers (empty: nothing is written, since an answer has
// begun and nothing may follow its bytes). The classic request has none.
struct FailureContext {
  std::string_view listing;
  std::optional<std::string_view> answer_in_place;
};

// Writes the failure report (to standard output once the console switch is
// on, and then also one line for the operator on standard error) and ends the
// run with exit code 1. Builds nothing on the heap, so that it also works
// when memory has run out.
[[noreturn]] void ReportFailure(Platform& platform, TextIo& io, const Failure& failure,
                                const FailureContext& context = {});
// The same for an input/output error at its check site.
[[noreturn]] void ReportIoError(Platform& platform, TextIo& io, IoError error,
                                const FailureContext& context = {});

// Hands the rest of the output to the system and ends the process with
// `code`; an exit code 0 becomes 1, with a line for the operator, when the
// output did not reach the system whole.
[[noreturn]] void EndProcess(Platform& platform, TextIo& io, int code);

}  // namespace areasearch

#endif  // AREASEARCH_REQUEST_RUN_END_H_
