#include "tools/form/site_form.h"

#include "text/text.h"

namespace areasearch {

std::string MakeSiteSearchForm(const Site& site, std::string_view action) {
  std::string html;
  const auto line = [&html](std::string_view text) {
    html.append(text);
    html.push_back('\n');
  };
  line("<form method=\"GET\" action=\"" + MarkupText(action) +
       "\" accept-charset=\"UTF-8\" role=\"search\">");
  line("<p>");
  line("<label for=\"site-search-q\">Search " + MarkupText(site.title) + "</label>");
  line("<input type=\"search\" id=\"site-search-q\" name=\"q\" size=\"30\">");
  line("<label for=\"site-search-area\">in</label>");
  line("<select id=\"site-search-area\" name=\"area\">");
  line("<option value=\"all\">All areas</option>");
  for (const SiteArea& area : site.areas) {
    line("<option value=\"" + area.id + "\">" + MarkupText(area.title) + "</option>");
  }
  line("</select>");
  line("<input type=\"submit\" value=\"Search\">");
  line("</p>");
  line(
      "<p>All words must appear; put a phrase in double quotes. Letter case and accents are "
      "ignored.</p>");
  // The what's-new list: every area's files of the last 30 days, newest first.
  const std::string_view joiner = action.find('?') == std::string_view::npos ? "?" : "&";
  line("<p><a href=\"" +
       MarkupText(std::string(action) + std::string(joiner) + "since=30d&sort=new") +
       "\">New in the last 30 days</a></p>");
  line("</form>");
  return html;
}

}  // namespace areasearch
