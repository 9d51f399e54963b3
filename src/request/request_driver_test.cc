#include "request/request_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_pages.h"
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

namespace ex = areasearch::expected;

const std::string kChessPath = "areas\\games.htm";
const std::string kChessRequest = "t=chess&a=Games&f=games.htm&b=&r=areas";
const std::string kChessResults = ex::kHeader + ex::ResultsHead("Games", "", "chess", "1") +
                                  ex::ChessResultRow("areas\\games") + ex::kResultsTail;

// The exit code of a whole run in process; -1 if the run did not end the
// process.
int RunWith(FakePlatform& platform) {
  try {
    RunRequest(platform);
  } catch (const ProcessExit& exit) {
    return exit.code;
  }
  return -1;
}

int RunWith(FakePlatform& platform, std::string request) {
  platform.standard_input = std::move(request);
  return RunWith(platform);
}

FakePlatform WithChessListing() {
  FakePlatform platform;
  platform.files[kChessPath].content = ex::kChessListing;
  return platform;
}

// The listing path is judged once and the page opened once: with an allowed
// root one resolution of the path, one look at the file and one open beneath
// the root; without one the look and the open alone.
TEST(RunRequest, ResolvesAndOpensTheListingOnce) {
  for (const bool confined : {true, false}) {
    SCOPED_TRACE(confined ? "with a root" : "without a root");
    FakePlatform platform = WithChessListing();
    if (confined) platform.environment["AREASEARCH_ROOT"] = platform.working_directory;
    EXPECT_EQ(RunWith(platform, kChessRequest), 0);
    EXPECT_EQ(platform.output.rfind(ex::kHeader + "<HTML>", 0), 0u);
    const std::vector<std::string> once{kChessPath};
    EXPECT_EQ(platform.found_paths, once);
    if (confined) {
      EXPECT_EQ(platform.resolved_paths,
                (std::vector<std::string>{platform.working_directory, kChessPath}));
      EXPECT_EQ(platform.opened_beneath.size(), 1u);
      EXPECT_TRUE(platform.opened_paths.empty());
    } else {
      EXPECT_TRUE(platform.resolved_paths.empty());
      EXPECT_EQ(platform.opened_paths, once);
      EXPECT_TRUE(platform.opened_beneath.empty());
    }
    EXPECT_EQ(platform.closed_files, 1);
  }
}

// A page that goes after its one look, before its open, gets the failure
// report of the open: what the system says of the path now.
TEST(RunRequest, ListingThatVanishesAfterItsJudgementIsReported) {
  FakePlatform platform = WithChessListing();
  platform.files[kChessPath].open_error = 2;
  EXPECT_EQ(RunWith(platform, kChessRequest), 1);
  EXPECT_EQ(platform.found_paths, std::vector<std::string>{kChessPath});
  EXPECT_EQ(platform.output, ex::kHeader + ex::IoReport("00402010", "File not found"));
}

