#include "platform/directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixture_dir.h"

namespace areasearch {
namespace {

TEST(Directory, ListsNamesKindsSizesAndTimes) {
  testing::FixtureDir dir;
  dir.Write("area/a file & 100%.zip", "12345");
  dir.Write("area/FILES.BBS", std::string("x\0y", 3));
  dir.MakeDirectory("area/sub");
  dir.SetModified("area/a file & 100%.zip", 858340800);  // 1997-03-14 12:00:00 UTC
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(ListDirectory(dir.PathOf("area"), entries), "");
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "FILES.BBS");
  EXPECT_TRUE(entries[0].is_regular_file);
  EXPECT_EQ(entries[0].size, 3u);
  EXPECT_EQ(entries[1].name, "a file & 100%.zip");
  EXPECT_TRUE(entries[1].is_regular_file);
  EXPECT_EQ(entries[1].size, 5u);
  EXPECT_EQ(entries[1].modified, 858340800);
  // Noon UTC is the same day in every time zone but the farthest ones.
  EXPECT_EQ(entries[1].modified_date.year, 1997);
  EXPECT_EQ(entries[1].modified_date.month, 3);
  EXPECT_GE(entries[1].modified_date.day, 13);
  EXPECT_LE(entries[1].modified_date.day, 15);
  EXPECT_EQ(entries[2].name, "sub");
  EXPECT_FALSE(entries[2].is_regular_file);

  std::string bytes;
  EXPECT_EQ(ReadWholeFile(dir.PathOf("area/FILES.BBS"), bytes), "");
  EXPECT_EQ(bytes, std::string("x\0y", 3));
}

TEST(Directory, SaysWhyInWordsOfItsOwn) {
  testing::FixtureDir dir;
  dir.Write("file.txt", "x");
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(ListDirectory(dir.PathOf("missing"), entries), "no such file or directory");
  EXPECT_FALSE(ListDirectory(dir.PathOf("file.txt"), entries).empty());
  EXPECT_TRUE(entries.empty());
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(dir.PathOf("missing"), bytes), "no such file or directory");
  EXPECT_EQ(ReadWholeFile(dir.path(), bytes), "is a directory");
}

}  // namespace
}  // namespace areasearch
