#include "text/byte_marks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace areasearch {
namespace {

constexpr VectorLevel kLevels[] = {VectorLevel::kPortable, VectorLevel::kSse2, VectorLevel::kAvx2};

const char* NameOf(VectorLevel level) {
  switch (level) {
    case VectorLevel::kPortable:
      return "portable";
    case VectorLevel::kSse2:
      return "SSE2";
    case VectorLevel::kAvx2:
      return "AVX2";
  }
  return "?";
}

// Whether byte c is the probe byte `want`, A to Z in both cases when folded.
bool Matches(char c, char want, char fold) {
  if (fold == 0) return c == want;
  return c == want || c == static_cast<char>(want - 32);
}

// The marks by their plain definitions, byte by byte.
std::vector<ByteMarks> PlainMarks(const std::string& bytes, const ByteProbe* probe = nullptr) {
  std::vector<ByteMarks> marks((bytes.size() + 63) / 64, ByteMarks{0, 0, 0, 0, 0});
  const auto size = static_cast<std::ptrdiff_t>(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 13) marks[i / 64].line_ends |= bit;
    if (byte == '<') marks[i / 64].tag_starts |= bit;
    if (byte == '<' || byte == '>' || byte >= 127) marks[i / 64].markup |= bit;
    if (probe == nullptr || !Matches(bytes[i], probe->first, probe->first_fold)) continue;
    marks[i / 64].probe_first |= bit;
    const std::ptrdiff_t second = static_cast<std::ptrdiff_t>(i) + probe->second_offset;
    if (second < 0 || second >= size ||
        Matches(bytes[static_cast<std::size_t>(second)], probe->second, probe->second_fold)) {
      marks[i / 64].probe_pairs |= bit;
    }
  }
  return marks;
}

// Marks `bytes` with `level` into words that start out full of ones, so
// that a word written short shows.
std::vector<ByteMarks> MarksWith(VectorLevel level, const std::string& bytes,
                                 const ByteProbe* probe = nullptr) {
  const std::uint64_t ones = ~std::uint64_t{0};
  std::vector<ByteMarks> marks((bytes.size() + 63) / 64, ByteMarks{ones, ones, ones, ones, ones});
  MarkBytesWithForTesting(level, bytes.data(), bytes.size(), marks.data(), probe);
  return marks;
}

void ExpectSameMarks(const std::vector<ByteMarks>& got, const std::vector<ByteMarks>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t w = 0; w < got.size(); ++w) {
    EXPECT_EQ(got[w].line_ends, expected[w].line_ends) << "word " << w;
    EXPECT_EQ(got[w].tag_starts, expected[w].tag_starts) << "word " << w;
    EXPECT_EQ(got[w].markup, expected[w].markup) << "word " << w;
    EXPECT_EQ(got[w].probe_first, expected[w].probe_first) << "word " << w;
    EXPECT_EQ(got[w].probe_pairs, expected[w].probe_pairs) << "word " << w;
  }
}

TEST(MarkBytes, EveryLevelMarksByTheDefinitions) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one line end", "\r"},
      {"every byte value", every_byte},
      {"bytes next to the marked ones", "\x0c\x0e;=?@~\x7f\x80\xff\r\n<>"},
      {"a row of a listing", "<TD ALIGN=LEFT>\r\n<A HREF=\"d/a.zip\">a.zip</A>\r\n"},
      {"marks at word edges",
       std::string(63, 'x') + "\r<" + std::string(62, 'y') + "\xe9>" + std::string(30, 'z')},
      {"a block of 64 KB", std::string(65535, '<') + "\r"},
  };
  for (VectorLevel level : kLevels) {
    if (!VectorLevelAvailable(level)) {
      std::cout << NameOf(level) << " is not available on this CPU\n";
      continue;
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(NameOf(level)) + ": " + c.name);
      ExpectSameMarks(MarksWith(level, c.bytes), PlainMarks(c.bytes));
    }
  }
}

// Random blocks of every length up to a few words, at every alignment, over
// bytes that are mostly the marked ones.
TEST(MarkBytes, EveryLevelAgreesOnRandomBlocks) {
  static constexpr char kBytes[] = {'\r', '\n', '<', '>', '\x7f', '\x80', '\xff', 'a', ' ', 26};
  std::uint32_t state = 4711;
  auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string storage(next(300) + 1, ' ');
    for (char& c : storage) c = kBytes[next(sizeof kBytes)];
    const std::string bytes = storage.substr(next(static_cast<std::uint32_t>(storage.size())));
    const std::vector<ByteMarks> expected = PlainMarks(bytes);
    for (VectorLevel level : kLevels) {
      if (!VectorLevelAvailable(level)) continue;
      SCOPED_TRACE(std::string(NameOf(level)) + ", round " + std::to_string(round));
      ExpectSameMarks(MarksWith(level, bytes), expected);
    }
  }
}

