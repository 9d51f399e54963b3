/*
 * Tests IndexSite on a fixture directory that holds three one-row area listings and a site file
 * naming site.index. One test wraps the system platform so that a listing's path is renamed over
 * right after its first read, then checks the notes, the exit code, the progress calls and the
 * files left behind. Another indexes twice, with a listing removed between the runs, and checks
 * that an index opened before the second run still yields the removed area's rows. A third checks
 * that a site file without an index setting gives exit code 2.
 */
#include "tools/index/site_indexing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "site/index/site_index.h"
#include "platform/platform_wrapper.h"
#include "support/fixture_dir.h"

namespace areasearch {
namespace {

// A listing page with CRLF lines and a single table row that links to `name`, with a fixed date,
// size 1 and a one-line description.
std::string Listing(std::string_view name) {
  return testing::CrLfLines({"<HTML><BODY>", "<TABLE>", "<TR>", "<TD ALIGN=LEFT>",
                             "<A HREF=\"" + std::string(name) + "\">x</A>",
                             "<TD ALIGN=CENTER>1997-03-14", "<TD ALIGN=RIGHT>1", "<TD ALIGN=LEFT>",
                             "A file", "</TABLE>"});
}

// The system's platform, which replaces one listing by another file after the reader's
// first read of it: the listing changes while it is read.
class ReplacingPlatform final : public PlatformWrapper {
 public:
  // Both paths are full paths inside the fixture directory. Every call not overridden below goes
  // straight to the system platform.
  ReplacingPlatform(std::string victim, std::string replacement)
      : PlatformWrapper(SystemPlatform()),
        victim_(std::move(victim)),
        replacement_(std::move(replacement)) {}

  // Both ways of opening go through Opened, so the listing's handle is recorded whether the reader
  // opens it by full path or beneath a root.
  OpenResult OpenForReading(std::string_view path) override {
    return Opened(path, PlatformWrapper::OpenForReading(path));
  }
  OpenResult OpenBeneath(std::string_view root, std::string_view below) override {
    return Opened(below, PlatformWrapper::OpenBeneath(root, below));
  }
  // The rename comes after the read has returned its bytes. The reader therefore holds data of the
  // old file while the path already names another file, which the after-read check of device,
  // inode, size and time should catch.
  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    const ReadResult result = PlatformWrapper::ReadFile(handle, buffer, size);
    // `victim_handle_` starts at -1, so no read matches before the listing is opened, and
    // `replaced_` limits the rename to the first read.
    if (handle == victim_handle_ && !replaced_) {
      std::filesystem::rename(replacement_, victim_);
      replaced_ = true;
    }
    return result;
  }
  bool replaced() const { return replaced_; }

 private:
  OpenResult Opened(std::string_view path, OpenResult result) {
    // Only the last path component of the victim is compared, because OpenBeneath is given a
    // relative `below`. For example, ".../areas/b.htm" gives "b.htm", which both ".../areas/b.htm"
    // and "areas/b.htm" end with.
    if (result.error == 0 && path.ends_with(victim_.substr(victim_.rfind('/') + 1))) {
      victim_handle_ = result.handle;
    }
    return result;
  }

  std::string victim_;
  std::string replacement_;
  Handle victim_handle_ = -1;
  bool replaced_ = false;
};

class SiteIndexingTest : public ::testing::Test {
 protected:
  // The three areas a, b and c each list one file. b-new.htm lies outside areas/ and is what
  // replaces b's listing.
  void SetUp() override {
    dir_.Write("areas/a.htm", Listing("a.zip"));
    dir_.Write("areas/b.htm", Listing("b.zip"));
    dir_.Write("areas/c.htm", Listing("c.zip"));
    dir_.Write("b-new.htm", Listing("b-new.zip"));
    dir_.Write("site.conf",
               "title = S\nindex = site.index\n"
               "[area a]\ntitle = A\nlisting = areas/a.htm\nurl = /a\n"
               "[area b]\ntitle = B\nlisting = areas/b.htm\nurl = /b\n"
               "[area c]\ntitle = C\nlisting = areas/c.htm\nurl = /c\n");
  }

