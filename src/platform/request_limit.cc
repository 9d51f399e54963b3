#include "platform/request_limit.h"

#include <limits>

namespace areasearch {

RequestLimit::RequestLimit(std::string_view value) {
  if (value.empty()) return;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // A length past what any read can reach is as good as no end at all.
    n = n > (kMax - digit) / 10 ? kMax : n * 10 + digit;
  }
  limited_ = true;
  left_ = n;
}

std::size_t RequestLimit::NextReadSize(std::size_t wanted) const {
  if (!limited_ || wanted <= left_) return wanted;
  return static_cast<std::size_t>(left_);
}

void RequestLimit::CountRead(std::size_t count) {
  if (limited_) left_ -= count < left_ ? count : left_;
}

}  // namespace areasearch
