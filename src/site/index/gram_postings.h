#ifndef AREASEARCH_SITE_INDEX_GRAM_POSTINGS_H_
#define AREASEARCH_SITE_INDEX_GRAM_POSTINGS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch::index {

// A gram is three consecutive bytes of one folded text (a name, or a description's lines
// joined), its key their number (the first byte highest); a text's last two bytes make one
// more with a zero byte, which no folded text holds (a control character shows as U+FFFD).
// So a text that holds a term of three bytes or more holds each of the term's grams, and
// one that holds a term of two bytes, a gram that the term begins.
inline constexpr std::uint32_t kGramKeys = 1u << 24;

inline std::uint32_t GramKey(char a, char b, char c) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<unsigned char>(c);
}
inline std::uint32_t TripleKey(const char* at) { return GramKey(at[0], at[1], at[2]); }

// The keys of a term of three bytes or more, in the order they stand in it, each once; none
// for a shorter term.
std::vector<std::uint32_t> TermGramKeys(std::string_view folded);

// A list of block numbers, increasing, as bytes: each the difference to the one before (the
// first to 0) in 7-bit groups, low group first, the high bit set on all groups but the last.
inline void AppendDelta(std::uint32_t delta, std::string& out) {
  while (delta >= 0x80) {
    out.push_back(static_cast<char>((delta & 0x7F) | 0x80));
    delta >>= 7;
  }
  out.push_back(static_cast<char>(delta));
}
// Appends the numbers of `list` to `blocks`; false where it is not such a list.
bool DecodeBlocks(std::string_view list, std::vector<std::uint32_t>& blocks);

// The numbers in both increasing lists, into `a`.
void Intersect(std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);
// The numbers in either increasing list, into `a`.
void Unite(std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// Gathers, block by block, which blocks hold each gram, in memory until the caller writes
// them out (Flush) as a segment: a gram's list of one segment starts from 0 again, so that
// a gram's blocks are its segments' lists one after the other.
class PostingLists final {
 public:
  PostingLists();
  PostingLists(const PostingLists&) = delete;
  PostingLists& operator=(const PostingLists&) = delete;

  // The texts added from now on are block `block`'s, which is past every block before.
  void StartBlock(std::uint32_t block) { block_ = block; }
  // Posts every gram of `folded` for the current block.
  inline void AddText(std::string_view folded) {
    const std::size_t size = folded.size();
    if (size < 2) return;
    std::uint32_t key = GramKey(0, folded[0], folded[1]);
    for (std::size_t i = 2; i < size; ++i) {
      key = (key << 8 | static_cast<unsigned char>(folded[i])) & (kGramKeys - 1);
      Post(key);
    }
    Post((key << 8) & (kGramKeys - 1));
  }

  // The bytes of the lists not written out yet.
  std::size_t pending_bytes() const { return pending_bytes_; }
  // Calls write(key, list) for each gram posted since the last flush, by increasing key,
  // and forgets the lists.
  template <typename Write>
  void Flush(Write write) {
    std::sort(pending_.begin(), pending_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return grams_[a].key < grams_[b].key; });
    for (const std::uint32_t slot : pending_) {
      Gram& gram = grams_[slot];
      write(gram.key, std::string_view(gram.list));
      gram.list.clear();  // its room is kept for the next segment
      gram.previous = 0;
    }
    pending_.clear();
    pending_bytes_ = 0;
  }
  // Calls count(key, blocks) for every gram posted, by increasing key: how many blocks hold
  // it.
  template <typename Count>
  void ForEachCount(Count count) const {
    std::vector<std::uint32_t> order(grams_.size() - 1);
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i + 1;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return grams_[a].key < grams_[b].key; });
    for (const std::uint32_t slot : order) count(grams_[slot].key, grams_[slot].blocks);
  }

 private:
  struct Gram {
    std::uint32_t key = 0;
    std::uint32_t previous = 0;  // the last block of this segment's list
    std::uint32_t blocks = 0;
    std::string list;
  };

  void Post(std::uint32_t key) {
    // The block a gram was posted for last, beside its place: most grams of a block are
    // there already, and one look tells.
    std::uint64_t& entry = keys_[key];
    if (entry >> 32 != block_) PostNew(entry, key);
  }
  // Posts the current block for a gram it did not hold yet.
  void PostNew(std::uint64_t& entry, std::uint32_t key);

  struct Free {
    void operator()(std::uint64_t* keys) const { std::free(keys); }
  };
  // By a gram's key: the last block posted (blocks are numbered from 1) in the high half,
  // its place in grams_ in the low half (0: none yet). Zeroed by the system page by page, as
  // it is first touched: a text holds a small share of the keys.
  std::unique_ptr<std::uint64_t[], Free> keys_;
  std::vector<Gram> grams_;  // grams_[0] is no gram
  std::vector<std::uint32_t> pending_;
  std::size_t pending_bytes_ = 0;
  std::uint32_t block_ = 0;
};

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_GRAM_POSTINGS_H_
