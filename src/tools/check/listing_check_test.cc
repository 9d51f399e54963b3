/*
 * Tests CheckListing on a FakePlatform, whose files map stands for the disk, and on real fixture
 * pages through SystemPlatform. Table-driven cases pin which warning kinds fire at which line, and
 * the exact words of several messages. Other tests cover where linked files are looked for, the
 * URLs built from a base, file-time refusals, unreadable pages and the exit code. The remaining
 * tests compare the check's rows with the entries that testing::LoadPage, a plain model reader and
 * the search itself give for the same page. That ties the check to the code the search runs.
 */
#include "tools/check/listing_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/listing_reader.h"
#include "request/request_driver.h"
#include "search/description_search.h"
#include "support/fake_platform.h"
#include "support/listing_model.h"
#include "support/opened_listing.h"
#include "support/random_listing.h"
#include "support/search_model.h"
#include "text/text_io.h"
#include "tools/check/check_printers.h"

namespace areasearch {
namespace {

// A page from lines, each ended by CR LF.
std::string Page(std::initializer_list<std::string_view> lines) {
  // Every line gets its CR LF, the last one too, so a page built here always ends with a line end.
  // A byte appended afterwards therefore stands after the final CR LF.
  std::string page;
  for (std::string_view line : lines) {
    page += line;
    page += "\r\n";
  }
  return page;
}

// Reduces the warnings to (line, kind) pairs and keeps the report's order, so an expectation
// checks the order as well but ignores the messages.
std::vector<std::pair<std::size_t, std::string>> Found(const ListingReport& report) {
  std::vector<std::pair<std::size_t, std::string>> found;
  for (const ListingWarning& warning : report.warnings)
    found.emplace_back(warning.line, warning.kind);
  return found;
}

// The page "p.htm", beside the directory "p" that holds the files its rows
// link to.
ListingReport CheckPage(const std::string& content, int local_year = 2024) {
  // Links in the pages below point into "files/", yet the rows link to "p/NAME": the listing path
  // up to its first ".", a "/" and the Name. Hence the files stand in "p", and "files/gone.zip"
  // reaches none. The local year is the year of the page's time of last change.
  FakePlatform platform;
  platform.files["p.htm"].content = content;
  platform.files["p.htm"].local_year = local_year;
  platform.files["p"].is_directory = true;
  // Indexing the map with no assignment creates an empty entry, which is enough for the file to be
  // found.
  for (const char* name : {"p/a.zip", "p/b", "p/b.zip"}) platform.files[name];
  return CheckListing(platform, "p.htm");
}

// The edges of the warnings: what must fire and what must stay quiet.
TEST(ListingCheck, WarningsFireExactlyAtTheirPitfalls) {
  const std::string_view head = "<TABLE>";
  const std::string_view anchor = "<A HREF=\"files/a.zip\">a.zip</A>";
  const std::string_view next = "<A HREF=\"files/b.zip\">b.zip</A>";
  // A case lists warnings by line and kind only; the texts of the messages are checked in the next
  // test.
  struct Case {
    const char* what;
    std::string page;
    std::size_t rows;
    std::vector<std::pair<std::size_t, std::string>> warnings;
  } cases[] = {
      {"a clean row",
       Page({head, anchor, "1-1-99", "10", "<TD ALIGN=LEFT>", "text", "<TR>"}),
       1,
       {}},
      {"a lower-case row tag first is taken as the first line, and shows as text",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "<tr>", "text", "<TR>"}),
       1,
       {{6, "markup"}}},
      {"a closing row tag is no row tag, and shows as text",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "text", "</tr>", "<TR>"}),
       1,
       {{7, "markup"}}},
      {"a </TD></TR> line at the end of a description",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "text", "</TD></TR>", "<TR>"}),
       1,
       {{7, "markup"}}},
      {"inline markup in a description",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "<B>New:</B> text", "<TR>"}),
       1,
       {{6, "markup"}}},
      {"a row tag with attributes",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "text", "<TR ALIGN=LEFT>", "<TR>"}),
       1,
       {{7, "marker"}}},
      {"text on the description opener line",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>Lost text", "more", "<TR>"}),
       1,
       {{5, "opener-text"}}},
      {"text on the opener line, and the next row swallowed",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>Lost text", "<TR>", next, "d", "s",
             "<TD ALIGN=LEFT>", "t", "<TR>"}),
       1,
       {{5, "opener-text"}, {6, "row-end-first"}, {7, "anchor-in-description"}}},
      {"a row end right after an empty opener",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "<TR>", "t", "<TR>"}),
       1,
       {{6, "row-end-first"}}},
      {"a closing tag on the opener line is no text",
       Page({head, anchor, "d", "s", "</TD><TD ALIGN=LEFT></TD>", "t", "<TR>"}),
       1,
       {}},
      {"closing tags on the date and size lines",
       Page({head, anchor, "<TD>11-12-23</TD>", "<TD>10</TD>", "<TD ALIGN=LEFT>", "t", "<TR>"}),
       1,
       {{3, "cell-markup"}, {4, "cell-markup"}}},
      {"markup without a slash on the date line",
       Page({head, anchor, "<TD>11-12-23<BR>", "10", "<TD ALIGN=LEFT>", "t", "<TR>"}),
       1,
       {{3, "cell-markup"}}},
      {"a date written with slashes",
       Page({head, anchor, "<TD>11/12/2023", "10", "<TD ALIGN=LEFT>", "t", "<TR>"}),
       1,
       {{3, "cell-slash"}}},
      {"a link to a file that is not there",
       Page({head, "<A HREF=\"files/gone.zip\">", "d", "s", "<TD ALIGN=LEFT>", "t", "<TR>"}),
       1,
       {{2, "no-file"}}},
      {"an anchor on the page's last line",
       Page({head, anchor}),
       1,
       {{2, "no-opener"}, {2, "no-description"}}},
      {"an opener on the page's last line loses no line, but its row has no text to find",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>"}),
       1,
       {{2, "no-description"}}},
      {"a byte 26 at the very end hides nothing",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "text", "<TR>"}) + "\x1a",
       1,
       {}},
      {"a byte 26 before more bytes",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "text", "<TR>"}) + "\x1a" + Page({anchor}),
       1,
       {{8, "byte-26"}}},
      {"<TABLE before the quote of a <BASE HREF line",
       Page({"<BASE HREF=<TABLE \"x\">", head, anchor, "d", "s", "<TD ALIGN=LEFT>", "t", "<TR>"}),
       1,
       {{1, "marker"}}},
      {"an anchor in single quotes",
       Page({head, "<A HREF='files/a.zip'>a.zip</A>", "d", "s", "<TD ALIGN=LEFT>", "t", "<TR>"}),
       0,
       {{2, "marker"}}},
      {"an opener in quotes",
       Page({head, anchor, "d", "s", "<TD ALIGN=\"LEFT\">", "t", "<TR>"}),
       1,
       {{2, "no-description"}, {5, "marker"}}},
      {"an anchor with two blanks", Page({head, "<A  HREF=\"a/b\">"}), 0, {{2, "marker"}}},
      {"an anchor with blanks around =", Page({head, "<a href = \"a/b\">"}), 0, {{2, "marker"}}},
      {"every kind of lower-case marker in one run",
       Page({"<table>", "<tr>", "<td align=left>", "<a href=\"files/a.zip\">a.zip</a>", "d", "s",
             "<td align=left>", "t", "<tr>"}),
       0,
       {{0, "no-table"},
        {1, "marker"},
        {2, "marker"},
        {3, "marker"},
        {4, "marker"},
        {7, "marker"},
        {9, "marker"}}},
      {"lower-case anchors, openers and row tags after the table, in one run",
       Page({head, "<tr>", "<td align=left>", "<a href=\"files/a.zip\">a.zip</a>", "d", "s",
             "<td align=left>", "t", "<tr>", anchor, "d", "s", "<TD ALIGN=LEFT>", "t", "<TR>",
             "<tr>"}),
       1,
       {{4, "marker"}, {7, "marker"}, {9, "marker"}}},
      {"a word that merely begins like a tag is no marker, but shows as text",
       Page({"<table-of-contents>", head, anchor, "d", "s", "<TD ALIGN=LEFT>", "t", "<trace>",
             "<TR>"}),
       1,
       {{8, "markup"}}},
      {"a link inside a description is not looked at, but shows as text",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "<a href=x>see</a>", "<TR>"}),
       1,
       {{6, "markup"}}},
      {"byte 127 in a description, but not in a cell",
       Page({head, anchor, "d\x7f", "s", "<TD ALIGN=LEFT>", "a\x7f", "<TR>"}),
       1,
       {{6, "byte-127-255"}}},
      {"a line feed and a carriage return",
       "<TABLE>\n\r" + Page({anchor, "d", "s", "<TD ALIGN=LEFT>", "t", "<TR>"}),
       1,
       {{1, "line-feed"}}},
      {"a whole row on one line is named once, not again for its lost description",
       Page({head, "<TR><TD>" + std::string(anchor) + "<TD>d<TD>s<TD ALIGN=LEFT>text", "<TR>"}),
       1,
       {{2, "no-opener"}, {2, "row-on-one-line"}}},
      {"an empty page", "", 0, {{0, "no-table"}}},
  };
  // CheckPage's default year, 2024, lies inside the accepted range, so no case meets a file-time
  // warning it does not list.
  for (const Case& c : cases) {
    ListingReport report = CheckPage(c.page);
    // Even the empty page stays readable: every pitfall here is a warning, never an unreadable
    // page.
    EXPECT_TRUE(report.readable) << c.what;
    EXPECT_EQ(report.rows.size(), c.rows) << c.what;
    EXPECT_EQ(Found(report), c.warnings) << c.what;
  }
}

