// The program at its process boundary: request bytes and listing files in,
// page bytes and exit code out, compared exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "boundary/platform_differences.h"
#include "support/expected_pages.h"
#include "support/fixture_dir.h"
#include "support/repeated_text.h"
#include "support/run_program.h"

namespace areasearch::testing {
namespace {

// The page texts, shared with the other process-boundary tests; the values
// from the form are given as sent and marked up there.
using expected::kErrorPage;
using expected::kHeader;
using expected::kResultsTail;
using expected::NotFoundPage;
using expected::ResultsHead;

// A listing page of three rows in the row format that results pages use too.
const std::string kGamesPage = CrLfLines({
    "<HTML>",
    "<HEAD><TITLE>Games</TITLE>",
    "<BASE HREF=\"http://files.example.net/\">",
    "</HEAD>",
    "<BODY>",
    "<TABLE CELLPADDING=4 BORDER ALIGN=LEFT>",
    "<TR>",
    "<TD ALIGN=LEFT>",
    "<A HREF=\"games/chess.zip\" >chess.zip</A>",
    "<TD ALIGN=CENTER>12-01-97",
    "<TD ALIGN=RIGHT>123456",
    "<TD ALIGN=LEFT>",
    "Chess for <B>two</B> players",
    "  Includes an opening book  ",
    "<TR>",
    "<TD ALIGN=LEFT>",
    "<A HREF=\"games/tetris.zip\" >tetris.zip</A>",
    "<TD ALIGN=CENTER>03-15-96",
    "<TD ALIGN=RIGHT>54321",
    "<TD ALIGN=LEFT>",
    "Falling blocks",
    "Needs a VGA card",
    "<TR>",
    "<TD ALIGN=LEFT>",
    "<A HREF=\"games/go.zip\" >go.zip</A>",
    "<TD ALIGN=CENTER>07-04-98",
    "<TD ALIGN=RIGHT>999",
    "<TD ALIGN=LEFT>",
    "The board game GO, with a VGA board",
    "<TR>",
    "</TABLE>",
    "</BODY>",
    "</HTML>",
});

const std::string kChessRow = CrLfLines({
    "<TD ALIGN=LEFT>",
    "<A HREF=\"areas\\games/chess.zip\" >chess.zip</A>",
    "<TD ALIGN=CENTER>12-01-97",
    "<TD ALIGN=RIGHT>123456",
    "<TD ALIGN=LEFT>",
    "Chess for Btwo/B players",
    "Includes an opening book",
    "<TR>",
});

const std::string kTetrisRow = CrLfLines({
    "<TD ALIGN=LEFT>",
    "<A HREF=\"areas\\games/tetris.zip\" >tetris.zip</A>",
    "<TD ALIGN=CENTER>03-15-96",
    "<TD ALIGN=RIGHT>54321",
    "<TD ALIGN=LEFT>",
    "Falling blocks",
    "Needs a VGA card",
    "<TR>",
});

const std::string kGoRow = CrLfLines({
    "<TD ALIGN=LEFT>",
    "<A HREF=\"areas\\games/go.zip\" >go.zip</A>",
    "<TD ALIGN=CENTER>07-04-98",
    "<TD ALIGN=RIGHT>999",
    "<TD ALIGN=LEFT>",
    "The board game GO, with a VGA board",
    "<TR>",
});

std::string Request(std::string_view target,
                    std::string_view rest = "&a=Games&f=games.htm&b=%2Ffiles%2F&r=areas") {
  return "t=" + std::string(target) + std::string(rest);
}

ProgramResult RunSearch(const FixtureDir& dir, std::string request) {
  ProgramRequest run;
  run.program = AREASEARCH_EXE;
  run.stdin_bytes = std::move(request);
  run.working_directory = dir.path();
  return RunProgram(run);
}

struct PageCase {
  const char* name;
  std::string request;
  std::string expected;  // after the header
  // The operator's one line on standard error: why the search failed.
  std::string expected_err = "";
};

// Every case runs against areas/games.htm as above.
TEST(Boundary, PagesForRequests) {
  const PageCase cases[] = {
      {"empty request", "", kErrorPage, "request has no five fields\n"},
      {"no delimiters", "hello world", kErrorPage, "request has no five fields\n"},
      {"fifth field without '='", "t=a&a=b&f=c&b=d&r", kErrorPage, "request has no five fields\n"},
      {"listing missing", Request("vga", "&a=Games&f=nothere.htm&b=%2F&r=areas"), kErrorPage,
       "listing areas\\nothere.htm is missing\n"},
      // A directory that exists nowhere: on no platform may ".." undo it, or
      // its text would become the start of every link on the page.
      {"directory through a scheme",
       Request("vga", "&a=Games&f=games.htm&b=%2F&r=javascript%3Aalert(1).x%2F..%2Fareas"),
       kErrorPage, "listing javascript:alert(1).x\\..\\areas\\games.htm is missing\n"},
      {"listing is a directory", Request("vga", "&a=Games&f=sub&b=%2F&r=areas"), kErrorPage,
       "listing areas\\sub is a directory\n"},
      {"page without rows", Request("vga", "&a=Games&f=empty.htm&b=%2F&r=areas"), kErrorPage,
       "listing areas\\empty.htm has no rows\n"},
      {"line feeds only", Request("vga", "&a=Games&f=unix.htm&b=%2F&r=areas"), kErrorPage,
       "listing areas\\unix.htm has no rows\n"},
      {"nothing matches", Request("pinball"), NotFoundPage("pinball", "Games")},
      {"empty target", Request(""), NotFoundPage("", "Games")},
      {"target across lines", Request("blocks+needs"), NotFoundPage("blocks needs", "Games")},
      {"high bytes never match", Request("\xc4vga"), NotFoundPage("\xc4vga", "Games")},
      {"markup in target and title", Request("<b>\"&x", "&a=A\"<&>&f=games.htm&b=%2F&r=areas"),
       NotFoundPage(" b>\"", "A\"<")},
      {"one match, case folded", Request("CHESS"),
       ResultsHead("Games", "/files/", "CHESS", "1") + kChessRow + kResultsTail},
      {"two matches in listing order", Request("vga"),
       ResultsHead("Games", "/files/", "vga", "2") + kTetrisRow + kGoRow + kResultsTail},
      {"markup left in description", Request("btwo%2Fb"), NotFoundPage("btwo%2Fb", "Games")},
      {"blank inside a line", Request("for+btwo"),
       ResultsHead("Games", "/files/", "for btwo", "1") + kChessRow + kResultsTail},
      {"slashes in the directory", Request("go,", "&a=Games&f=games.htm&b=&r=.%2Fareas"),
       ResultsHead("Games", "", "go,", "1") +
           "<TD ALIGN=LEFT>\r\n<A HREF=\"/go.zip\" >go.zip</A>\r\n" +
           kGoRow.substr(kGoRow.find("<TD ALIGN=CENTER>")) + kResultsTail},
  };
  FixtureDir dir;
  dir.Write("areas/games.htm", kGamesPage);
  dir.MakeDirectory("areas/sub");
  dir.Write("areas/empty.htm", CrLfLines({"<HTML>", "<BODY>", "no table here", "</HTML>"}));
  std::string unix_page = kGamesPage;
  for (std::size_t at = 0; (at = unix_page.find("\r\n", at)) != std::string::npos;) {
    unix_page.erase(at, 1);
  }
  dir.Write("areas/unix.htm", unix_page);
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult result = RunSearch(dir, c.request);
    EXPECT_EQ(result.stdout_bytes, kHeader + c.expected);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.stderr_bytes, c.expected_err);
  }
}

