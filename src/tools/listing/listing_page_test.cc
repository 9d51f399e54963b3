/*
 * Checks the listing writer two ways: against an exact expected page, and by feeding pages back
 * through the program's own reader on a fake file system. It also checks BuildAreaRows, which
 * matches description entries to directory entries. Those tests cover name matching across case
 * and character sets, refused entries, row order, warnings and rows that carry no description
 * text. PageDate's fallbacks are checked last. Helpers build the inputs and flatten each result
 * into one string, so every check is a single EXPECT_EQ on strings.
 */
#include "tools/listing/listing_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/listing_reader.h"
#include "support/fake_platform.h"
#include "support/opened_listing.h"
#include "text/text_io.h"
#include "tools/listing/area_rows.h"
#include "tools/listing/page_text.h"

namespace areasearch {
namespace {

// The entries that the program's own reader takes from a page, each as
// "Name Date Size|line|line".
std::vector<std::string> ReadBack(const std::string& page) {
  // The page is stored under the path that LoadPage then reads, so the real reader parses exactly
  // what WriteListingPage produced.
  FakePlatform platform;
  platform.files["areas\\utils.htm"].content = page;
  AccessPolicy policy(platform);
  TextIo io(policy);
  TFileObjList list;
  testing::LoadPage(policy, io, list, "areas\\utils.htm");
  // A non-zero pending error means the reader hit trouble, even if the entries look right.
  EXPECT_EQ(io.PendingErrorForTesting(), 0);
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const TFileObj& entry = list.Object(i);
    std::string text;
    // Each of LinkDir, Name and Date is followed by a blank, and the size ends the main part,
    // giving for example "utils/ a.zip 1997-03-14 316|One|Two".
    for (std::string_view field : {entry.LinkDir, entry.Name, entry.Date}) {
      text.append(field).append(" ");
    }
    text.append(entry.Size);
    for (std::size_t j = 0; j < entry.Desc.Count(); ++j)
      text.append("|").append(entry.Desc.Text(j));
    entries.push_back(text);
  }
  return entries;
}

// Every row gets the same date and size, so rows differ only in name and description. The shown
// name is always read as UTF-8, and only the description lines use `charset`.
ListedFile Row(std::string name, std::vector<std::string> description,
               Charset charset = Charset::kUtf8) {
  ListedFile row;
  row.href_name = HrefSegment(name);
  row.shown_name = PageText(name, Charset::kUtf8);
  row.date = "1997-03-14";
  row.size = 316;
  for (const std::string& line : description) row.description.push_back(PageText(line, charset));
  return row;
}

TEST(ListingPage, WritesTheRowFormatLineByLine) {
  ListingPageHead head{"Utilities", std::string("/areas/"), "utils"};
  // One file under a base shows the whole line format, including the BASE line and the two
  // description lines in order.
  const std::string page = WriteListingPage(head, {Row("qedit35.zip", {"Editor", "for DOS"})});
  EXPECT_EQ(page,
            "<HTML>\r\n<HEAD>\r\n<TITLE>Utilities</TITLE>\r\n<BASE HREF=\"/areas/\">\r\n"
            "</HEAD>\r\n<BODY>\r\n<H1>Utilities</H1>\r\n<TABLE CELLPADDING=4 BORDER>\r\n"
            "<TR>\r\n<TH>Name<TH>Date<TH>Size<TH>File Description\r\n<TR>\r\n"
            "<TD ALIGN=LEFT>\r\n<A HREF=\"utils/qedit35.zip\">qedit35.zip</A>\r\n"
            "<TD ALIGN=CENTER>1997-03-14\r\n<TD ALIGN=RIGHT>316\r\n<TD ALIGN=LEFT>\r\n"
            "Editor\r\nfor DOS\r\n<TR>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n");
  ListingPageHead no_base{"Utilities", std::nullopt, "utils"};
  // Without a base, nothing on the page may contain "BASE", and this holds because the title
  // "Utilities" does not contain it.
  EXPECT_EQ(WriteListingPage(no_base, {}).find("BASE"), std::string::npos);
}

// Whatever the texts hold, the program reads back exactly one entry per
// file, with the file's name, date, size and description lines.
TEST(ListingPage, TheProgramReadsBackEveryRowWhateverTheTextsHold) {
  // Each case gives the name and description lines of the middle row, and the entry the reader
  // must return for it. For example, a blank in a name reads back as %20, "%" as %25 and "&" as
  // &amp;, and the UTF-8 é reads back as &#233;.
  struct Case {
    const char* what;
    std::string name;
    std::vector<std::string> description;
    std::string want;
  } cases[] = {
      {"plain", "a.zip", {"One", "Two"}, "utils/ a.zip 1997-03-14 316|One|Two"},
      {"no description: one empty line", "a.zip", {}, "utils/ a.zip 1997-03-14 316|"},
      {"a row end in the text",
       "a.zip",
       {"<TR>", "x <TR> y"},
       "utils/ a.zip 1997-03-14 316|&lt;TR&gt;|x &lt;TR&gt; y"},
      {"an anchor and an opener in the text",
       "a.zip",
       {"<A HREF=\"evil.zip\">", "<TD ALIGN=LEFT>"},
       "utils/ a.zip 1997-03-14 316|&lt;A HREF=&quot;evil.zip&quot;&gt;|&lt;TD ALIGN=LEFT&gt;"},
      {"a table and a base marker in the text",
       "a.zip",
       {"<TABLE><BASE HREF=\"x\">"},
       "utils/ a.zip 1997-03-14 316|&lt;TABLE&gt;&lt;BASE HREF=&quot;x&quot;&gt;"},
      {"a lone CR and a line feed",
       "a.zip",
       {"one\rtwo\nthree"},
       "utils/ a.zip 1997-03-14 316|one two three"},
      {"byte 26 and byte 0",
       "a.zip",
       {std::string("a\x1A"
                    "b\x00"
                    "c",
                    5)},
       "utils/ a.zip 1997-03-14 316|a b c"},
      {"bytes above 127", "a.zip", {"caf\xC3\xA9"}, "utils/ a.zip 1997-03-14 316|caf&#233;"},
      {"a name with a blank, & and %",
       "my file & 100%.txt",
       {"x"},
       "utils/ my%20file%20&amp;%20100%25.txt 1997-03-14 316|x"},
      {"a name with a quote and markers",
       "a\"<TR>.zip",
       {"x"},
       "utils/ a%22%3CTR%3E.zip 1997-03-14 316|x"},
  };
  // Each case sits between two fixed rows, so a text that ended, split or merged a row would also
  // change the entries around it.
  for (const Case& c : cases) {
    ListingPageHead head{"T", std::nullopt, "utils"};
    const std::vector<ListedFile> rows = {Row("first.zip", {"before"}), Row(c.name, c.description),
                                          Row("last.zip", {"after"})};
    const std::vector<std::string> want = {"utils/ first.zip 1997-03-14 316|before", c.want,
                                           "utils/ last.zip 1997-03-14 316|after"};
    EXPECT_EQ(ReadBack(WriteListingPage(head, rows)), want) << c.what;
  }
}

// The title is made page text and the base goes through HrefUrl, so neither their table or anchor
// markers nor the quote can close the head early or start a row. The reader must still find only
// the one file.
TEST(ListingPage, TitleAndBaseCannotEndTheHeadOrStartARow) {
  ListingPageHead head{PageText("<TABLE> <A HREF=\"x\"> & <TR>", Charset::kUtf8),
                       HrefUrl("/\"<TABLE><A HREF=\"y\">"), "utils"};
  EXPECT_EQ(ReadBack(WriteListingPage(head, {Row("a.zip", {"x"})})),
            std::vector<std::string>{"utils/ a.zip 1997-03-14 316|x"});
}

// A regular file with a fixed local date; `modified` is in seconds and defaults to 0.
DirectoryEntry File(std::string name, std::int64_t modified = 0, std::uint64_t size = 1) {
  DirectoryEntry entry;
  entry.name = std::move(name);
  entry.kind = EntryKind::kRegularFile;
  entry.size = size;
  entry.modified = modified;
  entry.modified_date = LocalDate{1997, 3, 14};
  return entry;
}

// The third value is the description's line number in the descriptions file, and the warnings
// quote it.
FileDescription Description(std::string name, std::vector<std::string> lines, std::size_t line) {
  return FileDescription{std::move(name), std::move(lines), line};
}

// Each row becomes its HREF name followed by its description lines, joined with "|".
std::vector<std::string> Names(const AreaRows& rows) {
  std::vector<std::string> names;
  for (const ListedFile& file : rows.files) {
    std::string text = file.href_name;
    for (const std::string& line : file.description) text += "|" + line;
    names.push_back(text);
  }
  return names;
}

// Names match without regard to case: BETA.ZIP describes beta.zip. Where names differ only in
// case, the exact spelling wins, so readme.txt gets "lower" and README.TXT gets nothing. Left-out
// names match without case too, so FILES.BBS is dropped. In the default order, described files
// come in the order of their description lines, then the others. A second description of the same
// file is warned of and dropped, and so is one whose file does not exist. The description of the
// directory sub draws no warning.
TEST(AreaRows, MatchesNamesWithoutCaseAndWarnsOfMissingFiles) {
  DirectoryEntry directory = File("sub");
  directory.kind = EntryKind::kDirectory;
  const std::vector<DirectoryEntry> entries = {
      File("zeta.zip"),  File("Alpha.ZIP"), File("beta.zip"),   File("FILES.BBS"), directory,
      File(".htaccess"), File("utils.htm"), File("README.TXT"), File("readme.txt")};
  const std::vector<FileDescription> descriptions = {
      Description("BETA.ZIP", {"Beta"}, 3),          Description("gone.zip", {"Gone"}, 4),
      Description("alpha.zip", {"Alpha", "two"}, 5), Description("beta.zip", {"Again"}, 7),
      Description("readme.txt", {"lower"}, 8),       Description("SUB", {"A directory"}, 9)};
  AreaSettings settings;
  settings.descriptions_label = "utils/FILES.BBS";
  settings.left_out = {"files.bbs", "descript.ion", "utils.htm"};
  AreaRows rows = BuildAreaRows(entries, descriptions, settings);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"beta.zip|Beta", "Alpha.ZIP|Alpha|two",
                                                   "readme.txt|lower", "README.TXT", "zeta.zip"}));
  EXPECT_EQ(rows.warnings,
            (std::vector<std::string>{
                "utils/FILES.BBS:4: gone.zip is described, but no such file is in the directory: "
                "it gets no row",
                "utils/FILES.BBS:7: beta.zip is described again (first at line 3): this "
                "description is left out"}));

  // In name order the letters compare without case, and README.TXT comes before readme.txt when
  // the two tie.
  settings.order = RowOrder::kName;
  EXPECT_EQ(Names(BuildAreaRows(entries, descriptions, settings)),
            (std::vector<std::string>{"Alpha.ZIP|Alpha|two", "beta.zip|Beta", "README.TXT",
                                      "readme.txt|lower", "zeta.zip"}));
}

