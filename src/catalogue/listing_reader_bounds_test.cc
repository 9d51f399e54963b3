#include "catalogue/listing_reader_bounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/listing_reader.h"
#include "support/fake_platform.h"
#include "support/fixture_dir.h"

namespace areasearch {
namespace {

using testing::CrLfLines;

// What a sink is given of a page: its head lines and its rows, each as its texts.
struct Given {
  std::vector<std::string> head;
  std::vector<std::vector<std::string>> rows;  // anchor line, target, date, size, lines...
  std::size_t rows_read = 0;
  // The most bytes one row brought: its four first texts and its description lines.
  std::size_t largest_row = 0;
  friend bool operator==(const Given&, const Given&) = default;
};

class Recorder final : public EntrySink {
 public:
  explicit Recorder(bool bounded) : bounded_(bounded) {}
  void TakeHeadLine(std::string_view line) override { given.head.emplace_back(line); }
  void TakeRow(ListingRow& row) override {
    std::vector<std::string> texts{std::string(row.anchor_line), std::string(row.target),
                                   std::string(row.date), std::string(row.size)};
    for (std::string_view line : row.description) texts.emplace_back(line);
    std::size_t bytes = 0;
    for (const std::string& text : texts) bytes += text.size();
    if (bytes > given.largest_row) given.largest_row = bytes;
    given.rows.push_back(std::move(texts));
  }
  bool BoundsRows() const override { return bounded_; }
  Given given;