ProgramRequest SearchIn(const FixtureDir& dir, std::string request) {
  ProgramRequest run;
  run.program = AREASEARCH_EXE;
  run.stdin_bytes = std::move(request);
  run.working_directory = dir.path();
  return run;
}

std::string Report(std::string_view location, std::string_view message) {
  return "Exception EInOutError in module " + std::string(kPlatform.module_name) + " at " +
         std::string(location) + ".\n" + std::string(message) + ".\r\n";
}

// The existence test accepts a wildcard name whose first match is a file,
// but opening that same name is refused.
TEST(Boundary, WildcardListingNameIsReportedAsFailure) {
  FixtureDir dir;
  dir.Write("areas/games.htm", kGamesPage);
  ProgramResult result = RunSearch(dir, Request("vga", "&a=Games&f=ga*.htm&b=%2F&r=areas"));
  EXPECT_EQ(result.stdout_bytes, kHeader + Report("00402010", "I/O error 123"));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.stderr_bytes,
            "failure report EInOutError at 00402010: I/O error 123; listing areas\\ga*.htm\n");

  result = RunSearch(dir, Request("vga", "&a=Games&f=x*.htm&b=%2F&r=areas"));
  EXPECT_EQ(result.stdout_bytes, kHeader + kErrorPage);
  EXPECT_EQ(result.exit_code, 0);
}

