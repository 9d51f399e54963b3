#ifndef AREASEARCH_SITE_SORTED_ROWS_H_
#define AREASEARCH_SITE_SORTED_ROWS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "site/query.h"
#include "site/row_dates.h"

namespace areasearch {

// Where a row goes in a sorted answer: rows without a value (no date under "new", a size
// that cannot be read under "size") after every other; then by value (the day or the
// size, larger first; the folded name in code point order); then in the order met (areas
// in file order, rows in page order).
struct RowKey {
  bool missing = false;
  std::uint64_t value = 0;  // the day or the size, for "new" and "size"
  std::string name;         // the folded name, for "name"
  std::uint64_t met = 0;    // the row's place in the order met
};

// What a row's name is sorted by: the first kSortedNameBytes bytes of its fold (cut at a
// character boundary), made in bounded room whatever the name holds. Names that agree in
// those bytes keep the order met.
inline constexpr std::size_t kSortedNameBytes = 1024;
std::string SortedName(std::string_view name);

// The key of a row under `order` (never kPage). `folded_name` counts only for kName.
RowKey KeyOf(SortOrder order, std::optional<Day> day, std::optional<std::uint64_t> size,
             std::string folded_name, std::uint64_t met);

// Whether `a` comes before `b` under `order`.
bool ComesBefore(SortOrder order, const RowKey& a, const RowKey& b);

// How SortedRows keeps a row of type Row: as it is, unless a packing of the type is declared
// (a specialization with Packed, Pack and Unpack) where SortedRows<Row> is used.
template <typename Row>
struct RowPacking {
  using Packed = Row;
  static Packed Pack(Row row) { return row; }
  static Row Unpack(Packed packed) { return packed; }
};

// Keeps the first `keep` rows of a sorted answer, area by area, in bounded room: at most
// `keep` rows of the areas done and `keep` of the area being read. An area's rows count
// only once it is read whole (EndArea(true)); an area passed over drops its own (EndArea
// (false)) without losing any row of the others.
template <typename Row>
class SortedRows final {
 public:
  SortedRows(SortOrder order, std::size_t keep) : order_(order), keep_(keep) {}

  // Whether a row of this key could be among the first `keep`: a cheap look before the
  // row is made.
  bool Wants(const RowKey& key) const {
    if (keep_ == 0) return false;
    if (staged_.size() == keep_ && !ComesBefore(order_, key, staged_.front().key)) return false;
    if (kept_.size() == keep_ && !ComesBefore(order_, key, kept_.front().key)) return false;
    return true;
  }

  // Takes a row of the area being read (one that Wants).
  void Stage(RowKey key, Row row) {
    Push(staged_, {std::move(key), RowPacking<Row>::Pack(std::move(row))});
  }

  // Ends the area being read: its rows join the kept ones, or are dropped.
  void EndArea(bool counted) {
    if (counted) {
      for (Entry& entry : staged_) {
        if (kept_.size() < keep_ || ComesBefore(order_, entry.key, kept_.front().key)) {
          Push(kept_, std::move(entry));
        }
      }
    }
    staged_.clear();
  }

  // The kept rows [begin, end) in sorted order (fewer where fewer are kept); the keeper is
  // empty after.
  std::vector<Row> Take(std::size_t begin, std::size_t end) {
    const auto later = Later();
    std::sort_heap(kept_.begin(), kept_.end(), later);
    std::vector<Row> rows;
    for (std::size_t i = begin; i < end && i < kept_.size(); ++i) {
      rows.push_back(RowPacking<Row>::Unpack(std::move(kept_[i].row)));
    }
    kept_.clear();
    return rows;
  }

 private:
  struct Entry {
    RowKey key;
    typename RowPacking<Row>::Packed row;
  };

  // The heap's order: its front is the row that comes last.
  auto Later() const {
    return [order = order_](const Entry& a, const Entry& b) {
      return ComesBefore(order, a.key, b.key);
    };
  }

  void Push(std::vector<Entry>& heap, Entry entry) {
    const auto later = Later();
    if (heap.size() == keep_) {
      std::pop_heap(heap.begin(), heap.end(), later);
      heap.back() = std::move(entry);
    } else {
      heap.push_back(std::move(entry));
    }
    std::push_heap(heap.begin(), heap.end(), later);
  }

  SortOrder order_;
  std::size_t keep_;
  std::vector<Entry> kept_;    // a heap, its last row first
  std::vector<Entry> staged_;  // the same, for the area being read
};

}  // namespace areasearch

#endif  // AREASEARCH_SITE_SORTED_ROWS_H_
