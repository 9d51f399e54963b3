#ifndef AREASEARCH_CATALOGUE_ARENA_H_
#define AREASEARCH_CATALOGUE_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace areasearch {

// Storage that only grows: every piece it hands out stays where it is until
// Release. Pieces are cut from large blocks, so that many small texts cost
// neither an allocation each nor the room an allocator keeps around each.
// Past the first few, the blocks come from the platform when it gives them,
// in sizes that the system can back with large pages.
class Arena final {
 public:
  explicit Arena(Platform* platform = nullptr) : platform_(platform) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() { Release(); }

  // Room for `size` bytes at a multiple of `align` (a power of two).
  void* Allocate(std::size_t size, std::size_t align) {
    std::size_t skip = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
    if (skip + size > left_) {
      NewBlock(size + align);
      skip = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
    }
    char* piece = next_ + skip;
    next_ = piece + size;
    left_ -= skip + size;
    return piece;
  }

  void Release() {
    for (const Block& block : blocks_) {
      if (block.large) {
        platform_->GiveLargeBlock(block.bytes, block.size);
      } else {
        delete[] block.bytes;
      }
    }
    std::vector<Block>().swap(blocks_);
    next_ = nullptr;
    left_ = 0;
    next_block_size_ = kFirstBlockSize;
  }

 private:
  struct Block {
    char* bytes;
    std::size_t size;
    bool large;
  };

  // Small answers stay small; large ones get blocks of the platform's large
  // size, or blocks of up to a megabyte from the heap.
  static constexpr std::size_t kFirstBlockSize = 4096;
  static constexpr std::size_t kLastSmallBlockSize = 64 * 1024;
  static constexpr std::size_t kLargestBlockSize = 1 << 20;

  void NewBlock(std::size_t at_least) {
    // Room in the list first, so that a failure to make it loses no block.
    blocks_.reserve(blocks_.size() + 1);
    std::size_t size = next_block_size_ > at_least ? next_block_size_ : at_least;
    if (next_block_size_ > kLastSmallBlockSize && platform_ != nullptr) {
      const std::size_t unit = Platform::kLargeBlockSize;
      const std::size_t large = (size + unit - 1) / unit * unit;
      if (char* bytes = platform_->TakeLargeBlock(large)) {
        AddBlock(Block{bytes, large, true});
        return;
      }
    }
    if (next_block_size_ < kLargestBlockSize) next_block_size_ *= 2;
    // Not value-initialised: a page is touched only when a piece is written.
    AddBlock(Block{new char[size], size, false});
  }

  void AddBlock(const Block& block) {
    blocks_.push_back(block);
    next_ = block.bytes;
    left_ = block.size;
  }

  Platform* platform_;
  std::vector<Block> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_block_size_ = kFirstBlockSize;
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_ARENA_H_