// Description names are read in CP437 and compared with the UTF-8 directory names, so the first
// description matches the first entry. raw%81.zip is matched on its own bytes. Warnings quote the
// names in UTF-8. An unmatched name that begins a directory entry's name gets a hint about double
// quotes. Headers gets a hint about header markers. M\x9Aller.zip is not taken as MUELLER.ZIP.
TEST(AreaRows, MatchesNamesInTheDescriptionsCharacterSet) {
  const std::vector<DirectoryEntry> entries = {File("M\xC3\xBCller Tetris.zip"),
                                               File("CAF\xC3\x89 RACER.LZH"), File("raw\x81.zip"),
                                               File("MUELLER.ZIP")};
  const std::vector<FileDescription> descriptions = {
      Description("m\x81ller tetris.ZIP", {"Tetris"}, 1), Description("RAW\x81.ZIP", {"Raw"}, 2),
      Description("CAF\x90", {"RACER.LZH  Racing"}, 3), Description("Headers", {"and more"}, 4),
      Description("M\x9Aller.zip", {"Upper case"}, 5)};
  AreaSettings settings;
  settings.description_charset = Charset::kCp437;
  settings.descriptions_label = "games/FILES.BBS";
  const AreaRows rows = BuildAreaRows(entries, descriptions, settings);
  EXPECT_EQ(Names(rows),
            (std::vector<std::string>{"M%C3%BCller%20Tetris.zip|Tetris", "raw%81.zip|Raw",
                                      "CAF%C3%89%20RACER.LZH", "MUELLER.ZIP"}));
  EXPECT_EQ(rows.warnings,
            (std::vector<std::string>{
                "games/FILES.BBS:3: CAF\xC3\x89 is described, but no such file is in the "
                "directory: it gets no row; the directory holds CAF\xC3\x89 RACER.LZH: a name "
                "with blanks is written in double quotes (\"CAF\xC3\x89 RACER.LZH\")",
                "games/FILES.BBS:4: Headers is described, but no such file is in the directory: "
                "it gets no row; a header line begins with \"-\", \"=\", \"*\", \";\" or "
                "\"#\", and a name with blanks is written in double quotes",
                "games/FILES.BBS:5: M\xC3\x9Cller.zip is described, but no such file is in the "
                "directory: it gets no row"}));
  // DESCRIPT.ION has no headers to mark.
  settings.format = DescriptionFormat::kDescriptIon;
  // In this format the same unmatched name gets no header hint.
  EXPECT_EQ(BuildAreaRows(entries, {Description("Headers", {}, 1)}, settings).warnings,
            std::vector<std::string>{"games/FILES.BBS:1: Headers is described, but no such "
                                     "file is in the directory: it gets no row"});
}