 private:
  bool bounded_;
};

Given Read(const std::string& page, bool bounded, std::size_t max_read) {
  FakePlatform platform;
  platform.files["page"].content = page;
  platform.max_read = max_read;
  AccessPolicy policy(platform);
  TextIo io(policy);
  Recorder recorder(bounded);
  ListingOpening opening = policy.OpenListing("page");
  const ListingRead read = ReadListing(io, opening.file, recorder);
  EXPECT_FALSE(read.error);
  recorder.given.rows_read = read.rows;
  return recorder.given;
}

// What a bounded sink is given, the same whatever sizes the platform's reads have; checked
// against what an unbounded one is given: the same rows, each text its first bytes.
Given ReadBounded(const std::string& page) {
  const Given given = Read(page, true, 0);
  for (const std::size_t max_read : {1000u, 65536u, 100003u}) {
    EXPECT_EQ(Read(page, true, max_read), given) << "reads of " << max_read;
  }
  const Given whole = Read(page, false, 0);
  EXPECT_EQ(given.rows_read, whole.rows_read);
  EXPECT_EQ(given.rows.size(), whole.rows.size());
  EXPECT_EQ(given.head.size(), whole.head.size());
  for (std::size_t i = 0; i < given.rows.size() && i < whole.rows.size(); ++i) {
    EXPECT_LE(given.rows[i].size(), whole.rows[i].size());
    for (std::size_t t = 0; t < given.rows[i].size(); ++t) {
      const std::string& kept = given.rows[i][t];
      const std::string& full = whole.rows[i][t];
      // The kept part is the text's start, or that and one byte where a cut line must
      // still read in its code page.
      const bool start = kept.size() <= full.size() && full.compare(0, kept.size(), kept) == 0;
      const bool start_and_byte = !kept.empty() && kept.size() - 1 <= full.size() &&
                                  full.compare(0, kept.size() - 1, kept, 0, kept.size() - 1) == 0;
      EXPECT_TRUE(start || start_and_byte) << "row " << i << " text " << t;
    }
  }
  EXPECT_LE(given.largest_row, 4 * (kBoundedLineBytes + 1) + kBoundedDescriptionBytes);
  return given;
}

const std::string kHead = CrLfLines({"<HTML>", "<TABLE BORDER>"});
const std::string kLong(200000, 'x');

std::string Row(std::string_view target, std::string_view description) {
  return CrLfLines({"<A HREF=\"" + std::string(target) + "\">x</A>", "<TD>1997-01-01", "<TD>12",
                    "<TD ALIGN=LEFT>", description, "<TR>"});
}

TEST(BoundedRows, LinesAreCutAndTheGrammarReadsThemWhole) {
  const struct {
    const char* name;
    std::string page;
    std::size_t head_lines, rows;
  } cases[] = {
      {"a long head line ending the head", CrLfLines({"<HTML>", kLong + "<TABLE>"}) + Row("a", "d"),
       2, 1},
      {"a long base line, the table after its quote",
       CrLfLines({"<BASE HREF" + kLong + "\"" + kLong + "<TABLE>"}) + Row("a", "d"), 1, 1},
      {"a long base line, the table before its quote",
       CrLfLines({"<BASE HREF <TABLE " + kLong + "\"x\">", "<TABLE>"}) + Row("a", "d"), 2, 1},
      {"a long base line, the table across two reads",
       CrLfLines({"<BASE HREF=\"" + std::string(65530, 'b') + "<TABLE>"}) + Row("a", "d"), 1, 1},
      {"a long anchor line", kHead + Row("a" + kLong, "d"), 2, 1},
      {"an anchor past the cut",
       kHead + CrLfLines({kLong + "<A HREF=\"z\">", ">1", ">2", "<TD ALIGN=LEFT>", "d", "<TR>"}), 2,
       1},
      {"an opener past the cut",
       kHead + CrLfLines({"<A HREF=\"a\">", ">1", ">2", kLong + "<TD ALIGN=LEFT>", "d", "<TR>"}), 2,
       1},
      {"a row end past the cut",
       kHead + CrLfLines({"<A HREF=\"a\">", ">1", ">2", "<TD ALIGN=LEFT>", "d", kLong + "<TR>"}) +
           Row("b", "e"),
       2, 2},
      {"a long description line", kHead + Row("a", kLong) + Row("b", "e"), 2, 2},
      {"a long date and size",
       kHead + CrLfLines({"<A HREF=\"a\">", ">" + kLong, ">" + kLong, "<TD ALIGN=LEFT>", "d"}), 2,
       1},
      {"the whole page one line", kLong + "<TABLE><A HREF=\"a\">" + kLong, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Given given = ReadBounded(c.page);
    EXPECT_EQ(given.head.size(), c.head_lines);
    EXPECT_EQ(given.rows.size(), c.rows);
    for (const std::string& line : given.head) EXPECT_LE(line.size(), kBoundedLineBytes);
    for (const auto& row : given.rows) {
      for (const std::string& text : row) EXPECT_LE(text.size(), kBoundedLineBytes);
    }
  }
}

TEST(BoundedRows, ACutLineReadsAsTheWholeLineReads) {
  // UTF-8 whole: a character cut short at the cut is dropped.
  std::string accents;
  while (accents.size() < 100001) accents += "\xC3\xA9";
  accents = "a" + accents;
  Given given = ReadBounded(kHead + Row("a", accents));
  ASSERT_EQ(given.rows.size(), 1u);
  EXPECT_EQ(given.rows[0][4], accents.substr(0, kBoundedLineBytes - 1));
  // Not UTF-8 past the cut: the byte where it breaks follows the kept part, which then does
  // not read as UTF-8 either.
  given = ReadBounded(kHead + Row("a", accents + "\xC3("));
  ASSERT_EQ(given.rows.size(), 1u);
  EXPECT_EQ(given.rows[0][4], accents.substr(0, kBoundedLineBytes - 1) + "\xC3");
  given = ReadBounded(kHead + Row("a", kLong + "\xFF"));
  ASSERT_EQ(given.rows.size(), 1u);
  EXPECT_EQ(given.rows[0][4], kLong.substr(0, kBoundedLineBytes) + "\xFF");
  // Not UTF-8 within the kept part: it stays as it is.
  given = ReadBounded(kHead + Row("a", "\xE9" + kLong));
  ASSERT_EQ(given.rows.size(), 1u);
  EXPECT_EQ(given.rows[0][4], ("\xE9" + kLong).substr(0, kBoundedLineBytes));
}

TEST(BoundedRows, ADescriptionKeepsItsFirstLines) {
  const auto page = [](std::size_t count, std::string_view line) {
    std::string description;
    for (std::size_t i = 0; i < count; ++i) description += std::string(line) + "\r\n";
    return kHead + CrLfLines({"<A HREF=\"a\">", ">1", ">2", "<TD ALIGN=LEFT>"}) + description +
           CrLfLines({"<TR>"}) + Row("b", "e");
  };
  // At most kBoundedDescriptionLines lines, however short.
  for (const std::string_view line : {"word", ""}) {
    const Given given = ReadBounded(page(100000, line));
    ASSERT_EQ(given.rows.size(), 2u);
    EXPECT_EQ(given.rows[0].size(), 4 + kBoundedDescriptionLines);
    EXPECT_EQ(given.rows[1].size(), 5u);
  }
  // Lines within kBoundedDescriptionBytes, each costing its bytes and one for its end.
  const std::string line(10000, 'w');
  const Given given = ReadBounded(page(40, line));
  ASSERT_EQ(given.rows.size(), 2u);
  EXPECT_EQ(given.rows[0].size(), 4 + kBoundedDescriptionBytes / (line.size() + 1));
  for (std::size_t i = 4; i < given.rows[0].size(); ++i) EXPECT_EQ(given.rows[0][i], line);
}

// A description of fewer than kBoundedDescriptionLines lines that lies in the reader's block
// is never cut, so the rows a page gives do not depend on where its reads end.
TEST(BoundedRows, ADescriptionInOneBlockIsWhole) {
  std::string description;
  while (description.size() < 60000) description += std::string(98, 'w') + "\r\n";
  const std::string page = kHead + CrLfLines({"<A HREF=\"a\">", ">1", ">2", "<TD ALIGN=LEFT>"}) +
                           description + CrLfLines({"<TR>"});
  EXPECT_EQ(Read(page, true, 0), Read(page, false, 0));
  EXPECT_EQ(Read(page, true, 1000), Read(page, false, 0));
}

}  // namespace
}  // namespace areasearch
