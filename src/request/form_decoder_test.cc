/*
 * Tests the three form functions against tables of inputs and expected results. Each DecodeForm
 * case starts from values preset to "old1" through "old5". A failing line therefore shows which
 * values were already overwritten when the missing delimiter was met. The other tables pin down
 * which trailing fields FieldAfterFifth reports and which escapes DecodeEscapes turns into
 * characters.
 */
#include "request/form_decoder.h"

#include <gtest/gtest.h>

namespace areasearch {
namespace {

FormValues Unset() { return {"old1", "old2", "old3", "old4", "old5"}; }

// Lines that show one field stand for a full line with the others empty.
TEST(DecodeForm, DecodesFiveValuesByPosition) {
  const struct {
    std::string line;
    bool decoded;
    FormValues values;
  } cases[] = {
      {"t=disk+copy&a=Games&f=games.htm&b=%2Ffiles%2Fgames%2F&r=C%3A%2Fweb%2Fgames",
       true,
       {"disk copy", "Games", "games.htm", "/files/games/", "C:\\web\\games"}},
      {"x=1&x=2&x=3&x=4&x=5", true, {"1", "2", "3", "4", "5"}},
      {"t=&a=&f=&b=&r=", true, {"", "", "", "", ""}},
      {"", false, Unset()},
      {"t=a&a=b&f=c&b=d", false, {"a", "b", "c", "old4", "old5"}},
      {"t=a&a=b&f=c&b=d&r", false, {"a", "b", "c", "d", "old5"}},
      {"t=&a=&f=&b=&r=C%3A%2Fweb&go=Search", true, {"", "", "", "", "C:\\web&go=Search"}},
      {"t=C%2B%2B&a=&f=&b=&r=", true, {"C%2B%2B", "", "", "", ""}},
      {"t=a%3Ab&a=%3A&f=%2F&b=&r=", true, {"a%3Ab", "%3A", "%2F", "", ""}},
      {"t=&a=&f=&b=&r=C%3A%5Cweb", true, {"", "", "", "", "C:web"}},
      {"t=&a=&f=&b=files%2fgames&r=", true, {"", "", "", "filesgames", ""}},
      {"t=&a=&f=&b=&r=C%3A%2Fweb%2", true, {"", "", "", "", "C:\\web"}},
      {"t=&a=&f=&b=&r=abc%", true, {"", "", "", "", "abc"}},
      {"t=&a=&f=&b=&r=x%%3Ay", true, {"", "", "", "", "xAy"}},
      {"t=&a=&f=&b=&r=C%3A%2FProgram+Files", true, {"", "", "", "", "C:\\Program Files"}},
      {"t=<b>&a=<i>&f=&b=&r=", true, {" b>", "<i>", "", "", ""}},
      {"t=a&b&a=Games&f=&b=&r=", true, {"a", "Games", "", "", ""}},
      {"t=a=b&a=&f=&b=&r=", true, {"a=b", "", "", "", ""}},
      {"a+b=x+y&c+d=z&e=&f=&g=h+i", true, {"x y", "z", "", "", "h i"}},
      {"=&=&=&=&=", true, {"", "", "", "", ""}},
      {"t=a&a=b&f=c&b=d&r=e\n", true, {"a", "b", "c", "d", "e\n"}},
      // "<" becomes a blank only once the whole line has decoded.
      {"t=<&a=b", false, {"<", "old2", "old3", "old4", "old5"}},
  };
  // Worked example: in "r=x%%3Ay" the first "%" drops "%3" and leaves "Ay", so the result is
  // "xAy". A trailing "%" drops nothing past the end.
  for (const auto& c : cases) {
    FormValues values = Unset();
    // Each value is compared separately, so a failure names the field that differs.
    EXPECT_EQ(DecodeForm(c.line, values), c.decoded) << c.line;
    EXPECT_EQ(values.SearchTarget, c.values.SearchTarget) << c.line;
    EXPECT_EQ(values.AreaTitle, c.values.AreaTitle) << c.line;
    EXPECT_EQ(values.ListingPath, c.values.ListingPath) << c.line;
    EXPECT_EQ(values.BaseHref, c.values.BaseHref) << c.line;
    EXPECT_EQ(values.RootDir, c.values.RootDir) << c.line;
  }
}

// The line is passed by value, so replacing "+" with a blank must not reach the caller's string.
TEST(DecodeForm, LeavesTheRequestLineAsRead) {
  const std::string line = "t=a+b&a=&f=&b=&r=";
  FormValues values;
  ASSERT_TRUE(DecodeForm(line, values));
  EXPECT_EQ(line, "t=a+b&a=&f=&b=&r=");
}

// Only a "&" followed by a name and "=" counts. "areas&=x" has no name, "a&b\"<c>'d" has no "=",
// and in "a&b&go=Search" the search moves past "b".
TEST(FieldAfterFifth, TheSixthFieldLeftInTheDirectory) {
  const struct {
    std::string_view directory;
    std::string_view field;
  } cases[] = {
      {"areas&go=Search", "go=Search"},
      {"areas&go=Search&x=1", "go=Search"},
      {"areas&go=", "go="},
      {"a&b\"<c>'d", ""},
      {"areas&=x", ""},
      {"a&b&go=Search", "go=Search"},
      {"areas", ""},
      {"areas=x", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldAfterFifth(c.directory), c.field) << c.directory;
}

// Lower-case escapes and "%41" are dropped whole. "%%2F" loses "%%2" and keeps "F", because the
// two bytes after a "%" are taken whatever they are.
TEST(DecodeEscapes, OnlyTwoUpperCaseEscapes) {
  const struct {
    std::string_view source;
    char slash;
    std::string_view result;
  } cases[] = {
      {"%3A%2F", '/', ":/"},   {"%3A%2F", '\\', ":\\"}, {"%3a%2f", '/', ""}, {"%41b", '/', "b"},
      {"%", '/', ""},          {"a%2", '/', "a"},       {"%%2F", '/', "F"},  {"%2F%", '/', "/"},
      {"plain", '/', "plain"}, {"", '/', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeEscapes(c.source, c.slash), c.result) << c.source;
}

}  // namespace
}  // namespace areasearch
