#ifndef AREASEARCH_FUZZ_FUZZ_CHECK_H_
#define AREASEARCH_FUZZ_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/fake_platform.h"

// A broken invariant is a finding: the fuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)

// The first byte of a non-empty input chooses the size of the platform's
// reads (0 is "whole"); the rest becomes the file at `path`, and is given.
inline std::string FileFromInput(areasearch::FakePlatform& platform, const std::uint8_t* data,
                                 std::size_t size, const std::string& path) {
  platform.max_read = data[0] % 130;
  std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  platform.files[path].content = content;
  return content;
}

#endif  // AREASEARCH_FUZZ_FUZZ_CHECK_H_
