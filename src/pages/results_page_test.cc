#include "pages/results_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/fixture_dir.h"

namespace areasearch {
namespace {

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

TEST(WriteResultsPage, RowsInTheListingsRowFormat) {
  FakePlatform platform;
  AccessPolicy policy(platform);
  TextIo io(policy);
  TFileObjList found;
  TTextList desc;
  desc.Append("First line");
  desc.Append("Second line");
  found.Append("files/", "editor.zip", "12-01-97", "1234567", std::move(desc));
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

TEST(WriteResultsPage, FormValuesAreMarkedUp) {
  FakePlatform platform;
  AccessPolicy policy(platform);
  TextIo io(policy);
  TFileObjList found;
  found.Append("d/", "n", "1", "2");
  EXPECT_FALSE(WriteResultsPage(io, found, "A&\"B\"", "x<y>.htm", {"\"base\"", " b>", "1"}));
  EXPECT_EQ(io.FinishOutput(), 0);
  const std::string& page = platform.output;
  EXPECT_NE(page.find("\r\nA&amp;&quot;B&quot;\r\n"), std::string::npos);
  EXPECT_NE(page.find("<BASE HREF=\"&quot;base&quot;\">\r\n"), std::string::npos);
  EXPECT_NE(page.find("Searched A&amp;&quot;B&quot; for \" b&gt;\"<Br><Br>\r\n"),
            std::string::npos);
  EXPECT_NE(page.find("Value=\"Return to A&amp;&quot;B&quot;\" OnClick"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"x&lt;y&gt;/n\" >n</A>"), std::string::npos);
  EXPECT_NE(page.find("<Hr>Found 1 matching file descriptions<Br><Br>\r\n"), std::string::npos);
}

// The rows kept as FoundRows give the page that the same rows as file entries
// give, in the same pieces, on a pipe and on a console, and a failed write
// stops both at the same byte with the same error at the same check site.
// Rows of every size are there: empty ones, one of many lines, and ones
// longer than the room rows are gathered in before they are written.
TEST(WriteResultsPage, FoundRowsGiveTheSamePageInTheSamePieces) {
  struct Row {
    std::string name, date, size;
    std::vector<std::string> lines;
  };
  std::vector<Row> rows;
  for (std::size_t i = 0; i < 300; ++i) {
    Row row{"file" + std::to_string(i) + ".zip",
            i % 7 == 0 ? "" : "01-02-96",
            std::to_string(i * 977),
            {}};
    for (std::size_t k = 0; k < i % 9; ++k) {
      row.lines.emplace_back((i * 31 + k * 17) % 90, static_cast<char>('a' + k));
    }
    if (i == 100) row.lines.emplace_back(40000, 'L');
    if (i == 101) row.name = std::string(20000, 'n');
    rows.push_back(row);
  }
  std::vector<std::optional<std::size_t>> failing = {std::nullopt, 0, 127, 128, 5000, 70000};
  for (Platform::OutputKind kind :
       {Platform::OutputKind::kFileOrPipe, Platform::OutputKind::kCharacterDevice}) {
    for (const std::optional<std::size_t>& byte : failing) {
      auto run = [&](bool compact) {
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
          if (compact) {
            found.Append(row.name, row.date, row.size, lines);
          } else {
            entries.Append("d/", row.name, row.date, row.size, lines);
          }
        }
        const ResultsContext context{"b", "q", "300"};
        const IoError error = compact
                                  ? WriteResultsPage(io, found, "T", "files\\games.htm", context)
                                  : WriteResultsPage(io, entries, "T", "files\\games.htm", context);
        EXPECT_EQ(io.FinishOutput(), 0);
        return std::make_tuple(platform.output, platform.write_sizes, error.number,
                               error.site.number);
      };
      EXPECT_EQ(run(true), run(false))
          << "kind " << static_cast<int>(kind) << ", failing byte " << byte.value_or(-1);
    }
  }
}

// FoundRows keeps each row's texts and lines, each line followed by CR LF,
// from either form the search hands it, and gives them back in order.
TEST(FoundRows, KeepsRowsInOrderWithTheirLinesEnded) {
  FoundRows found;
  TTextList desc;
  desc.Append("one");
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
  found.Release();
  EXPECT_EQ(found.Count(), 0u);
  found.ForEach([](const FoundRows::Row&) {
    ADD_FAILURE();
    return true;
  });
}

}  // namespace
}  // namespace areasearch
