/*
 * Tests UTF-8 decoding at each sequence length and each kind of ill-formed input, decoding at an
 * inner position, encoding round trips and whole-text checks.
 */
#include "webtext/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace areasearch::webtext {
namespace {

TEST(Utf8, DecodesEachFormAndRefusesTheIllFormed) {
  static const struct {
    const char* name;
    std::string_view bytes;
    char32_t code;       // of the first character
    // So a written U+FFFD, three bytes long, counts as a character and not an error.
    std::size_t length;  // 1 with U+FFFD at a byte from 0x80 up: an error
  } kCases[] = {
      {"ASCII", "A", U'A', 1},
      {"NUL", std::string_view("\0", 1), 0, 1},
      {"two bytes, lowest", "\xC2\x80", 0x80, 2},
      {"two bytes, highest", "\xDF\xBF", 0x7FF, 2},
      {"three bytes, lowest", "\xE0\xA0\x80", 0x800, 3},
      {"three bytes, below the surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
      {"three bytes, above the surrogates", "\xEE\x80\x80", 0xE000, 3},
      {"U+FFFD as written", "\xEF\xBF\xBD", 0xFFFD, 3},
      {"four bytes, lowest", "\xF0\x90\x80\x80", 0x10000, 4},
      {"four bytes, U+10FFFF", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"overlong two bytes (C0)", "\xC0\xAF", 0xFFFD, 1},
      {"overlong two bytes (C1)", "\xC1\xBF", 0xFFFD, 1},
      {"overlong three bytes", "\xE0\x9F\xBF", 0xFFFD, 1},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0xFFFD, 1},
      {"surrogate, first", "\xED\xA0\x80", 0xFFFD, 1},
      {"surrogate, last", "\xED\xBF\xBF", 0xFFFD, 1},
      {"above U+10FFFF (F4 90)", "\xF4\x90\x80\x80", 0xFFFD, 1},
      {"above U+10FFFF (F5)", "\xF5\x80\x80\x80", 0xFFFD, 1},
      {"lead byte FF", "\xFF", 0xFFFD, 1},
      {"lone continuation byte", "\x80", 0xFFFD, 1},
      {"cut short: two of three", "\xE2\x82", 0xFFFD, 1},
      {"cut short: one of two", "\xC3", 0xFFFD, 1},
      {"cut short: three of four", "\xF0\x9F\x98", 0xFFFD, 1},
      {"broken by ASCII", "\xE2\x82x", 0xFFFD, 1},
      {"broken by a lead byte", "\xC3\xC3\xA9", 0xFFFD, 1},
  };
  for (const auto& c : kCases) {
    char32_t code = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, 0, code), c.length) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    // An error is exactly a U+FFFD of length 1; "U+FFFD as written" has length 3 and is not one.
    EXPECT_EQ(IsUtf8Error(c.bytes, 0, c.length), c.code == 0xFFFD && c.length == 1) << c.name;
    // The whole case is well-formed only when its first character has no error and spans every
    // byte, so "broken by ASCII" and "broken by a lead byte" fail here too.
    EXPECT_EQ(IsUtf8(c.bytes), !IsUtf8Error(c.bytes, 0, c.length) && c.length == c.bytes.size())
        << c.name;
  }
}

TEST(Utf8, DecodesAtAPositionInsideTheText) {
  const std::string_view text = "a\xC3\xA9\xE2\x82\xAC";
  char32_t code;
  // 0xC3 0xA9 at position 1 decode to U+00E9 with length 2, showing the position is read relative
  // to the view's start.
  EXPECT_EQ(DecodeUtf8(text, 1, code), 2u);
  EXPECT_EQ(code, 0xE9u);
  EXPECT_EQ(DecodeUtf8(text, 3, code), 3u);
  EXPECT_EQ(code, 0x20ACu);
  // The sequence is cut by the end of the view, not read past it.
  EXPECT_EQ(DecodeUtf8(text.substr(0, 5), 3, code), 1u);
  EXPECT_EQ(code, 0xFFFDu);
}

TEST(Utf8, EncodesEachLengthAndReadsBackWhatItWrote) {
  static const struct {
    char32_t code;
    std::string_view bytes;
  } kCases[] = {
      {0, std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : kCases) {
    // The prefix makes the decode start at position 1, testing positions other than 0.
    std::string out = "x";
    AppendUtf8(c.code, out);
    EXPECT_EQ(out, std::string("x").append(c.bytes)) << static_cast<unsigned long>(c.code);
    char32_t code;
    EXPECT_EQ(DecodeUtf8(out, 1, code), c.bytes.size());
    EXPECT_EQ(code, c.code);
  }
}

TEST(Utf8, TellsWholeTextsApart) {
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(IsUtf8("plain ASCII"));
  EXPECT_TRUE(IsUtf8("K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x98\x80"));
  // 0xF6 starts no sequence at all.
  EXPECT_FALSE(IsUtf8("K\xF6ln"));                   // windows-1252
  EXPECT_FALSE(IsUtf8("ok \xE2\x82"));               // cut at the end
  // 0xED followed by 0xA0 or more would decode to a surrogate, which DecodeUtf8 refuses.
  EXPECT_FALSE(IsUtf8("\xED\xA0\x80\xED\xB0\x80"));  // a surrogate pair, as CESU-8 writes it
}

}  // namespace
}  // namespace areasearch::webtext
