#ifndef AREASEARCH_REQUEST_FORM_DECODER_H_
#define AREASEARCH_REQUEST_FORM_DECODER_H_

#include <string>
#include <string_view>

namespace areasearch {

// The five values of the search form, in the order the form sends them.
struct FormValues {
  std::string SearchTarget;
  std::string AreaTitle;
  std::string ListingPath;
  std::string BaseHref;
  std::string RootDir;
};

// Splits one line of form data into the five values by position; field names
// are never looked at. False when a delimiter is missing: the values assigned
// before it keep their new text, the others stay as they were.
bool DecodeForm(std::string line, FormValues& values);

// The sixth field a form sent, as "name=value" ("go=Search" of a named
// submit button after the fifth field): the decoder keeps everything after
// the fifth "=" as the directory, so such a field is read as part of it.
// Empty when the directory holds no "&" followed by a name and "=".
std::string_view FieldAfterFifth(std::string_view directory);

// Decodes "%3A" to ":" and "%2F" to `slash`, exactly and in upper case only;
// every other "%" is removed together with the two bytes after it.
std::string DecodeEscapes(std::string_view source, char slash);

}  // namespace areasearch

#endif  // AREASEARCH_REQUEST_FORM_DECODER_H_
