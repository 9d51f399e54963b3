#include "site/area_search.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_wrapper.h"
#include "site/index/index_writer.h"
#include "site/index/site_index.h"
#include "support/fake_platform.h"
#include "support/fixture_dir.h"
#include "text/text_io.h"

namespace areasearch::site {
namespace {

constexpr std::string_view kListing =
    "<TABLE>\r\n<TR>\r\n<TD ALIGN=LEFT>\r\n<A HREF=\"zip.exe\" >zip.exe</A>\r\n"
    "<TD ALIGN=CENTER>1996-01-02\r\n<TD ALIGN=RIGHT>99\r\n<TD ALIGN=LEFT>\r\nrip\r\n<TR>\r\n";

const std::vector<std::string> kAreas{"a", "b", "c"};

std::string ListingOf(const std::string& id) { return "areas\\" + id + ".htm"; }

// Calls `before_open` before each open beneath the root, with the path opened, and counts
// the reads of each file opened.
class WatchedPlatform final : public PlatformWrapper {
 public:
  WatchedPlatform(FakePlatform& fake, std::function<void(std::string_view)> before_open)
      : PlatformWrapper(fake), before_open_(std::move(before_open)) {}
  OpenResult OpenBeneath(std::string_view root, std::string_view below) override {
    before_open_(below);
    const OpenResult opened = PlatformWrapper::OpenBeneath(root, below);
    if (opened.error == 0) opened_[opened.handle] = std::string(below);
    return opened;
  }
  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    ++reads[opened_.at(handle)];
    return PlatformWrapper::ReadFile(handle, buffer, size);
  }

  std::map<std::string, int> reads;

 private:
  std::function<void(std::string_view)> before_open_;
  std::map<Handle, std::string> opened_;
};

// Three areas a, b and c under an allowed root, each listing one row "zip.exe"; an index
// that holds a and b, as their listings are, with a row of another name ("a.zip", "b.zip"),
// so that an answer shows where each area's rows came from.
class AreaSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.environment["AREASEARCH_ROOT"] = fake_.working_directory;
    std::string text = "title = T\n";
    for (const std::string& id : kAreas) {
      text += "[area " + id + "]\ntitle = " + id + "\nlisting = " + ListingOf(id) + "\nurl = /" +
              id + "/\n";
      FakePlatform::File& file = fake_.files[ListingOf(id)];
      file.content = std::string(kListing);
      file.modified_seconds = 1700000000;
    }
    SiteFileReading reading = ReadSiteFile(text, false);
    ASSERT_TRUE(reading.errors.empty());
    site_ = std::move(reading.site);
    for (const SiteArea& area : site_.areas) chosen_.push_back(&area);
    query_ = DecodeSiteQuery("q=rip").query;

    index_path_ = dir_.PathOf("site.index");
    index::IndexWriter writer;
    ASSERT_TRUE(writer.Begin(index_path_));
    for (const SiteArea& area : site_.areas) {
      writer.StartArea(area);
      if (area.id == "c") {
        writer.EndArea(std::nullopt);
        continue;
      }
      RowText row;
      row.name = area.id + ".zip";
      row.date = "1996-01-02";
      row.size = "99";
      row.description = {"rip"};
      row.description_count = 1;
      writer.AddRow(row, "zip.exe", std::nullopt);
      for (int i = 1; i < indexed_rows_; ++i) {
        row.description = {"rip " + std::string(200, 'x') + std::to_string(i)};
        writer.AddRow(row, "zip.exe", std::nullopt);
      }
      index::ListingIdentity identity;
      identity.stamp = fake_.StampOf(ListingOf(area.id)).value();
      writer.EndArea(identity);
    }
    ASSERT_TRUE(writer.Finish()) << writer.error();
    fake_.stamped_paths.clear();
  }

  SearchOutcome Search(Platform& platform) {
    std::string why;
    std::unique_ptr<index::SiteIndex> index = index::SiteIndex::Open(index_path_, why);
    EXPECT_TRUE(index) << why;
    AccessPolicy policy(platform);
    TextIo io(policy);
    return SearchAreas(policy, io, "site.conf", site_, chosen_, query_, index.get());
  }

  // The name of the one row each area showed.
  static std::vector<std::string> Shown(const SearchOutcome& outcome) {
    std::vector<std::string> names;
    for (const AreaOutcome& area : outcome.areas) {
      EXPECT_FALSE(area.skipped) << area.reason;
      names.push_back(area.shown.size() == 1 ? area.shown[0].name : "?");
    }
    return names;
  }

  // Each listing judged, resolved, opened and closed once, and looked at only through its
  // open: no stamp by path.
  void ExpectOneLookEach() {
    std::vector<std::string> listings;
    for (const std::string& id : kAreas) listings.push_back(ListingOf(id));
    EXPECT_EQ(fake_.found_paths, listings);
    std::vector<std::string> resolved{fake_.working_directory};
    resolved.insert(resolved.end(), listings.begin(), listings.end());
    EXPECT_EQ(fake_.resolved_paths, resolved);
    EXPECT_EQ(fake_.opened_beneath.size(), kAreas.size());
    EXPECT_TRUE(fake_.opened_paths.empty());
    EXPECT_TRUE(fake_.stamped_paths.empty());
    EXPECT_EQ(fake_.closed_files, static_cast<int>(kAreas.size()));
  }

  // The rows the index holds of areas a and b.
  int indexed_rows_ = 1;
  testing::FixtureDir dir_;
  FakePlatform fake_;
  Site site_;
  std::vector<const SiteArea*> chosen_;
  SiteQuery query_;
  std::string index_path_;
};