// Each warning says what the visitor will see, in the program's own texts.
TEST(ListingCheck, WarningsSayWhatTheVisitorSees) {
  // The same kind of pages as above, but here the full message at one line is compared word for
  // word.
  const std::string head = "<TABLE>";
  const std::string anchor = "<A HREF=\"files/a.zip\">a.zip</A>";
  struct Case {
    const char* what;
    std::string page;
    std::size_t line;
    std::string message;
  } cases[] = {
      {"closing tags on the cells",
       Page({head, anchor, "<TD>11-12-23</TD>", "<TD>10</TD>", "<TD ALIGN=LEFT>", "t", "<TR>"}), 3,
       "the date line holds markup after the date (\"11-12-23</TD>\"), which the search keeps "
       "in the row's texts: the search takes a row's Name from after the last \"/\" of its "
       "target, date and size, so the results show Name \"\", Date \"\", Size \"TD>\" and "
       "link the row to \"p/\", which reaches no file; end the line with the date itself (no "
       "closing tags on the date and size lines)"},
      {"slashes in the date",
       Page({head, anchor, "<TD>11/12/2023", "10", "<TD ALIGN=LEFT>", "t", "<TR>"}), 3,
       "the date \"11/12/2023\" is written with \"/\": the search takes a row's Name from after "
       "the last \"/\" of its target, date and size, so the results show Name \"2023\", Date "
       "\"\", Size \"10\" and link the row to \"p/2023\", which reaches no file; write the "
       "date without \"/\" (e.g. 11-12-2023)"},
      {"inline markup",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "<B>New:</B> text", "<TR>"}), 6,
       "the search keeps markup in a description as text and drops only its angle brackets: "
       "the results show this line as \"BNew:/B text\"; remove the tags (and write \"&lt;\" "
       "or \"&gt;\" for a \"<\" or \">\" meant as text)"},
      {"closing tags at the end of a description",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>", "text", "</TD></TR>", "<TR>"}), 7,
       "this line holds only tags (\"</TD></TR>\"), which the search keeps as a description "
       "line without their angle brackets: the results show \"/TD/TR\" in the description; "
       "remove the line (the description ends at the next \"<TR>\" line)"},
      {"text on the opener line",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>Inconsolata font", "<TR>", "x", "<TR>"}), 5,
       "the text \"Inconsolata font\" on the description opener line is not part of the "
       "description of the row of line 2: the results never show it and a search never finds "
       "it; put it on a line of its own after \"<TD ALIGN=LEFT>\""},
      {"the row end taken as the first description line",
       Page({head, anchor, "d", "s", "<TD ALIGN=LEFT>Inconsolata font", "<TR>", "x", "<TR>"}), 6,
       "this \"<TR>\" line comes right after the description opener of the row of line 2, so "
       "the search takes it as that row's first description line (the results show \"TR\") "
       "and the description runs on to the next \"<TR>\" line, line 8; write at least one "
       "description line before the \"<TR>\""},
      {"a link that reaches no file",
       Page({head, "<A HREF=\"files/gone.zip\">", "d", "s", "<TD ALIGN=LEFT>", "t", "<TR>"}), 2,
       "the results page links this row to \"p/gone.zip\", but no file \"gone.zip\" stands in "
       "\"p\", where the results page links it: a visitor who follows the link gets \"404 Not "
       "Found\"; put the file there, or name the directory that holds the files with --files"},
  };
  // Only warnings on the case's line are compared, and each of them must carry the expected
  // message. `found` fails a case that has no warning there at all.
  for (const Case& c : cases) {
    ListingReport report = CheckPage(c.page);
    bool found = false;
    for (const ListingWarning& warning : report.warnings) {
      if (warning.line != c.line) continue;
      found = true;
      EXPECT_EQ(warning.message, c.message) << c.what;
    }
    EXPECT_TRUE(found) << c.what;
  }
}

