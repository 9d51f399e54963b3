#ifndef AREASEARCH_TOOLS_FORM_SEARCH_FORM_H_
#define AREASEARCH_TOOLS_FORM_SEARCH_FORM_H_

#include <string>
#include <string_view>
#include <vector>

namespace areasearch {

// What the operator tells areasearch-form about an area.
struct FormSettings {
  std::string title;                           // the area's display name
  std::string listing;                         // the listing page's file name
  std::string base;                            // the base URL of the area's files
  std::string dir;                             // the server directory of the listing page
  std::string action = "/cgi-bin/areasearch";  // where the form posts
  bool page = false;                           // a whole HTML page instead of the form alone
  bool site_search = false;                    // the page links site search (a GET of action)
};

struct FormField {
  std::string name;
  std::string value;
};

// The five fields the form posts, in the order the program takes them. The
// first is typed by the visitor; its value here is empty. A backslash in the
// directory is sent as "/", which the program turns back into a backslash.
std::vector<FormField> SearchFormFields(const FormSettings& settings);

// Why the values could not reach the program as given, one message per
// problem; empty when they can. A browser sends every byte but letters,
// digits, blanks and "*-._" as a percent escape, and the program decodes only
// "%3A" and "%2F", in the base URL and the directory.
std::vector<std::string> SearchFormProblems(const FormSettings& settings);

// What the values give that the operator likely did not mean, one message
// each: a directory whose "." cuts the result links short, or an absolute one,
// which every result link then holds.
std::vector<std::string> SearchFormWarnings(const FormSettings& settings);

// The HTML of the search form (or of a page holding it), lines ending in LF.
std::string MakeSearchForm(const FormSettings& settings);

// A value encoded as a browser posts it (application/x-www-form-urlencoded):
// letters, digits and "*-._" as they are, a blank as "+", every other byte
// as "%" and two upper-case hexadecimal digits.
std::string BrowserEncode(std::string_view value);

// The request line a browser posts for these fields, in their order.
std::string BrowserRequest(const std::vector<FormField>& fields);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_FORM_SEARCH_FORM_H_