// Entries that lead outside and entries that are not regular files are refused with a warning, and
// their descriptions then draw no missing-file warning. The directory sub is dropped without a
// word. area.htm leads outside but is on the left-out list, so it is dropped silently, without the
// refusal warning.
TEST(AreaRows, RefusesWhatLeadsOutsideOrIsNoRegularFile) {
  DirectoryEntry outside = File("key.zip");
  outside.leads_outside = true;
  DirectoryEntry pipe = File("pipe.zip");
  pipe.kind = EntryKind::kOther;
  DirectoryEntry sub = File("sub");
  sub.kind = EntryKind::kDirectory;
  DirectoryEntry linked_page = File("area.htm");
  linked_page.leads_outside = true;
  const std::vector<DirectoryEntry> entries = {File("a.zip"), pipe, outside, sub, linked_page};
  AreaSettings settings;
  settings.directory_label = "area";
  settings.descriptions_label = "area/FILES.BBS";
  settings.left_out = {"area.htm"};
  const std::vector<FileDescription> descriptions = {Description("key.zip", {"Secret"}, 1),
                                                     Description("pipe.zip", {"Pipe"}, 2),
                                                     Description("a.zip", {"A"}, 3)};
  const AreaRows rows = BuildAreaRows(entries, descriptions, settings);
  EXPECT_EQ(Names(rows), std::vector<std::string>{"a.zip|A"});
  EXPECT_EQ(rows.warnings,
            (std::vector<std::string>{
                "area/key.zip is refused: it leads outside the directory; it gets no row",
                "area/pipe.zip is refused: it is not a regular file; it gets no row"}));
}

