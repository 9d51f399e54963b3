#include "platform/block_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace areasearch {
namespace {

// A system that records every write it is given and can fail one of them.
struct RecordingSystem {
  std::vector<std::string> writes;
  std::size_t failing_write = 0;  // 1-based; 0 for none
  int Write(const char* bytes, std::size_t size) {
    writes.emplace_back(bytes, size);
    return writes.size() == failing_write ? 1032 : 0;
  }
};

constexpr Platform::OutputKind kPipe = Platform::OutputKind::kFileOrPipe;

TEST(OutputGather, HandsOverWholeBlocksInOrder) {
  RecordingSystem system;
  auto write = [&system](const char* bytes, std::size_t size) { return system.Write(bytes, size); };
  OutputGather gather;
  std::string sent;
  for (int i = 0; sent.size() < 3 * kSystemBlockSize; ++i) {
    std::string piece(128, static_cast<char>('a' + i % 26));
    ASSERT_EQ(gather.Put(piece.data(), piece.size(), kPipe, write), 0);
    sent += piece;
  }
  ASSERT_EQ(system.writes.size(), 2u);  // the third block is still held
  EXPECT_EQ(system.writes[0].size(), kSystemBlockSize);
  EXPECT_EQ(gather.Flush(write), 0);
  EXPECT_EQ(gather.Flush(write), 0);  // nothing more is held
  std::string received;
  for (const std::string& w : system.writes) received += w;
  EXPECT_EQ(received, sent);
  EXPECT_EQ(system.writes.size(), 3u);
}

TEST(OutputGather, APieceLargerThanTheBlockGoesStraightThrough) {
  RecordingSystem system;
  auto write = [&system](const char* bytes, std::size_t size) { return system.Write(bytes, size); };
  OutputGather gather;
  const std::string big(kSystemBlockSize + 1, 'x');
  ASSERT_EQ(gather.Put("head", 4, kPipe, write), 0);
  ASSERT_EQ(gather.Put(big.data(), big.size(), kPipe, write), 0);
  EXPECT_EQ(system.writes, (std::vector<std::string>{"head", big}));
}

// A console gets each line the moment its last piece is handed over, in one write.
TEST(OutputGather, AConsoleGetsEveryLineAtOnce) {
  RecordingSystem system;
  auto write = [&system](const char* bytes, std::size_t size) { return system.Write(bytes, size); };
  OutputGather gather;
  const auto console = Platform::OutputKind::kCharacterDevice;
  ASSERT_EQ(gather.Put("one\r\n", 5, console, write), 0);
  ASSERT_EQ(gather.Put("two\r\n", 5, console, write), 0);
  EXPECT_EQ(system.writes, (std::vector<std::string>{"one\r\n", "two\r\n"}));
  // A long line in pieces: one write when it ends.
  ASSERT_EQ(gather.Put("thr", 3, console, write), 0);
  ASSERT_EQ(gather.Put("ee", 2, console, write), 0);
  EXPECT_EQ(system.writes.size(), 2u);
  ASSERT_EQ(gather.Put("\r\n", 2, console, write), 0);
  EXPECT_EQ(system.writes.back(), "three\r\n");
  // What is left without a line end goes at the flush.
  ASSERT_EQ(gather.Put("four", 4, console, write), 0);
  EXPECT_EQ(system.writes.size(), 3u);
  EXPECT_EQ(gather.Flush(write), 0);
  EXPECT_EQ(system.writes, (std::vector<std::string>{"one\r\n", "two\r\n", "three\r\n", "four"}));
}

// A failed hand-over is given back by the call that made it; the bytes held
// then and the bytes of that call are lost, and later writes go on.
TEST(OutputGather, AFailureShowsAtTheCallThatHandsOver) {
  RecordingSystem system;
  system.failing_write = 1;
  auto write = [&system](const char* bytes, std::size_t size) { return system.Write(bytes, size); };
  OutputGather gather;
  const std::string piece(kSystemBlockSize / 2, 'p');
  EXPECT_EQ(gather.Put(piece.data(), piece.size(), kPipe, write), 0);
  EXPECT_EQ(gather.Put(piece.data(), piece.size(), kPipe, write), 0);
  EXPECT_EQ(gather.Put("late", 4, kPipe, write), 1032);
  EXPECT_EQ(gather.Put("next", 4, kPipe, write), 0);
  EXPECT_EQ(gather.Flush(write), 0);
  ASSERT_EQ(system.writes.size(), 2u);
  EXPECT_EQ(system.writes[1], "next");
}

TEST(ReadAhead, ServesSmallReadsFromBlocksAndPassesOnTheEndAndFailures) {
  std::string data(kSystemBlockSize + 300, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  std::size_t offset = 0;
  int system_reads = 0;
  bool fail_next = false;
  auto read = [&](char* block, std::size_t size) -> Platform::ReadResult {
    ++system_reads;
    if (fail_next) return {0, 1005};
    std::size_t n = std::min(size, data.size() - offset);
    std::copy_n(data.data() + offset, n, block);
    offset += n;
    return {n, 0};
  };
  ReadAhead ahead;
  EXPECT_FALSE(ahead.Serves(3));
  ahead.Start(3);
  EXPECT_TRUE(ahead.Serves(3));
  EXPECT_FALSE(ahead.Serves(4));
  std::string got;
  char buffer[128];
  for (;;) {
    Platform::ReadResult r = ahead.Take(buffer, sizeof buffer, read);
    ASSERT_EQ(r.error, 0);
    if (r.count == 0) break;
    got.append(buffer, r.count);
  }
  EXPECT_EQ(got, data);
  EXPECT_EQ(system_reads, 3);  // two blocks and the end
  fail_next = true;
  EXPECT_EQ(ahead.Take(buffer, sizeof buffer, read).error, 1005);
  ahead.Stop(4);
  EXPECT_TRUE(ahead.Serves(3));
  ahead.Stop(3);
  EXPECT_FALSE(ahead.Serves(3));
}

}  // namespace
}  // namespace areasearch
