#include "request/run_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/access_policy.h"
#include "support/fake_platform.h"

namespace areasearch {
namespace {

// The exit code the run ended with.
template <typename End>
int ExitCodeOf(End end) {
  try {
    end();
  } catch (const ProcessExit& exit) {
    return exit.code;
  }
  ADD_FAILURE() << "the run did not end";
  return -1;
}

// An input/output error becomes the report on standard output.
TEST(ReportIoError, ReportsAndEndsWithExitCode1) {
  const struct {
    int error;
    const char* message;
  } cases[] = {
      {2, "File not found."},
      {3, "Invalid filename."},
      {4, "Too many open files."},
      {5, "File access denied."},
      {100, "Read beyond end of file."},
      {101, "Disk full."},
      {106, "Invalid numeric input."},
      {32, "I/O error 32."},
      {104, "I/O error 104."},
      {1032, "I/O error 1032."},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    TextIo io(platform);
    io.TurnOnConsoleSwitch();
    io.EmitLine("before");
    EXPECT_EQ(ExitCodeOf([&] { ReportIoError(platform, io, IoError{c.error, {0x00402010}}); }), 1);
    EXPECT_EQ(platform.output,
              std::string("before\r\nException EInOutError in module areasearch at "
                          "00402010.\n") +
                  c.message + "\r\n");
  }
}

TEST(ReportFailure, BeforeTheConsoleSwitchGoesToThePlatform) {
  FakePlatform platform;
  TextIo io(platform);
  EXPECT_EQ(ExitCodeOf([&] { ReportFailure(platform, io, kOutOfMemoryFailure); }), 1);
  EXPECT_EQ(platform.output, "");
  ASSERT_EQ(platform.failures.size(), 1u);
  EXPECT_EQ(platform.failures[0],
            "Application Error|Exception EOutOfMemory in module areasearch at 00405010.\nOut of "
            "memory.");
}

// Beside the visitor's report, the operator gets one line with the cause
// and the listing in hand, its bytes outside printable ASCII escaped; none
// when no listing is in hand.
TEST(ReportFailure, LeavesOneLineForTheOperator) {
  for (const std::string listing : {"areas\\g\x9b\nmes.htm", ""}) {
    FakePlatform platform;
    TextIo io(platform);
    io.TurnOnConsoleSwitch();
    EXPECT_EQ(ExitCodeOf([&] {
                ReportIoError(platform, io, IoError{5, {0x00402010}}, FailureContext{listing, {}});
              }),
              1);
    EXPECT_EQ(platform.output,
              "Exception EInOutError in module areasearch at 00402010.\nFile access denied.\r\n");
    EXPECT_EQ(platform.notes,
              std::vector<std::string>{
                  "failure report EInOutError at 00402010: File access denied" +
                  std::string(listing.empty() ? "" : "; listing areas\\g\\x9b\\x0ames.htm")});
  }
}

// Site search's answer to a failure stands in place of the report; an empty
// one writes nothing.
TEST(ReportFailure, AnAnswerInPlaceIsWrittenInstead) {
  for (const std::string answer : {"Status: 500 X\r\n\r\npage\r\n", ""}) {
    FakePlatform platform;
    TextIo io(platform);
    io.TurnOnConsoleSwitch();
    EXPECT_EQ(ExitCodeOf([&] {
                ReportFailure(platform, io, kOutOfMemoryFailure, FailureContext{"", answer});
              }),
              1);
    EXPECT_EQ(platform.output, answer);
    EXPECT_EQ(platform.notes,
              std::vector<std::string>{"failure report EOutOfMemory at 00405010: Out of memory"});
  }
}

TEST(ReportFailure, MessageEndingInAPeriodGetsNoOther) {
  FakePlatform platform;
  TextIo io(platform);
  io.TurnOnConsoleSwitch();
  EXPECT_EQ(ExitCodeOf([&] { ReportFailure(platform, io, {"EX", "Done.", {0x00401010}}); }), 1);
  EXPECT_EQ(ExitCodeOf([&] { ReportFailure(platform, io, {"EX", "", {0x00401010}}); }), 1);
  EXPECT_EQ(platform.output,
            "Exception EX in module areasearch at 00401010.\nDone.\r\n"
            "Exception EX in module areasearch at 00401010.\n\r\n");
}

// The write that carries byte 300 fails: the rest of that line is dropped,
// the report follows in a fresh buffer, and the run ends with exit code 1.
TEST(ReportIoError, AFailedWriteDropsTheRestOfTheLine) {
  FakePlatform platform;
  platform.failing_output_byte = 300;
  platform.write_error = 1028;
  TextIo io(platform);
  io.TurnOnConsoleSwitch();
  int failed_at = -1;
  for (int i = 0; i < 10 && failed_at < 0; ++i) {
    io.EmitLine(std::string(48, static_cast<char>('a' + i)));
    io.CheckAt(CheckSite{0x00403020});
    if (io.failed()) failed_at = i;
  }
  EXPECT_EQ(failed_at, 7);  // line 8 fills the buffer that holds byte 300
  EXPECT_EQ(ExitCodeOf([&] { ReportIoError(platform, io, io.TakeFailure()); }), 1);
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += std::string(48, static_cast<char>('a' + i)) + "\r\n";
  expected += std::string(6, 'f');
  expected += "Exception EInOutError in module areasearch at 00403020.\nI/O error 1028.\r\n";
  EXPECT_EQ(platform.output, expected.substr(0, 256) + expected.substr(expected.find("Exception")));
}

// The last bytes are handed over at the end, and the platform then hands
// over what it still holds: a failure of either is no success.
TEST(EndProcess, FailedFinalFlushIsNoSuccess) {
  static const struct {
    bool write_fails;
    int flush_error;
    int code;
  } kCases[] = {{false, 0, 0}, {true, 0, 1}, {false, 1028, 1}, {true, 1028, 1}};
  for (const auto& c : kCases) {
    FakePlatform platform;
    if (c.write_fails) platform.failing_output_byte = 0;
    platform.write_error = 1032;
    platform.flush_error = c.flush_error;
    TextIo io(platform);
    io.EmitLine("short page");
    EXPECT_EQ(ExitCodeOf([&] { EndProcess(platform, io, 0); }), c.code)
        << c.write_fails << " " << c.flush_error;
    EXPECT_EQ(platform.output, c.write_fails ? "" : "short page\r\n");
    EXPECT_EQ(platform.output_flushes, 1);
  }
}

}  // namespace
}  // namespace areasearch