  // Fails the test with the reason when site.index cannot be opened, and returns null then.
  std::unique_ptr<index::SiteIndex> OpenIndex() {
    std::string why;
    std::unique_ptr<index::SiteIndex> index =
        index::SiteIndex::Open(dir_.PathOf("site.index"), why);
    EXPECT_TRUE(index) << why;
    return index;
  }

  // The tests look areas up by their id alone.
  static SiteArea Named(std::string id) {
    SiteArea area;
    area.id = std::move(id);
    return area;
  }

  testing::FixtureDir dir_;
};

TEST_F(SiteIndexingTest, LeavesOutAListingReplacedWhileItIsRead) {
  ReplacingPlatform platform(dir_.PathOf("areas/b.htm"), dir_.PathOf("b-new.htm"));
  std::vector<IndexProgress> steps;
  const IndexRunResult result = IndexSite(platform, dir_.PathOf("site.conf"),
                                          [&](const IndexProgress& at) { steps.push_back(at); });
  // Without the rename the rest of the test would check nothing.
  ASSERT_TRUE(platform.replaced());
  EXPECT_EQ(result.exit_code, 1);
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_EQ(result.notes[0], "area b: listing " + dir_.PathOf("areas/b.htm") +
                                 " changed while it was read; left out (run areasearch-index "
                                 "again)");
  // Each listing holds one row, so the expected count of 3 includes the row read from the left-out
  // area b.
  EXPECT_EQ(result.summary, dir_.PathOf("site.index") + ": 2 of 3 areas, 3 rows\n");
  // There is one call per area and none for rows, since three rows stay far below the few thousand
  // between row calls.
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[2].area, 3u);
  EXPECT_EQ(steps[2].areas, 3u);
  const std::unique_ptr<index::SiteIndex> index = OpenIndex();
  ASSERT_TRUE(index);
  EXPECT_NE(index->Find(Named("a")), nullptr);
  EXPECT_EQ(index->Find(Named("b")), nullptr);
  EXPECT_NE(index->Find(Named("c")), nullptr);
  // No temporary file is left beside the index.
  std::size_t files = 0;
  // Only regular files directly in the fixture directory are counted. areas/ is a directory, and
  // the rename moved b-new.htm into areas/, so site.conf and site.index are all that should
  // remain.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(files, 2u);  // site.conf and site.index
}

TEST_F(SiteIndexingTest, ReplacesTheOldIndexWhileAReaderKeepsItsView) {
  ASSERT_EQ(IndexSite(SystemPlatform(), dir_.PathOf("site.conf"), nullptr).exit_code, 0);
  const std::unique_ptr<index::SiteIndex> old_index = OpenIndex();
  ASSERT_TRUE(old_index);
  std::filesystem::remove(dir_.PathOf("areas/a.htm"));
  const IndexRunResult result = IndexSite(SystemPlatform(), dir_.PathOf("site.conf"), nullptr);
  EXPECT_EQ(result.exit_code, 1);
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_EQ(result.notes[0],
            "area a: listing " + dir_.PathOf("areas/a.htm") + " not found; left out");
  // A fresh open sees the second run's index, which was renamed over the same path.
  EXPECT_EQ(OpenIndex()->Find(Named("a")), nullptr);
  // The index opened before still holds area a, rows and all.
  const index::IndexedArea* old_a = old_index->Find(Named("a"));
  ASSERT_NE(old_a, nullptr);
  struct Rows final : index::IndexedRowSink {
    void TakeIndexedRow(RowText&, std::string_view target) override {
      targets.emplace_back(target);
    }
    std::vector<std::string> targets;
  } rows;
  // The sink collects the target of each candidate row. Area a's listing links only a.zip.
  EXPECT_TRUE(old_index->Candidates(*old_a, SiteQuery(), false, rows));
  EXPECT_EQ(rows.targets, std::vector<std::string>{"a.zip"});
}

TEST_F(SiteIndexingTest, WritesNothingWithoutAnIndexSetting) {
  dir_.Write("plain.conf", "title = S\n[area a]\ntitle = A\nlisting = areas/a.htm\nurl = /a\n");
  const IndexRunResult result = IndexSite(SystemPlatform(), dir_.PathOf("plain.conf"), nullptr);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.notes, std::vector<std::string>{dir_.PathOf("plain.conf") +
                                                   ": the site file names no index (index = "
                                                   "FILE)"});
}

}  // namespace
}  // namespace areasearch
