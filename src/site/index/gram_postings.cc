/*
 * Helps look up and build the trigram posting lists. On the query side it takes a term's distinct
 * keys, decodes delta-coded block lists, and intersects or unites increasing lists. On the build
 * side, PostingLists keeps one entry per key in a zeroed table. PostNew is the slow path, taken
 * the first time a gram appears in a block: it gives the gram a slot and appends the block's delta
 * to its list.
 */
#include "site/index/gram_postings.h"

#include <iterator>
#include <new>

namespace areasearch::index {

std::vector<std::uint32_t> TermGramKeys(std::string_view folded) {
  std::vector<std::uint32_t> keys;
  for (std::size_t i = 0; i + 2 < folded.size(); ++i) {
    const std::uint32_t key = TripleKey(folded.data() + i);
    // The keys keep the order of their first occurrence; "aaaa" gives one key.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

bool DecodeBlocks(std::string_view list, std::vector<std::uint32_t>& blocks) {
  std::uint32_t block = 0;
  std::uint32_t delta = 0;
  int shift = 0;
  for (const char c : list) {
    const std::uint32_t byte = static_cast<unsigned char>(c);
    // A sixth group would start at shift 35, past 32 bits, so the list is refused.
    if (shift > 28) return false;
    delta |= (byte & 0x7F) << shift;
    if (byte & 0x80) {
      shift += 7;
      continue;
    }
    // A zero delta would repeat a block, and a sum past UINT32_MAX would wrap around.
    if (delta == 0 || block > UINT32_MAX - delta) return false;  // not increasing
    block += delta;
    blocks.push_back(block);
    delta = 0;
    shift = 0;
  }
  // A nonzero shift means the last byte had its high bit set, so the list was cut inside a number.
  return shift == 0;
}

void Intersect(std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::size_t kept = 0;
  std::size_t j = 0;
  for (const std::uint32_t x : a) {
    while (j < b.size() && b[j] < x) ++j;
    if (j == b.size()) break;
    if (b[j] == x) a[kept++] = x;
  }
  a.resize(kept);
}

void Unite(std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::vector<std::uint32_t> both;
  both.reserve(a.size() + b.size());
  // A number in both lists is kept once: {3, 7} and {1, 7, 8} give {1, 3, 7, 8}.
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  a.swap(both);
}

PostingLists::PostingLists()
    : keys_(static_cast<std::uint64_t*>(std::calloc(kGramKeys, sizeof(std::uint64_t)))), grams_(1) {
  if (keys_ == nullptr) throw std::bad_alloc();
}

}  // namespace areasearch::index

namespace areasearch::index {

void PostingLists::PostNew(std::uint64_t& entry, std::uint32_t key) {
  std::uint32_t slot = static_cast<std::uint32_t>(entry);
  if (slot == 0) {
    slot = static_cast<std::uint32_t>(grams_.size());
    grams_.emplace_back().key = key;
  }
  entry = std::uint64_t{block_} << 32 | slot;
  Gram& gram = grams_[slot];
  ++gram.blocks;
  // The list is empty only the first time the gram is posted since the last Flush, so each gram is
  // queued once per segment.
  if (gram.list.empty()) pending_.push_back(slot);
  const std::size_t before = gram.list.size();
  // The delta is taken from this segment's previous block, which Flush resets to 0. Blocks 1 then
  // 3 give the bytes 01 02.
  AppendDelta(block_ - gram.previous, gram.list);
  pending_bytes_ += gram.list.size() - before;
  gram.previous = block_;
}

}  // namespace areasearch::index
