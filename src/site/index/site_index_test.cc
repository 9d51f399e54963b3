#include "site/index/site_index.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "site/index/index_writer.h"
#include "support/fixture_dir.h"
#include "webtext/fold.h"

namespace areasearch::index {
namespace {

SiteArea Area(std::string id) {
  SiteArea area;
  area.id = std::move(id);
  area.title = "T";
  area.listing = "areas/" + area.id + ".htm";
  area.url = "/" + area.id;
  return area;
}

RowText Text(std::string name, std::vector<std::string> description, std::string date = "") {
  RowText text;
  text.name = std::move(name);
  text.date = std::move(date);
  text.size = "1";
  text.description = std::move(description);
  text.description_count = text.description.size();
  return text;
}

Platform::FileStamp Stamp(std::uint64_t inode) {
  Platform::FileStamp stamp;
  stamp.device = 7;
  stamp.inode = inode;
  stamp.size = 100;
  stamp.modified_seconds = 1700000000;
  stamp.modified_nanoseconds = 123456789;
  return stamp;
}

// Collects what the index hands over: each row as "name|line|line".
class Collected final : public IndexedRowSink {
 public:
  void TakeIndexedRow(RowText& text, std::string_view target) override {
    std::string row = std::string(target) + ">" + text.name;
    for (std::size_t i = 0; i < text.description_count; ++i) row += "|" + text.description[i];
    rows.push_back(row);
  }
  std::vector<std::string> rows;
};

SiteQuery Query(std::vector<std::string> words) {
  SiteQuery query;
  for (std::string& word : words) {
    QueryTerm term;
    webtext::FoldInto(word, term.folded);
    term.typed = std::move(word);
    query.terms.push_back(std::move(term));
  }
  return query;
}

class SiteIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.PathOf("site.index");
    IndexWriter writer;
    ASSERT_TRUE(writer.Begin(path_));
    writer.StartArea(a_);
    writer.AddHeadLine("<BASE HREF=\"/x/\">");
    writer.AddRow(Text("editor.zip", {"A text editor", "for DOS"}, "1997-03-14"), "e.zip",
                  Day{9934});
    writer.AddRow(Text("K\xC3\xB6ln.zip", {}), "k%C3%B6ln.zip", std::nullopt);
    writer.AddRow(Text("gz.tar.gz", {"archive"}, "2001-01-01"), "g", Day{11323});
    writer.EndArea(ListingIdentity{Stamp(1), 99});
    // Left out: its rows go, and the next area's rows follow on (their numbers are not
    // given again).
    writer.StartArea(b_);
    writer.AddRow(Text("lost.zip", {"editor"}), "lost", std::nullopt);
    writer.EndArea(std::nullopt);
    writer.StartArea(c_);
    writer.AddRow(Text("editor2.zip", {"editor again"}), "e2", std::nullopt);
    writer.EndArea(ListingIdentity{Stamp(3), 98});
    ASSERT_TRUE(writer.Finish()) << writer.error();
  }

  std::vector<std::string> Candidates(const SiteArea& area, const SiteQuery& query,
                                      bool each = false) {
    std::string why;
    std::unique_ptr<SiteIndex> index = SiteIndex::Open(path_, why);
    EXPECT_TRUE(index) << why;
    Collected collected;
    if (!index) return {};
    const IndexedArea* indexed = index->Find(area);
    EXPECT_NE(indexed, nullptr);
    if (indexed == nullptr) return {};
    EXPECT_TRUE(index->Candidates(*indexed, query, each, collected));
    return collected.rows;
  }

