/*
 * Checks the vector scans of byte_scan.h against byte-by-byte definitions on random ranges of
 * random buffers. Each buffer is followed by kScanOverrun bytes that the scans look for, so a
 * result that let bytes past `to` count would differ. A second test checks that IsMarkupByte takes
 * exactly "<", ">" and 127 to 255.
 */
#include "text/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace areasearch {
namespace {

// A buffer holding `bytes` with kScanOverrun bytes after it that hold every
// byte looked for, so that a scan which lets them through shows.
std::string WithOverrun(const std::string& bytes) {
  // The overrun starts with "<", ">", 127 and 128, then carriage returns: a markup byte and a
  // searched byte right past every range.
  return bytes + std::string(kScanOverrun, '\r').replace(0, 4, "<>\x7f\x80");
}

std::size_t PlainFind(const std::string& s, std::size_t from, std::size_t to, char byte) {
  for (std::size_t i = from; i < to; ++i) {
    if (s[i] == byte) return i;
  }
  return to;
}
// Walks down from `to`, so an empty range or a miss gives `to`, as FindLastByteIn does.
std::size_t PlainFindLast(const std::string& s, std::size_t from, std::size_t to, char byte) {
  for (std::size_t i = to; i > from; --i) {
    if (s[i - 1] == byte) return i - 1;
  }
  return to;
}

TEST(ByteScan, AgreesWithThePlainDefinitionsOnRandomRanges) {
  static constexpr char kBytes[] = {'\r', '\n', '<', '>', '\x7f', '\x80', '\xff', 'a', ' ', 26};
  std::uint32_t state = 4711;
  auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  for (int round = 0; round < 5000; ++round) {
    // Sparse or dense: most ranges are plain text with few bytes looked for.
    const std::uint32_t spread = next(2) == 0 ? 3 : 60;
    std::string bytes(next(200), 'x');
    for (char& c : bytes) c = next(spread) == 0 ? kBytes[next(sizeof kBytes)] : 'x';
    const std::string buffer = WithOverrun(bytes);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    const std::size_t from = next(size + 1);
    // The range lies within `bytes` and may be empty, e.g. from == to == size.
    const std::size_t to = from + next(size - static_cast<std::uint32_t>(from) + 1);
    SCOPED_TRACE("round " + std::to_string(round) + ": [" + std::to_string(from) + ", " +
                 std::to_string(to) + ") of " + std::to_string(size));
    for (char byte : {'\r', '<'}) {
      EXPECT_EQ(FindByteIn(buffer.data(), from, to, byte), PlainFind(bytes, from, to, byte));
      EXPECT_EQ(FindLastByteIn(buffer.data(), from, to, byte),
                PlainFindLast(bytes, from, to, byte));
    }
    std::string kept;
    for (std::size_t i = from; i < to; ++i) {
      if (!IsMarkupByte(bytes[i])) kept += bytes[i];
    }
    EXPECT_EQ(HoldsMarkupIn(buffer.data(), from, to), kept.size() != to - from);
    // Room for the whole range plus kScanOverrun, as CopyWithoutMarkupIn needs for its
    // whole-vector writes.
    std::string copy(to - from + kScanOverrun, '?');
    char* const end = CopyWithoutMarkupIn(buffer.data(), from, to, copy.data());
    // Only the bytes up to the returned end are compared; '?' past it may be overwritten.
    EXPECT_EQ(std::string(copy.data(), end), kept);
  }
}

TEST(ByteScan, IsMarkupByteTakesTheBytesCleaningLeavesOut) {
  std::string markup;
  for (int b = 0; b < 256; ++b) {
    if (IsMarkupByte(static_cast<char>(b))) markup += static_cast<char>(b);
  }
  std::string expected = "<>";
  for (int b = 127; b < 256; ++b) expected += static_cast<char>(b);
  EXPECT_EQ(markup, expected);
}

}  // namespace
}  // namespace areasearch