TEST(Boundary, FileTimesOutsideThePackedDateRangeAreNotThere) {
  struct {
    const char* name;
    long long modified;  // seconds since 1970, UTC
    bool found;
  } cases[] = {
      {"1979-12-31 23:59:59", 315532799, false},
      {"1980-01-01 00:00:00", 315532800, true},
      {"2107-12-31 23:59:59", 4354819199, true},
      {"2108-01-01 00:00:00", 4354819200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureDir dir;
    dir.Write("areas/games.htm", kGamesPage);
    dir.SetModified("areas/games.htm", c.modified);
    ProgramResult result = RunSearch(dir, Request("pinball"));
    EXPECT_EQ(result.stdout_bytes,
              kHeader + (c.found ? NotFoundPage("pinball", "Games") : kErrorPage));
    EXPECT_EQ(result.exit_code, 0);
  }
}

// The local time decides, as the run's TZ gives it on POSIX. On Windows the
// system's time zone decides, so TZ changes nothing.
TEST(Boundary, FileTimeRangeIsTakenInLocalTime) {
  FixtureDir dir;
  dir.Write("areas/games.htm", kGamesPage);
  dir.SetModified("areas/games.htm", 315532800);  // 1980-01-01 00:00 UTC
  ProgramRequest run = SearchIn(dir, Request("pinball"));
  run.environment["TZ"] = "EST5";
  const std::string west = RunProgram(run).stdout_bytes;
  run.environment["TZ"] = "CET-1";
  const std::string east = RunProgram(run).stdout_bytes;
  if (kPlatform.local_time_follows_tz) {
    EXPECT_EQ(west, kHeader + kErrorPage);
    EXPECT_EQ(east, kHeader + NotFoundPage("pinball", "Games"));
  } else {
    EXPECT_EQ(west, east);
  }
}

// A line feed at the end of the body stays in the directory value and so in
// the path; a drive letter is dropped when the path reaches the file system,
// yet the page still shows the path as composed.
TEST(Boundary, PathsAsComposed) {
  FixtureDir dir;
  ProgramResult result;
  if (kPlatform.names_may_hold_line_feed) {
    dir.Write("areas\n/games.htm", kGamesPage);
    result = RunSearch(dir, Request("chess") + "\n");
    EXPECT_EQ(result.stdout_bytes.substr(0, 400),
              (kHeader + ResultsHead("Games", "/files/", "chess", "1")).substr(0, 400));
    EXPECT_NE(result.stdout_bytes.find("<A HREF=\"areas\n\\games/chess.zip\" >"),
              std::string::npos);
  } else {
    dir.Write("areas/games.htm", kGamesPage);
    result = RunSearch(dir, Request("chess") + "\n");
    EXPECT_EQ(result.stdout_bytes, kHeader + kErrorPage);
  }

  dir.Write("areas/games.htm", kGamesPage);
  result = RunSearch(dir, Request("chess", "&a=Games&f=games.htm&b=%2F&r=C%3Aareas"));
  EXPECT_NE(result.stdout_bytes.find("<A HREF=\"C:areas\\games/chess.zip\" >"), std::string::npos);
  EXPECT_EQ(result.exit_code, 0);

  // "%5C" is not decoded: it is removed.
  result = RunSearch(dir, Request("chess", "&a=Games&f=games.htm&b=%2F&r=are%5Cas"));
  EXPECT_NE(result.stdout_bytes.find("<A HREF=\"areas\\games/chess.zip\" >"), std::string::npos);
}

TEST(Boundary, RequestEndsAtCarriageReturnOrByte26) {
  FixtureDir dir;
  dir.Write("areas/games.htm", kGamesPage);
  for (const char* end : {"\r", "\r\n", "\x1a"}) {
    ProgramResult result = RunSearch(dir, Request("pinball") + end + "&more=ignored\r\nline 2");
    EXPECT_EQ(result.stdout_bytes, kHeader + NotFoundPage("pinball", "Games"));
  }
  // Byte 0 is an ordinary byte of the line and of the page.
  ProgramResult result = RunSearch(dir, Request(std::string("pin\0ball", 8)));
  EXPECT_EQ(result.stdout_bytes, kHeader + NotFoundPage(std::string("pin\0ball", 8), "Games"));
}

// Standard input and output carry bytes, not text: a CR LF in the request
// ends its line (a text-mode input would hand over a line feed alone, so the
// rest would join the line), and a line feed alone, byte 0 and high bytes
// reach the page unchanged (a text-mode output would turn the line feed into
// CR LF). Byte 26 ends the request: nothing behind it is read.
TEST(Boundary, BytesPassThroughUnchanged) {
  std::string target("\0", 1);
  for (int byte = 1; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    if (c == '\r' || c == '\x1a' || c == '&' || c == '=' || c == '+' || c == '<') continue;
    target += c;
  }
  FixtureDir dir;
  dir.Write("areas/games.htm", kGamesPage);
  for (const char* end : {"\r\n", "\x1a"}) {
    ProgramResult result = RunSearch(dir, Request(target) + end + "&a=B&f=C&b=D&r=E\r\n");
    EXPECT_EQ(result.stdout_bytes, kHeader + NotFoundPage(target, "Games"));
    EXPECT_EQ(result.exit_code, 0);
  }

  // Descriptions keep only bytes below 127; the high bytes went through the
  // target above.
  const std::string description("bin\nary\0data\x1b\n!", 15);
  dir.Write("areas/bytes.htm",
            CrLfLines({"<TABLE>", "<A HREF=\"d/bin.zip\">", ">1-1-99", ">10", "<TD ALIGN=LEFT>"}) +
                description + "\r\n<TR>\r\n");
  ProgramResult result = RunSearch(dir, Request("ARY", "&a=A&f=bytes.htm&b=&r=areas"));
  EXPECT_EQ(result.stdout_bytes,
            kHeader + ResultsHead("A", "", "ARY", "1") +
                CrLfLines({"<TD ALIGN=LEFT>", "<A HREF=\"areas\\bytes/bin.zip\" >bin.zip</A>",
                           "<TD ALIGN=CENTER>1-1-99", "<TD ALIGN=RIGHT>10", "<TD ALIGN=LEFT>",
                           description, "<TR>"}) +
                kResultsTail);
}

// Names that Windows keeps for devices in every directory are no listings
// there; on POSIX they are ordinary names, here of files that do not exist.
// Either way the search-error page follows, and nothing waits on a device.
TEST(Boundary, DeviceNamesAreNoListings) {
  FixtureDir dir;
  dir.Write("areas/games.htm", kGamesPage);
  for (const char* name : {"NUL", "con", "CON.htm", "aux.txt", "COM1", "lpt1.htm", "PRN"}) {
    SCOPED_TRACE(name);
    ProgramRequest run =
        SearchIn(dir, Request("vga", std::string("&a=A&f=") + name + "&b=&r=areas"));
    run.timeout_seconds = 10;
    ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.stdout_bytes, kHeader + kErrorPage);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(result.timed_out);
  }
}

