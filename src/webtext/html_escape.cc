/*
 * Escapes text for HTML by copying each stretch of ordinary bytes in one append and putting an
 * entity in place of each special byte; HtmlEscape does the same into a new string.
 */
#include "webtext/html_escape.h"

namespace areasearch::webtext {

void AppendHtmlEscaped(std::string_view text, std::string& out, Apostrophe apostrophe) {
  // Start of the stretch not yet copied; each special byte flushes text[plain, i) before its
  // entity.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      case '\'':
        // Left in the pending stretch, copied later with its neighbours.
        if (apostrophe == Apostrophe::kAsIs) continue;
        entity = "&#39;";
        break;
      default:
        continue;
    }
    out.append(text.substr(plain, i - plain));
    out.append(entity);
    plain = i + 1;
  }
  // The tail after the last special byte, or the whole text when none came.
  out.append(text.substr(plain));
}

std::string HtmlEscape(std::string_view text, Apostrophe apostrophe) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlEscaped(text, out, apostrophe);
  return out;
}

}  // namespace areasearch::webtext
