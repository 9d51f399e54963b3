#include "text/text_io.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "support/fake_platform.h"

namespace areasearch {
namespace {

// Reads every line of `content` through a listing file, as the reader does:
// AtEnd before each ReadLine.
std::vector<std::string> LinesOf(const std::string& content) {
  FakePlatform platform;
  platform.files["page"].content = content;
  AccessPolicy policy(platform);
  TextIo io(policy);
  TTextFile file(TTextFile::Role::kNamedFile);
  ListingFile listing = policy.OpenListing("page").file;
  io.StartReading(file, listing);
  std::vector<std::string> lines;
  std::string line;
  while (!io.AtEnd(file)) {
    io.ReadLine(file, line);
    lines.push_back(line);
  }
  EXPECT_EQ(io.PendingErrorForTesting(), 0);
  // At the end every further read gives the empty text, without error.
  io.ReadLine(file, line);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(io.AtEnd(file));
  EXPECT_EQ(io.PendingErrorForTesting(), 0);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(ReadLine, LineEnds) {
  const struct {
    const char* name;
    std::string content;
    Lines lines;
  } cases[] = {
      {"CR LF", "a\r\nb", {"a", "b"}},
      {"line feeds alone end nothing", "a\nb\n", {"a\nb\n"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"LF CR", "a\n\rb", {"a\n", "b"}},
      {"CR alone", "a\rb\r", {"a", "b"}},
      {"CR LF LF", "a\r\n\nb", {"a", "\nb"}},
      {"byte 26 ends the data",
       std::string("ab\x1a"
                   "cd\r\n"),
       {"ab"}},
      {"CR then byte 26", std::string("ab\r\x1a\r\nx"), {"ab"}},
      {"CR at the end", "ab\r", {"ab"}},
      {"empty file", "", {}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"byte 0 is ordinary", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
      {"last line without a line end", "a\r\nlast", {"a", "last"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinesOf(c.content), c.lines) << c.name;
  }
}

TEST(ReadLine, LinesOfAnyLengthAcrossBuffers) {
  for (std::size_t size : {127u, 128u, 129u, 255u, 256u, 1000u, 100000u}) {
    std::string line(size, 'x');
    line[size / 2] = '\n';
    // The CR LF straddles the buffer boundary for some of the sizes.
    EXPECT_EQ(LinesOf(line + "\r\n" + line + "\r\n"), (Lines{line, line})) << size;
  }
}

// Line ends and the end marker around the edges of 128-byte pieces and of
// 64 KB blocks, with reads that give whole blocks or, as a pipe may, less.
TEST(ReadLine, LineEndsAtPieceAndBlockEdges) {
  const struct {
    const char* name;
    std::string end;
    std::vector<std::string> after;  // the lines after the first
  } ends[] = {
      {"CR LF", "\r\n", {"next"}},          {"CR alone", "\r", {"next"}},
      {"CR CR LF", "\r\r\n", {"", "next"}}, {"byte 26", "\x1a", {}},
      {"CR then byte 26", "\r\x1a", {}},
  };
  for (std::size_t max_read : {0u, 128u, 1000u, 4096u}) {
    for (std::size_t edge : {128u, 65536u, 131072u}) {
      for (std::size_t at = edge - 2; at <= edge + 1; ++at) {
        for (const auto& e : ends) {
          SCOPED_TRACE(std::string(e.name) + " at " + std::to_string(at) + ", reads of " +
                       std::to_string(max_read));
          const std::string first(at, 'x');
          FakePlatform platform;
          platform.max_read = max_read;
          platform.files["page"].content = first + e.end + "next";
          AccessPolicy policy(platform);
          TextIo io(policy);
          TTextFile file(TTextFile::Role::kNamedFile);
          ListingFile listing = policy.OpenListing("page").file;
          io.StartReading(file, listing);
          Lines got;
          std::string line;
          while (!io.AtEnd(file)) {
            io.ReadLine(file, line);
            got.push_back(line);
          }
          Lines expected{first};
          expected.insert(expected.end(), e.after.begin(), e.after.end());
          EXPECT_EQ(got, expected);
          EXPECT_EQ(io.PendingErrorForTesting(), 0);
        }
      }
    }
  }
}

// A line given as a view stays whole across the end test that follows it,
// wherever its line end falls in the buffer; a line feed alone or a carriage
// return alone end lines as well.
TEST(ReadLine, AViewOutlastsTheEndTestAfterIt) {
  for (std::string_view end : {"\r\n", "\r", "\r\r\n"}) {
    std::string page;
    Lines expected;
    for (std::size_t size = 0; size < 300; ++size) {
      std::string line(size, static_cast<char>('a' + size % 26));
      if (size > 2) line[1] = '\n';
      page += line;
      page += end;
      expected.push_back(line);
      if (end == "\r\r\n") expected.push_back("");
    }
    FakePlatform platform;
    platform.files["page"].content = page;
    AccessPolicy policy(platform);
    TextIo io(policy);
    TTextFile file(TTextFile::Role::kNamedFile);
    ListingFile listing = policy.OpenListing("page").file;
    io.StartReading(file, listing);
    std::string room;
    Lines got;
    while (!io.AtEnd(file)) {
      std::string_view line = io.ReadLineView(file, room);
      const std::string copy(line);
      io.AtEnd(file);
      ASSERT_EQ(line, copy) << got.size();
      got.push_back(copy);
    }
    EXPECT_EQ(got, expected);
  }
}

TEST(ReadLine, ByteTwentySixEndsTheDataAnywhereInABuffer) {
  for (std::size_t at : {0u, 1u, 126u, 127u, 128u, 129u, 200u, 255u, 256u, 1000u}) {
    std::string before(at, 'x');
    // Lines in front of the marker, and a line end right behind it, in the
    // same buffer or the next.
    std::string page = "a\r\n" + before + "\x1a\r\nhidden\r\n" + std::string(300, 'y');
    Lines expected = at == 0 ? Lines{"a"} : Lines{"a", before};
    EXPECT_EQ(LinesOf(page), expected) << at;
  }
}

TEST(ReadLine, ReadsANamedFileInBlocks) {
  FakePlatform platform;
  platform.files["page"].content = std::string(TTextFile::kBlockSize + 44, 'x');
  AccessPolicy policy(platform);
  TextIo io(policy);
  TTextFile file(TTextFile::Role::kNamedFile);
  ListingFile listing = policy.OpenListing("page").file;
  io.StartReading(file, listing);
  std::string line;
  io.ReadLine(file, line);
  EXPECT_EQ(line.size(), TTextFile::kBlockSize + 44);
  // A block, 44 bytes, then the read that gives no bytes; never another one.
  EXPECT_EQ(platform.reads, 3);
  io.ReadLine(file, line);
  EXPECT_TRUE(io.AtEnd(file));
  EXPECT_EQ(platform.reads, 3);
}

TEST(ReadLine, FailedReadSetsThePlatformsNumber) {
  FakePlatform platform;
  FakePlatform::File& page = platform.files["page"];
  page.content = std::string(200, 'x') + "\r\nnext\r\n";
  // Reads of 128 bytes, as a pipe may give them: the line is not complete
  // when the second read fails.
  platform.max_read = 128;
  page.failing_read = 2;
  page.read_error = 1005;
  AccessPolicy policy(platform);
  TextIo io(policy);
  TTextFile file(TTextFile::Role::kNamedFile);
  ListingFile listing = policy.OpenListing("page").file;
  io.StartReading(file, listing);
  std::string line;
  io.ReadLine(file, line);
  EXPECT_EQ(io.PendingErrorForTesting(), 1005);
  EXPECT_EQ(line, std::string(128, 'x'));
}

TEST(TextFile, ModeErrors) {
  FakePlatform platform;
  AccessPolicy policy(platform);
  TextIo io(policy);
  TTextFile file(TTextFile::Role::kNamedFile);
  std::string line = "old";
  io.ReadLine(file, line);
  EXPECT_EQ(line, "");
  EXPECT_EQ(io.PendingErrorForTesting(), 104);
  EXPECT_TRUE(io.AtEnd(file));
}

// CheckAt notes the first error at its site; nothing is read or written
// after it until TakeFailure.
TEST(CheckAt, NotesTheFirstErrorAndStopsTheOutput) {
  FakePlatform platform;
  platform.failing_output_byte = 0;
  platform.write_error = 1028;
  AccessPolicy policy(platform);
  TextIo io(policy);
  io.CheckAt(CheckSite{0x00401010});
  EXPECT_FALSE(io.failed());
  io.EmitLine(std::string(200, 'a'));
  io.CheckAt(CheckSite{0x00403020});
  io.CheckAt(CheckSite{0x00403030});
  EXPECT_TRUE(io.failed());
  io.EmitLine(std::string(200, 'b'));
  EXPECT_EQ(platform.write_sizes, (std::vector<std::size_t>{128}));
  const IoError error = io.TakeFailure();
  EXPECT_EQ(error.number, 1028);
  EXPECT_EQ(error.site.number, 0x00403020u);
  EXPECT_FALSE(io.failed());
  EXPECT_EQ(io.PendingErrorForTesting(), 0);
}

TEST(EmitLine, OutputReachesThePlatformIn128BytePieces) {
  FakePlatform platform;
  AccessPolicy policy(platform);
  TextIo io(policy);
  io.EmitLine(std::string(100, 'a'));
  io.EmitLine("");
  io.EmitLine({std::string(60, 'b'), "-", std::string(60, 'c')});
  EXPECT_EQ(platform.write_sizes, (std::vector<std::size_t>{128}));
  EXPECT_EQ(io.FinishOutput(), 0);
  EXPECT_EQ(platform.write_sizes, (std::vector<std::size_t>{128, 99}));
  EXPECT_EQ(platform.output, std::string(100, 'a') + "\r\n\r\n" + std::string(60, 'b') + "-" +
                                 std::string(60, 'c') + "\r\n");
}

TEST(EmitLine, CharacterDeviceIsFlushedAtEachLine) {
  FakePlatform platform;
  platform.output_kind = Platform::OutputKind::kCharacterDevice;
  AccessPolicy policy(platform);
  TextIo io(policy);
  io.EmitLine("one");
  io.EmitLine("");
  io.EmitLine(std::string(130, 'x'));
  EXPECT_EQ(platform.write_sizes, (std::vector<std::size_t>{5, 2, 128, 4}));
}

TEST(EmitLine, HandleOfNoKnownKindIsError105) {
  FakePlatform platform;
  platform.output_kind = Platform::OutputKind::kUnknown;
  AccessPolicy policy(platform);
  TextIo io(policy);
  io.EmitLine("x");
  EXPECT_EQ(io.PendingErrorForTesting(), 105);
  EXPECT_TRUE(platform.write_sizes.empty());
}

// Many lines at once reach the platform as the same bytes, in the same
// pieces, as the same lines one at a time, on a pipe and on a console; a
// failed write stops both at the same byte.
TEST(EmitText, WritesWhatEmitLineWritesLineByLine) {
  std::string text;
  std::vector<std::string> lines;
  std::vector<std::size_t> ends;
  for (std::size_t size : {0, 1, 125, 126, 127, 128, 300, 0, 40, 90, 2}) {
    lines.emplace_back(size, static_cast<char>('a' + ends.size()));
    text += lines.back() + "\r\n";
    ends.push_back(text.size());
  }
  const struct {
    Platform::OutputKind kind;
    std::optional<std::size_t> failing_byte;
  } cases[] = {
      {Platform::OutputKind::kFileOrPipe, std::nullopt},
      {Platform::OutputKind::kCharacterDevice, std::nullopt},
      {Platform::OutputKind::kFileOrPipe, 500},
      {Platform::OutputKind::kCharacterDevice, 500},
  };
  for (const auto& c : cases) {
    auto run = [&](bool at_once) {
      FakePlatform platform;
      platform.output_kind = c.kind;
      platform.failing_output_byte = c.failing_byte;
      platform.write_error = 1028;
      AccessPolicy policy(platform);
      TextIo io(policy);
      io.EmitLine("head");
      if (at_once) {
        io.EmitText(text, ends.data(), ends.size());
      } else {
        for (std::size_t i = 0; i < lines.size() && io.PendingErrorForTesting() == 0; ++i) {
          io.EmitLine(lines[i]);
        }
      }
      return std::make_tuple(platform.output, platform.write_sizes, io.PendingErrorForTesting());
    };
    EXPECT_EQ(run(true), run(false))
        << static_cast<int>(c.kind) << " " << c.failing_byte.value_or(0);
  }
}

TEST(CloseTextFile, NotOpenIsError103ExceptStandardInput) {
  FakePlatform platform;
  AccessPolicy policy(platform);
  TextIo io(policy);
  TTextFile file(TTextFile::Role::kNamedFile);
  io.CloseTextFile(file);
  EXPECT_EQ(io.PendingErrorForTesting(), 103);
  AccessPolicy fresh_policy(platform);
  TextIo fresh(fresh_policy);
  fresh.CloseTextFile(fresh.StandardInput());
  EXPECT_EQ(fresh.PendingErrorForTesting(), 0);
}

TEST(OpenListing, OpensThePathAsJudgedCutAtByte0) {
  FakePlatform platform;
  platform.files["a\\b"].content = "x";
  AccessPolicy policy(platform);
  ListingOpening cut = policy.OpenListing(std::string("a\\b\0c", 5));
  EXPECT_TRUE(cut.verdict.there());
  EXPECT_TRUE(cut.file.is_open());
  ListingOpening too_long = policy.OpenListing(std::string(300, 'n'));
  EXPECT_EQ(too_long.verdict.absence, ListingAbsence::kTooLong);
  EXPECT_FALSE(too_long.file.is_open());
  EXPECT_EQ(platform.opened_paths, std::vector<std::string>{"a\\b"});
}

// The listing is opened by the policy's rules, and TextIo, built over the
// policy as the program builds it, reads standard input up to the end of the
// request.
TEST(OverThePolicy, OpensByItsRulesAndEndsTheRequest) {
  FakePlatform platform;
  platform.files["g*.htm"].content = "page\r";
  platform.files["fifo"].is_special = true;
  platform.standard_input = "abcdef\r";
  platform.environment["CONTENT_LENGTH"] = "4";
  AccessPolicy policy(platform);
  TextIo io(policy);
  EXPECT_EQ(policy.OpenListing("g*.htm").error, 123);
  EXPECT_EQ(policy.OpenListing("fifo").verdict.absence, ListingAbsence::kNotRegularFile);
  std::string line;
  io.ReadLine(io.StandardInput(), line);
  EXPECT_EQ(line, "abcd");
  EXPECT_TRUE(io.AtEnd(io.StandardInput()));
}

TEST(JudgeListing, TestsKindTimeAndLength) {
  FakePlatform platform;
  platform.files["dir"].is_directory = true;
  platform.files["old"].local_year = 1979;
  platform.files["late"].local_year = 2108;
  platform.files["edge"].local_year = 2107;
  platform.files["ok"];
  platform.files[std::string(259, 'p')];
  platform.files[std::string(260, 'p')];
  AccessPolicy policy(platform);
  auto there = [&policy](std::string_view path) { return policy.JudgeListing(path).there(); };
  EXPECT_FALSE(there("missing"));
  EXPECT_FALSE(there("dir"));
  EXPECT_FALSE(there("old"));
  EXPECT_FALSE(there("late"));
  EXPECT_TRUE(there("edge"));
  EXPECT_TRUE(there(std::string("ok\0junk", 7)));
  EXPECT_TRUE(there(std::string(259, 'p')));
  EXPECT_FALSE(there(std::string(260, 'p')));
}

}  // namespace
}  // namespace areasearch
