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

// An input/output error met at a check site: the platform's error number
// (0: none) and the site. The reader and the page writers return it; the
// drivers turn it into the failure report.
struct IoError {
  int number = 0;
  CheckSite site{0};
  explicit operator bool() const { return number != 0; }
};

// What the failure report says of an input/output error: the words for the
// platform's error number, or empty when it has none (the report then says
// "I/O error" and the number).
std::string_view IoErrorWords(int number);

// An unexpected failure: what the failure report writes about it.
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
