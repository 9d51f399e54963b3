#include "pages/results_page.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace areasearch