// The probes a search makes: letters in both cases, other bytes as they are,
// the second byte before, after or at the first; over texts long enough for
// the vectors and short enough that every word is near an edge.
TEST(MarkBytes, EveryLevelMarksTheProbeByTheDefinitions) {
  const ByteProbe probes[] = {
      {'q', 32, 'x', 32, 2},      // "quixotic": q, then x two bytes on
      {'x', 32, 'q', 32, -2},     // the same pair, the second byte first
      {'z', 32, 'z', 32, 0},      // a one-byte target
      {'.', 0, 'z', 32, 1},       // a byte that is no letter
      {'\xe9', 0, 'e', 32, -70},  // a byte above 127, a far second byte
      {'a', 32, 'e', 32, 200},    // further than the texts are long
  };
  std::string prose;
  for (int i = 0; i < 40; ++i) prose += "Quixotic qUIXOTIC zip .z caf\xe9 Area e\r\n";
  const std::string texts[] = {"", "q", "qux", prose, prose.substr(1), prose.substr(0, 130)};
  for (VectorLevel level : kLevels) {
    if (!VectorLevelAvailable(level)) continue;
    for (const ByteProbe& probe : probes) {
      for (const std::string& text : texts) {
        SCOPED_TRACE(std::string(NameOf(level)) + ", probe " + probe.first + probe.second + " " +
                     std::to_string(probe.second_offset) + ", " + std::to_string(text.size()) +
                     " bytes");
        ExpectSameMarks(MarksWith(level, text, &probe), PlainMarks(text, &probe));
      }
    }
  }
}

TEST(MarkBytes, EveryLevelAgreesOnRandomProbes) {
  static constexpr char kBytes[] = {'a', 'A', 'b', 'B', '<', '\r', '\xe1', '\xc1'};
  std::uint32_t state = 815;
  auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(next(400), ' ');
    for (char& c : bytes) c = kBytes[next(sizeof kBytes)];
    const ByteProbe probe{next(2) == 0 ? 'a' : 'b', static_cast<char>(next(2) * 32),
                          next(2) == 0 ? 'b' : '\xe1', 0,
                          static_cast<std::ptrdiff_t>(next(161)) - 80};
    const std::vector<ByteMarks> expected = PlainMarks(bytes, &probe);
    for (VectorLevel level : kLevels) {
      if (!VectorLevelAvailable(level)) continue;
      SCOPED_TRACE(std::string(NameOf(level)) + ", round " + std::to_string(round));
      ExpectSameMarks(MarksWith(level, bytes, &probe), expected);
    }
  }
}

TEST(NextMark, FindsTheFirstMarkInTheRange) {
  const std::string bytes = std::string(70, 'x') + "\r" + std::string(100, 'y') + "\r";
  const std::vector<ByteMarks> marks = PlainMarks(bytes);
  const struct {
    std::size_t from, limit, expected;
  } cases[] = {
      {0, bytes.size(), 70},
      {70, bytes.size(), 70},
      {71, bytes.size(), 171},
      {0, 70, 70},
      {0, 71, 70},
      {172, 172, 172},
      {171, 172, 171},
      {72, 171, 171},
      {5, 3, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextMark<&ByteMarks::line_ends>(marks.data(), c.from, c.limit), c.expected)
        << c.from << " to " << c.limit;
  }
  EXPECT_EQ(MarksIn<&ByteMarks::tag_starts>(marks.data(), 0, bytes.size()), 0u);
  EXPECT_NE(MarksIn<&ByteMarks::line_ends>(marks.data(), 60, 71), 0u);
  EXPECT_EQ(MarksIn<&ByteMarks::line_ends>(marks.data(), 60, 70), 0u);
}

TEST(MarksIn, TellsWhetherTheRangeHoldsAMark) {
  const std::string bytes = std::string(70, 'x') + "\r" + std::string(100, 'y') + "\r";
  const std::vector<ByteMarks> marks = PlainMarks(bytes);
  const struct {
    std::size_t from, limit;
    bool expected;
  } cases[] = {
      {0, bytes.size(), true}, {0, 70, false},  {0, 71, true},     {70, 71, true},
      {71, 171, false},        {71, 172, true}, {64, 128, true},   {128, 171, false},
      {171, 172, true},        {5, 3, false},   {172, 172, false}, {130, 140, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarksIn<&ByteMarks::line_ends>(marks.data(), c.from, c.limit) != 0, c.expected)
        << c.from << " to " << c.limit;
  }
}

TEST(PreviousMark, FindsTheLastMarkInTheRange) {
  const std::string bytes = std::string(70, 'x') + "\r" + std::string(100, 'y') + "\r";
  const std::vector<ByteMarks> marks = PlainMarks(bytes);
  const struct {
    std::size_t from, limit, expected;
  } cases[] = {
      {0, bytes.size(), 171}, {0, 171, 70}, {0, 71, 70},  {70, 71, 70},
      {71, 171, 171},         {0, 70, 70},  {64, 70, 70}, {171, 172, 171},
      {172, 172, 172},        {5, 3, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PreviousMark<&ByteMarks::line_ends>(marks.data(), c.from, c.limit), c.expected)
        << c.from << " to " << c.limit;
  }
}

}  // namespace
}  // namespace areasearch
