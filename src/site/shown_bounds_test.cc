#include "site/shown_bounds.h"

#include <gtest/gtest.h>

namespace areasearch::site {
namespace {

TEST(CutToBudget, CountsTheBytesWrittenAndCutsWithMarks) {
  static const struct {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::vector<Mark>> marks;
    std::size_t budget;
    bool already_cut;
    std::vector<std::string> kept;
    std::vector<std::vector<Mark>> kept_marks;
  } kCases[] = {
      {"fits", {"abc", "de"}, {{{0, 1}}, {}}, 30, false, {"abc", "de"}, {{{0, 1}}, {}}},
      // 3 bytes of text, 4 of "<br>", 13 of a mark: the second line does not fit.
      {"a line break costs",
       {"abc", "defg"},
       {{}, {}},
       12,
       false,
       {"abc", "de\xE2\x80\xA6"},
       {{}, {}}},
      {"escaping costs", {"\"\"\"\""}, {{}}, 15, false, {"\"\"\xE2\x80\xA6"}, {{}}},
      {"a mark costs its tags, and is cut with its text",
       {"aaaaaaaa"},
       {{{0, 8}}},
       20,
       false,
       {"aaaa\xE2\x80\xA6"},
       {{{0, 4}}}},
      {"a mark past the cut goes", {"ab"}, {{{1, 2}}}, 15, false, {"a\xE2\x80\xA6"}, {{}}},
      {"never inside a character",
       {"\xC3\xB6\xC3\xB6"},
       {{}},
       6,
       false,
       {"\xC3\xB6\xE2\x80\xA6"},
       {{}}},
      {"texts cut before end in a cut mark", {"ab"}, {{}}, 30, true, {"ab\xE2\x80\xA6"}, {{}}},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> texts = c.texts;
    std::vector<std::vector<Mark>> marks = c.marks;
    const std::size_t kept = CutToBudget(texts, texts.size(), marks, c.budget, c.already_cut);
    texts.resize(kept);
    marks.resize(kept);
    EXPECT_EQ(texts, c.kept) << c.name;
    EXPECT_EQ(marks, c.kept_marks) << c.name;
  }
}

// A text marked at every other byte and cut to a few of them keeps room for those alone:
// the rows a sorted answer keeps are many.
TEST(CutToBudget, MarksKeepNoRoomBeyondThoseKept) {
  std::vector<std::string> texts{std::string(4096, 'a')};
  std::vector<std::vector<Mark>> marks(1);
  for (std::size_t at = 0; at < 4096; at += 2) marks[0].push_back({at, at + 1});
  ASSERT_EQ(CutToBudget(texts, 1, marks, 200, false), 1u);
  EXPECT_LT(marks[0].size(), 20u);
  EXPECT_EQ(marks[0].capacity(), marks[0].size());
}

TEST(FirstBytes, CutsAtACharacterBoundary) {
  EXPECT_EQ(FirstBytes("abc", 5), "abc");
  EXPECT_EQ(FirstBytes("ab\xC3\xB6", 3), "ab");
  EXPECT_EQ(FirstBytes("ab\xC3\xB6", 4), "ab\xC3\xB6");
}

}  // namespace
}  // namespace areasearch::site