// The files of the rows are looked for where the results page links them,
// or in the directory the operator names.
TEST(ListingCheck, LinksAreCheckedWhereTheyPoint) {
  FakePlatform platform;
  platform.files["areas/utils.htm"].content =
      Page({"<TABLE>", "<A HREF=\"x/a.zip\">", "d", "s", "<TD ALIGN=LEFT>", "t", "<TR>"});
  platform.files["elsewhere"].is_directory = true;
  platform.files["elsewhere/a.zip"];
  ListingReport report = CheckListing(platform, "areas/utils.htm");
  ASSERT_EQ(report.rows.size(), 1u);
  EXPECT_EQ(report.rows[0].link, "areas\\utils/a.zip");
  EXPECT_EQ(Found(report),
            (std::vector<std::pair<std::size_t, std::string>>{{0, "no-files-directory"}}));
  // The fields of CheckOptions in order are files_dir, base_url, site_area and document_root.
  // Naming "elsewhere" as the files directory leaves the page with no warning.
  EXPECT_EQ(Found(CheckListing(platform, "areas/utils.htm",
                               CheckOptions{"elsewhere", std::nullopt, nullptr, std::nullopt})),
            (std::vector<std::pair<std::size_t, std::string>>{}));
  // Once the directory the link names exists and holds the file, the default options find it too.
  platform.files["areas\\utils"].is_directory = true;
  platform.files["areas\\utils/a.zip"];
  EXPECT_EQ(Found(CheckListing(platform, "areas/utils.htm")),
            (std::vector<std::pair<std::size_t, std::string>>{}));
}

