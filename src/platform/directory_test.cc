/*
 * Tests the directory functions against a temporary tree that testing::FixtureDir builds: listing,
 * reading whole files, reading a file of a directory under the link rule, and replacing a file.
 * Each call returns its problem as words, and an empty string means it worked, so most checks
 * compare against "" or a fixed phrase. Each test makes its own FixtureDir, so no test sees
 * another's files. The symlink test is built only where _WIN32 is not defined.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_dir.h"

namespace areasearch {
namespace {

TEST(Directory, ListsNamesKindsSizesAndTimes) {
  testing::FixtureDir dir;
  // The spaces, "&" and "%" in this name check that listed names come back byte for byte, with
  // nothing escaped.
  dir.Write("area/a file & 100%.zip", "12345");
  // Built with an explicit length of 3, so the NUL stays in the string; the listed size and the
  // bytes read back must both count it.
  dir.Write("area/FILES.BBS", std::string("x\0y", 3));
  dir.MakeDirectory("area/sub");
  // The listing must report this exact second count as `modified`, and also derive a local
  // calendar day from it.
  dir.SetModified("area/a file & 100%.zip", 858340800);  // 1997-03-14 12:00:00 UTC
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(ListDirectory(dir.PathOf("area"), entries), "");
  // The listing order is not relied on; byte order puts "FILES.BBS" before "a file & 100%.zip"
  // (upper case sorts first) and "sub" last.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "FILES.BBS");
  EXPECT_EQ(entries[0].kind, EntryKind::kRegularFile);
  EXPECT_EQ(entries[0].size, 3u);
  EXPECT_EQ(entries[1].name, "a file & 100%.zip");
  EXPECT_EQ(entries[1].kind, EntryKind::kRegularFile);
  EXPECT_EQ(entries[1].size, 5u);
  EXPECT_EQ(entries[1].modified, 858340800);
  // Noon UTC is the same day in every time zone but the farthest ones.
  EXPECT_EQ(entries[1].modified_date.year, 1997);
  EXPECT_EQ(entries[1].modified_date.month, 3);
  // A day from 13 to 15 is accepted, because the local zone can shift the calendar day either way.
  EXPECT_GE(entries[1].modified_date.day, 13);
  EXPECT_LE(entries[1].modified_date.day, 15);
  EXPECT_EQ(entries[2].name, "sub");
  EXPECT_EQ(entries[2].kind, EntryKind::kDirectory);
  // None of these entries is a link, so none may be flagged as leading outside.
  for (const DirectoryEntry& entry : entries) EXPECT_FALSE(entry.leads_outside) << entry.name;

  std::string bytes;
  // A limit equal to the size passes: only a size above the limit is refused.
  EXPECT_EQ(ReadWholeFile(dir.PathOf("area/FILES.BBS"), 3, bytes), "");
  EXPECT_EQ(bytes, std::string("x\0y", 3));
}

TEST(Directory, SaysWhyInWordsOfItsOwn) {
  testing::FixtureDir dir;
  dir.Write("file.txt", "x");
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(ListDirectory(dir.PathOf("missing"), entries), "no such file or directory");
  // Listing a regular file must fail, but only that some problem is given is checked, not its
  // words; nothing may be appended to `entries`.
  EXPECT_FALSE(ListDirectory(dir.PathOf("file.txt"), entries).empty());
  EXPECT_TRUE(entries.empty());
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(dir.PathOf("missing"), 100, bytes), "no such file or directory");
  // The fixture root is a directory, so reading it as a file must be refused with this phrase.
  EXPECT_EQ(ReadWholeFile(dir.path(), 100, bytes), "is a directory");
  // A 1-byte file with limit 0 is refused before anything is read, and the message carries both
  // numbers.
  EXPECT_EQ(ReadWholeFile(dir.PathOf("file.txt"), 0, bytes), "holds 1 bytes; at most 0 are read");
  // The refused read must leave `bytes` untouched.
  EXPECT_EQ(bytes, "");
}

TEST(Directory, ReplacesAFileInOneStep) {
  testing::FixtureDir dir;
  EXPECT_EQ(ReplaceWholeFile(dir.PathOf("page.htm"), "first"), "");
  // The second write replaces an existing file, and its trailing NUL must survive.
  EXPECT_EQ(ReplaceWholeFile(dir.PathOf("page.htm"), std::string("second\0", 7)), "");
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(dir.PathOf("page.htm"), 100, bytes), "");
  EXPECT_EQ(bytes, std::string("second\0", 7));
  EXPECT_EQ(ReplaceWholeFile(dir.path(), "x"), "is a directory");
  // The parent "none" does not exist, so the temporary file cannot be created and that error is
  // what comes back.
  EXPECT_EQ(ReplaceWholeFile(dir.PathOf("none/page.htm"), "x"), "no such file or directory");
  // Nothing is left beside the page.
  std::vector<DirectoryEntry> entries;
  // The listing proves that no temporary file was left beside the page after the three
  // replacements.
  ASSERT_EQ(ListDirectory(dir.path(), entries), "");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "page.htm");
}

#ifndef _WIN32
// Symlinks, as an uploader may leave them in an area.
TEST(Directory, TellsWhatLeadsOutside) {
  namespace fs = std::filesystem;
  testing::FixtureDir dir;
  dir.Write("secret.txt", "secret");
  dir.Write("area/own.txt", "own");
  dir.Write("area/sub/deep.txt", "deep");
  // This link and "up.txt" reach "secret.txt" above the area, one by an absolute and one by a
  // relative target.
  fs::create_symlink(dir.PathOf("secret.txt"), dir.PathOf("area/out.txt"));
  fs::create_symlink("../secret.txt", dir.PathOf("area/up.txt"));
  // This link climbs out through ".." and back in, so its resolved target lies inside and it must
  // not be flagged.
  fs::create_symlink("../area/own.txt", dir.PathOf("area/back.txt"));
  fs::create_symlink("sub/deep.txt", dir.PathOf("area/down.txt"));
  // This link points at an ancestor of the area, which resolves outside it even though it is a
  // directory.
  fs::create_symlink(dir.path(), dir.PathOf("area/parent"));
  // A target that does not exist has no resolved name, so the entry counts as leading outside and
  // its kind is kOther.
  fs::create_symlink("nowhere", dir.PathOf("area/dangling.txt"));
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(ListDirectory(dir.PathOf("area"), entries), "");
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  const struct {
    const char* name;
    EntryKind kind;
    bool leads_outside;
  } want[] = {
      {"back.txt", EntryKind::kRegularFile, false}, {"dangling.txt", EntryKind::kOther, true},
      {"down.txt", EntryKind::kRegularFile, false}, {"out.txt", EntryKind::kRegularFile, true},
      {"own.txt", EntryKind::kRegularFile, false},  {"parent", EntryKind::kDirectory, true},
      {"sub", EntryKind::kDirectory, false},        {"up.txt", EntryKind::kRegularFile, true},
  };
  // Each `want` row matches the sorted entry at the same index, so both lists must stay in name
  // order.
  ASSERT_EQ(entries.size(), std::size(want));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, want[i].name);
    EXPECT_EQ(entries[i].kind, want[i].kind) << want[i].name;
    EXPECT_EQ(entries[i].leads_outside, want[i].leads_outside) << want[i].name;
  }

  const std::string area = dir.PathOf("area");
  const struct {
    const char* name;
    const char* problem;
    const char* bytes;
  } reads[] = {
      {"own.txt", "", "own"},
      {"down.txt", "", "deep"},
      {"back.txt", "", "own"},
      {"out.txt", "leads outside the directory", ""},
      {"up.txt", "leads outside the directory", ""},
      {"dangling.txt", "no such file or directory", ""},
      {"sub", "is a directory", ""},
  };
  for (const auto& read : reads) {
    std::string bytes;
    // The check is on the file actually opened: links that resolve outside are refused before
    // reading, while a dangling link fails to open first and so gives "no such file or directory".
    EXPECT_EQ(ReadFileOfDirectory(area, read.name, 100, bytes), read.problem) << read.name;
    EXPECT_EQ(bytes, read.bytes) << read.name;
  }

  // A page that is a symlink stays one; the file it leads to is replaced.
  fs::create_symlink("own.txt", dir.PathOf("area/page.htm"));
  // The write must go through the link: the link itself stays, and "own.txt", which it leads to,
  // gets the new bytes.
  EXPECT_EQ(ReplaceWholeFile(dir.PathOf("area/page.htm"), "new"), "");
  EXPECT_TRUE(fs::is_symlink(dir.PathOf("area/page.htm")));
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(dir.PathOf("area/own.txt"), 100, bytes), "");
  EXPECT_EQ(bytes, "new");
}
#endif

}  // namespace
}  // namespace areasearch