// An area the index covers costs its judgement and open alone: the stamp of the file
// opened decides, and nothing of it is read.
TEST_F(AreaSearchTest, AnAreaTheIndexCoversIsOpenedOnceAndNotRead) {
  // A read of a or b would pass the area over.
  for (const char* id : {"a", "b"}) {
    fake_.files[ListingOf(id)].failing_read = 1;
    fake_.files[ListingOf(id)].read_error = 1009;
  }
  const SearchOutcome outcome = Search(fake_);
  EXPECT_EQ(Shown(outcome), (std::vector<std::string>{"a.zip", "b.zip", "zip.exe"}));
  EXPECT_EQ(outcome.total, 3u);
  EXPECT_TRUE(outcome.index_failure.empty());
  ExpectOneLookEach();
}

// A listing whose file differs from the one the index recorded is read live.
TEST_F(AreaSearchTest, AnAreaChangedSinceTheIndexIsReadLive) {
  fake_.files[ListingOf("b")].modified_seconds += 1;
  const SearchOutcome outcome = Search(fake_);
  EXPECT_EQ(Shown(outcome), (std::vector<std::string>{"a.zip", "zip.exe", "zip.exe"}));
  ExpectOneLookEach();
}

// Areas with more rows in the index than its page cache holds: the rows of an area are read
// from the file when it is searched.
class FailingIndexTest : public AreaSearchTest {
 protected:
  void SetUp() override {
    indexed_rows_ = 2000;
    AreaSearchTest::SetUp();
  }
};

// An index that fails on the way costs one pass: the area answered before keeps its answer,
// and the area where it failed and the rest are read live, each listing opened once.
TEST_F(FailingIndexTest, IsAsNoneFromTheAreaWhereItFailed) {
  WatchedPlatform platform(fake_, [&](std::string_view below) {
    if (below != "areas\\b.htm") return;
    // Every page but the first spoiled, as a damaged disk would leave them.
    std::fstream file(index_path_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekp(4096);
    file << std::string(static_cast<std::size_t>(size - 4096), '\xff');
  });
  const SearchOutcome outcome = Search(platform);
  EXPECT_FALSE(outcome.index_failure.empty());
  ASSERT_EQ(outcome.areas.size(), 3u);
  std::vector<std::size_t> matches;
  for (const AreaOutcome& area : outcome.areas) {
    EXPECT_FALSE(area.skipped) << area.reason;
    matches.push_back(area.matches);
  }
  EXPECT_EQ(matches, (std::vector<std::size_t>{2000, 1, 1}));
  EXPECT_EQ(outcome.total, 2002u);
  ASSERT_EQ(outcome.areas[0].shown.size(), kResultsPerPage);
  EXPECT_EQ(outcome.areas[0].shown[0].name, "a.zip");
  // a from the index; b and c read.
  EXPECT_EQ(platform.reads.count(ListingOf("a")), 0u);
  EXPECT_GT(platform.reads[ListingOf("b")], 0);
  EXPECT_GT(platform.reads[ListingOf("c")], 0);
  ExpectOneLookEach();
}

}  // namespace
}  // namespace areasearch::site
