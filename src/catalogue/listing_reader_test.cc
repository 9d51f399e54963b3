/*
 * Tests of the listing reader. Each test builds a page in memory on a FakePlatform, opens it
 * through AccessPolicy::OpenListing, and reads it with LoadAllFiles or ReadListing. The entries
 * are flattened to text so that a whole page's result is checked with one comparison.
 * SplitRowText, HoldsMarkupBytes and StripMarkup are also called directly, on single texts.
 */
#include "catalogue/listing_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/fixture_dir.h"

namespace areasearch {
namespace {

using testing::CrLfLines;

// An entry as one text: LinkDir|Name|Date|Size|line|line...
std::string EntryText(const TFileObj& entry) {
  // Every entry gives at least its four fields, so the pop_back below always has a trailing "|" to
  // drop. For example, LinkDir "d/", Name "x" and empty Date and Size give "d/|x|||", which
  // becomes "d/|x||".
  std::string text;
  for (std::string_view field : {entry.LinkDir, entry.Name, entry.Date, entry.Size}) {
    text.append(field).append("|");
  }
  for (std::size_t i = 0; i < entry.Desc.Count(); ++i) text.append(entry.Desc.Text(i)).append("|");
  text.pop_back();
  return text;
}

// A fresh platform, policy and TextIo for each page, so no state carries from one case to the
// next.
std::vector<std::string> Load(const std::string& page) {
  FakePlatform platform;
  platform.files["page"].content = page;
  AccessPolicy policy(platform);
  TextIo io(policy);
  TFileObjList list;
  ListingOpening opening = policy.OpenListing("page");
  const ListingRead read = LoadAllFiles(io, opening.file, list);
  EXPECT_FALSE(read.error);
  // The count the reader returns must match the list, which shows it counts rows it actually
  // stored.
  EXPECT_EQ(read.rows, list.Count());
  // Checks that no error is left pending in the TextIo and that every file the policy opened was
  // closed, even for an empty page.
  EXPECT_EQ(io.PendingErrorForTesting(), 0);
  EXPECT_EQ(platform.closed_files, static_cast<int>(platform.opened_paths.size()));
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < list.Count(); ++i) entries.push_back(EntryText(list.Object(i)));
  return entries;
}

using Entries = std::vector<std::string>;

// A full row: anchor, date cell, size cell, the "<TD ALIGN=LEFT>" opener, two description lines,
// and "<TR>" ending the row. The opener line before the anchor yields nothing of its own, as the
// "a plain row" case shows.
const std::string kRow =
    CrLfLines({"<TD ALIGN=LEFT>", "<A HREF=\"dir/f.zip\">f.zip</A>", "<TD ALIGN=CENTER>12-01-97",
               "<TD ALIGN=RIGHT>1234", "<TD ALIGN=LEFT>", "one", "two", "<TR>"});
// The "<TABLE BORDER>" line ends the head, so rows are read from the line after it.
const std::string kHead = CrLfLines({"<HTML>", "<TABLE BORDER>"});

// The cases show the head ends at a line holding upper-case "<TABLE". On a "<BASE HREF" line that
// holds a quote, "<TABLE" counts only after the first quote. Anchors before the head's end or on
// its last line are lost. Rows with the same name stay as separate entries.
TEST(LoadAllFiles, HeadAndBody) {
  const struct {
    const char* name;
    std::string page;
    Entries entries;
  } cases[] = {
      {"a plain row", kHead + kRow, {"dir/|f.zip|12-01-97|1234|one|two"}},
      {"empty page", "", {}},
      {"no <TABLE", kRow, {}},
      {"line feeds alone", "<TABLE>\n<A HREF=\"d/x\">\n>1\n>2\n<TD ALIGN=LEFT>\nd\n<TR>\n", {}},
      {"anchor on the <TABLE line", CrLfLines({"<TABLE><A HREF=\"d/x\">", ">1", ">2"}), {}},
      {"lower-case markers", CrLfLines({"<table>", "<a href=\"d/x\">"}) + kHead, {}},
      {"<TABLE before the base's first quote",
       CrLfLines({"<BASE HREF <TABLE=\"x\">", "<A HREF=\"d/lost\">", ">1", ">2", "<TABLE>"}) + kRow,
       {"dir/|f.zip|12-01-97|1234|one|two"}},
      {"<TABLE after the base's first quote",
       CrLfLines({"<BASE HREF=\"http://x/<TABLE\">", "<A HREF=\"d/g.zip\">", ">1", ">2",
                  "<TD ALIGN=LEFT>", "desc", "<TR>"}),
       {"d/|g.zip|1|2|desc"}},
      {"base line without a quote ends the head",
       CrLfLines({"<BASE HREF <TABLE>", "<A HREF=\"d/g.zip\">", ">1", ">2", "x"}),
       {"d/|g.zip|1|2"}},
      {"two rows with the same name",
       kHead + kRow + kRow,
       {"dir/|f.zip|12-01-97|1234|one|two", "dir/|f.zip|12-01-97|1234|one|two"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.page), c.entries) << c.name;
}

// Each case pins down what the row grammar does with odd lines. These results are expected
// outputs, not cleaned data: for example, a blank in the name shifts the later texts along by one.
TEST(LoadAllFiles, RowLinesAreTakenWhateverTheyHold) {
  const struct {
    const char* name;
    std::vector<std::string_view> body;
    Entries entries;
  } cases[] = {
      {"first quoted value of another attribute",
       {"<TD CLASS=\"big\"><A HREF=\"d/x.zip\">", ">1", ">2", "<TD ALIGN=LEFT>", "d", "<TR>"},
       {"big 1 2|big|1|2|d"}},
      {"single double quote: empty target",
       {"<A HREF=\"", ">1", ">2", "<TD ALIGN=LEFT>", "d", "<TR>"},
       {" 1 2||1|2|d"}},
      {"cell without '>' and cell ending in '>'",
       {"<A HREF=\"d/x\">", "12-01-97", "<TD>", "<TD ALIGN=LEFT>", "d", "<TR>"},
       {"d/|x|12-01-97||d"}},
      {"trailing markup stays in a cell",
       {"<A HREF=\"d/x\">", "<TD>1</TD>", "<TD>2", "<TD ALIGN=LEFT>", "<TR>", "<TR>"},
       {"d/|TD>||2|TR"}},
      {"two directory levels",
       {"<A HREF=\"a/b/c.zip\">", ">1", ">2", "<TD ALIGN=LEFT>", "d", "<TR>"},
       {"a/|c.zip|1|2|d"}},
      {"target without a slash",
       {"<A HREF=\"c.zip\">", ">1", ">2", "<TD ALIGN=LEFT>", "d", "<TR>"},
       {"c.zip 1 2|c.zip|1|2|d"}},
      {"date with slashes",
       {"<A HREF=\"d/x\">", ">12/01/97", ">2", "<TD ALIGN=LEFT>", "d", "<TR>"},
       {"d/|97||2|d"}},
      {"blank inside the date",
       {"<A HREF=\"d/x\">", ">12 Jan 97", ">2", "<TD ALIGN=LEFT>", "d", "<TR>"},
       {"d/|x|12|Jan 97 2|d"}},
      {"blank inside the name",
       {"<A HREF=\"d/my file\">", ">1", ">2", "<TD ALIGN=LEFT>", "d", "<TR>"},
       {"d/|my|file|1 2|d"}},
      {"anchor on the last line", {"<A HREF=\"d/x\">"}, {"d/|x||"}},
      {"no opener: the line is consumed with the next row's anchor",
       {"<A HREF=\"d/x\">", ">1", ">2", "<A HREF=\"d/lost\">", ">3", ">4", "<TD ALIGN=LEFT>", "d",
        "<TR>"},
       {"d/|x|1|2"}},
      {"row end holding an anchor starts no row",
       {"<A HREF=\"d/x\">", ">1", ">2", "<TD ALIGN=LEFT>", "d", "<TR><A HREF=\"d/lost\">", ">3",
        ">4", "<TD ALIGN=LEFT>", "e", "<TR>"},
       {"d/|x|1|2|d"}},
      {"first description line is always kept",
       {"<A HREF=\"d/x\">", ">1", ">2", "<TD ALIGN=LEFT>", "<TR>", "more", "<TR>"},
       {"d/|x|1|2|TR|more"}},
      {"only <TR> exactly ends a row",
       {"<A HREF=\"d/x\">", ">1", ">2", "<TD ALIGN=LEFT>", "a", "</TR>", "<TR CLASS=x>", "<tr>",
        "<TR>"},
       {"d/|x|1|2|a|/TR|TR CLASS=x|tr"}},
      {"last row without <TR> loses the page's last line",
       {"<A HREF=\"d/x\">", ">1", ">2", "<TD ALIGN=LEFT>", "a", "b", "</TABLE>", "</HTML>"},
       {"d/|x|1|2|a|b|/TABLE"}},
      {"opener on the last line",
       {"<A HREF=\"d/x\">", ">1", ">2", "<TD ALIGN=LEFT>"},
       {"d/|x|1|2|"}},
      {"description cleaning",
       {"<A HREF=\"d/x\">", ">1", ">2", "<TD ALIGN=LEFT>", " \t<B>Caf\xc3\xa9</B>\x7f \x01 x\x01",
        "<TR>"},
       {"d/|x|1|2|BCaf/B \x01 x"}},
  };
  // Each body line gets a CRLF ending and follows kHead, so the row grammar starts on the first
  // body line.
  for (const auto& c : cases) {
    std::string page = kHead;
    for (std::string_view line : c.body) page += std::string(line) + "\r\n";
    EXPECT_EQ(Load(page), c.entries) << c.name;
  }
}

// The directory keeps its trailing slash and stops at the first one: "files/games/go.zip" gives
// "files/" and "go.zip", as "a/b/c.zip" gives "a/" above.
TEST(SplitRowText, FourTexts) {
  RowTexts row = SplitRowText("files/games/go.zip 07-04-98 999");
  EXPECT_EQ(row.LinkDir, "files/");
  EXPECT_EQ(row.Name, "go.zip");
  EXPECT_EQ(row.Date, "07-04-98");
  EXPECT_EQ(row.Size, "999");
}

TEST(StripMarkup, AngleBracketsAndHighBytesGo) {
  const std::string long_line(40, 'x');
  const struct {
    std::string in, out;
    bool holds_markup;
  } cases[] = {
      {"<B>bold</B>", "Bbold/B", true},
      {"  spaced  ", "spaced", false},
      {"\xe9t\xe9", "t", true},
      {"<>", "", true},
      {std::string("\0a\0", 3), "a", false},
      {"a \x1f b", "a \x1f b", false},
      {"~\x7f=", "~=", true},
      {long_line + ">", long_line, true},
      {">" + long_line, long_line, true},
      {long_line + "\xff" + long_line, long_line + long_line, true},
      {long_line + " ;=?", long_line + " ;=?", false},
  };
  // The same input goes to both calls, so each case ties the markup verdict to what stripping
  // does. For example, "\0a\0" holds no markup, yet its edge bytes are still trimmed to "a".
  for (const auto& c : cases) {
    EXPECT_EQ(HoldsMarkupBytes(c.in), c.holds_markup) << c.in;
    std::string text = c.in;
    StripMarkup(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// A sink whose probe is a set of bytes: it is handed the rows whose anchor line or
// description holds one of them, and the reader still counts every row.
TEST(ReadListing, PassesOverRowsWithoutAByteOfTheProbesSet) {
  // A sink that records only the target of each row it is handed.
  class Names final : public EntrySink {
   public:
    Names() {
      // A 256-entry table indexed by unsigned byte value. The cast keeps a byte such as 0xE9 from
      // indexing with a negative char.
      bool in[256] = {};
      in[static_cast<unsigned char>('q')] = true;
      // With any_of set, a row is wanted when it holds at least one byte of the set, here just
      // 'q'.
      probe_.any_of = true;
      probe_.classes = MakeByteClasses(in);
    }
    void TakeRow(ListingRow& row) override { names.emplace_back(row.target); }
    const ByteProbe* Probe() const override { return &probe_; }
    std::vector<std::string> names;

   private:
    ByteProbe probe_{0, 0, 0, 0, 0};
  };
  const auto row = [](std::string_view target, std::string_view date, std::string_view desc) {
    return CrLfLines({"<A HREF=\"" + std::string(target) + "\">x</A>", std::string(date), "<TD>1",
                      "<TD ALIGN=LEFT>", std::string(desc), "more", "<TR>"});
  };
  // Six rows. "a" holds q only in its date line, and "q" in its anchor line. "b" holds q in its
  // description. The row for "d" has no opener, so its "no opener q" line is not a description.
  // "eq" has no opener but holds q in its anchor line. "c" holds none.
  const std::string page = kHead + row("a", "<TD>q", "plain") + row("q", ">1", "plain") +
                           row("b", ">1", "a q in it") +
                           CrLfLines({"<A HREF=\"d\">", ">1", ">2", "no opener q"}) +
                           CrLfLines({"<A HREF=\"eq\">", ">1", ">2", "no opener"}) +
                           row("c", ">1", "none") + CrLfLines({"</TABLE>"});
  FakePlatform platform;
  platform.files["page"].content = page;
  AccessPolicy policy(platform);
  TextIo io(policy);
  Names names;
  ListingOpening opening = policy.OpenListing("page");
  const ListingRead read = ReadListing(io, opening.file, names);
  // The reader counts all six rows, even though the probe lets only three reach TakeRow.
  EXPECT_EQ(read.rows, 6u);
  // The date line's "q" and the no-opener line's are no part of a description;
  // a row without an opener is still wanted for its anchor line.
  EXPECT_EQ(names.names, (std::vector<std::string>{"q", "b", "eq"}));
}

// A failed read ends the reading, not the run: the reader returns the error
// at its check site, closes the page, and has read nothing after it.
TEST(LoadAllFiles, FailedReadIsReturned) {
  FakePlatform platform;
  FakePlatform::File& page = platform.files["page"];
  page.content = kHead + kRow + kRow + kRow;
  // Reads of 128 bytes, as a pipe may give them, so that the page takes
  // more than one.
  platform.max_read = 128;
  page.failing_read = 2;
  page.read_error = 1005;
  AccessPolicy policy(platform);
  TextIo io(policy);
  // Even with the console switch on, the output stays empty and io is not marked failed. The error
  // is only returned to the caller, not reported.
  io.TurnOnConsoleSwitch();
  TFileObjList list;
  ListingOpening opening = policy.OpenListing("page");
  const ListingRead read = LoadAllFiles(io, opening.file, list);
  EXPECT_EQ(read.error.number, 1005);
  EXPECT_EQ(read.error.site.number, 0x00402030u);
  EXPECT_EQ(platform.reads, 2);
  // The page is closed exactly once, even though the reading stopped partway through.
  EXPECT_EQ(platform.closed_files, 1);
  EXPECT_EQ(platform.output, "");
  EXPECT_FALSE(io.failed());
}

}  // namespace
}  // namespace areasearch
