#ifndef AREASEARCH_TEXT_FAILURE_H_
#define AREASEARCH_TEXT_FAILURE_H_

#include <cstdint>
#include <string_view>

namespace areasearch {

// The place in the program whose check failed, shown in the failure report
// as eight hexadecimal digits. Each check has its own fixed number; each
// layer names the sites of its own checks beside them.
struct CheckSite {
  std::uint32_t number;
};

// An unexpected failure: what ReportFailure writes about it.
struct Failure {
  std::string_view class_name;
  std::string_view message;
  CheckSite site;
};

// Memory running out, wherever it happens: the drivers catch it and report
// this.
inline constexpr Failure kOutOfMemoryFailure{"EOutOfMemory", "Out of memory",
                                             CheckSite{0x00405010}};

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_FAILURE_H_