// Windows matches names without regard to letter case, wildcards included.
TEST(Boundary, LetterCaseOfListingNames) {
  FixtureDir dir;
  dir.Write("areas/games.htm", kGamesPage);
  ProgramResult result =
      RunSearch(dir, Request("chess", "&a=Games&f=GAMES.HTM&b=%2Ffiles%2F&r=AREAS"));
  EXPECT_EQ(result.stdout_bytes,
            kHeader + (kPlatform.names_ignore_case
                           ? ResultsHead("Games", "/files/", "chess", "1") +
                                 std::string(kChessRow).replace(kChessRow.find("areas\\games"), 11,
                                                                "AREAS\\GAMES") +
                                 kResultsTail
                           : kErrorPage));
  result = RunSearch(dir, Request("chess", "&a=Games&f=G*.HTM&b=%2F&r=areas"));
  EXPECT_EQ(
      result.stdout_bytes,
      kHeader + (kPlatform.names_ignore_case ? Report("00402010", "I/O error 123") : kErrorPage));
}

TEST(Boundary, StandardInputThatCannotBeReadGetsTheReportAlone) {
  FixtureDir dir;
  ProgramRequest run = SearchIn(dir, "");
  run.stdin_path = dir.path();
  ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.stdout_bytes, Report("00401010", kPlatform.unreadable_input_message));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.stderr_bytes, "failure report EInOutError at 00401010: " +
                                     std::string(kPlatform.unreadable_input_message) + "\n");
}

