#ifndef AREASEARCH_PLATFORM_REQUEST_LIMIT_H_
#define AREASEARCH_PLATFORM_REQUEST_LIMIT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace areasearch {

// The end of the request on standard input. A CGI server passes the length of
// the form body in CONTENT_LENGTH and may keep standard input open after it
// (IIS does), so a program that waits for the end of its input would hang.
// When CONTENT_LENGTH is a plain decimal number, standard input ends after
// that many bytes; otherwise it is read to its real end. AccessPolicy applies
// this rule to every read of the request.
class RequestLimit final {
 public:
  // `value` is the value of CONTENT_LENGTH; unset counts as empty.
  explicit RequestLimit(std::string_view value);

  // How many of `wanted` bytes the next read may ask for; 0 once the
  // announced length has been read.
  std::size_t NextReadSize(std::size_t wanted) const;
  // Counts the bytes a read gave.
  void CountRead(std::size_t count);

 private:
  bool limited_ = false;
  std::uint64_t left_ = 0;
};

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_REQUEST_LIMIT_H_
