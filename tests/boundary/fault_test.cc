// Faults at the process boundary: standard handles closed, gone or endless,
// listings that are FIFOs, devices or unreadable. Each ends with the answer
// and exit code that the failure rules give, never by a signal or a hang.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/expected_pages.h"
#include "support/fixture_dir.h"
#include "support/repeated_text.h"
#include "support/run_program.h"

namespace areasearch::testing {
namespace {

namespace ex = areasearch::expected;
namespace fs = std::filesystem;

ProgramRequest Search(const FixtureDir& dir, std::string request) {
  ProgramRequest run;
  run.program = AREASEARCH_EXE;
  run.working_directory = dir.path();
  run.stdin_bytes = std::move(request);
  return run;
}

std::string Request(std::string_view listing, std::string_view directory = "areas") {
  return "t=chess&a=Games&f=" + std::string(listing) + "&b=&r=" + std::string(directory);
}

void MakeFifo(const std::string& path) {
  ASSERT_EQ(std::system(("mkfifo '" + path + "'").c_str()), 0);
}

void ExpectNoSignalNoHang(const ProgramResult& result) {
  EXPECT_EQ(result.signal, 0);
  EXPECT_FALSE(result.timed_out);
}

TEST(Faults, StandardInputClosed) {
  FixtureDir dir;
  ProgramRequest run = Search(dir, "");
  run.close_stdin = true;
  ProgramResult result = RunProgram(run);
  // EBADF is 9: not one of the mapped numbers.
  EXPECT_EQ(result.stdout_bytes, ex::IoReport("00401010", "I/O error 1009"));
  EXPECT_EQ(result.exit_code, 1);
  ExpectNoSignalNoHang(result);
}

// The server keeps standard input open after the body; the run must end at
// CONTENT_LENGTH instead of waiting for more.
TEST(Faults, StandardInputKeptOpenAfterTheBody) {
  FixtureDir dir;
  dir.Write("areas/games.htm", ex::kChessListing);
  const std::string fifo = dir.PathOf("stdin");
  MakeFifo(fifo);
  // Held open for reading and writing: there is always a writer, so a read
  // past the body would block.
  std::fstream server(fifo, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(server.is_open());
  const std::string body = Request("games.htm");
  server.write(body.data(), static_cast<std::streamsize>(body.size()));
  server.flush();
  ProgramRequest run = Search(dir, "");
  run.stdin_path = fifo;
  run.environment["CONTENT_LENGTH"] = std::to_string(body.size());
  ProgramResult result = RunProgram(run);
  ExpectNoSignalNoHang(result);
  EXPECT_EQ(result.stdout_bytes.substr(0, 60),
            (ex::kHeader + ex::ResultsHead("Games", "", "chess", "1")).substr(0, 60));
  EXPECT_EQ(result.exit_code, 0);
}

// The reader of standard output goes away in the middle of the page: the
// write fails (no SIGPIPE), the report cannot be written either, exit code 1.
TEST(Faults, StandardOutputPipeClosedMidPage) {
  FixtureDir dir;
  // About 1 MB of page, far more than a pipe holds.
  dir.Write("areas/games.htm", "<TABLE>\r\n" + Repeat(ex::kChessRow, 8000));
  const std::string fifo = dir.PathOf("stdout");
  MakeFifo(fifo);
  std::string received(1000, '\0');
  std::atomic<bool> reader_open{false};
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    reader_open = true;
    in.read(received.data(), static_cast<std::streamsize>(received.size()));
    received.resize(static_cast<std::size_t>(in.gcount()));
  });
  ProgramRequest run = Search(dir, Request("games.htm"));
  run.stdout_path = fifo;
  ProgramResult result = RunProgram(run);
  // A program that never opened its end would leave the reader waiting.
  if (!reader_open) std::ofstream release(fifo, std::ios::binary);
  reader.join();
  ExpectNoSignalNoHang(result);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(received, (ex::kHeader + ex::ResultsHead("Games", "", "chess", "8000") +
                       Repeat(ex::ChessResultRow("areas\\games"), 10))
                          .substr(0, 1000));
}

// The open of areas/games.htm failed: the visitor gets the report, and the
// error log says what and where.
void ExpectOpenOfGamesReported(const ProgramResult& result, const std::string& message) {
  ExpectNoSignalNoHang(result);
  EXPECT_EQ(result.stdout_bytes, ex::kHeader + ex::IoReport("00402010", message));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.stderr_bytes,
            "failure report EInOutError at 00402010: " + message + "; listing areas\\games.htm\n");
}

