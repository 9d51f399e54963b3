/*
 * Builds a TTextList from a braced list of texts, appended in order, so a test can write expected
 * description lines inline.
 */
#ifndef AREASEARCH_TESTS_SUPPORT_TEXT_LISTS_H_
#define AREASEARCH_TESTS_SUPPORT_TEXT_LISTS_H_

#include <initializer_list>
#include <string_view>

#include "catalogue/text_list.h"

namespace areasearch::testing {

inline TTextList TextListOf(std::initializer_list<std::string_view> texts) {
  TTextList list;
  for (std::string_view text : texts) list.Append(text);
  return list;
}

}  // namespace areasearch::testing

#endif  // AREASEARCH_TESTS_SUPPORT_TEXT_LISTS_H_
