/*
 * Checks the text cleaning applied to listing rows. Reference decoding is tested alone;
 * AppendShownText adds tag removal and code-page reading; white space is collapsed; a row's name
 * is picked from its link target or anchor text; RowTextBuilder fills a RowText through StartRow
 * and then AddDescriptionLine calls. Most tests are tables of named cases, and each failed
 * expectation streams the case name so the failing case is identified. The helpers wrap the
 * append-style functions into ones that return a fresh string.
 */
#include "site/row_text.h"

#include <gtest/gtest.h>

#include "webtext/references.h"

namespace areasearch {

using webtext::AppendDecodedReferences;
using webtext::CodePage;

namespace {

// Wraps AppendShownText so a case can compare a returned string; windows-1252 is the default page,
// so only the code-page test passes another.
std::string Shown(std::string_view raw, CodePage page = CodePage::kWindows1252) {
  std::string out;
  AppendShownText(raw, page, out);
  return out;
}

// Starts from an empty output, so the comparison sees only what AppendDecodedReferences appended.
std::string Decoded(std::string_view text) {
  std::string out;
  AppendDecodedReferences(text, out);
  return out;
}

// The cases pin the edge rules of decoding. Some names are kept without a semicolon and others are
// not, and the longest matching name wins. A number that is zero, a surrogate, above U+10FFFF or
// overflowing becomes U+FFFD. Numbers 128 to 159 are read through windows-1252. Controls other
// than tab are replaced, and an unknown name or a "&#" without digits stays as written.
TEST(References, DecodeAsHtmlDoesInText) {
  static const struct {
    const char* name;
    std::string_view text;
    std::string_view decoded;
  } kCases[] = {
      {"named", "K&ouml;ln", "K\xC3\xB6ln"},
      {"decimal", "K&#246;ln", "K\xC3\xB6ln"},
      {"hexadecimal, either case", "&#xF6;&#XF6;", "\xC3\xB6\xC3\xB6"},
      {"markup stays text", "&lt;B&gt;", "<B>"},
      {"amp", "rip &amp; tear", "rip & tear"},
      {"old name without semicolon", "&copy 1997", "\xC2\xA9 1997"},
      {"old name before letters", "&notit;", "\xC2\xACit;"},
      {"longest name wins", "&notin;", "\xE2\x88\x89"},
      {"new name needs its semicolon", "&hellip", "&hellip"},
      {"unknown name stays", "&bogus; &", "&bogus; &"},
      {"name of two characters", "&NotEqualTilde;", "\xE2\x89\x82\xCC\xB8"},
      {"no digits", "&#; &#x;", "&#; &#x;"},
      {"without semicolon", "&#65B", "AB"},
      {"zero", "&#0;", "\xEF\xBF\xBD"},
      {"surrogate", "&#xD800;", "\xEF\xBF\xBD"},
      {"beyond U+10FFFF", "&#x110000;", "\xEF\xBF\xBD"},
      {"far beyond", "&#99999999999999999999;", "\xEF\xBF\xBD"},
      {"highest", "&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"128 to 159 as windows-1252", "&#128;&#150;&#x9F;", "\xE2\x82\xAC\xE2\x80\x93\xC5\xB8"},
      {"undefined in windows-1252", "&#129;", "\xEF\xBF\xBD"},
      {"control characters", "&#1;&#10;&#13;&#127;",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"tab stays", "a&#9;b", "a\tb"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Decoded(c.text), c.decoded) << c.name;
  }
}

// Tags go before references are decoded. So an escaped "&lt;B&gt;" stays as text, while a tag that
// splits a reference joins its halves: "&am<I>p;" gives "&". A "<" before a blank or a digit is
// text. BR and P, opening or closing, become one blank; other tags, comments and declarations
// vanish. A line that is not UTF-8 as a whole is read through the page.
TEST(ShownText, RemovesTagsAndDecodesReferences) {
  static const struct {
    const char* name;
    std::string_view raw;
    std::string_view shown;
  } kCases[] = {
      {"plain", "FastArc 3.10", "FastArc 3.10"},
      {"tags removed", "<B>bold</B> and <a href=\"x\">link</a>", "bold and link"},
      {"BR as a blank", "one<BR>two<br/>three<Br clear=all>four", "one two three four"},
      {"P as a blank, closing too", "a<P>b</p>c<p class=x>d", "a b c d"},
      {"other tags starting with P or BR", "a<PRE>b<BRX>c", "abc"},
      {"< before a blank is text", "1 < 2 and 3 <= 4", "1 < 2 and 3 <= 4"},
      {"< before a digit is text", "<3 fun", "<3 fun"},
      {"comment and declaration", "a<!-- x -->b<!DOCTYPE>c<?php ?>d", "abcd"},
      {"tag without > runs to the end", "a<B b", "a"},
      {"references after tags", "&lt;B&gt;", "<B>"},
      {"tags out before references", "&am<I>p;", "&"},
      {"raw control as U+FFFD",
       std::string_view("a\x01"
                        "b\x7F",
                        4),
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"tab stays", "a\tb", "a\tb"},
      {"UTF-8 as it is", "Zo\xC3\xAB", "Zo\xC3\xAB"},
      {"not UTF-8: windows-1252", "Zo\xEB \x93q\x94", "Zo\xC3\xAB \xE2\x80\x9Cq\xE2\x80\x9D"},
      {"windows-1252 undefined byte", "a\x81", "a\xEF\xBF\xBD"},
      {"C1 control in UTF-8", "a\xC2\x85", "a\xEF\xBF\xBD"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Shown(c.raw), c.shown) << c.name;
  }
}

// Only the page differs from the other Shown cases: the same kind of high bytes read through
// CP437, CP850 or CP866 give different UTF-8, while a line already valid as UTF-8 skips the page.
TEST(ShownText, ReadsTheAreasCodePage) {
  EXPECT_EQ(Shown("K\x94ln", CodePage::kCp437), "K\xC3\xB6ln");
  EXPECT_EQ(Shown("\xDA\xC4\xBF", CodePage::kCp437), "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90");
  EXPECT_EQ(Shown("\x9B", CodePage::kCp850), "\xC3\xB8");
  EXPECT_EQ(Shown("\x8C\xA8\xE0", CodePage::kCp866), "\xD0\x9C\xD0\xB8\xD1\x80");
  // A line that is UTF-8 as a whole is read so in any area.
  EXPECT_EQ(Shown("K\xC3\xB6ln", CodePage::kCp437), "K\xC3\xB6ln");
}

// Leading and trailing runs are dropped and inner runs become one ASCII blank; the third case
// shows that multi-byte UTF-8 white space counts as well as spaces and tabs.
TEST(CollapseWhiteSpace, TrimsAndJoinsRuns) {
  static const struct {
    std::string_view text;
    std::string_view collapsed;
  } kCases[] = {
      {"  a  b  ", "a b"},
      {"a\t\tb", "a b"},
      {"\xC2\xA0"
       "a\xE2\x80\x83\xE3\x80\x80"
       "b\xE2\x80\xA8",
       "a b"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    // Starts as "old" to prove the output is replaced, not appended to, unlike the Append
    // functions.
    std::string out = "old";
    CollapseWhiteSpace(c.text, out);
    EXPECT_EQ(out, c.collapsed) << c.text;
  }
}

// The name is the last path segment of the target, after references and then percent escapes are
// decoded, with the query and fragment cut and one trailing slash dropped. Escaped bytes that are
// not UTF-8 are read as windows-1252. When nothing is left, as for an empty target, a bare query
// or "/", the anchor text is cleaned like shown text and used instead.
TEST(RowName, ComesFromTheTargetElseTheAnchorText) {
  static const struct {
    const char* name;
    std::string_view anchor_line;
    std::string_view target;
    std::string_view row_name;
  } kCases[] = {
      {"last segment", "<A HREF=\"utils/fastarc3.zip\">fastarc3.zip</A>", "utils/fastarc3.zip",
       "fastarc3.zip"},
      {"percent escapes decoded", "", "K%C3%B6ln%20demo.zip", "K\xC3\xB6ln demo.zip"},
      {"escaped slash shows", "", "dir/a%2Fb.zip", "a/b.zip"},
      {"references decoded first", "", "R&amp;D.txt", "R&D.txt"},
      {"query and fragment cut", "", "get.cgi?f=1#x", "get.cgi"},
      {"one trailing slash dropped", "", "files/demos/", "demos"},
      {"escaped byte read as windows-1252", "", "K%F6ln.zip", "K\xC3\xB6ln.zip"},
      {"escaped control as U+FFFD", "", "a%01.zip", "a\xEF\xBF\xBD.zip"},
      {"empty target: the anchor text", "<A HREF=\"\"> The <B>Demo</B> &amp; more </A>", "",
       "The Demo & more"},
      {"only a query: the anchor text", "<A HREF=\"?x=1\">Listing</A>", "?x=1", "Listing"},
      {"bare slash: the anchor text", "<A HREF=\"/\">Home</A>", "/", "Home"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(RowName(c.anchor_line, c.target, CodePage::kWindows1252), c.row_name) << c.name;
  }
}

// StartRow sets the name and trims the date and size. Each AddDescriptionLine cleans a line,
// collapses its white space and keeps it only when something is left. So "<BR>", which becomes one
// blank, and "" add nothing, and two of the four lines are kept.
TEST(RowTextBuilder, CleansEveryPartAndDropsEmptyLines) {
  RowTextBuilder builder;
  RowText row;
  builder.StartRow("<A HREF=\"a.zip\">a.zip</A>", "a.zip", " 1997-02-11 ", " 308", CodePage::kCp437,
                   row);
  for (const std::string_view line : {"  First   line ", "<BR>", "", "K\x94ln <B>demo</B>"}) {
    builder.AddDescriptionLine(line, CodePage::kCp437, row);
  }
  EXPECT_EQ(row.name, "a.zip");
  EXPECT_EQ(row.date, "1997-02-11");
  EXPECT_EQ(row.size, "308");
  // ASSERT stops the test before description is indexed when the count is wrong.
  ASSERT_EQ(row.description_count, 2u);
  EXPECT_EQ(row.description[0], "First line");
  EXPECT_EQ(row.description[1], "K\xC3\xB6ln demo");
  // The next row starts afresh and keeps the room.
  builder.StartRow("<A HREF=\"b.zip\">b.zip</A>", "b.zip", "", "", CodePage::kCp437, row);
  EXPECT_EQ(row.description_count, 0u);
  EXPECT_EQ(row.name, "b.zip");
}

}  // namespace
}  // namespace areasearch