// With the form's base URL, each row shows the URL a browser makes of its
// link: character references decoded, "\\" read as "/", nothing for a link
// that a browser reads as a URL of another scheme.
TEST(ListingCheck, RowsShowTheUrlOfTheirLinks) {
  // "&amp;" decodes to "&" and "%20" is kept as it stands. For "./areas/utils.htm" the path up to
  // its first "." is empty, so the link is "/R&D%20x.zip", which resolves to the host's root.
  // "/srv/..." is already absolute, so the base "/files/" adds nothing. "C:/web/..." reads as a
  // URL with a scheme, so no URL is shown.
  static const struct {
    const char* path;
    const char* base;
    std::optional<std::string> url;
  } kCases[] = {
      {"areas/utils.htm", "http://h/files/", "http://h/files/areas/utils/R&D%20x.zip"},
      {"areas/utils.htm", "/", "/areas/utils/R&D%20x.zip"},
      {"./areas/utils.htm", "http://h/files/", "http://h/R&D%20x.zip"},
      {"/srv/areas/utils.htm", "/files/", "/srv/areas/utils/R&D%20x.zip"},
      {"C:/web/areas/utils.htm", "/", std::nullopt},
  };
  for (const auto& c : kCases) {
    FakePlatform platform;
    platform.files[c.path].content = Page(
        {"<TABLE>", "<A HREF=\"x/R&amp;D%20x.zip\">", "d", "s", "<TD ALIGN=LEFT>", "t", "<TR>"});
    ListingReport report =
        CheckListing(platform, c.path, CheckOptions{"", c.base, nullptr, std::nullopt});
    // shows_urls follows only from a base URL being given, even in the case whose row has no URL.
    EXPECT_TRUE(report.shows_urls) << c.path;
    ASSERT_EQ(report.rows.size(), 1u) << c.path;
    EXPECT_EQ(report.rows[0].url, c.url) << c.path << " " << c.base;
  }
  // Without a base URL the report shows no URLs.
  FakePlatform platform;
  platform.files["p.htm"].content = Page({"<TABLE>", "<A HREF=\"x/a\">", "d", "s"});
  EXPECT_FALSE(CheckListing(platform, "p.htm").shows_urls);
}

