#include "text/byte_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The marks by their plain definition, byte by byte.
std::vector<std::uint64_t> PlainMarks(const std::string& bytes, const ByteProbe& probe) {
  std::vector<std::uint64_t> marks((bytes.size() + 63) / 64, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (Matches(bytes[i], probe.first, probe.first_fold)) {
      marks[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }
  return marks;
}

// Marks `bytes` with `level` into words that start out full of ones, so
// that a word written short shows.
std::vector<std::uint64_t> MarksWith(VectorLevel level, const std::string& bytes,
                                     const ByteProbe& probe) {
  std::vector<std::uint64_t> marks((bytes.size() + 63) / 64, ~std::uint64_t{0});
  const bool end_marker = MarkBytesAt(level, bytes.data(), bytes.size(), marks.data(), probe);
  EXPECT_EQ(end_marker, bytes.find('\x1a') != std::string::npos);
  return marks;
}

// The probes a search makes: letters in both cases, other bytes as they are;
// over texts long enough for the vectors and short enough that every word is
// near an edge.
TEST(MarkBytes, EveryLevelMarksTheProbeByTheDefinition) {
  const ByteProbe probes[] = {
      {'q', 32, 'x', 32, 2},      // "quixotic": q, then x two bytes on
      {'.', 0, 'z', 32, 1},       // a byte that is no letter
      {'\xe9', 0, 'e', 32, -70},  // a byte above 127
  };
  std::string prose;
  for (int i = 0; i < 40; ++i) prose += "Quixotic qUIXOTIC zip .z caf\xe9 Area e\r\n";
  const std::string texts[] = {
      "", "q", "qux", prose, prose.substr(1), prose.substr(0, 130), std::string(65536, 'Q')};
  for (VectorLevel level : kLevels) {
    if (!VectorLevelAvailable(level)) {
      std::cout << NameOf(level) << " is not available on this CPU\n";
      continue;
    }
    for (const ByteProbe& probe : probes) {
      for (const std::string& text : texts) {
        SCOPED_TRACE(std::string(NameOf(level)) + ", probe " + probe.first + ", " +
                     std::to_string(text.size()) + " bytes");
        EXPECT_EQ(MarksWith(level, text, probe), PlainMarks(text, probe));
      }
    }
  }
}

TEST(MarkBytes, EveryLevelAgreesOnRandomBlocks) {
  static constexpr char kBytes[] = {'a', 'A', 'b', '<', '\r', '\xe1', '\xc1', 26};
  std::uint32_t state = 815;
  auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string storage(next(400) + 1, ' ');
    for (char& c : storage) c = kBytes[next(sizeof kBytes)];
    const std::string bytes = storage.substr(next(static_cast<std::uint32_t>(storage.size())));
    const ByteProbe probe{next(2) == 0 ? 'a' : '\xe1', static_cast<char>(next(2) * 32), 'b', 0, 1};
    const std::vector<std::uint64_t> expected = PlainMarks(bytes, probe);
    for (VectorLevel level : kLevels) {
      if (!VectorLevelAvailable(level)) continue;
      SCOPED_TRACE(std::string(NameOf(level)) + ", round " + std::to_string(round));
      EXPECT_EQ(MarksWith(level, bytes, probe), expected);
    }
  }
}

// Sets of bytes: the classes hold every byte of the set and, where eight
// classes tell the set, no other; every level marks what they hold.
TEST(MarkBytes, EveryLevelMarksTheBytesOfASet) {
  std::uint32_t state = 4711;
  auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  for (int round = 0; round < 300; ++round) {
    bool in[256] = {};
    const std::uint32_t size = 1 + next(round % 3 == 0 ? 120 : 8);
    for (std::uint32_t i = 0; i < size; ++i) in[next(256)] = true;
    const ByteClasses classes = MakeByteClasses(in);
    // The bytes' high halves' distinct sets of low halves: eight or fewer are told exactly.
    std::vector<std::uint16_t> lows(16, 0);
    for (std::size_t b = 0; b < 256; ++b) {
      if (in[b]) lows[b >> 4] = static_cast<std::uint16_t>(lows[b >> 4] | 1u << (b & 15));
    }
    std::vector<std::uint16_t> distinct;
    for (std::uint16_t l : lows) {
      if (l != 0 && std::find(distinct.begin(), distinct.end(), l) == distinct.end()) {
        distinct.push_back(l);
      }
    }
    for (std::size_t b = 0; b < 256; ++b) {
      const bool holds = classes.Holds(static_cast<char>(b));
      if (in[b]) {
        ASSERT_TRUE(holds) << "round " << round << ", byte " << b;
      }
      if (distinct.size() <= 8) {
        ASSERT_EQ(holds, in[b]) << "round " << round << ", byte " << b;
      }
    }
    ByteProbe probe{0, 0, 0, 0, 0};
    probe.any_of = true;
    probe.classes = classes;
    std::string bytes(next(300), ' ');
    for (char& c : bytes) c = static_cast<char>(next(256));
    std::vector<std::uint64_t> expected((bytes.size() + 63) / 64, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (classes.Holds(bytes[i])) expected[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    for (VectorLevel level : kLevels) {
      if (!VectorLevelAvailable(level)) continue;
      SCOPED_TRACE(std::string(NameOf(level)) + ", round " + std::to_string(round));
      EXPECT_EQ(MarksWith(level, bytes, probe), expected);
    }
  }
}

TEST(MarksIn, TellsWhetherTheRangeHoldsAMark) {
  const std::string bytes = std::string(70, 'x') + "q" + std::string(100, 'y') + "q";
  const std::vector<std::uint64_t> marks = PlainMarks(bytes, ByteProbe{'q', 0, 'q', 0, 0});
  const struct {
    std::size_t from, limit;
    bool expected;
  } cases[] = {
      {0, bytes.size(), true}, {0, 70, false},  {0, 71, true},     {70, 71, true},
      {71, 171, false},        {71, 172, true}, {64, 128, true},   {128, 171, false},
      {171, 172, true},        {5, 3, false},   {172, 172, false}, {130, 140, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarksIn(marks.data(), c.from, c.limit), c.expected) << c.from << " to " << c.limit;
  }
}

TEST(NextMark, FindsTheFirstMarkInTheRange) {
  const std::string bytes = std::string(70, 'x') + "q" + std::string(100, 'y') + "q";
  const std::vector<std::uint64_t> marks = PlainMarks(bytes, ByteProbe{'q', 0, 'q', 0, 0});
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
    EXPECT_EQ(NextMark(marks.data(), c.from, c.limit), c.expected) << c.from << " to " << c.limit;
  }
}

}  // namespace
}  // namespace areasearch
