#ifndef AREASEARCH_WEBTEXT_HTML_ESCAPE_H_
#define AREASEARCH_WEBTEXT_HTML_ESCAPE_H_

#include <string>
#include <string_view>

namespace areasearch::webtext {

// Whether an escape for HTML writes the apostrophe as "&#39;" (for a value that may stand
// in single quotes) or leaves it as it is (the classic pages, which quote with " only).
enum class Apostrophe { kEscaped, kAsIs };

// Appends `text` to `out` escaped for HTML text and double-quoted attribute values: "&" as
// "&amp;", "<" as "&lt;", ">" as "&gt;", the double quote as "&quot;" and, unless
// `apostrophe` says otherwise, "'" as "&#39;". Every other byte is copied as it is.
void AppendHtmlEscaped(std::string_view text, std::string& out,
                       Apostrophe apostrophe = Apostrophe::kEscaped);

// `text` escaped as AppendHtmlEscaped escapes it.
std::string HtmlEscape(std::string_view text, Apostrophe apostrophe);
inline std::string HtmlEscape(std::string_view text) {
  return HtmlEscape(text, Apostrophe::kEscaped);
}

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_HTML_ESCAPE_H_