// The page holds one row (anchor, date and size, with no opener). The time of last change decides
// alone: 1979 and 2108 give no rows and a file-time warning, while 1980 and 2107 give the row.
TEST(ListingCheck, FileTimesOutsideThePackedDateAreRefused) {
  std::string page = Page({"<TABLE>", "<A HREF=\"a/b\">", "d", "s"});
  struct {
    int year;
    std::size_t rows;
    bool warned;
  } cases[] = {{1979, 0, true}, {1980, 1, false}, {2107, 1, false}, {2108, 0, true}};
  for (const auto& c : cases) {
    ListingReport report = CheckPage(page, c.year);
    EXPECT_EQ(report.rows.size(), c.rows) << c.year;
    bool warned = false;
    for (const ListingWarning& warning : report.warnings) warned |= warning.kind == "file-time";
    EXPECT_EQ(warned, c.warned) << c.year;
  }
}

// Four ways to fail: no entry at all, a directory, an open set to fail with error 5, and a read
// set to fail with error 1005. The expected texts show how each is reported.
TEST(ListingCheck, UnreadablePagesSayWhy) {
  FakePlatform platform;
  platform.files["dir"].is_directory = true;
  platform.files["locked.htm"].open_error = 5;
  platform.files["broken.htm"].content = Page({"<TABLE>"});
  platform.files["broken.htm"].failing_read = 1;
  platform.files["broken.htm"].read_error = 1005;
  struct {
    const char* path;
    const char* error;
  } cases[] = {{"missing.htm", "no file stands at this path"},
               {"dir", "this path names a directory"},
               {"locked.htm",
                "permission denied (the search answers with its failure report: \"File access "
                "denied.\")"},
               {"broken.htm", "I/O error 1005."}};
  std::vector<ListingReport> reports;
  for (const auto& c : cases) {
    ListingReport report = CheckListing(platform, c.path);
    EXPECT_FALSE(report.readable) << c.path;
    EXPECT_EQ(report.error, c.error) << c.path;
    reports.push_back(report);
  }
  // Any unreadable page makes the exit code 2. A clean page gives 0. The empty page's no-table
  // warning gives 1.
  EXPECT_EQ(CheckExitCode(reports), 2);
  EXPECT_EQ(CheckExitCode({CheckPage(
                Page({"<TABLE>", "<A HREF=\"a/b\">", "d", "s", "<TD ALIGN=LEFT>", "t", "<TR>"}))}),
            0);
  EXPECT_EQ(CheckExitCode({CheckPage("")}), 1);
}

// The check takes its verdict from one judgement and reads the page it
// opened, as the search does: one look at the path and one open.
TEST(ListingCheck, JudgesAndOpensThePageOnce) {
  // The fake is set to drop p.htm after one lookup, so a second look would find nothing. A
  // readable page with its row, one recorded lookup and one open show that the verdict and the
  // read both come from the first look.
  FakePlatform platform;
  platform.files["p.htm"].content = Page({"<TABLE>", "<A HREF=\"a/b\">", "d", "s"});
  platform.vanish_after_finds["p.htm"] = 1;
  ListingReport report = CheckListing(platform, "p.htm");
  EXPECT_TRUE(report.readable);
  EXPECT_EQ(report.rows.size(), 1u);
  EXPECT_EQ(std::count(platform.found_paths.begin(), platform.found_paths.end(), "p.htm"), 1);
  EXPECT_EQ(platform.opened_paths, std::vector<std::string>{"p.htm"});
}

