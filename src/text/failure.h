#ifndef AREASEARCH_TEXT_FAILURE_H_
#define AREASEARCH_TEXT_FAILURE_H_

#include <cstdint>
#include <string_view>

namespace areasearch {

// The place in the program whose check failed, shown in the failure report
// as eight hexadecimal digits. Each check has its own fixed number.
enum class CheckSite : std::uint32_t {
  kReadRequest = 0x00401010,
  kEmitHeader = 0x00401020,
  kOpenListing = 0x00402010,
  kListingAtEnd = 0x00402020,
  kReadListingLine = 0x00402030,
  kCloseListing = 0x00402040,
  kEmitResultsHead = 0x00403010,
  kEmitResultRow = 0x00403020,
  kEmitResultsTail = 0x00403030,
  kEmitErrorPage = 0x00404010,
  kEmitNotFoundPage = 0x00404020,
  kOutOfMemory = 0x00405010,
};

// An unexpected failure: what ReportFailure writes about it.
struct Failure {
  std::string_view class_name;
  std::string_view message;
  CheckSite location;
};

inline constexpr Failure kOutOfMemoryFailure{"EOutOfMemory", "Out of memory",
                                             CheckSite::kOutOfMemory};

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_FAILURE_H_