// A request body in a file, handed over as standard input and named by the
// form as its listing, is never read back as a page: its lines after the
// request would give a results row.
TEST(Boundary, StandardInputIsNoListing) {
  FixtureDir dir;
  const std::string request = Request("chess", "&a=Games&f=request.txt&b=&r=areas");
  dir.Write("areas/request.txt", request + "\r\n<TABLE>\r\n" + kGamesPage);
  ProgramRequest run = SearchIn(dir, "");
  run.stdin_path = dir.PathOf("areas/request.txt");
  ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.stdout_bytes, kHeader + kErrorPage);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stderr_bytes,
            "listing areas\\request.txt is the program's own standard input\n");

  // The same file as a listing, with another standard input, is searched.
  dir.Write("areas/request.htm", request + "\r\n<TABLE>\r\n" + kGamesPage);
  result = RunSearch(dir, Request("chess", "&a=Games&f=request.htm&b=&r=areas"));
  EXPECT_EQ(result.stdout_bytes.substr(0, 200),
            (kHeader + ResultsHead("Games", "", "chess", "1")).substr(0, 200));
  EXPECT_EQ(result.exit_code, 0);
}

// Under an allowed root, a directory on another host's share is refused. On
// Windows by its text alone, before any call of the file system, so that no
// visitor makes the server connect to a host of its choice; on POSIX it is
// an ordinary path outside the root.
TEST(Boundary, AnotherShareUnderARootIsRefused) {
  FixtureDir dir;
  dir.Write("areas/games.htm", kGamesPage);
  ProgramRequest run =
      SearchIn(dir, Request("vga", "&a=Games&f=secret.htm&b=%2F&r=%2F%2Fevilhost%2Fshare"));
  run.environment["AREASEARCH_ROOT"] = "areas";
  run.timeout_seconds = 20;
  ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.stdout_bytes, kHeader + kErrorPage);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.timed_out);
  const std::string line = "listing \\\\evilhost\\share\\secret.htm refused: " +
                           std::string(kPlatform.other_share_refusal);
  EXPECT_EQ(result.stderr_bytes.substr(0, line.size()), line);
  EXPECT_EQ(result.stderr_bytes.find('\n'), result.stderr_bytes.size() - 1);
}

TEST(Boundary, StandardOutputThatCannotBeWrittenEndsWithExitCode1) {
  FixtureDir dir;
  dir.Write("areas/games.htm", kGamesPage);
  ProgramRequest run = SearchIn(dir, Request("vga"));
  ProgramResult result;
  if (kPlatform.full_device != nullptr) {
    run.stdout_path = kPlatform.full_device;
    result = RunProgram(run);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.signal, 0);
    run.stdout_path.reset();
  }

  // The client vanished: no signal ends the run, the failed write does,
  // and the operator hears of it.
  run.stdout_without_reader = true;
  result = RunProgram(run);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.stderr_bytes, "output failed when the run ended: " +
                                     std::string(kPlatform.closed_pipe_message) + "\n");
  run.stdout_without_reader = false;

  run.close_stdout = true;
  result = RunProgram(run);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.signal, 0);
}

// An endless request line grows until memory runs out, which is reported.
TEST(Boundary, EndlessRequestRunsOutOfMemory) {
#ifdef AREASEARCH_SANITIZED
  GTEST_SKIP() << "an address-space limit does not work under AddressSanitizer";
#endif
  if (!CanLimitMemory()) GTEST_SKIP() << "this runner cannot limit the program's memory";
  FixtureDir dir;
  ProgramRequest run = SearchIn(dir, "");
  run.stdin_endless_zeros = true;
  run.memory_limit = 256ull << 20;
  ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.stdout_bytes, "Exception EOutOfMemory in module " +
                                     std::string(kPlatform.module_name) +
                                     " at 00405010.\nOut of memory.\r\n");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.signal, 0);
  // Written without the heap, as the report is.
  EXPECT_EQ(result.stderr_bytes, "failure report EOutOfMemory at 00405010: Out of memory\n");
}