// On an anchor line with a double quote before the anchor's own, the
// search takes the text between the line's first two quotes for the row's
// target: the check says so, with the texts the results show, and gives no
// advice for a blank in the target.
TEST(ListingCheck, WarnsOfAQuoteBeforeTheAnchor) {
  // The first two double quotes on the anchor line enclose "a b", not "x.zip". The row's Name and
  // Date come out as "a" and "b", and the warning stands at the anchor line, 2.
  ListingReport report = CheckPage(Page({"<TABLE>", "<TD CLASS=\"a b\"><A HREF=\"x.zip\">x.zip</A>",
                                         "<TD>1", "<TD>2", "<TD ALIGN=LEFT>", "text", "<TR>"}));
  ASSERT_EQ(report.rows.size(), 1u);
  EXPECT_EQ(report.rows[0].name, "a");
  EXPECT_EQ(report.rows[0].date, "b");
  ASSERT_EQ(Found(report),
            (std::vector<std::pair<std::size_t, std::string>>{{2, "quote-before-anchor"}}));
  EXPECT_EQ(report.warnings[0].message,
            "a double quote stands before the anchor on this line: the search takes a row's link "
            "target from between the line's first two double quotes, here \"a b\", not the "
            "anchor's own \"x.zip\" (the results show Name \"a\", Date \"b\", Size \"1 2\"); "
            "write no double quote before \"<A HREF=\" on the line (begin the line with the "
            "anchor)");
}

// An area of a site file gets the same warning, without the classic texts.
TEST(ListingCheck, WarnsOfAQuoteBeforeTheAnchorInASiteArea) {
  // An area needs only its id, listing and url here. Its message drops the parenthetical with the
  // Name, Date and Size texts that the classic check adds.
  FakePlatform platform;
  platform.files["p.htm"].content = Page({"<TABLE>", "<TD CLASS=\"a b\"><A HREF=\"x.zip\">x.zip</A>",
                                          "<TD>1", "<TD>2", "<TD ALIGN=LEFT>", "text", "<TR>"});
  SiteArea area;
  area.id = "p";
  area.listing = "p.htm";
  area.url = "/p.htm";
  CheckOptions options;
  options.site_area = &area;
  const ListingReport report = CheckListing(platform, "p.htm", options);
  // In site-area mode the page may draw other warnings, so only the quote-before-anchor warning is
  // searched for and checked.
  const auto quote = std::find_if(report.warnings.begin(), report.warnings.end(),
                                  [](const ListingWarning& w) { return w.kind == "quote-before-anchor"; });
  ASSERT_NE(quote, report.warnings.end());
  EXPECT_EQ(quote->line, 2u);
  EXPECT_EQ(quote->message,
            "a double quote stands before the anchor on this line: the search takes a row's link "
            "target from between the line's first two double quotes, here \"a b\", not the "
            "anchor's own \"x.zip\"; write no double quote before \"<A HREF=\" on the line "
            "(begin the line with the anchor)");
}

TEST(ListingCheck, TextsKeepEveryByteVisible) {
  ListingReport report = CheckPage(Page({"<TABLE>", "<A HREF=\"a/b\\\">", "d\tx", "s\xe9"}));
  ASSERT_EQ(report.rows.size(), 1u);
  std::string text = FormatCheckText({report});
  EXPECT_NE(text.find("Name \"b\\\\\", Date \"d\\x09x\", Size \"s\\xE9\""), std::string::npos)
      << text;
  std::string json = FormatCheckJson({report});
  EXPECT_NE(json.find("\"Date\": \"d\\u0009x\", \"Size\": \"s\xc3\xa9\""), std::string::npos)
      << json;
}

// The fixture pages, each named by a directory taken from the build and a file name. Two tests
// share them.
struct Listing {
  const char* dir;
  const char* name;
};
const Listing kListings[] = {
    {TOOLS_FIXTURE_DIR, "clean.htm"},         {TOOLS_FIXTURE_DIR, "line_feeds.htm"},
    {TOOLS_FIXTURE_DIR, "no_table.htm"},      {TOOLS_FIXTURE_DIR, "lower_case.htm"},
    {TOOLS_FIXTURE_DIR, "no_opener.htm"},     {TOOLS_FIXTURE_DIR, "anchor_on_row_end.htm"},
    {TOOLS_FIXTURE_DIR, "unended.htm"},       {TOOLS_FIXTURE_DIR, "high_bytes.htm"},
    {TOOLS_FIXTURE_DIR, "ctrl_z.htm"},        {TOOLS_FIXTURE_DIR, "opener_text.htm"},
    {TOOLS_FIXTURE_DIR, "cell_tags.htm"},     {TOOLS_FIXTURE_DIR, "date_slashes.htm"},
    {TOOLS_FIXTURE_DIR, "inline_markup.htm"}, {TOOLS_FIXTURE_DIR, "row_end_tags.htm"},
    {TOOLS_FIXTURE_DIR, "missing_file.htm"},  {TOOLS_FIXTURE_DIR, "all_lower.htm"},
    {SAMPLE_LISTING_DIR, "utils.htm"},
};

