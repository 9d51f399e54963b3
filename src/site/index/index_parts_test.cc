/*
 * Tests the index's building blocks on small fixed inputs. It covers gram keys, delta-coded block
 * lists and merging them, posting lists across two segments, the listing hash's independence from
 * how the bytes are split, FindBytes against a plain search, and a four-row folded block read back
 * and judged under each SearchIn.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "site/index/folded_block.h"
#include "site/index/gram_postings.h"
#include "site/index/listing_identity.h"
#include "site/index/text_search.h"

namespace areasearch::index {
namespace {

TEST(GramPostings, ATermAsksForItsThreeByteGrams) {
  // The bytes e, d, i, t give two grams, edi and dit.
  EXPECT_EQ(TermGramKeys("edit"), (std::vector<std::uint32_t>{TripleKey("edi"), TripleKey("dit")}));
  // Each once; by bytes, so a two-byte character makes a three-byte term.
  EXPECT_EQ(TermGramKeys("aaaa"), (std::vector<std::uint32_t>{TripleKey("aaa")}));
  // 'k' plus the two bytes of ö make three bytes, and so one key.
  EXPECT_EQ(TermGramKeys("k\xC3\xB6"), (std::vector<std::uint32_t>{TripleKey("k\xC3\xB6")}));
  EXPECT_TRUE(TermGramKeys("c+").empty());
  EXPECT_TRUE(TermGramKeys("c").empty());
  // The first byte is highest: 'c' is 0x63 and '+' is 0x2B.
  EXPECT_EQ(TripleKey("c++"), 0x632B2Bu);
  // The extra gram at a text's end has a zero byte last.
  EXPECT_EQ(GramKey('c', '+', 0), 0x632B00u);
  // The largest key is kGramKeys - 1, so every key fits the table.
  EXPECT_EQ(TripleKey("\xFF\xFF\xFF"), kGramKeys - 1);
}

TEST(GramPostings, BlockListsRoundTrip) {
  std::string list;
  std::uint32_t previous = 0;
  // 130 needs two groups. The last delta, 3000000000 - 20000, needs five groups and so reaches the
  // top shift.
  const std::vector<std::uint32_t> blocks = {1, 2, 130, 20000, 3000000000u};
  for (const std::uint32_t block : blocks) {
    AppendDelta(block - previous, list);
    previous = block;
  }
  std::vector<std::uint32_t> decoded;
  ASSERT_TRUE(DecodeBlocks(list, decoded));
  EXPECT_EQ(decoded, blocks);
  // Damaged lists: cut within a number, a number that does not increase, one too long.
  decoded.clear();
  // Dropping the last byte leaves a continuation byte at the end.
  EXPECT_FALSE(DecodeBlocks(std::string_view(list).substr(0, list.size() - 1), decoded));
  // The second delta is 0, so the block does not increase.
  EXPECT_FALSE(DecodeBlocks(std::string("\x01\x00", 2), decoded));
  // Five continuation bytes push the sixth group past 32 bits.
  EXPECT_FALSE(DecodeBlocks("\x80\x80\x80\x80\x80\x01", decoded));
}

TEST(GramPostings, IntersectsAndUnites) {
  std::vector<std::uint32_t> a = {1, 3, 5, 7};
  Intersect(a, {2, 3, 4, 7, 9});
  EXPECT_EQ(a, (std::vector<std::uint32_t>{3, 7}));
  Unite(a, {1, 7, 8});
  EXPECT_EQ(a, (std::vector<std::uint32_t>{1, 3, 7, 8}));
}

TEST(GramPostings, ListsEachBlockOncePerGramAndFlushesBySegment) {
  PostingLists lists;
  lists.StartBlock(1);
  // The gram key starts as 0, 'a', 'b'. Reading 'a' and then 'b' posts aba and bab, and the final
  // shift posts "ab" followed by a zero byte.
  lists.AddText("abab");  // aba, bab, and the end: ab 0
  // The end gram is already posted for block 1, so the fast path takes it.
  lists.AddText("ab");    // ab 0
  lists.AddText("a");     // none
  lists.StartBlock(3);
  // Posts bab and the end gram "ab" followed by a zero, this time for block 3.
  lists.AddText("bab");
  const auto end = [](const char* pair) { return GramKey(pair[0], pair[1], 0); };
  std::vector<std::pair<std::uint32_t, std::string>> written;
  lists.Flush([&](std::uint32_t key, std::string_view list) { written.emplace_back(key, list); });
  // The output is by increasing key, with each list's deltas starting from 0. The end gram and bab
  // hold blocks 1 and 3, giving the bytes 01 02.
  EXPECT_EQ(
      written,
      (std::vector<std::pair<std::uint32_t, std::string>>{
          {end("ab"), "\x01\x02"}, {TripleKey("aba"), "\x01"}, {TripleKey("bab"), "\x01\x02"}}));
  // A later segment's lists start from 0 again.
  lists.StartBlock(4);
  // Only the end gram "ba" followed by a zero; its delta counts from 0, giving 04.
  lists.AddText("ba");
  written.clear();
  lists.Flush([&](std::uint32_t key, std::string_view list) { written.emplace_back(key, list); });
  // The first segment's grams are not written again, since Flush emptied the pending list.
  EXPECT_EQ(written, (std::vector<std::pair<std::uint32_t, std::string>>{{end("ba"), "\x04"}}));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> counts;
  lists.ForEachCount(
      [&](std::uint32_t key, std::uint32_t blocks) { counts.emplace_back(key, blocks); });
  // The counts run over all segments: the end gram "ab" and bab were posted for blocks 1 and 3.
  EXPECT_EQ(counts,
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                {end("ab"), 2}, {TripleKey("aba"), 1}, {end("ba"), 1}, {TripleKey("bab"), 2}}));
}

TEST(ListingHash, IsTheSameHoweverTheBytesArePieced) {
  const std::string bytes = "<HTML>\n<A HREF=\"a.zip\">a.zip</A> and some more bytes";
  ByteHash whole;
  whole.Add(bytes);
  // Every cut is tried, including empty pieces at either end and an empty Add in between.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    ByteHash pieces;
    pieces.Add(std::string_view(bytes).substr(0, cut));
    pieces.Add("");
    pieces.Add(std::string_view(bytes).substr(cut));
    EXPECT_EQ(pieces.value(), whole.value()) << cut;
  }
  // FNV-1a over little-endian words: one word "abcdefgh", then "ij" padded.
  const std::uint64_t prime = 0x100000001b3ull;
  // The 64-bit FNV-1a offset basis; the prime above is FNV's 64-bit prime.
  std::uint64_t expected = 0xcbf29ce484222325ull;
  expected = (expected ^ 0x6867666564636261ull) * prime;
  expected = (expected ^ 0x6A69ull) * prime;
  ByteHash ten;
  ten.Add("abcdefghij");
  EXPECT_EQ(ten.value(), expected);
  EXPECT_NE(ten.value(), whole.value());
}

TEST(TextSearch, FindsTheFirstOccurrenceFromAPlaceOn) {
  // Long enough for the vectors, with near misses: the first and last bytes in place.
  std::string text(100, 'a');
  text += "archaic archive";
  text += std::string(70, 'b');
  // "archive" stands at 100 + 8. From 99 "aaa" meets 'r'. The 70 'b's fit only from 115. From 185,
  // the text's size, or from past it, nothing is found.
  for (const auto& [from, pattern, found] :
       std::vector<std::tuple<std::size_t, std::string, std::size_t>>{
           {0, "archive", 108},
           {109, "archive", std::string_view::npos},
           {0, "eb", 114},
           {0, "ab", std::string_view::npos},
           {0, "b", 115},
           {0, "aaa", 0},
           {99, "aaa", std::string_view::npos},
           {0, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 115},
           {116, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
            std::string_view::npos},
           {185, "b", std::string_view::npos},
           {400, "b", std::string_view::npos},
       }) {
    EXPECT_EQ(FindBytes(text, from, pattern), found) << from << " " << pattern;
  }
  // A text that matches a long pattern's first, second and last bytes everywhere: the
  // vectors give way to a search whose time is linear, with the same answer.
  const std::string tricky = std::string(400, 'a') + "b" + std::string(400, 'a');
  std::string plain(20000, 'a');
  EXPECT_EQ(FindBytes(plain, 0, tricky), std::string_view::npos);
  // The pattern is put in at 15000, so the search must find it only there.
  plain.replace(15000, tricky.size(), tricky);
  EXPECT_EQ(FindBytes(plain, 0, tricky), 15000u);
  // Every place, against a plain search.
  const std::string mixed = "xyxyyxyxxyxyyxyxyxyyxyxyxxyyxyyxyxyxyxyyxyxxyyxyxyyxyxxyxyyx";
  for (const std::string pattern : {"xy", "yxy", "xyyx", "yxyxx"}) {
    // Each start, up to and including the text's size, is checked against std::string_view::find.
    for (std::size_t from = 0; from <= mixed.size(); ++from) {
      EXPECT_EQ(FindBytes(mixed, from, pattern), std::string_view(mixed).find(pattern, from));
    }
  }
}

// Builds query terms with only their folded text set.
std::vector<QueryTerm> Terms(std::vector<std::string> folded) {
  std::vector<QueryTerm> terms;
  for (std::string& text : folded) {
    QueryTerm term;
    term.folded = std::move(text);
    terms.push_back(std::move(term));
  }
  return terms;
}

class BlockJudgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row 1 has no description and no day. Row 2 has an empty name. Row 3's short texts test
    // occurrences that run across a border.
    builder_.AddRow("editor.zip", "a text editor for dos", Day{9934});
    builder_.AddRow("koln.zip", "", std::nullopt);
    builder_.AddRow("", "archive of editor", Day{11323});
    builder_.AddRow("ab", "cd", std::nullopt);
    // builder_ is declared before block_, so the views it gives out live as long as the block.
    ASSERT_TRUE(block_.Set(builder_.rows(), builder_.text(), builder_.ends(), builder_.days()));
  }

  std::vector<std::uint32_t> Held(std::vector<std::string> folded, SearchIn in = SearchIn::kAll) {
    const std::vector<QueryTerm> terms = Terms(std::move(folded));
    // The terms are made before the judge and outlive it, as BlockJudge requires.
    const BlockJudge judge(terms, in);
    std::vector<std::uint32_t> held;
    judge.Judge(block_, held);
    return held;
  }

  FoldedBlockBuilder builder_;
  FoldedBlock block_;
};

TEST_F(BlockJudgeTest, ReadsTheRowsBack) {
  EXPECT_EQ(block_.rows(), 4u);
  // Row 1's name runs from row 0's end up to row 1's name end.
  EXPECT_EQ(block_.text().substr(block_.row_start(1), block_.name_end(1) - block_.row_start(1)),
            "koln.zip");
  EXPECT_EQ(block_.day(0), Day{9934});
  EXPECT_EQ(block_.day(1), std::nullopt);
  FoldedBlock damaged;
  // The ends and days of four rows do not match a count of three.
  EXPECT_FALSE(damaged.Set(3, builder_.text(), builder_.ends(), builder_.days()));
  // With one byte fewer, the last row's end lies past the text.
  EXPECT_FALSE(damaged.Set(4, builder_.text().substr(1), builder_.ends(), builder_.days()));
}

TEST_F(BlockJudgeTest, HoldsATermInANameOrADescriptionAsInAllows) {
  // Row 0 holds "editor" in its name and its description; row 2 holds it in its description.
  EXPECT_EQ(Held({"editor"}), (std::vector<std::uint32_t>{1, 0, 1, 0}));
  EXPECT_EQ(Held({"editor"}, SearchIn::kName), (std::vector<std::uint32_t>{1, 0, 0, 0}));
  // The description filter still finds row 0 through "a text editor for dos".
  EXPECT_EQ(Held({"editor"}, SearchIn::kDesc), (std::vector<std::uint32_t>{1, 0, 1, 0}));
  // "zip" stands only in names.
  EXPECT_EQ(Held({"zip"}, SearchIn::kDesc), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  // The bits are editor 1, dos 2 and zip 4. Row 0 holds all three (7), row 1 holds zip (4) and row
  // 2 holds editor (1).
  EXPECT_EQ(Held({"editor", "dos", "zip"}), (std::vector<std::uint32_t>{7, 4, 1, 0}));
}

TEST_F(BlockJudgeTest, NoTermSpansTwoTexts) {
  // "ab" then "cd"; "zip" then "a text", "koln.zip" then "archive".
  EXPECT_EQ(Held({"bc"}), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  // Row 0's name ends "zip" and its description starts "a text".
  EXPECT_EQ(Held({"zipa"}), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  // Row 1's name is followed by row 2's description, because row 1's description and row 2's name
  // are both empty.
  EXPECT_EQ(Held({"ziparch"}), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  // "cd" is row 3's whole description, and it does count.
  EXPECT_EQ(Held({"cd"}), (std::vector<std::uint32_t>{0, 0, 0, 1}));
  EXPECT_EQ(Held({"dosarchive"}), (std::vector<std::uint32_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace areasearch::index
