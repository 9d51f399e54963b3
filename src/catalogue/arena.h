#ifndef AREASEARCH_CATALOGUE_ARENA_H_
#define AREASEARCH_CATALOGUE_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace areasearch {

// Storage that only grows: every piece it hands out stays where it is until
// Release. Pieces are cut from large blocks, so that many small texts cost
// neither an allocation each nor the room an allocator keeps around each.
class Arena final {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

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
    std::vector<std::unique_ptr<char[]>>().swap(blocks_);
    next_ = nullptr;
    left_ = 0;
    next_block_size_ = kFirstBlockSize;
  }

 private:
  // Small answers stay small; large ones get blocks of up to a megabyte.
  static constexpr std::size_t kFirstBlockSize = 4096;
  static constexpr std::size_t kLargestBlockSize = 1 << 20;

  void NewBlock(std::size_t at_least) {
    std::size_t size = next_block_size_ > at_least ? next_block_size_ : at_least;
    if (next_block_size_ < kLargestBlockSize) next_block_size_ *= 2;
    // Not value-initialised: a page is touched only when a piece is written.
    blocks_.emplace_back(new char[size]);
    next_ = blocks_.back().get();
    left_ = size;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_block_size_ = kFirstBlockSize;
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_ARENA_H_
