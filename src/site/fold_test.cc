/*
 * Checks folding against a table of named cases, then the points the table cannot show. These are
 * that voiced and unvoiced kana stay apart, that marks typed in either order fold alike, and the
 * recorded Unicode version. They also cover the source range of each folded byte and that both
 * folding calls give the same text.
 */
#include "site/fold.h"

#include <gtest/gtest.h>

#include <string>

namespace areasearch {
namespace {

// FoldInto replaces the content of out, so a fresh string yields the folded text alone.
std::string Folded(std::string_view text) {
  std::string out;
  FoldInto(text, out);
  return out;
}

TEST(Fold, MakesWhatVisitorsTakeForTheSameWordsEqual) {
  static const struct {
    const char* name;
    std::string_view text;
    std::string_view folded;
  } kCases[] = {
      {"ASCII letter case", "DOOM19S.ZIP", "doom19s.zip"},
      {"umlaut, composed", "K\xC3\xB6ln", "koln"},
      {"umlaut, upper case", "K\xC3\x96LN", "koln"},
      {"umlaut, decomposed", "Ko\xCC\x88ln", "koln"},
      {"sharp s folds in full",
       "Stra\xC3\x9F"
       "e",
       "strasse"},
      {"capital sharp s",
       "STRA\xE1\xBA\x9E"
       "E",
       "strasse"},
      {"fullwidth letters", "\xEF\xBC\xBA\xEF\xBC\xA9\xEF\xBC\xB0", "zip"},
      {"ligature fi", "\xEF\xAC\x81le", "file"},
      {"diaeresis on e", "Zo\xC3\xAB", "zoe"},
      {"several marks", "a\xCC\x81\xCC\x82z", "az"},
      {"stroke letters",
       "\xC3\x98resund \xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "oresund lodz"},
      {"d with stroke, h with stroke", "\xC4\x90\xC4\xA6", "dh"},
      {"ae, oe, thorn", "\xC3\x86sop \xC5\x92uvre \xC3\x9Eorn", "aesop oeuvre thorn"},
      {"single quotes", "don\xE2\x80\x99t \xE2\x80\x98x\xE2\x80\x99 \xCA\xBC", "don't 'x' '"},
      {"double quotes",
       "\xE2\x80\x9C"
       "a\xE2\x80\x9D \xE2\x80\x9E"
       "b",
       "\"a\" \"b"},
      {"white space runs", "a \t\xC2\xA0\xE3\x80\x80 b", "a b"},
      {"blanks at the ends kept as one", "  a  ", " a "},
      {"Greek marks dropped", "\xCE\x86\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",
       "\xCE\xB1\xCE\xB8\xCE\xB7\xCE\xBD\xCE\xB1"},
      {"final sigma is folded", "\xCE\xA3\xCF\x82", "\xCF\x83\xCF\x83"},
      {"kana keep their voicing mark", "\xE3\x81\x8C", "\xE3\x81\x8B\xE3\x82\x99"},
      {"halfwidth kana with voicing", "\xEF\xBD\xB6\xEF\xBE\x9E", "\xE3\x82\xAB\xE3\x82\x99"},
      {"Cyrillic keeps its breve", "\xD0\x99", "\xD0\xB8\xCC\x86"},
      {"mark after a non-letter stays", "1\xCC\x81", "1\xCC\x81"},
      {"Hangul syllable decomposed", "\xED\x95\x9C", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"},
      {"Turkish dotted I, full folding", "\xC4\xB0", "i"},
      {"Turkish dotless i as i", "\xC4\xB1L\xC4\xB1K ILIK", "ilik ilik"},
      {"Russian yo as ye", "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0 \xD0\x81",
       "\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB0 \xD0\xB5"},
      {"guillemets as double quotes",
       "\xC2\xAB"
       "caf\xC3\xA9\xC2\xBB",
       "\"cafe\""},
      {"not UTF-8: one U+FFFD a byte", "a\xFF\xC3", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"superscript two", "x\xC2\xB2", "x2"},
      {"empty", "", ""},
  };
  // Each failure is tagged with its case's name.
  for (const auto& c : kCases) {
    EXPECT_EQ(Folded(c.text), c.folded) << c.name;
  }
}

TEST(Fold, KanaWithAndWithoutVoicingDiffer) {
  EXPECT_NE(Folded("\xE3\x81\x8C"), Folded("\xE3\x81\x8B"));  // が, か
}

TEST(Fold, PutsMarksInCanonicalOrder) {
  // Hebrew: shin with a dagesh (class 21) and a shin dot (class 24), typed in either order.
  EXPECT_EQ(Folded("\xD7\xA9\xD7\x81\xD6\xBC"), Folded("\xD7\xA9\xD6\xBC\xD7\x81"));
}

// Pins the version, so tables built from new data show up here as a failure.
TEST(Fold, RecordsTheUnicodeVersion) { EXPECT_STREQ(kUnicodeVersion, "15.0.0"); }

TEST(Fold, TellsWhereEachByteCameFrom) {
  FoldedText folded;
  // "Ö" (2 bytes) gives "o" and its mark is dropped; "ß" gives "ss"; a run of blanks one.
  FoldWithSources("\xC3\x96\xC3\x9F  x", folded);
  EXPECT_EQ(folded.text, "oss x");
  // Traced: the first letter spans bytes [0, 2) and both s come from [2, 4). The two blanks give
  // one blank for [4, 6), and x is [6, 7).
  EXPECT_EQ(folded.source_begin, (std::vector<std::uint32_t>{0, 2, 2, 4, 6}));
  EXPECT_EQ(folded.source_end, (std::vector<std::uint32_t>{2, 4, 4, 6, 7}));
}

TEST(Fold, ADroppedMarkBelongsToItsLetter) {
  FoldedText folded;
  FoldWithSources("o\xCC\x88x", folded);
  EXPECT_EQ(folded.text, "ox");
  // The mark's bytes 1 and 2 are dropped and the range of o grows to [0, 3), while x keeps [3, 4).
  EXPECT_EQ(folded.source_begin, (std::vector<std::uint32_t>{0, 3}));
  EXPECT_EQ(folded.source_end, (std::vector<std::uint32_t>{3, 4}));
}

// FoldInto writes ASCII runs on a block fast path while FoldWithSources goes one byte at a time,
// so the texts are compared to keep the two paths equal.
TEST(Fold, BothCallsAgree) {
  static const std::string_view kTexts[] = {"K\xC3\xB6ln", "\xEF\xAC\x81 \xE2\x80\x9Cq\xE2\x80\x9D",
                                            "\xED\x95\x9C\xE3\x81\x8C", "A\xCC\x81\xCC\x88"};
  for (const std::string_view text : kTexts) {
    // A fresh FoldedText for each text, though FoldWithSources clears its fields anyway.
    FoldedText folded;
    FoldWithSources(text, folded);
    EXPECT_EQ(folded.text, Folded(text)) << text;
  }
}

}  // namespace
}  // namespace areasearch
