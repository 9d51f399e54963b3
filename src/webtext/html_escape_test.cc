#include "webtext/html_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace areasearch::webtext {
namespace {

TEST(HtmlEscape, WritesTheFiveMarkupBytesAsReferences) {
  // The text, escaped, and escaped with the apostrophe as it is (as the classic pages write).
  static const struct {
    std::string_view text, escaped, apostrophe_as_is;
  } kCases[] = {
      {"", "", ""},
      {"plain", "plain", "plain"},
      {"a<b&c>", "a&lt;b&amp;c&gt;", "a&lt;b&amp;c&gt;"},
      {"\"q\"", "&quot;q&quot;", "&quot;q&quot;"},
      {"don't", "don&#39;t", "don't"},
      {"&amp;", "&amp;amp;", "&amp;amp;"},  // escaped again: the text is not markup
      {"<<>>", "&lt;&lt;&gt;&gt;", "&lt;&lt;&gt;&gt;"},
      {std::string_view("\0\r\n\xC3\xA9\xFF", 6), std::string_view("\0\r\n\xC3\xA9\xFF", 6),
       std::string_view("\0\r\n\xC3\xA9\xFF", 6)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(HtmlEscape(c.text), c.escaped) << c.text;
    EXPECT_EQ(HtmlEscape(c.text, Apostrophe::kAsIs), c.apostrophe_as_is) << c.text;
    std::string out = "<p>";
    AppendHtmlEscaped(c.text, out);
    EXPECT_EQ(out, std::string("<p>").append(c.escaped)) << c.text;
  }
}

}  // namespace
}  // namespace areasearch::webtext
