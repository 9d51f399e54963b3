#ifndef AREASEARCH_TESTS_SUPPORT_REPEATED_TEXT_H_
#define AREASEARCH_TESTS_SUPPORT_REPEATED_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace areasearch::testing {

// A piece written `times` times over, for the large pages of the tests.
inline std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text.append(piece);
  return text;
}

}  // namespace areasearch::testing

#endif  // AREASEARCH_TESTS_SUPPORT_REPEATED_TEXT_H_