// With CONTENT_LENGTH the request ends after that many bytes, even though
// standard input goes on.
TEST(Boundary, RequestEndsAtContentLength) {
  FixtureDir dir;
  dir.Write("areas/games.htm", kGamesPage);
  const std::string request = Request("pinball");
  ProgramRequest run = SearchIn(dir, request + "junk&r=elsewhere");
  run.environment["CONTENT_LENGTH"] = std::to_string(request.size());
  EXPECT_EQ(RunProgram(run).stdout_bytes, kHeader + NotFoundPage("pinball", "Games"));

  run.stdin_endless_zeros = true;
  run.environment["CONTENT_LENGTH"] = "1000";
  ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.stdout_bytes, kHeader + kErrorPage);
  EXPECT_FALSE(result.timed_out);

  // Not a plain decimal number: standard input is read as it comes, so the
  // junk lands in the directory and no listing is there.
  const std::string digits = std::to_string(request.size());
  for (std::string length : {std::string(), digits + "x", "-" + digits, " " + digits}) {
    run.stdin_endless_zeros = false;
    run.environment["CONTENT_LENGTH"] = length;
    EXPECT_EQ(RunProgram(run).stdout_bytes, kHeader + kErrorPage) << length;
  }
}

// A row of a results page as the program writes it, for a listing named
// `listing` in the directory "areas".
std::string ResultRow(std::string_view listing, std::string_view name, std::string_view date,
                      std::string_view size, std::initializer_list<std::string_view> desc) {
  std::string row = CrLfLines({"<TD ALIGN=LEFT>",
                               "<A HREF=\"areas\\" + std::string(listing) + "/" +
                                   std::string(name) + "\" >" + std::string(name) + "</A>",
                               "<TD ALIGN=CENTER>" + std::string(date),
                               "<TD ALIGN=RIGHT>" + std::string(size), "<TD ALIGN=LEFT>"});
  for (std::string_view line : desc) row.append(line).append("\r\n");
  return row + "<TR>\r\n";
}

// Markers count anywhere in a line: after other text, several on one line,
// and a row end that shares its line with the next row's anchor.
TEST(Boundary, MarkersAfterOtherTextInALine) {
  const std::string page = CrLfLines({
      // The head ends at "<TABLE" behind the base's first double quote.
      "<HTML><HEAD><BASE HREF=\"http://x/\"></HEAD><BODY><TABLE BORDER>",
      "<TR><TD ALIGN=LEFT><A HREF=\"d/a.zip\">a.zip</A>",
      "<TD ALIGN=CENTER>1-1-99",
      "<TD ALIGN=RIGHT>10",
      "</TD><TD ALIGN=LEFT>",
      "alpha one",
      // Ends the row, and its anchor starts none: that row is lost.
      "alpha two</TD><TR><TD ALIGN=LEFT><A HREF=\"d/lost.zip\">lost.zip</A>",
      "<TD ALIGN=CENTER>2-2-99",
      "<TD ALIGN=RIGHT>20",
      "<TD ALIGN=LEFT>",
      "lost words",
      "<TR>",
      "<TD ALIGN=LEFT><A HREF=\"d/c.zip\">c.zip</A>",
      "<TD ALIGN=CENTER>3-3-99",
      "<TD ALIGN=RIGHT>30",
      "<TD ALIGN=LEFT>",
      // The first line of a description is taken whatever it holds.
      "gamma one <TR> gamma two",
      "gamma three </TD><TR>",
      "</TABLE>",
  });
  const struct {
    const char* name;
    const char* target;
    std::string expected;
  } cases[] = {
      {"anchor and opener after other text", "alpha",
       ResultsHead("A", "", "alpha", "1") +
           ResultRow("mid", "a.zip", "1-1-99", "10", {"alpha one"}) + kResultsTail},
      {"row end after other text", "two",
       ResultsHead("A", "", "two", "1") +
           ResultRow("mid", "c.zip", "3-3-99", "30", {"gamma one TR gamma two"}) + kResultsTail},
      {"anchor on the row end line", "lost", NotFoundPage("lost", "A")},
      {"row end line not taken", "three", NotFoundPage("three", "A")},
  };
  FixtureDir dir;
  dir.Write("areas/mid.htm", page);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult result = RunSearch(dir, Request(c.target, "&a=A&f=mid.htm&b=&r=areas"));
    EXPECT_EQ(result.stdout_bytes, kHeader + c.expected);
    EXPECT_EQ(result.exit_code, 0);
  }
}