// An indented line is warned of only when the name it holds belongs to an undescribed file, so the
// LHA.EXE line draws no warning. The warning spells the name as the directory does. When the third
// value is set, the line joins that description. When it is empty, the line is passed over.
TEST(AreaRows, WarnsOfIndentedLinesThatNameAnUndescribedFile) {
  const std::vector<DirectoryEntry> entries = {File("ARJ250.EXE"), File("arj241a.exe"),
                                               File("lha.exe")};
  const std::vector<FileDescription> descriptions = {
      Description("ARJ250.EXE", {"ARJ 2.50", "ARJ241A.EXE ARJ 2.41a", "LHA.EXE see there"}, 1),
      Description("LHA.EXE", {"LHarc"}, 4)};
  const std::vector<IndentedName> indented = {
      {"ARJ241A.EXE", 2, 0}, {"LHA.EXE", 3, 0}, {"ARJ241A.EXE", 6, std::nullopt}};
  AreaSettings settings;
  settings.descriptions_label = "a/FILES.BBS";
  EXPECT_EQ(BuildAreaRows(entries, descriptions, settings, indented).warnings,
            (std::vector<std::string>{
                "a/FILES.BBS:2: the line begins with blanks, so arj241a.exe (a file of the "
                "directory without a description) is not read as a name: the line is taken as "
                "more of ARJ250.EXE's description; begin the line with the name to describe "
                "arj241a.exe",
                "a/FILES.BBS:6: the line begins with blanks, so arj241a.exe (a file of the "
                "directory without a description) is not read as a name: the line is passed "
                "over; begin the line with the name to describe arj241a.exe"}));
}

