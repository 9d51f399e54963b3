/*
 * Builds the HTML of a site-search form, and optionally a whole page around it, in ASCII only.
 * AsciiMarkupText first escapes text for HTML and then writes each character above ASCII as a
 * decimal character reference; MakeSiteSearchForm runs titles and the action through it while
 * appending lines to one string.
 */
#include "tools/form/site_form.h"

#include "text/text.h"
#include "webtext/utf8.h"

namespace areasearch {

using webtext::DecodeUtf8;

std::string AsciiMarkupText(std::string_view text) {
  const std::string escaped = MarkupText(text);
  std::string out;
  out.reserve(escaped.size());
  char32_t code;
  for (std::size_t i = 0; i < escaped.size();) {
    // DecodeUtf8 gives the length of the character at i and its code point in code; i advances by
    // that length.
    const std::size_t length = DecodeUtf8(escaped, i, code);
    // A byte is copied only when it forms a one-byte character below 0x80; anything else becomes a
    // reference, so a two-byte "é" (U+00E9) is written as "&#233;".
    if (code < 0x80 && length == 1) {
      out.push_back(escaped[i]);
    } else {
      out += "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
    }
    i += length;
  }
  return out;
}

std::string MakeSiteSearchForm(const Site& site, std::string_view action, bool page) {
  std::string html;
  // Every line of the HTML goes through this helper, which ends it with LF.
  const auto line = [&html](std::string_view text) {
    html.append(text);
    html.push_back('\n');
  };
  const std::string title = AsciiMarkupText(site.title);
  if (page) {
    line("<!DOCTYPE html>");
    line("<html lang=\"en\">");
    line("<head>");
    line("<meta charset=\"us-ascii\">");
    line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    line("<title>Search " + title + "</title>");
    line("</head>");
    line("<body>");
    line("<h1>" + title + "</h1>");
  }
  line("<form method=\"GET\" action=\"" + AsciiMarkupText(action) +
       "\" accept-charset=\"UTF-8\" role=\"search\">");
  line("<p>");
  line("<label for=\"site-search-q\">Search " + title + "</label>");
  line("<input type=\"search\" id=\"site-search-q\" name=\"q\" size=\"30\">");
  line("<label for=\"site-search-area\">in</label>");
  line("<select id=\"site-search-area\" name=\"area\">");
  // "all" comes first, so it is the choice a visitor gets unless they pick an area.
  line("<option value=\"all\">All areas</option>");
  for (const SiteArea& area : site.areas) {
    line("<option value=\"" + area.id + "\">" + AsciiMarkupText(area.title) + "</option>");
  }
  line("</select>");
  line("<input type=\"submit\" value=\"Search\">");
  line("</p>");
  line(
      "<p>All words must appear; put a phrase in double quotes. Letter case and accents are "
      "ignored.</p>");
  // The what's-new list: every area's files of the last 30 days, newest first.
  const std::string_view joiner = action.find('?') == std::string_view::npos ? "?" : "&";
  // MarkupText escapes the "&" of the query so the attribute stays valid HTML.
  line("<p><a href=\"" +
       MarkupText(std::string(action) + std::string(joiner) + "since=30d&sort=new") +
       "\">New in the last 30 days</a></p>");
  line("</form>");
  if (page) {
    // Only the whole page lists the areas' listing pages; the bare form stops at the form.
    line("<ul>");
    for (const SiteArea& area : site.areas) {
      line("<li><a href=\"" + MarkupText(area.url) + "\">All files of " +
           AsciiMarkupText(area.title) + "</a></li>");
    }
    line("</ul>");
    line("</body>");
    line("</html>");
  }
  return html;
}

}  // namespace areasearch