// Line ends and the end marker where the file is read in pieces: a carriage
// return as the last byte of a 128-byte piece or of a 64 KB block, its line
// feed the first of the next, and a carriage return alone there. The date
// and size lines have no ">", so a line feed left to the next line would
// show in them; a byte lost after a lone carriage return would show in the
// description.
TEST(Boundary, LineEndsAtPieceAndBlockEdges) {
  const std::string rows =
      CrLfLines({
          "<A HREF=\"d/f.zip\">",
          "1-1-99",
          "10",
          "<TD ALIGN=LEFT>",
      }) +
      "alpha\rbeta\r\n<TR>\r\n" +
      CrLfLines({"<A HREF=\"d/g.zip\">", "2-2-99", "20", "<TD ALIGN=LEFT>", "gamma", "<TR>"});
  const std::string expected = kHeader + ResultsHead("A", "", "a", "2") +
                               ResultRow("edge", "f.zip", "1-1-99", "10", {"alpha", "beta"}) +
                               ResultRow("edge", "g.zip", "2-2-99", "20", {"gamma"}) + kResultsTail;
  const std::string head_end = "\r\n<TABLE>\r\n";
  FixtureDir dir;
  for (std::size_t edge : {128u, 65536u, 131072u}) {
    for (std::size_t cr = rows.find('\r'); cr != std::string::npos; cr = rows.find('\r', cr + 1)) {
      // The carriage return as the last byte before the edge, and as the first after it.
      for (std::size_t at : {edge - 1, edge}) {
        // The page's first line pads; near the first edge it cannot be short enough.
        if (at < cr + head_end.size()) continue;
        const std::size_t padding = at - cr - head_end.size();
        SCOPED_TRACE(std::to_string(edge) + " " + std::to_string(cr) + " " + std::to_string(at));
        dir.Write("areas/edge.htm", std::string(padding, 'x') + head_end + rows);
        ProgramResult result = RunSearch(dir, Request("a", "&a=A&f=edge.htm&b=&r=areas"));
        EXPECT_EQ(result.stdout_bytes, expected);
      }
    }
  }
}

// A description line longer than a block takes room that grows with what it
// holds, not room for the rest of the page: under an address-space limit of
// 64 MB, a 300 MB page (sparse: lines of byte 0 after the row) whose first
// description line is 200,000 bytes is searched.
TEST(Boundary, LongLineTakesRoomForWhatItHolds) {
#ifdef AREASEARCH_SANITIZED
  GTEST_SKIP() << "an address-space limit does not work under AddressSanitizer";
#endif
  if (!CanLimitMemory()) GTEST_SKIP() << "this runner cannot limit the program's memory";
  FixtureDir dir;
  const std::string long_line = Repeat("needle ", 28'571) + "end";
  ASSERT_GE(long_line.size(), 200'000u);
  dir.Write("areas/long.htm", CrLfLines({"<TABLE>", "<A HREF=\"d/f.zip\">", "1-1-99", "10",
                                         "<TD ALIGN=LEFT>", long_line, "<TR>"}));
  const std::string path = dir.PathOf("areas/long.htm");
  constexpr std::uintmax_t kPageSize = 300ull << 20;
  std::filesystem::resize_file(path, kPageSize);
  {
    // A line end every megabyte, so that no line of the rest is large.
    std::fstream page(path, std::ios::in | std::ios::out | std::ios::binary);
    for (std::uintmax_t at = 2ull << 20; at < kPageSize; at += 1ull << 20) {
      page.seekp(static_cast<std::streamoff>(at));
      page.write("\r\n", 2);
    }
  }
  ProgramRequest run = SearchIn(dir, Request("needle", "&a=A&f=long.htm&b=&r=areas"));
  run.memory_limit = 64ull << 20;
  ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.stdout_bytes, kHeader + ResultsHead("A", "", "needle", "1") +
                                     ResultRow("long", "f.zip", "1-1-99", "10", {long_line}) +
                                     kResultsTail);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.signal, 0);
}