struct ListingCase {
  const char* name;
  std::string listing;  // the listing name field
  std::string directory;
  std::string expected;
  int exit_code;
};

// Only a regular file is a listing page: a FIFO (with or without a writer)
// or a device is not there, so none can hang the request or fill memory.
TEST(Faults, ListingsThatAreNotRegularFiles) {
  FixtureDir dir;
  dir.MakeDirectory("areas");
  MakeFifo(dir.PathOf("areas/fifo.htm"));
  const ListingCase cases[] = {
      {"FIFO without a writer", "fifo.htm", "areas", ex::kErrorPage, 0},
      {"empty device", "null", "/dev", ex::kErrorPage, 0},
      {"endless device", "zero", "/dev", ex::kErrorPage, 0},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult result = RunProgram(Search(dir, Request(c.listing, c.directory)));
    ExpectNoSignalNoHang(result);
    EXPECT_EQ(result.stdout_bytes, ex::kHeader + c.expected);
    EXPECT_EQ(result.exit_code, c.exit_code);
    std::string path = c.directory + "\\" + c.listing;
    for (char& byte : path) {
      if (byte == '/') byte = '\\';
    }
    EXPECT_EQ(result.stderr_bytes, "listing " + path + " is not a regular file\n");
  }
}

// The existence test only needs the directory; opening needs the right to
// read, which the server account lacks.
TEST(Faults, ListingUnreadableForTheServerAccount) {
  FixtureDir dir;
  dir.Write("areas/games.htm", ex::kChessListing);
  const std::string listing = dir.PathOf("areas/games.htm");
  fs::permissions(listing, fs::perms::none);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  ProgramRequest run = Search(dir, Request("games.htm"));
  // Whoever can still read the file (root) runs the program as nobody.
  if (std::ifstream(listing).is_open()) {
    run.program = "/usr/bin/setpriv";
    run.arguments = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", AREASEARCH_EXE};
  }
  ExpectOpenOfGamesReported(RunProgram(run), "File access denied");
}

// Under a file-size limit (`ulimit -f 1`) the page stops at 1024 bytes: the
// write past it fails instead of killing the run by SIGXFSZ, and the run
// ends through the failure report, exit code 1, with its line for the
// operator.
TEST(Faults, StandardOutputPastTheFileSizeLimit) {
  FixtureDir dir;
  // Far more than one block of output, so that a block is handed over in the
  // middle of the rows.
  dir.Write("areas/games.htm", "<TABLE>\r\n" + Repeat(ex::kChessRow, 8000));
  dir.Write("page.out", "");
  ProgramRequest run = Search(dir, Request("games.htm"));
  run.stdout_path = dir.PathOf("page.out");
  run.file_size_limit = 1024;
  ProgramResult result = RunProgram(run);
  ExpectNoSignalNoHang(result);
  EXPECT_EQ(result.exit_code, 1);
  std::ifstream written(dir.PathOf("page.out"), std::ios::binary);
  const std::string page((std::istreambuf_iterator<char>(written)),
                         std::istreambuf_iterator<char>());
  EXPECT_EQ(page, (ex::kHeader + ex::ResultsHead("Games", "", "chess", "8000") +
                   Repeat(ex::ChessResultRow("areas\\games"), 10))
                      .substr(0, 1024));
  // EFBIG (27) is none of the mapped numbers.
  EXPECT_EQ(result.stderr_bytes, "failure report EInOutError at 00403020: I/O error 1027\n");
}

// A disk that is full takes nothing: the report cannot be written either,
// so the error log alone says what happened. /dev/full is a character
// device, which gets each line at once: the header fails.
TEST(Faults, StandardOutputOnAFullDisk) {
  FixtureDir dir;
  dir.Write("areas/games.htm", ex::kChessListing);
  ProgramRequest run = Search(dir, Request("games.htm"));
  run.stdout_path = "/dev/full";
  ProgramResult result = RunProgram(run);
  ExpectNoSignalNoHang(result);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.stderr_bytes, "failure report EInOutError at 00401020: Disk full\n");
}

// Too many open files: the listing cannot be opened, and the line names it.
TEST(Faults, TooManyOpenFiles) {
#ifdef AREASEARCH_SANITIZED
  GTEST_SKIP() << "a sanitized program's loader needs more handles than three to start";
#endif
  FixtureDir dir;
  dir.Write("areas/games.htm", ex::kChessListing);
  ProgramRequest run = Search(dir, Request("games.htm"));
  // The three standard handles and nothing more.
  run.open_files_limit = 3;
  ExpectOpenOfGamesReported(RunProgram(run), "Too many open files");
}

}  // namespace
}  // namespace areasearch::testing
