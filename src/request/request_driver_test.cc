#include "request/request_driver.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace areasearch {
namespace {

TEST(ComposeListingPath, BackslashJoinsAndSlashesTurn) {
  const struct {
    std::string_view root, name, path;
  } cases[] = {
      {"C:/web/areas", "games.htm", "C:\\web\\areas\\games.htm"},
      {"", "games.htm", "\\games.htm"},
      {"D:\\areas\\", "games.htm", "D:\\areas\\\\games.htm"},
      {"D:\\areas", "sub/games.htm", "D:\\areas\\sub\\games.htm"},
      {"areas\n", "g.htm", "areas\n\\g.htm"},
      {"./a/../b", "c d.HTM", ".\\a\\..\\b\\c d.HTM"},
  };
  for (const auto& c : cases) EXPECT_EQ(ComposeListingPath(c.root, c.name), c.path) << c.root;
}

const std::string kPage =
    "<TABLE>\r\n<A HREF=\"d/x.zip\">\r\n>1-1-99\r\n>10\r\n<TD ALIGN=LEFT>\r\nsome "
    "words\r\n<TR>\r\n";

int RunWith(FakePlatform& platform) {
  try {
    RunRequest(platform);
  } catch (const ProcessExit& exit) {
    return exit.code;
  }
  return -1;
}

// The page is there for the driver's existence test and gone for the
// reader's: a note for the operator, then the search-error page.
TEST(RunRequest, ListingThatVanishesGivesANoteAndTheErrorPage) {
  FakePlatform platform;
  platform.standard_input = "t=words&a=A&f=g.htm&b=&r=areas";
  platform.files["areas\\g.htm"].content = kPage;
  platform.vanish_after_finds["areas\\g.htm"] = 1;
  EXPECT_EQ(RunWith(platform), 0);
  EXPECT_EQ(platform.notes, (std::vector<std::string>{"areas\\g.htm not found"}));
  EXPECT_NE(platform.output.find("An unrecoverable search error has occurred!"), std::string::npos);
  EXPECT_TRUE(platform.opened_paths.empty());
}

TEST(RunRequest, ListingThatCannotBeOpenedIsReported) {
  FakePlatform platform;
  platform.standard_input = "t=words&a=A&f=g.htm&b=&r=areas";
  platform.files["areas\\g.htm"].open_error = 5;
  EXPECT_EQ(RunWith(platform), 1);
  EXPECT_EQ(platform.output,
            "Content-type: text/html\r\n\r\n"
            "Exception EInOutError in module areasearch at 00402010.\nFile access denied.\r\n");
}

TEST(RunRequest, FailedRequestReadComesBeforeTheHeader) {
  FakePlatform platform;
  platform.standard_input = "t=words";
  platform.standard_input_failing_read = 1;
  platform.standard_input_error = 1009;
  EXPECT_EQ(RunWith(platform), 1);
  EXPECT_EQ(platform.output,
            "Exception EInOutError in module areasearch at 00401010.\nI/O error 1009.\r\n");
}

TEST(RunRequest, HeaderOnAHandleOfNoKnownKindEndsWithExitCode1) {
  FakePlatform platform;
  platform.output_kind = Platform::OutputKind::kUnknown;
  EXPECT_EQ(RunWith(platform), 1);
  EXPECT_EQ(platform.output, "");
}

TEST(RunRequest, ResultsPageAndExitCode0) {
  FakePlatform platform;
  platform.standard_input = "t=WORDS&a=A&f=g.htm&b=%2F&r=areas";
  platform.files["areas\\g.htm"].content = kPage;
  EXPECT_EQ(RunWith(platform), 0);
  EXPECT_NE(platform.output.find("<A HREF=\"areas\\g/x.zip\" >x.zip</A>\r\n"), std::string::npos);
  EXPECT_EQ(platform.output.substr(platform.output.size() - 9), "</HTML>\r\n");
  EXPECT_TRUE(platform.notes.empty());
}

}  // namespace
}  // namespace areasearch
