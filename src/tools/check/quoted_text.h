#ifndef AREASEARCH_TOOLS_CHECK_QUOTED_TEXT_H_
#define AREASEARCH_TOOLS_CHECK_QUOTED_TEXT_H_

#include <string>
#include <string_view>

namespace areasearch {

// How bytes that a reader could not see or that would break the quoting are
// written. Both put a backslash before a double quote and a backslash.
enum class QuoteStyle {
  // For people: valid UTF-8 as the characters it spells, but for controls
  // that steer a terminal; every other byte outside 32 to 126 as \xNN
  // (upper-case digits).
  kText,
  // For JSON: control bytes and 127 as \u00NN; bytes from 128 to 255, which
  // carry no character set, as the code points U+0080 to U+00FF.
  kJson,
  // For JSON of texts known to be UTF-8: valid UTF-8 as the characters it
  // spells; every other byte as kJson writes it.
  kJsonUtf8,
};

// Appends `text` between double quotes.
void AppendQuoted(std::string& out, std::string_view text, QuoteStyle style);

// The text between double quotes, for a message.
std::string Quoted(std::string_view text);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_CHECK_QUOTED_TEXT_H_
