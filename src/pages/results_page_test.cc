/*
 * Tests LinkBase's cut at the first dot, the results page's row format and its markup, and
 * FoundRows. The central test renders the same rows three ways: through FoundRows, through
 * TFileObjList, and with one EmitLine per line. It does so on a pipe and on a console, with writes
 * failing at chosen bytes, and requires the same bytes and write sizes from every way.
 */
#include "pages/results_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/fixture_dir.h"

namespace areasearch {
namespace {

// The cut falls at the first dot anywhere, even in a directory name: "pub.old\\games.htm" leaves
// "pub", and ".\\games.htm" leaves nothing.
TEST(LinkBase, EverythingFromTheFirstDotGoes) {
  const struct {
    std::string path, base;
  } cases[] = {
      {"files\\games.htm", "files\\games"},
      {"pub.old\\games.htm", "pub"},
      {"C:\\web\\areas\\games.htm", "C:\\web\\areas\\games"},
      {"C:\\web\\areas\\games", "C:\\web\\areas\\games"},
      {".\\games.htm", ""},
      {"a/b.c.d", "a/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkBase(c.path), c.base) << c.path;
}

// Only the page's tail is compared; links use the base cut from the listing path, "files\\games",
// not the directory each entry was appended with.
TEST(WriteResultsPage, RowsInTheListingsRowFormat) {
  FakePlatform platform;
  AccessPolicy policy(platform);
  TextIo io(policy);
  TFileObjList found;
  TTextList desc;
  desc.Append("First line");
  desc.Append("Second line");
  found.Append("files/", "editor.zip", "12-01-97", "1234567", std::move(desc));
  // An entry without description lines gives the opening cell followed at once by the "<TR>" line,
  // and its name, date and size are written without markup.
  found.Append("x/", "a&b.zip", "<d>", "\"s\"");
  EXPECT_FALSE(WriteResultsPage(io, found, "T", "files\\games.htm", {"b", "q", "2"}));
  EXPECT_EQ(io.FinishOutput(), 0);
  const std::string rows = testing::CrLfLines({
      "<TD ALIGN=LEFT>",
      "<A HREF=\"files\\games/editor.zip\" >editor.zip</A>",
      "<TD ALIGN=CENTER>12-01-97",
      "<TD ALIGN=RIGHT>1234567",
      "<TD ALIGN=LEFT>",
      "First line",
      "Second line",
      "<TR>",
      "<TD ALIGN=LEFT>",
      "<A HREF=\"files\\games/a&b.zip\" >a&b.zip</A>",
      "<TD ALIGN=CENTER><d>",
      "<TD ALIGN=RIGHT>\"s\"",
      "<TD ALIGN=LEFT>",
      "<TR>",
      "</TABLE>",
      "</BODY>",
      "</HTML>",
  });
  ASSERT_GE(platform.output.size(), rows.size());
  EXPECT_EQ(platform.output.substr(platform.output.size() - rows.size()), rows);
}

// Form values and the area title are marked up wherever they appear, and the link base from
// "x<y>.htm" becomes "x&lt;y&gt;".
TEST(WriteResultsPage, FormValuesAreMarkedUp) {
  FakePlatform platform;
  AccessPolicy policy(platform);
  TextIo io(policy);
  TFileObjList found;
  found.Append("d/", "n", "1", "2");
  EXPECT_FALSE(WriteResultsPage(io, found, "A&\"B\"", "x<y>.htm", {"\"base\"", " b>", "1"}));
  EXPECT_EQ(io.FinishOutput(), 0);
  const std::string& page = platform.output;
  // The area title has a line of its own inside the TITLE element, hence the line ends on both
  // sides of it.
  EXPECT_NE(page.find("\r\nA&amp;&quot;B&quot;\r\n"), std::string::npos);
  EXPECT_NE(page.find("<BASE HREF=\"&quot;base&quot;\">\r\n"), std::string::npos);
  EXPECT_NE(page.find("Searched A&amp;&quot;B&quot; for \" b&gt;\"<Br><Br>\r\n"),
            std::string::npos);
  EXPECT_NE(page.find("Value=\"Return to A&amp;&quot;B&quot;\" OnClick"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"x&lt;y&gt;/n\" >n</A>"), std::string::npos);
  EXPECT_NE(page.find("<Hr>Found 1 matching file descriptions<Br><Br>\r\n"), std::string::npos);
}

// The rows kept as FoundRows give the page that the same rows as file entries
// give, and both give it in the pieces of one EmitLine per line, on a pipe
// and on a console; a failed write stops all three at the same byte, and the
// two pages with the same error at the same check site. Rows of every size
// are there: empty ones, one of many lines, ones longer than the room rows
// are gathered in, a line holding a line feed, and a link base holding a line
// end.
TEST(WriteResultsPage, FoundRowsGiveTheSamePageInTheSamePieces) {
  struct Row {
    std::string name, date, size;
    std::vector<std::string> lines;
  };
  std::vector<Row> rows;
  // Lines per row cycle from 0 to 8, and every seventh row has an empty date; row 10, for example,
  // has one line of 40 'a' bytes, since (10*31)%90 is 40.
  for (std::size_t i = 0; i < 300; ++i) {
    Row row{"file" + std::to_string(i) + ".zip",
            i % 7 == 0 ? "" : "01-02-96",
            std::to_string(i * 977),
            {}};
    for (std::size_t k = 0; k < i % 9; ++k) {
      row.lines.emplace_back((i * 31 + k * 17) % 90, static_cast<char>('a' + k));
    }
    // Row 100's line alone exceeds the 16 KiB room, and row 101's name appears twice in its row,
    // so each of these rows gets room of its own size.
    if (i == 100) row.lines.emplace_back(40000, 'L');
    if (i == 101) row.name = std::string(20000, 'n');
    // The line feed inside this line is no line end to the writer, which on a console notes line
    // ends only at carriage returns.
    if (i == 102) row.lines.push_back("one\ntwo");
    rows.push_back(row);
  }
  const ResultsContext context{"b", "q", "300"};
  // No failure, a failure at the very first byte, failures at two neighbouring bytes, and failures
  // deep in the rows.
  const std::vector<std::optional<std::size_t>> failing = {std::nullopt, 0,     127,   128,
                                                           5000,         70000, 200000};
  // The second listing puts CR LF into the link base, inside one link line rather than ending it.
  for (const std::string listing : {"files\\games.htm", "odd\r\nbase.htm"}) {
    const std::string base = listing.substr(0, listing.find('.'));
    for (Platform::OutputKind kind :
         {Platform::OutputKind::kFileOrPipe, Platform::OutputKind::kCharacterDevice}) {
      for (const std::optional<std::size_t>& byte : failing) {
        // how 0 writes through FoundRows, 1 through TFileObjList and 2 line by line with EmitLine;
        // each run gets a fresh platform.
        auto run = [&](int how) {
          FakePlatform platform;
          platform.output_kind = kind;
          platform.failing_output_byte = byte;
          platform.write_error = 1028;
          AccessPolicy policy(platform);
          TextIo io(policy);
          TFileObjList entries;
          FoundRows found;
          for (const Row& row : rows) {
            std::vector<std::string_view> lines(row.lines.begin(), row.lines.end());
            if (how == 0) found.Append(row.name, row.date, row.size, lines);
            if (how != 0) entries.Append("d/", row.name, row.date, row.size, lines);
          }
          IoError error;
          if (how == 0) error = WriteResultsPage(io, found, "T", listing, context);
          if (how == 1) error = WriteResultsPage(io, entries, "T", listing, context);
          if (how == 2) {
            // The head as the page writes it, then every line on its own.
            FakePlatform head_platform;
            AccessPolicy head_policy(head_platform);
            TextIo head_io(head_policy);
            EXPECT_FALSE(WriteResultsPage(head_io, entries, "T", listing, context));
            EXPECT_EQ(head_io.FinishOutput(), 0);
            const std::string& page = head_platform.output;
            // Each head line before the first row cell is emitted again without its CR LF; the
            // bound is searched anew on each pass but never changes.
            for (std::size_t at = 0; at < page.find("<TD ALIGN=LEFT>");) {
              const std::size_t end = page.find("\r\n", at);
              io.EmitLine(std::string_view(page).substr(at, end - at));
              at = end + 2;
            }
            for (const Row& row : rows) {
              io.EmitLine("<TD ALIGN=LEFT>");
              io.EmitLine({"<A HREF=\"", base, "/", row.name, "\" >", row.name, "</A>"});
              io.EmitLine({"<TD ALIGN=CENTER>", row.date});
              io.EmitLine({"<TD ALIGN=RIGHT>", row.size});
              io.EmitLine("<TD ALIGN=LEFT>");
              for (const std::string& line : row.lines) io.EmitLine(line);
              io.EmitLine("<TR>");
            }
            for (std::string_view line : {"</TABLE>", "</BODY>", "</HTML>"}) io.EmitLine(line);
          }
          EXPECT_EQ(io.FinishOutput(), 0);
          // The line-by-line run has no page error to report, so its error number and site are
          // zero.
          return std::make_tuple(platform.output, platform.write_sizes, how == 2 ? 0 : error.number,
                                 how == 2 ? 0 : error.site.number);
        };
        const std::string what = "listing " + listing + ", kind " +
                                 std::to_string(static_cast<int>(kind)) + ", failing byte " +
                                 std::to_string(byte.value_or(0));
        // Both page writers must agree on everything, including the error and its check site.
        const auto compact = run(0);
        EXPECT_EQ(compact, run(1)) << what;
        // Against the line-by-line run, only the bytes and the write sizes are compared.
        const auto by_lines = run(2);
        EXPECT_EQ(std::get<0>(compact), std::get<0>(by_lines)) << what;
        EXPECT_EQ(std::get<1>(compact), std::get<1>(by_lines)) << what;
      }
    }
  }
}

// FoundRows keeps each row's texts and lines, each line followed by CR LF,
// from either form the search hands it, and gives them back in order.
TEST(FoundRows, KeepsRowsInOrderWithTheirLinesEnded) {
  FoundRows found;
  TTextList desc;
  desc.Append("one");
  // An empty description line is kept as a bare CR LF, while a row without lines keeps no bytes.
  desc.Append("");
  found.Append("a.zip", "01-01-90", "12", desc);
  found.Append("b.zip", "", "", std::vector<std::string_view>{});
  found.Append("", "d", "s", std::vector<std::string_view>{"x", "yz"});
  std::vector<std::string> kept;
  found.ForEach([&kept](const FoundRows::Row& row) {
    kept.push_back(std::string(row.name) + "|" + std::string(row.date) + "|" +
                   std::string(row.size) + "|" + std::string(row.lines));
    return true;
  });
  EXPECT_EQ(found.Count(), 3u);
  EXPECT_EQ(kept, (std::vector<std::string>{"a.zip|01-01-90|12|one\r\n\r\n", "b.zip|||",
                                            "|d|s|x\r\nyz\r\n"}));
  // After Release the list holds no rows, so ForEach must not call its function.
  found.Release();
  EXPECT_EQ(found.Count(), 0u);
  found.ForEach([](const FoundRows::Row&) {
    ADD_FAILURE();
    return true;
  });
}

// Lines as read lie in one buffer; each is kept followed by CR LF, whatever
// lies between it and the next one there.
TEST(FoundRows, KeepsLinesAsReadWithCrLfWhateverEndedThem) {
  // The page mixes CR LF, a lone CR, LF followed by CR LF, a trailing space and an empty line;
  // "three" at offset 9, for example, is followed by "\n\r\n" yet is kept with CR LF.
  const std::string page = "one\r\ntwo\rthree\n\r\nfour \r\n\r\nsix\r\n";
  const std::string_view bytes(page);
  struct Case {
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // offset, size
    std::string kept;
  };
  // Each view's size decides what is kept: {17, 4} keeps "four" without its space, {17, 5} keeps
  // the space, {24, 0} keeps an empty line, and the lines need not be adjacent.
  const Case cases[] = {
      {{{0, 3}, {5, 3}}, "one\r\ntwo\r\n"},
      {{{5, 3}, {9, 5}}, "two\r\nthree\r\n"},
      {{{9, 5}, {17, 4}}, "three\r\nfour\r\n"},
      {{{17, 4}, {24, 0}, {26, 3}}, "four\r\n\r\nsix\r\n"},
      {{{0, 3}, {5, 3}, {9, 5}, {17, 5}}, "one\r\ntwo\r\nthree\r\nfour \r\n"},
      {{{0, 3}, {26, 3}}, "one\r\nsix\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> lines;
    for (const auto& [offset, size] : c.lines) lines.push_back(bytes.substr(offset, size));
    FoundRows found;
    found.Append("n", "d", "s", lines);
    std::string kept;
    found.ForEach([&kept](const FoundRows::Row& row) {
      kept.assign(row.lines);
      return true;
    });
    EXPECT_EQ(kept, c.kept) << c.kept;
  }
}

}  // namespace
}  // namespace areasearch
