/*
 * Tests which CONTENT_LENGTH strings set a limit, how requested read sizes are trimmed and counted
 * down to the end, and that nothing is counted when there is no limit.
 */
#include "platform/request_limit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace areasearch {
namespace {

TEST(RequestLimitTest, OnlyPlainDecimalNumbersLimit) {
  static const struct {
    const char* value;
    bool limited;
    // "1000" still allows all 128. The 26-digit value saturates at the uint64 maximum instead of
    // overflowing, so it allows 128 as well.
    std::size_t allowed;  // of a read of 128 bytes
  } kCases[] = {
      {"", false, 128},
      {"0", true, 0},
      {"5", true, 5},
      {"128", true, 128},
      {"00012", true, 12},
      {"1000", true, 128},
      {" 5", false, 128},
      {"5 ", false, 128},
      {"+5", false, 128},
      {"-5", false, 128},
      {"5x", false, 128},
      {"0x10", false, 128},
      {"99999999999999999999999999", true, 128},
  };
  // Counting the largest possible read empties any limit, because CountRead never takes left below
  // 0. Without a limit, counts are ignored. Only limited cases then allow 0.
  for (const auto& c : kCases) {
    RequestLimit limit(c.value);
    EXPECT_EQ(limit.NextReadSize(128), c.allowed) << "'" << c.value << "'";
    // Once every byte a read could give has been taken, only a limit ends.
    limit.CountRead(std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(limit.NextReadSize(128) == 0, c.limited) << "'" << c.value << "'";
  }
}

TEST(RequestLimitTest, ReadsCountDownToTheEnd) {
  RequestLimit limit("300");
  EXPECT_EQ(limit.NextReadSize(128), 128u);
  limit.CountRead(128);
  limit.CountRead(100);
  // 128 plus 100 counted leaves 72 of the 300, which is fewer than the 128 asked for.
  EXPECT_EQ(limit.NextReadSize(128), 72u);
  limit.CountRead(72);
  EXPECT_EQ(limit.NextReadSize(128), 0u);
  limit.CountRead(5);  // never below the end
  EXPECT_EQ(limit.NextReadSize(128), 0u);
}

TEST(RequestLimitTest, WithoutALimitReadsAreNotCounted) {
  RequestLimit limit("");
  limit.CountRead(1000);
  EXPECT_EQ(limit.NextReadSize(128), 128u);
}

}  // namespace
}  // namespace areasearch
