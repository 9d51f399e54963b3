/*
 * Checks that the form's values survive the trip a browser gives them, and that values which
 * cannot survive it are refused. ParseForm reads the text and hidden inputs out of the generated
 * HTML, BrowserRequest encodes them as a browser posts them, and DecodeForm reads the request back
 * into FormValues, which must hold the operator's settings. A second table sets one field at a
 * time to a bad value and expects exactly one message that names it.
 */
#include "tools/form/search_form.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "request/form_decoder.h"

namespace areasearch {
namespace {

// Each case pairs a value with the bytes a browser posts for it; the last pair covers a NUL and a
// byte above ASCII, both escaped with upper-case hex.
TEST(BrowserEncode, EncodesAsBrowsersPostForms) {
  struct {
    std::string_view value;
    std::string_view sent;
  } cases[] = {
      {"", ""},
      {"Az09*-._", "Az09*-._"},
      {"a b", "a+b"},
      {"/", "%2F"},
      {":", "%3A"},
      {"\\", "%5C"},
      {"~+%&=", "%7E%2B%25%26%3D"},
      {std::string_view("\0\xff", 2), "%00%FF"},
  };
  // Streaming the input makes a failure name the value that was encoded wrongly.
  for (const auto& c : cases) EXPECT_EQ(BrowserEncode(c.value), c.sent) << c.value;
}

// The fields of a form as a browser finds them, in page order.
std::vector<FormField> ParseForm(const std::string& html) {
  std::vector<FormField> fields;
  // Only text and hidden inputs match, so the submit button is never counted; the value group is
  // optional, and the search box, which has none, yields an empty value.
  std::regex input(R"re(<input type="(text|hidden)" name="([^"]*)"(?: value="([^"]*)")?)re");
  for (std::sregex_iterator it(html.begin(), html.end(), input), end; it != end; ++it) {
    fields.push_back(FormField{(*it)[2], (*it)[3]});
  }
  return fields;
}

// What the form posts is what the program decodes: the operator's values,
// with the directory's separators as backslashes.
TEST(SearchForm, ValuesReachTheProgramAsGiven) {
  // root_dir is what the program is expected to decode: the directory with every "/" as a
  // backslash, so "/srv/www/My Areas/" arrives as "\srv\www\My Areas\".
  struct {
    FormSettings settings;
    std::string_view root_dir;
  } cases[] = {
      {{"Utilities", "utils.htm", "/files/", "areas"}, "areas"},
      {{"DOS Games 1.0", "games_v2.htm", "http://127.0.0.1:8080/pub/games/", "C:\\web\\areas"},
       "C:\\web\\areas"},
      {{"Tools", "tools.htm", "ftp://host:21/a b/", "/srv/www/My Areas/"},
       "\\srv\\www\\My Areas\\"},
      {{"", "x.htm", "", ""}, ""},
  };
  for (const auto& c : cases) {
    // A round trip is only promised for settings with no problems, so each case must pass that
    // check first.
    ASSERT_TRUE(SearchFormProblems(c.settings).empty()) << c.settings.title;
    // Both the bare form and the whole page are parsed, because the page gives the search box a
    // label and an id that the pattern must step over.
    for (bool page : {false, true}) {
      FormSettings settings = c.settings;
      settings.page = page;
      std::string html = MakeSearchForm(settings);
      std::vector<FormField> fields = ParseForm(html);
      ASSERT_EQ(fields.size(), 5u) << html;
      // A named submit button would be posted as a sixth field.
      EXPECT_EQ(html.find("type=\"submit\" name"), std::string::npos);
      // The visitor's words hold a blank, which travels as "+" and must come back as a blank.
      fields[0].value = "disk copy";

      FormValues values;
      ASSERT_TRUE(DecodeForm(BrowserRequest(fields), values)) << html;
      EXPECT_EQ(values.SearchTarget, "disk copy");
      EXPECT_EQ(values.AreaTitle, c.settings.title);
      EXPECT_EQ(values.ListingPath, c.settings.listing);
      EXPECT_EQ(values.BaseHref, c.settings.base);
      EXPECT_EQ(values.RootDir, c.root_dir);
    }
  }
}

TEST(SearchForm, RefusesValuesThatCannotArrive) {
  FormSettings good{"Tools", "tools.htm", "/files/", "areas"};
  struct {
    std::string FormSettings::*field;
    std::string value;
    std::string_view problem;
  } cases[] = {
      {&FormSettings::title, "A&B",
       "--title: \"&\" cannot reach the program: a browser sends it as "
       "\"%26\", which the program keeps as it stands"},
      {&FormSettings::title, "Caf\xc3\xa9",
       "--title: \"\xc3\xa9\" cannot reach the program: a browser sends it as \"%C3%A9\""},
      {&FormSettings::title, "Caf\xe9", "--title: byte 233 cannot reach the program"},
      {&FormSettings::title, "a:b", "--title: \":\" cannot reach"},
      {&FormSettings::listing, "a/b.htm", "give the directory part with --dir"},
      {&FormSettings::listing, "a?.htm", "--listing: \"?\" cannot reach"},
      {&FormSettings::listing, "*.htm", "--listing: \"*\" makes the file name a pattern"},
      {&FormSettings::listing, "", "--listing: the listing page's file name must not be empty"},
      {&FormSettings::base, "/a%2Fb/",
       "--base: \"%\" cannot reach the program: a browser sends it as "
       "\"%25\", which the program removes"},
      {&FormSettings::base, "/a\\b/", "--base: \"\\\" cannot reach"},
      {&FormSettings::dir, "a+b", "--dir: \"+\" cannot reach"},
      {&FormSettings::dir, "a\tb", "--dir: byte 9 cannot reach"},
  };
  // The baseline must be clean, so each message below can only come from the one field a case
  // changes.
  ASSERT_TRUE(SearchFormProblems(good).empty());
  for (const auto& c : cases) {
    FormSettings settings = good;
    // The pointer to member picks which of the four string fields gets the case's value.
    settings.*c.field = c.value;
    std::vector<std::string> problems = SearchFormProblems(settings);
    // One problem for each character that cannot arrive, a character of
    // UTF-8 as one.
    ASSERT_EQ(problems.size(), 1u) << c.value;
    // A substring match lets a case check the start of a message, such as "byte 233" for a byte
    // that is not UTF-8, or only its remedy.
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
}

}  // namespace
}  // namespace areasearch
