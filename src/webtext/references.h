#ifndef AREASEARCH_WEBTEXT_REFERENCES_H_
#define AREASEARCH_WEBTEXT_REFERENCES_H_

#include <string>
#include <string_view>

namespace areasearch::webtext {

// Appends `text` to `out` with its character references decoded as HTML decodes them in
// text: numeric ones (decimal and hexadecimal, the ";" optional) and the named ones of
// HTML's list (generated at build time from a maintained copy of it), the longest known
// name winning, some of them without ";". A reference to 0, a surrogate or a number beyond
// U+10FFFF gives U+FFFD; 128 to 159 map as windows-1252 does; a control character other
// than tab (after that mapping) gives U+FFFD. Anything that is not a known
// reference stays as it is, so "&lt;B&gt;" gives the text "<B>" and "&bogus;" stays.
// `text` should be UTF-8; its bytes are copied as they are.
void AppendDecodedReferences(std::string_view text, std::string& out);

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_REFERENCES_H_
