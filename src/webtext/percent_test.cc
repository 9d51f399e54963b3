/*
 * Tests percent encoding and decoding against tables of cases, appending after a prefix to show
 * output is added to and not replaced, and checks that decoding restores every byte value.
 */
#include "webtext/percent.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace areasearch::webtext {
namespace {

// A text, whether it is in a form's encoding ("+" for a blank), and the text encoded or
// decoded.
struct Case {
  std::string_view text;
  // True for a form's encoding: passed as blank_as_plus or plus_is_blank.
  bool form;
  std::string_view result;
};

TEST(Percent, EncodesEveryByteOutsideTheKeptSetInUpperCase) {
  // The unreserved URL bytes; every other byte, including '+', '%' and blank, is escaped.
  static constexpr ByteSet kUnreserved = ByteSet::AsciiAlnum().With("-._~");
  static constexpr Case kCases[] = {
      {"", false, ""},
      {"Az09-._~", false, "Az09-._~"},
      {"a b", false, "a%20b"},
      {"a b", true, "a+b"},
      {"a+b", true, "a%2Bb"},
      {"100%", false, "100%25"},
      {"&=?#/", false, "%26%3D%3F%23%2F"},
      {std::string_view("\0\x1F\x7F", 3), false, "%00%1F%7F"},
      {"\xC3\xA9\xFF", false, "%C3%A9%FF"},
  };
  for (const auto& c : kCases) {
    std::string out = "<";
    AppendPercentEncoded(c.text, kUnreserved, out, c.form);
    EXPECT_EQ(out, std::string("<").append(c.result)) << c.text;
  }
  std::string out;
  AppendPercentEncoded("a b", ByteSet::AsciiAlnum().With(" "), out, /*blank_as_plus=*/true);
  EXPECT_EQ(out, "a b");  // a kept blank stays a blank
}

TEST(Percent, ByteSetsHoldWhatTheyAreBuiltOf) {
  // Printable ASCII without three markup bytes, plus a blank joined from a second set, so Range,
  // Without and both With forms meet in one value.
  constexpr ByteSet kSet = ByteSet::Range(0x21, 0x7E).Without("\"<>").With(ByteSet().With(" "));
  EXPECT_TRUE(kSet.Holds('!'));
  EXPECT_TRUE(kSet.Holds('~'));
  EXPECT_TRUE(kSet.Holds(' '));
  EXPECT_FALSE(kSet.Holds('"'));
  EXPECT_FALSE(kSet.Holds('<'));
  EXPECT_FALSE(kSet.Holds('\x7F'));
  // 0x80 and 0xFF fall in the third and fourth 64-bit words, outside what Range(0x21, 0x7E) set.
  EXPECT_FALSE(kSet.Holds('\x80'));
  EXPECT_FALSE(kSet.Holds('\xFF'));
  EXPECT_FALSE(ByteSet().Holds('\0'));
  EXPECT_TRUE(ByteSet::Range(0x80, 0xFF).Holds('\xFF'));
}

TEST(Percent, DecodesEscapesOfEitherCaseAndKeepsBrokenOnes) {
  static constexpr Case kCases[] = {
      {"", false, ""},
      {"a%20b", false, "a b"},
      {"%c3%A9", false, "\xC3\xA9"},
      {"%00", false, std::string_view("\0", 1)},
      {"%zz%4", false, "%zz%4"},  // no two hexadecimal digits
      {"%", false, "%"},
      {"%%41", false, "%A"},
      {"%2541", false, "%41"},  // decoded once
      {"a+b", false, "a+b"},
      {"a+b%2B", true, "a b+"},
  };
  for (const auto& c : kCases) {
    std::string out = "<";
    AppendPercentDecoded(c.text, out, c.form);
    EXPECT_EQ(out, std::string("<").append(c.result)) << c.text;
  }
}

TEST(Percent, DecodingUndoesEncoding) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  for (const bool form : {false, true}) {
    std::string encoded;
    // With only letters and digits kept, '+', '%' and blank are all escaped, so in form mode a
    // decoded blank can only come from a '+' written for a blank, and the round trip restores all
    // 256 bytes.
    AppendPercentEncoded(every_byte, ByteSet::AsciiAlnum(), encoded, form);
    std::string decoded;
    AppendPercentDecoded(encoded, decoded, form);
    EXPECT_EQ(decoded, every_byte) << form;
  }
}

}  // namespace
}  // namespace areasearch::webtext