// A byte 26 ends the page wherever it falls; nothing behind it is read.
TEST(Boundary, EndMarkerAtPieceAndBlockEdges) {
  const std::string row =
      CrLfLines({"<A HREF=\"d/f.zip\">", "1-1-99", "10", "<TD ALIGN=LEFT>", "alpha", "<TR>"});
  const std::string hidden =
      CrLfLines({"<A HREF=\"d/g.zip\">", "2-2-99", "20", "<TD ALIGN=LEFT>", "gamma", "<TR>"});
  const std::string head_end = "\r\n<TABLE>\r\n";
  const std::string expected = kHeader + ResultsHead("A", "", "a", "1") +
                               ResultRow("edge", "f.zip", "1-1-99", "10", {"alpha"}) + kResultsTail;
  FixtureDir dir;
  for (std::size_t edge : {128u, 65536u, 131072u}) {
    for (std::size_t at : {edge - 1, edge, edge + 1}) {
      SCOPED_TRACE(std::to_string(at));
      const std::size_t padding = at - row.size() - head_end.size();
      dir.Write("areas/edge.htm", std::string(padding, 'x') + head_end + row + "\x1a" + hidden);
      ProgramResult result = RunSearch(dir, Request("a", "&a=A&f=edge.htm&b=&r=areas"));
      EXPECT_EQ(result.stdout_bytes, expected);
    }
  }
}

TEST(Boundary, LargeAndBinaryListings) {
  FixtureDir dir;
  // 50 MB in one line: the head ends on it and nothing follows.
  dir.Write("areas/one-line.htm", "<TABLE>" + Repeat("<A HREF=\"x/y\">vga ", 2'600'000));
  // A million rows, of which one matches.
  std::string rows =
      "<TABLE>\r\n" +
      Repeat("<A HREF=\"d/f.zip\">\r\n>1-1-99\r\n>10\r\n<TD ALIGN=LEFT>\r\nword\r\n<TR>\r\n",
             999'999) +
      "<A HREF=\"d/last.zip\">\r\n>1-1-99\r\n>10\r\n<TD ALIGN=LEFT>\r\nneedle\r\n<TR>\r\n";
  dir.Write("areas/million.htm", rows);
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919 + i / 13) & 0xff);
  dir.Write("areas/binary.htm", binary);

  ProgramResult result = RunSearch(dir, Request("vga", "&a=A&f=one-line.htm&b=&r=areas"));
  EXPECT_EQ(result.stdout_bytes, kHeader + kErrorPage);

  const std::string needle_page =
      kHeader + ResultsHead("A", "", "NEEDLE", "1") +
      CrLfLines({"<TD ALIGN=LEFT>", "<A HREF=\"areas\\million/last.zip\" >last.zip</A>",
                 "<TD ALIGN=CENTER>1-1-99", "<TD ALIGN=RIGHT>10", "<TD ALIGN=LEFT>", "needle",
                 "<TR>"}) +
      kResultsTail;
  result = RunSearch(dir, Request("NEEDLE", "&a=A&f=million.htm&b=&r=areas"));
  EXPECT_EQ(result.stdout_bytes, needle_page);
#ifndef AREASEARCH_SANITIZED
  // Only the matching rows are kept, so a search of the 60 MB page fits
  // into a small part of its size.
  if (CanLimitMemory()) {
    ProgramRequest limited = SearchIn(dir, Request("NEEDLE", "&a=A&f=million.htm&b=&r=areas"));
    limited.memory_limit = 32ull << 20;
    result = RunProgram(limited);
    EXPECT_EQ(result.stdout_bytes, needle_page);
    EXPECT_EQ(result.exit_code, 0);
  }
#endif

  result = RunSearch(dir, Request("vga", "&a=A&f=binary.htm&b=&r=areas"));
  EXPECT_EQ(result.stdout_bytes.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
}  // namespace areasearch::testing