// The rows the check shows are the entries the program's own steps give for
// the path it composes from the form's directory and listing name.
TEST(ListingCheck, RowsAreTheEntriesOfTheProgram) {
  // The program's steps: the path from ComposeListingPath, the verdict from
  // AccessPolicy::JudgeListing, and the entries from testing::LoadPage. The check is then given
  // the directory, a "/" and the name, as its header describes. Name, Date, Size and the count of
  // description lines must match row by row.
  for (const auto& [dir, name] : kListings) {
    std::string path = ComposeListingPath(dir, name);
    AccessPolicy policy(SystemPlatform());
    TextIo io(policy);
    TFileObjList entries;
    // The assertion stops a fixture the program would not accept from being loaded and compared.
    ASSERT_TRUE(policy.JudgeListing(path).there()) << name;
    testing::LoadPage(policy, io, entries, path);

    ListingReport report = CheckListing(SystemPlatform(), std::string(dir) + "/" + name);
    ASSERT_TRUE(report.readable) << name;
    ASSERT_EQ(report.rows.size(), entries.Count()) << name;
    for (std::size_t i = 0; i < entries.Count(); ++i) {
      EXPECT_EQ(report.rows[i].name, entries.Object(i).Name) << name;
      EXPECT_EQ(report.rows[i].date, entries.Object(i).Date) << name;
      EXPECT_EQ(report.rows[i].size, entries.Object(i).Size) << name;
      EXPECT_EQ(report.rows[i].description_lines, entries.Object(i).Desc.Count()) << name;
    }
  }
}

// The check refuses exactly the pages that the program's existence test
// refuses, and shows the rows of every other one.
TEST(ListingCheck, RefusesWhatTheProgramRefuses) {
  // long_path is 256 bytes, a "/" and "p.htm", 262 bytes in all; its substr(3) is 259 bytes. Each
  // is judged on its own. The other pages straddle the accepted years, and "outside.htm" resolves
  // beyond the root.
  const std::string page = Page({"<TABLE>", "<A HREF=\"a/b\">", "d", "s"});
  const std::string long_path = std::string(256, 'd') + "/p.htm";
  FakePlatform platform;
  for (const auto& [path, year] :
       std::initializer_list<std::pair<std::string, int>>{{"1979.htm", 1979},
                                                          {"1980.htm", 1980},
                                                          {"2107.htm", 2107},
                                                          {"2108.htm", 2108},
                                                          {"outside.htm", 2024},
                                                          {long_path.substr(3), 2024},
                                                          {long_path, 2024}}) {
    platform.files[path].content = page;
    platform.files[path].local_year = year;
  }
  platform.files["dir"].is_directory = true;
  // Setting AREASEARCH_ROOT to the working directory gives the policy a root. The resolved entry
  // then places "outside.htm" in another directory, outside that root.
  platform.environment["AREASEARCH_ROOT"] = platform.working_directory;
  platform.resolved["outside.htm"] = {Platform::ResolvedPath::Outcome::kResolved,
                                      "C:\\elsewhere\\outside.htm"};
  for (const char* path : {"1979.htm", "1980.htm", "2107.htm", "2108.htm", "outside.htm", "dir",
                           "missing.htm", long_path.c_str() + 3, long_path.c_str()}) {
    // The program's verdict comes from its own AccessPolicy, which ends before the check runs, so
    // the two judgements share no policy object.
    bool there = false;
    {
      AccessPolicy policy(platform);
      there = policy.JudgeListing(path).there();
    }
    ListingReport report = CheckListing(platform, path);
    // A page the program accepts must be readable and give rows, and every other page must not. A
    // refused page that can still be read carries exactly one warning, the refusal. Missing paths
    // and directories are unreadable.
    EXPECT_EQ(report.readable && !report.rows.empty(), there) << path;
    if (!there && report.readable) {
      EXPECT_EQ(report.warnings.size(), 1u) << path;
    }
  }
}

// Counts every line the reader reports, whatever its role or text.
class CountingObserver final : public ListingObserver {
 public:
  void LineRead(std::size_t, ListingLineRole, std::string_view) override { ++lines; }
  int lines = 0;
};

