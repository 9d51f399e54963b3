#ifndef AREASEARCH_PLATFORM_PLATFORM_COMMON_H_
#define AREASEARCH_PLATFORM_PLATFORM_COMMON_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace areasearch {

// Small pieces that both halves of the platform share.

// Copies as much of the name as fits into `out`; gives the number of bytes.
// Uses no heap, so that the failure report can be built when memory has run
// out.
inline std::size_t CopyName(std::string_view name, char* out, std::size_t capacity) {
  std::size_t n = name.size() < capacity ? name.size() : capacity;
  std::memcpy(out, name.data(), n);
  return n;
}

// The one line on standard error that stands for the start-up failure's
// message box.
inline std::string FailureLine(std::string_view title, std::string_view report) {
  std::string line(title);
  line += ": ";
  line += report;
  return line;
}

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_PLATFORM_COMMON_H_