  // Changes the index file with one SQL statement.
  void Alter(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  std::string Refusal() {
    std::string why;
    EXPECT_EQ(SiteIndex::Open(path_, why), nullptr);
    return why;
  }

  testing::FixtureDir dir_;
  std::string path_;
  SiteArea a_ = Area("a");
  SiteArea b_ = Area("b");
  SiteArea c_ = Area("c");
};

TEST_F(SiteIndexTest, CoversAnAreaOnlyAsItWasRead) {
  std::string why;
  const std::unique_ptr<SiteIndex> index = SiteIndex::Open(path_, why);
  ASSERT_TRUE(index) << why;
  EXPECT_EQ(index->Covers(a_, Stamp(1)), Coverage::kCovered);
  EXPECT_EQ(index->Covers(b_, Stamp(2)), Coverage::kNew);
  EXPECT_EQ(index->Covers(c_, Stamp(3)), Coverage::kCovered);
  EXPECT_EQ(index->Covers(a_, std::nullopt), Coverage::kChanged);
  for (auto change : std::initializer_list<void (*)(Platform::FileStamp&)>{
           [](Platform::FileStamp& s) { s.device++; }, [](Platform::FileStamp& s) { s.inode++; },
           [](Platform::FileStamp& s) { s.size--; },
           [](Platform::FileStamp& s) { s.modified_seconds++; },
           [](Platform::FileStamp& s) { s.modified_nanoseconds++; }}) {
    Platform::FileStamp stamp = Stamp(1);
    change(stamp);
    EXPECT_EQ(index->Covers(a_, stamp), Coverage::kChanged);
  }
  SiteArea other = a_;
  other.charset = webtext::CodePage::kCp437;
  EXPECT_EQ(index->Covers(other, Stamp(1)), Coverage::kChanged);
  other = a_;
  other.dates = DateOrder::kDmy;
  EXPECT_EQ(index->Covers(other, Stamp(1)), Coverage::kChanged);
  other = a_;
  other.listing = "elsewhere.htm";
  EXPECT_EQ(index->Covers(other, Stamp(1)), Coverage::kChanged);
  EXPECT_EQ(index->Find(a_)->head, "<BASE HREF=\"/x/\">\n");
  EXPECT_EQ(index->Find(a_)->row_count, 3);
  EXPECT_EQ(index->Find(c_)->first_row, 5);
  EXPECT_EQ(index->Find(a_)->identity.hash, 99u);
}

TEST_F(SiteIndexTest, GivesNoRowOfAnAreaLeftOut) {
  // The left-out row's grams stay in the index; one query's narrowing serves areas a and c.
  std::string why;
  const std::unique_ptr<SiteIndex> index = SiteIndex::Open(path_, why);
  ASSERT_TRUE(index) << why;
  const SiteQuery lost = Query({"lost"});
  Collected collected;
  EXPECT_TRUE(index->Candidates(*index->Find(a_), lost, false, collected));
  EXPECT_TRUE(index->Candidates(*index->Find(c_), lost, false, collected));
  EXPECT_TRUE(collected.rows.empty());
  // Nor does a search that reads every row of an area.
  EXPECT_TRUE(index->Candidates(*index->Find(c_), SiteQuery(), false, collected));
  EXPECT_EQ(collected.rows, std::vector<std::string>{"e2>editor2.zip|editor again"});
}

TEST_F(SiteIndexTest, GivesTheRowsThatMayMatchInPageOrder) {
  EXPECT_EQ(Candidates(a_, Query({"editor"})),
            std::vector<std::string>{"e.zip>editor.zip|A text editor|for DOS"});
  EXPECT_EQ(Candidates(a_, Query({"KOLN"})),
            std::vector<std::string>{"k%C3%B6ln.zip>K\xC3\xB6ln.zip"});
  EXPECT_EQ(Candidates(c_, Query({"editor"})),
            std::vector<std::string>{"e2>editor2.zip|editor again"});
  // The rows of an area left out are gone from the grams' blocks too, though their
  // numbers are the next area's.
  EXPECT_TRUE(Candidates(c_, Query({"lost"})).empty());
  // Short terms: by their pair of bytes, or by every row.
  EXPECT_EQ(Candidates(a_, Query({"gz"})).size(), 1u);
  EXPECT_EQ(Candidates(a_, Query({"os"})).size(), 1u);
  EXPECT_TRUE(Candidates(a_, Query({"qq"})).empty());
  EXPECT_EQ(Candidates(a_, Query({"e"})).size(), 2u);  // "editor", "archive"
  // Every term, or with `each`, any one of them.
  EXPECT_TRUE(Candidates(a_, Query({"editor", "archive"})).empty());
  EXPECT_EQ(Candidates(a_, Query({"editor", "archive"}), true).size(), 2u);
  // A term never spans the name and the description.
  EXPECT_TRUE(Candidates(a_, Query({"zipa"})).empty());
  // since: by the day column.
  SiteQuery since = Query({});
  since.since = SinceDay{};
  since.since->day = 10000;
  EXPECT_EQ(Candidates(a_, since), std::vector<std::string>{"g>gz.tar.gz|archive"});
  SiteQuery editor_since = Query({"editor"});
  editor_since.since = since.since;
  EXPECT_TRUE(Candidates(a_, editor_since).empty());
}

// Counts the rows the index found to match without their texts, while `counting`.
class Counting final : public IndexedRowSink {
 public:
  void TakeIndexedRow(RowText& text, std::string_view) override { rows.push_back(text.name); }
  bool TakeIndexedMatch() override {
    if (counting) ++matches;
    return counting;
  }
  bool counting = true;
  std::size_t matches = 0;
  std::vector<std::string> rows;
};

TEST_F(SiteIndexTest, CountsMatchesWithoutTheirTextsWhereTheSinkAsks) {
  std::string why;
  const std::unique_ptr<SiteIndex> index = SiteIndex::Open(path_, why);
  ASSERT_TRUE(index) << why;
  SiteQuery query = Query({"zip"});
  Counting sink;
  EXPECT_TRUE(index->Candidates(*index->Find(a_), query, false, sink));
  EXPECT_EQ(sink.matches, 2u);  // editor.zip, Köln.zip
  EXPECT_TRUE(sink.rows.empty());
  // The same query object with other terms: the index narrows by what it holds now.
  query = Query({"archive"});
  sink.counting = false;
  EXPECT_TRUE(index->Candidates(*index->Find(a_), query, false, sink));
  EXPECT_EQ(sink.rows, std::vector<std::string>{"gz.tar.gz"});
  // Rows that hold one term of several are handed over with their texts, to be counted
  // per term.
  sink.counting = true;
  sink.rows.clear();
  query = Query({"editor", "archive"});
  EXPECT_TRUE(index->Candidates(*index->Find(a_), query, true, sink));
  EXPECT_EQ(sink.rows, (std::vector<std::string>{"editor.zip", "gz.tar.gz"}));
  EXPECT_EQ(sink.matches, 2u);
  // Without terms or since, every row matches.
  EXPECT_TRUE(index->Candidates(*index->Find(a_), SiteQuery(), false, sink));
  EXPECT_EQ(sink.matches, 5u);
}

TEST_F(SiteIndexTest, RefusesAFileItDidNotWrite) {
  Alter("PRAGMA user_version = 4");
  EXPECT_EQ(Refusal(), "has index format 4, not 3");
  // An index of the format before, whose trigrams were an FTS5 table.
  Alter("PRAGMA user_version = 2");
  EXPECT_EQ(Refusal(), "has index format 2, not 3");
  Alter("PRAGMA user_version = 3; PRAGMA application_id = 5");
  EXPECT_EQ(Refusal(), "is not an index of areasearch-index");
  Alter("PRAGMA application_id = 1095977304; UPDATE meta SET value = '0.9' WHERE key = 'program'");
  EXPECT_EQ(Refusal(), "was made by another version of areasearch-index");
}

TEST_F(SiteIndexTest, RefusesAMissingOrTruncatedFile) {
  std::filesystem::resize_file(path_, std::filesystem::file_size(path_) - 65536);
  // SQLite finds fewer pages than the header says.
  EXPECT_EQ(Refusal(), "cannot be read: database disk image is malformed");
  std::filesystem::remove(path_);
  EXPECT_EQ(Refusal().rfind("cannot be opened", 0), 0u);
  std::ofstream(path_) << "not an index";
  EXPECT_NE(Refusal(), "");
}

}  // namespace
}  // namespace areasearch::index