// A row whose description holds no text is one that no search finds.
TEST(AreaRows, NamesTheRowsWithoutDescriptionText) {
  const std::vector<DirectoryEntry> entries = {File("a.zip"), File("blank.zip"), File("c.zip"),
                                               File("d.zip")};
  const std::vector<FileDescription> descriptions = {Description("d.zip", {"Dee"}, 1),
                                                     Description("blank.zip", {" ", ""}, 2)};
  AreaSettings settings;
  const AreaRows rows = BuildAreaRows(entries, descriptions, settings);
  std::vector<std::string> undescribed;
  for (const UndescribedRow& row : rows.undescribed) {
    undescribed.push_back(row.name + "@" + std::to_string(row.line_number));
  }
  EXPECT_EQ(undescribed, (std::vector<std::string>{"blank.zip@2", "a.zip@0", "c.zip@0"}));
}

// The larger `modified` comes first, and a.zip and b.zip, both at 300, fall back to name order.
TEST(AreaRows, DateOrderIsNewestFirstThenByName) {
  const std::vector<DirectoryEntry> entries = {File("old.zip", 100), File("b.zip", 300),
                                               File("a.zip", 300), File("mid.zip", 200)};
  AreaSettings settings;
  settings.order = RowOrder::kDate;
  EXPECT_EQ(Names(BuildAreaRows(entries, {}, settings)),
            (std::vector<std::string>{"a.zip", "b.zip", "mid.zip", "old.zip"}));
}

// PageDate uses the local date when one is set. An empty LocalDate falls back to `modified` as a
// UTC calendar date, so 0 gives 1970-01-01 and -1 gives the day before.
TEST(AreaRows, DatesAreNeverBlank) {
  DirectoryEntry entry = File("a.zip", 0);
  EXPECT_EQ(PageDate(entry), "1997-03-14");
  entry.modified_date = LocalDate{};
  EXPECT_EQ(PageDate(entry), "1970-01-01");
  entry.modified = 951782400;  // 2000-02-29 00:00:00 UTC
  EXPECT_EQ(PageDate(entry), "2000-02-29");
  entry.modified = -1;
  EXPECT_EQ(PageDate(entry), "1969-12-31");
  // A set local date wins again, even though `modified` is -1.
  entry.modified_date = LocalDate{2024, 1, 2};
  EXPECT_EQ(PageDate(entry), "2024-01-02");
}

}  // namespace
}  // namespace areasearch