// Gone, or closed to the program, between the reader's existence test and
// its open: a failure report with the system's reason, and for the operator
// one line with the reason and the listing.
TEST(RunRequest, ListingThatCannotBeOpenedIsReported) {
  const struct {
    const char* name;
    int open_error;
    const char* message;
  } cases[] = {
      {"gone", 2, "File not found"},
      {"access denied", 5, "File access denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform = WithChessListing();
    platform.files[kChessPath].open_error = c.open_error;
    EXPECT_EQ(RunWith(platform, kChessRequest), 1);
    EXPECT_EQ(platform.output, ex::kHeader + ex::IoReport("00402010", c.message));
    EXPECT_EQ(platform.notes,
              std::vector<std::string>{"failure report EInOutError at 00402010: " +
                                       std::string(c.message) + "; listing " + kChessPath});
  }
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

// The refusal of the allowed root is one note, its control bytes escaped.
TEST(RunRequest, RefusedListingGivesTheNoteAndTheErrorPage) {
  FakePlatform platform = WithChessListing();
  const std::string path = "areas\n\\games.htm";
  platform.environment["AREASEARCH_ROOT"] = "C:\\srv\\site";
  platform.resolved["C:\\srv\\site"] = {Platform::ResolvedPath::Outcome::kResolved,
                                        "C:\\srv\\site"};
  platform.resolved[path] = {Platform::ResolvedPath::Outcome::kResolved,
                             "C:\\srv\\areas\n\\games.htm"};
  EXPECT_EQ(RunWith(platform, "t=chess&a=Games&f=games.htm&b=&r=areas\n"), 0);
  EXPECT_EQ(platform.output, ex::kHeader + ex::kErrorPage);
  EXPECT_EQ(platform.notes,
            std::vector<std::string>{
                "listing areas\\x0a\\games.htm refused: C:\\srv\\areas\\x0a\\games.htm "
                "lies outside the allowed root C:\\srv\\site"});
}

// Only the last flush fails: the page did not arrive whole, so the run does
// not pass for a success; there is nothing left to report with, so only the
// operator hears of it.
TEST(RunRequest, FailedLastFlushEndsWithExitCode1) {
  FakePlatform platform = WithChessListing();
  const std::size_t last_chunk = kChessResults.size() / 128 * 128;
  ASSERT_LT(last_chunk, kChessResults.size());
  platform.failing_output_byte = last_chunk;
  platform.write_error = 101;
  EXPECT_EQ(RunWith(platform, kChessRequest), 1);
  EXPECT_EQ(platform.output, kChessResults.substr(0, last_chunk));
  EXPECT_EQ(platform.notes,
            std::vector<std::string>{"output failed when the run ended: Disk full"});
}

// A write that fails anywhere in a results page of many rows ends the run in
// the part of the page that was being written: the bytes before the failed
// piece, then the report with that part's site; the last piece, handed over
// at the end, fails without a report.
TEST(RunRequest, FailedWriteAnywhereInTheResultsIsReportedWhereItFell) {
  std::string listing = "<TABLE>\r\n";
  for (int row = 0; row < 20; ++row) {
    listing += "<A HREF=\"d/r" + std::to_string(row) + ".zip\">\r\n<TD>1-2-93\r\n<TD>" +
               std::to_string(row * 37) + "\r\n<TD ALIGN=LEFT>\r\n";
    for (int line = 0; line <= row % 3; ++line) {
      listing += "chess line " + std::to_string(line) + std::string(row * 3, '.') + "\r\n";
    }
    listing += "<TR>\r\n";
  }
  FakePlatform reference;
  reference.files[kChessPath].content = listing;
  ASSERT_EQ(RunWith(reference, kChessRequest), 0);
  const std::string& page = reference.output;
  const std::size_t head = page.find("<HTML>");
  const std::size_t rows = page.find("<TD ALIGN=LEFT>\r\n<A HREF");
  const std::size_t tail = page.find("</TABLE>");
  ASSERT_LT(rows, tail);
  for (std::size_t piece = 0; piece < page.size(); piece += 128) {
    SCOPED_TRACE("piece at " + std::to_string(piece));
    FakePlatform platform;
    platform.files[kChessPath].content = listing;
    platform.failing_output_byte = piece;
    platform.write_error = 1028;
    EXPECT_EQ(RunWith(platform, kChessRequest), 1);
    if (piece + 128 > page.size()) {
      EXPECT_EQ(platform.output, page.substr(0, piece));
      continue;
    }
    const std::size_t last = piece + 127;
    const char* const site = last < head   ? "00401020"
                             : last < rows ? "00403010"
                             : last < tail ? "00403020"
                                           : "00403030";
    EXPECT_EQ(platform.output, page.substr(0, piece) + ex::IoReport(site, "I/O error 1028"));
  }
}

// Each road once; under the sanitizer build, a leak on any of them fails the
// test program.
TEST(RunRequest, EveryRoadEnds) {
  struct {
    const char* name;
    std::string request;
    int failing_read;
    std::string expected;
    int code;
  } cases[] = {
      {"results", kChessRequest, 0, kChessResults, 0},
      {"not found", "t=go&a=Games&f=games.htm&b=&r=areas", 0,
       ex::kHeader + ex::NotFoundPage("go", "Games"), 0},
      {"bad form", "t=chess", 0, ex::kHeader + ex::kErrorPage, 0},
      {"no listing", "t=chess&a=Games&f=none.htm&b=&r=areas", 0, ex::kHeader + ex::kErrorPage, 0},
      {"listing read fails", kChessRequest, 1,
       ex::kHeader + ex::IoReport("00402020", "I/O error 1005"), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform = WithChessListing();
    platform.files[kChessPath].failing_read = c.failing_read;
    platform.files[kChessPath].read_error = 1005;
    EXPECT_EQ(RunWith(platform, c.request), c.code);
    EXPECT_EQ(platform.output, c.expected);
  }
}

}  // namespace
}  // namespace areasearch
