/*
 * Tests the growing lists and the arena beneath them: text lists and file-entry lists keep their
 * items in append order, equal and empty texts included, and a file-entry list's copies outlive
 * the list they were taken from. The arena test hands out pieces of many sizes and alignments,
 * then checks that every piece still holds its bytes, and that a platform's large blocks appear
 * only when a platform is given and are all returned by Release.
 */
#include "catalogue/file_obj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/arena.h"
#include "support/fake_platform.h"
#include "support/text_lists.h"

namespace areasearch {
namespace {

using testing::TextListOf;

TEST(TTextList, AppendsInOrderAndKeepsEqualTexts) {
  TTextList list;
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Append("b"), 0u);
  EXPECT_EQ(list.Append(""), 1u);
  EXPECT_EQ(list.Append("b"), 2u);
  // The explicit length keeps the leading NUL as a byte of the text, so the stored text is two
  // bytes long.
  EXPECT_EQ(list.Append(std::string_view("\0x", 2)), 3u);
  ASSERT_EQ(list.Count(), 4u);
  EXPECT_EQ(list.Text(0), "b");
  EXPECT_EQ(list.Text(1), "");
  EXPECT_EQ(list.Text(2), "b");
  EXPECT_EQ(list.Text(3), std::string_view("\0x", 2));
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(TFileObjList, KeepsEntriesInOrderWithTheirNames) {
  TFileObjList list;
  // A list that never held anything may be released, and stays usable for the appends that follow.
  list.Release();  // an empty list releases nothing but itself
  EXPECT_EQ(list.Append("d/", "same.zip", "1-1-99", "10", TextListOf({"one", "two"})), 0u);
  EXPECT_EQ(list.Append("", "", "", ""), 1u);
  EXPECT_EQ(list.Append("e/", "same.zip", "2-2-99", "20", TextListOf({})), 2u);
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Text(0), "same.zip");
  EXPECT_EQ(list.Text(2), "same.zip");
  EXPECT_EQ(list.Object(0).Desc.Count(), 2u);
  EXPECT_EQ(list.Object(0).Desc.Text(1), "two");
  EXPECT_EQ(list.Object(1).Desc.Count(), 0u);
  EXPECT_EQ(list.Object(2).LinkDir, "e/");
  EXPECT_EQ(list.Object(2).Date, "2-2-99");
  list.Release();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(TFileObjList, CopiesAreIndependentOfTheirOriginals) {
  TFileObjList all, found;
  all.Append("d/", "a.zip", "1-1-99", "10", TextListOf({"first", "second"}));
  const TFileObj& original = all.Object(0);
  TTextList copy;
  for (std::size_t i = 0; i < original.Desc.Count(); ++i) copy.Append(original.Desc.Text(i));
  found.Append(original.LinkDir, original.Name, original.Date, original.Size, std::move(copy));
  // After this release any view into all's storage would dangle, so the checks below show that
  // found holds its own copies.
  all.Release();
  ASSERT_EQ(found.Count(), 1u);
  EXPECT_EQ(found.Object(0).Name, "a.zip");
  EXPECT_EQ(found.Object(0).Desc.Text(0), "first");
  EXPECT_EQ(found.Object(0).Desc.Text(1), "second");
}

// Pieces of every size, small ones and ones larger than any block, keep
// their bytes and their alignment while more are handed out.
// With a platform, the blocks past a megabyte are the platform's large
// blocks, all given back by Release.
TEST(Arena, PiecesStayWhereTheyAreAndAligned) {
  FakePlatform platform;
  // The same platform object serves both passes; the heap-only pass runs first, so its large-block
  // count is still zero.
  for (Platform* source : {static_cast<Platform*>(nullptr), static_cast<Platform*>(&platform)}) {
    SCOPED_TRACE(source == nullptr ? "heap only" : "large blocks");
    Arena arena(source);
    std::vector<std::pair<char*, std::string>> pieces;
    for (std::size_t size : {1u, 3u, 8u, 4095u, 4096u, 5000u, 1u, 3000000u, 17u, 0u, 9000u, 700000u,
                             700000u, 700000u, 700000u, 5u}) {
      for (std::size_t align : {1u, 8u}) {
        char* piece = static_cast<char*>(arena.Allocate(size, align));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(piece) % align, 0u);
        // The fill letter cycles with the piece index, for example piece 27 gets 'b', so pieces
        // that overlapped would show a wrong letter.
        std::string bytes(size, static_cast<char>('a' + pieces.size() % 26));
        if (size > 0) std::memcpy(piece, bytes.data(), size);
        pieces.emplace_back(piece, bytes);
      }
    }
    // Checked only after every allocation, so a later piece must not have moved or overwritten an
    // earlier one.
    for (const auto& [piece, bytes] : pieces) {
      EXPECT_EQ(std::string(piece, bytes.size()), bytes);
    }
    EXPECT_EQ(platform.large_blocks > 0, source != nullptr);
    arena.Release();
    EXPECT_EQ(platform.large_blocks, 0);
    // The arena can hand out pieces again after Release.
    EXPECT_NE(arena.Allocate(10, 8), nullptr);
  }
}

}  // namespace
}  // namespace areasearch