// Watching the reader changes nothing that it reads.
TEST(ListingCheck, AnObserverChangesNoEntry) {
  // Each fixture is loaded twice, with a fresh AccessPolicy and TextIo each time, the second time
  // watched. A positive line count shows the observer was really called. LinkDir, Name, Date, Size
  // and every description line must then agree.
  for (const auto& [dir, name] : kListings) {
    std::string path = std::string(dir) + "/" + name;
    TFileObjList plain;
    TFileObjList watched;
    CountingObserver observer;
    {
      AccessPolicy policy(SystemPlatform());
      TextIo io(policy);
      testing::LoadPage(policy, io, plain, path);
    }
    {
      AccessPolicy policy(SystemPlatform());
      TextIo io(policy);
      testing::LoadPage(policy, io, watched, path, &observer);
    }
    EXPECT_GT(observer.lines, 0) << name;
    ASSERT_EQ(plain.Count(), watched.Count()) << name;
    for (std::size_t i = 0; i < plain.Count(); ++i) {
      const TFileObj& a = plain.Object(i);
      const TFileObj& b = watched.Object(i);
      EXPECT_EQ(a.LinkDir, b.LinkDir) << name;
      EXPECT_EQ(a.Name, b.Name) << name;
      EXPECT_EQ(a.Date, b.Date) << name;
      EXPECT_EQ(a.Size, b.Size) << name;
      ASSERT_EQ(a.Desc.Count(), b.Desc.Count()) << name;
      for (std::size_t j = 0; j < a.Desc.Count(); ++j) EXPECT_EQ(a.Desc.Text(j), b.Desc.Text(j));
    }
  }
}

// The check reads a page through the very code the search runs: on random
// pages, cut by random read sizes, it reports the rows the plain model reader
// gives, and each search keeps exactly the model's matching rows among them.
TEST(ListingCheck, ReadsTheRowsTheSearchReadsOnRandomPages) {
  // A linear congruential generator with a fixed seed, so every run builds the same 30 pages.
  // next(below) takes bits 8 to 31 of the state and reduces them modulo `below`.
  std::uint32_t state = 1919;
  auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xffffffu) % below;
  };
  for (int round = 0; round < 30; ++round) {
    FakePlatform platform;
    platform.files["p.htm"].content = testing::RandomPage(next);
    platform.files["p.htm"].local_year = 2024;
    // About half the rounds leave max_read at 0. The others cap each read at 1 to 70000 bytes, so
    // lines and CR LF pairs can be split across reads.
    platform.max_read = next(2) == 0 ? 0 : 1 + next(70000);
    SCOPED_TRACE("round " + std::to_string(round) + ", reads of at most " +
                 std::to_string(platform.max_read));
    // The model reader parses the page text directly, independent of the platform and its read
    // sizes.
    TFileObjList modelled;
    testing::ModelListing(platform.files["p.htm"].content, modelled);
    const ListingReport report = CheckListing(platform, "p.htm");
    ASSERT_TRUE(report.readable);
    ASSERT_EQ(report.rows.size(), modelled.Count());
    for (std::size_t i = 0; i < modelled.Count(); ++i) {
      const TFileObj& entry = modelled.Object(i);
      EXPECT_EQ(report.rows[i].name, entry.Name) << i;
      EXPECT_EQ(report.rows[i].date, entry.Date) << i;
      EXPECT_EQ(report.rows[i].size, entry.Size) << i;
      EXPECT_EQ(report.rows[i].description_lines, entry.Desc.Count()) << i;
    }
    // For each target, the model's matching rows are the expected result. SearchPage must return
    // the number of rows the check read and keep the same rows, with the same description bytes.
    // The targets include a blank and a high byte.
    AccessPolicy policy(platform);
    TextIo io(policy);
    for (std::string_view target : {"zip", "quixotic", "caf\xe9", "p archive", "f1"}) {
      TFileObjList expected, found;
      testing::SearchDescriptions(&modelled, expected, target);
      EXPECT_EQ(testing::SearchPage(policy, io, "p.htm", target, found), report.rows.size())
          << target;
      ASSERT_EQ(found.Count(), expected.Count()) << target;
      for (std::size_t i = 0; i < found.Count(); ++i) {
        EXPECT_EQ(found.Object(i).Name, expected.Object(i).Name) << target;
        EXPECT_EQ(found.Object(i).Desc.Bytes(), expected.Object(i).Desc.Bytes()) << target;
      }
    }
  }
}

}  // namespace
}  // namespace areasearch
