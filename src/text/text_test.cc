/*
 * Table-driven tests pin the byte-level rules of the text helpers: one-based positions in
 * TextFind, TextSlice and TextCut, lowering of ASCII letters only, trimming of control bytes and
 * blanks, decimal integers, markup entities and log escapes. Each case table is walked in a loop,
 * and the failure message names that case's inputs.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace areasearch {
namespace {

// Positions are one-based and 0 means not found. An empty pattern, a pattern longer than the text
// and a pattern differing in case all give 0. The first of two occurrences wins, and a NUL byte is
// matched like any other.
TEST(TextFind, EdgesAndOccurrences) {
  static const struct {
    std::string_view pattern, text;
    std::size_t position;
  } cases[] = {
      {"", "abc", 0},
      {"a", "", 0},
      {"abcd", "abc", 0},
      {"b", "abcb", 2},
      {"bc", "abcbc", 2},
      {"A", "abc", 0},
      {"abc", "abc", 1},
      {"c", "abc", 3},
      {std::string_view("\0", 1), std::string_view("a\0b", 3), 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextFind(c.pattern, c.text), c.position) << c.pattern << " in " << c.text;
  }
}

// TextSlice counts from 1 and treats a start below 1 as 1 without shortening the count, so -5 for
// 2 gives "ab". It clips the count at the end, and gives nothing for a count of 0 or less or for a
// start past the end.
TEST(TextSlice, StartAndCountRules) {
  static const struct {
    std::string_view text;
    std::ptrdiff_t start, count;
    std::string_view slice;
  } cases[] = {
      {"abc", 1, 0, ""},       {"abc", 2, -1, ""},        {"abc", 4, 1, ""},
      {"abc", 3, 5, "c"},      {"abc", 0, 2, "ab"},       {"abcdef", 0, 3, "abc"},
      {"abcdef", -5, 2, "ab"}, {"abcdef", 4, 100, "def"}, {"", 1, 1, ""},
      {"abcdef", 2, 3, "bcd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextSlice(c.text, c.start, c.count), c.slice)
        << c.text << " from " << c.start << " for " << c.count;
  }
}

// Unlike TextSlice, a start below 1 removes nothing here. A count running past the end removes up
// to the end: from 2 for 5 leaves "a" of "abc".
TEST(TextCut, StartBelowOneIsNotMoved) {
  static const struct {
    std::string_view text;
    std::ptrdiff_t start, count;
    std::string_view rest;
  } cases[] = {
      {"abc", 0, 2, "abc"},       {"abc", 2, 5, "a"},          {"abc", 4, 1, "abc"},
      {"abc", 1, 3, ""},          {"abcdef", 0, 3, "abcdef"},  {"abcdef", 4, 100, "abc"},
      {"abcdef", 2, 0, "abcdef"}, {"abcdef", 2, -3, "abcdef"}, {"", 1, 1, ""},
      {"abcdef", 2, 2, "adef"},
  };
  for (const auto& c : cases) {
    std::string text(c.text);
    TextCut(text, c.start, c.count);
    EXPECT_EQ(text, c.rest) << c.text << " from " << c.start << " for " << c.count;
  }
}

TEST(TextLower, OnlyAToZ) {
  EXPECT_EQ(TextLower("\xc4"
                      "BC"),
            "\xc4"
            "bc");
  EXPECT_EQ(TextLower("@AZ[`az{"), "@az[`az{");
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string lowered = TextLower(all);
  for (int c = 0; c < 256; ++c) {
    // Only 'A' through 'Z' move, each up by 32. Bytes above 127, such as 0xC4, stay as they are.
    int expected = (c >= 'A' && c <= 'Z') ? c + 32 : c;
    EXPECT_EQ(static_cast<unsigned char>(lowered[static_cast<std::size_t>(c)]), expected) << c;
  }
}

// Every byte from 0 up to the blank goes from both ends, NUL, tab and CR included. 0x7F and 0xA0
// stay, and tabs inside the text are kept.
TEST(TextTrim, BytesUpToBlankGoAtBothEnds) {
  EXPECT_EQ(TextTrim(std::string_view("\t a b\0\r", 7)), "a b");
  EXPECT_EQ(TextTrim("\x7f"
                     "a"),
            "\x7f"
            "a");
  EXPECT_EQ(TextTrim("\xa0x\xa0"), "\xa0x\xa0");
  EXPECT_EQ(TextTrim("    "), "");
  EXPECT_EQ(TextTrim(""), "");
  EXPECT_EQ(TextTrim(" a\tb "), "a\tb");
}

TEST(IntText, Decimal) {
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(-12), "-12");
  EXPECT_EQ(IntText(3), "3");
  EXPECT_EQ(IntText(1000000), "1000000");
  // Both ends of the 32-bit range, including INT32_MIN, whose magnitude no int32 can hold.
  EXPECT_EQ(IntText(INT32_MAX), "2147483647");
  EXPECT_EQ(IntText(INT32_MIN), "-2147483648");
}

TEST(MarkupText, FourBytesBecomeEntities) {
  EXPECT_EQ(MarkupText("a<b&c>"), "a&lt;b&amp;c&gt;");
  EXPECT_EQ(MarkupText("\"q\""), "&quot;q&quot;");
  EXPECT_EQ(MarkupText("plain 'text'\r\n\xff"), "plain 'text'\r\n\xff");
  // An existing entity is escaped again, because its ampersand is treated like any other.
  EXPECT_EQ(MarkupText("&amp;"), "&amp;amp;");
}

// Only printable ASCII is shown as it is: 0x9B is a terminal escape on
// 8-bit terminals, as 0x1B is on every one.
TEST(EscapeForLog, EveryByteOutsidePrintableAscii) {
  // Backslashes pass through unescaped, and each other escaped byte appears as \x followed by two
  // lowercase hex digits.
  EXPECT_EQ(EscapeForLog("plain \\path ~!"), "plain \\path ~!");
  EXPECT_EQ(EscapeForLog(std::string("\0\n\x1b[2J\x1f", 7)), "\\x00\\x0a\\x1b[2J\\x1f");
  EXPECT_EQ(EscapeForLog(" \x7e\x7f\x80\x9b\xc4\xff"), " ~\\x7f\\x80\\x9b\\xc4\\xff");
}

}  // namespace
}  // namespace areasearch
