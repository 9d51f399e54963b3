/*
 * Table-driven test of the two quoting styles on the same inputs. Each case has an input and its
 * expected output under kText, checked through Quoted, and under kJson, checked through
 * AppendQuoted. The cases cover plain ASCII with quotes and backslashes, valid and cut UTF-8, a
 * lone high byte, controls that steer a terminal, and a tab.
 */
#include "tools/check/quoted_text.h"

#include <gtest/gtest.h>

#include <string>

namespace areasearch {
namespace {

TEST(Quoted, ShowsUtf8AsCharactersAndOtherBytesAsEscapes) {
  static const struct {
    const char* name;
    std::string text;
    std::string text_style;
    std::string json_style;
  } kCases[] = {
      {"ASCII", "a \"b\" \\", "\"a \\\"b\\\" \\\\\"", "\"a \\\"b\\\" \\\\\""},
      {"UTF-8", "M\xC3\xBCller \xE2\x82\xAC", "\"M\xC3\xBCller \xE2\x82\xAC\"",
       "\"M\xC3\x83\xC2\xBCller \xC3\xA2\xC2\x82\xC2\xAC\""},
      {"a legacy byte", "M\x81ller", "\"M\\x81ller\"", "\"M\xC2\x81ller\""},
      {"a cut sequence", "\xC3", "\"\\xC3\"", "\"\xC3\x83\""},
      {"a C1 control in UTF-8", "\xC2\x9B", "\"\\xC2\\x9B\"", "\"\xC3\x82\xC2\x9B\""},
      {"a direction override", "\xE2\x80\xAE", "\"\\xE2\\x80\\xAE\"",
       "\"\xC3\xA2\xC2\x80\xC2\xAE\""},
      {"a control byte", "a\tb", "\"a\\x09b\"", "\"a\\u0009b\""},
  };
  for (const auto& c : kCases) {
    // The case name is streamed into the failure message, so a mismatch names the case that
    // failed.
    EXPECT_EQ(Quoted(c.text), c.text_style) << c.name;
    std::string json;
    AppendQuoted(json, c.text, QuoteStyle::kJson);
    EXPECT_EQ(json, c.json_style) << c.name;
  }
}

}  // namespace
}  // namespace areasearch
