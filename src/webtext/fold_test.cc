#include "webtext/fold.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace areasearch::webtext {
namespace {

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

TEST(Fold, RecordsTheUnicodeVersion) { EXPECT_STREQ(kUnicodeVersion, "15.0.0"); }

TEST(Fold, TellsWhereEachByteCameFrom) {
  FoldedText folded;
  // "Ö" (2 bytes) gives "o" and its mark is dropped; "ß" gives "ss"; a run of blanks one.
  FoldWithSources("\xC3\x96\xC3\x9F  x", folded);
  EXPECT_EQ(folded.text, "oss x");
  EXPECT_EQ(folded.source_begin, (std::vector<std::uint32_t>{0, 2, 2, 4, 6}));
  EXPECT_EQ(folded.source_end, (std::vector<std::uint32_t>{2, 4, 4, 6, 7}));
}

TEST(Fold, ADroppedMarkBelongsToItsLetter) {
  FoldedText folded;
  FoldWithSources("o\xCC\x88x", folded);
  EXPECT_EQ(folded.text, "ox");
  EXPECT_EQ(folded.source_begin, (std::vector<std::uint32_t>{0, 3}));
  EXPECT_EQ(folded.source_end, (std::vector<std::uint32_t>{3, 4}));
}

TEST(Fold, BothCallsAgree) {
  static const std::string_view kTexts[] = {"K\xC3\xB6ln", "\xEF\xAC\x81 \xE2\x80\x9Cq\xE2\x80\x9D",
                                            "\xED\x95\x9C\xE3\x81\x8C", "A\xCC\x81\xCC\x88"};
  for (const std::string_view text : kTexts) {
    FoldedText folded;
    FoldWithSources(text, folded);
    EXPECT_EQ(folded.text, Folded(text)) << text;
  }
}

// A Cyrillic letter keeps its marks, so their order shows.
constexpr std::string_view kZhe = "\xD0\xB6";
constexpr std::string_view kAcute = "\xCC\x81";       // class 230
constexpr std::string_view kGrave = "\xCC\x80";       // class 230
constexpr std::string_view kGraveBelow = "\xCC\x96";  // class 220

std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

TEST(Fold, OrdersMarksStablyByClass) {
  // Marks of one class keep their order; a mark of a lower class moves before them.
  const std::string expected = Joined({kZhe, kGraveBelow, kAcute, kGrave});
  EXPECT_EQ(Folded(Joined({kZhe, kAcute, kGrave, kGraveBelow})), expected);
  EXPECT_EQ(Folded(Joined({kZhe, kAcute, kGraveBelow, kGrave})), expected);
  EXPECT_EQ(Folded(Joined({kZhe, kGraveBelow, kAcute, kGrave})), expected);
  EXPECT_NE(Folded(Joined({kZhe, kGrave, kAcute, kGraveBelow})), expected);
}

TEST(Fold, DropsMarksAfterOrderingThem) {
  // After a Latin letter, a Hebrew point (class 10, kept) comes first in canonical order, and
  // the acute after it is kept too: typed in either order, the texts fold alike.
  const std::string_view point = "\xD6\xB0";
  EXPECT_EQ(Folded(Joined({"a", kAcute, point})), Folded(Joined({"a", point, kAcute})));
  EXPECT_EQ(Folded(Joined({"a", point, kAcute})), Joined({"a", point, kAcute}));
}

TEST(Fold, OrdersAHostileRunOfMarksInBoundedRoom) {
  // A letter, then 4,000 marks of one class and 4,000 of a lower one: each run of
  // kMaxOrderedMarks is ordered on its own, in room that does not grow with the text.
  std::string text(kZhe);
  for (int i = 0; i < 4000; ++i) text.append(kAcute);
  for (int i = 0; i < 4000; ++i) text.append(kGraveBelow);
  FoldStream stream;
  const std::string_view part = text;
  stream.Start(&part, 1, true, 8);
  std::size_t bytes = 0;
  while (stream.Next()) bytes += stream.text().size() - stream.fresh();
  EXPECT_EQ(bytes, text.size());
  EXPECT_LT(stream.PeakRoomForTesting(), std::size_t{400000});
  // The first run of kMaxOrderedMarks holds acutes only: it stays as it came.
  const std::string folded = Folded(text);
  EXPECT_EQ(folded.substr(0, 2 + 2 * kMaxOrderedMarks), text.substr(0, 2 + 2 * kMaxOrderedMarks));
}

TEST(FoldStream, KeepsItsRoomBoundedWhateverTheTextExpandsTo) {
  // U+FDFA folds to 18 characters (33 bytes): 1.2 MB of them fold to 13 MB.
  std::string text;
  for (int i = 0; i < 400000; ++i) text.append("\xEF\xB7\xBA");
  std::string whole;
  FoldInto(text, whole);
  FoldStream stream;
  const std::string_view part = text;
  stream.Start(&part, 1, false, 99);
  std::string pieces;
  while (stream.Next()) pieces.append(stream.text().substr(stream.fresh()));
  EXPECT_EQ(pieces, whole);
  EXPECT_GT(whole.size(), std::size_t{13000000});
  EXPECT_LT(stream.PeakRoomForTesting(), std::size_t{4} * FoldStream::kPieceBytes);
}

TEST(FoldStream, GivesTheFoldOfTheJoinPieceByPiece) {
  // Parts of every kind, long enough for many pieces, joined with a blank; the pieces'
  // fresh bytes make the fold of the join, and each piece repeats the end of the one before.
  const std::string_view kinds[] = {
      "Stra\xC3\x9F"
      "e ",
      "K\xC3\xB6ln  ",
      "\xED\x95\x9C",
      "\xEF\xB7\xBA",
      "Ko\xCC\x88",
      "\t\xC2\xA0x",
      "\xD0\xB6\xCC\x81\xCC\x96",
      "\xFF"};
  std::vector<std::string> parts(3);
  for (std::size_t i = 0; i < 30000; ++i) parts[i % 3].append(kinds[(i * 7) % 8]);
  const std::vector<std::string_view> views(parts.begin(), parts.end());
  FoldedText whole;
  FoldWithSources(parts[0] + " " + parts[1] + " " + parts[2], whole);
  FoldStream stream;
  stream.Start(views.data(), views.size(), true, 40);
  std::string text;
  std::size_t pieces = 0;
  while (stream.Next()) {
    const std::string_view piece = stream.text();
    ASSERT_LE(stream.fresh(), text.size());
    if (pieces++ != 0) {
      ASSERT_EQ(stream.fresh(), 40u);
    }
    EXPECT_EQ(piece.substr(0, stream.fresh()),
              std::string_view(text).substr(text.size() - stream.fresh()));
    for (std::size_t i = stream.fresh(); i < piece.size(); ++i) {
      const std::size_t at = text.size() + i - stream.fresh();
      ASSERT_EQ(stream.SourceBegin(i), whole.source_begin[at]) << at;
      ASSERT_EQ(stream.SourceEnd(i), whole.source_end[at]) << at;
    }
    text.append(piece.substr(stream.fresh()));
  }
  EXPECT_GT(pieces, 3u);
  EXPECT_EQ(text, whole.text);
}

}  // namespace
}  // namespace areasearch::webtext
