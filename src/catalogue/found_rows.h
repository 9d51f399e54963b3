#ifndef AREASEARCH_CATALOGUE_FOUND_ROWS_H_
#define AREASEARCH_CATALOGUE_FOUND_ROWS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/arena.h"
#include "catalogue/text_list.h"
#include "platform/platform.h"

namespace areasearch {

// The rows a search found, kept as compactly as the results page allows
// until it is written: the page counts them before its first row, so every
// one is held to the end of the reading. Each row is one record of its
// Name, Date and Size and its description lines, each line already followed
// by the CR LF that ends it on the page, back to back in an arena. The
// lines hold no carriage return, as the reader gives them (one ends a line).
class FoundRows final {
 public:
  // The platform, when given, may serve a large answer's storage.
  explicit FoundRows(Platform* platform = nullptr) : storage_(platform) {}
  FoundRows(const FoundRows&) = delete;
  FoundRows& operator=(const FoundRows&) = delete;

  // One row as it was kept: `lines` is its description, every line followed
  // by CR LF.
  struct Row {
    std::string_view name;
    std::string_view date;
    std::string_view size;
    std::string_view lines;
  };

  std::size_t Count() const { return count_; }

  void Append(std::string_view name, std::string_view date, std::string_view size,
              TextListView desc) {
    const std::size_t count = desc.Count();
    char* to = Start(name, date, size, desc.Bytes().size() + 2 * count);
    for (std::size_t i = 0; i < count; ++i) PutLine(desc.Text(i), to);
  }
  void Append(std::string_view name, std::string_view date, std::string_view size,
              const std::vector<std::string_view>& desc) {
    std::size_t bytes = 2 * desc.size();
    for (std::string_view line : desc) bytes += line.size();
    char* to = Start(name, date, size, bytes);
    // Lines that follow each other with CR LF between them, as most lines
    // as read do, go in one copy with their line ends.
    for (std::size_t first = 0; first < desc.size();) {
      std::size_t last = first;
      while (last + 1 < desc.size() && EndsAtCrLfBefore(desc[last], desc[last + 1])) ++last;
      const char* const begin = desc[first].data();
      const char* const end = desc[last].data() + desc[last].size();
      PutLine(std::string_view(begin, static_cast<std::size_t>(end - begin)), to);
      first = last + 1;
    }
  }

  // Calls `visit(row)` for every row, in the order they were appended, while
  // `visit` returns true.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const auto& [begin, end] : runs_) {
      for (const char* at = begin; at < end;) {
        std::uint32_t sizes[kSizes];
        std::memcpy(sizes, at, sizeof sizes);
        at += sizeof sizes;
        Row row;
        row.name = Take(at, sizes[0]);
        row.date = Take(at, sizes[1]);
        row.size = Take(at, sizes[2]);
        row.lines = Take(at, sizes[3]);
        if (!visit(row)) return;
      }
    }
  }

  // Releases the rows and their storage.
  void Release() {
    std::vector<std::pair<const char*, const char*>>().swap(runs_);
    storage_.Release();
    count_ = 0;
  }

 private:
  static constexpr std::size_t kSizes = 4;

  // Makes the record of one row, writes its sizes and its three texts, and
  // gives where its `lines_size` bytes of lines go.
  char* Start(std::string_view name, std::string_view date, std::string_view size,
              std::size_t lines_size) {
    const std::uint32_t sizes[kSizes] = {Size32(name.size()), Size32(date.size()),
                                         Size32(size.size()), Size32(lines_size)};
    const std::size_t record = sizeof sizes + name.size() + date.size() + size.size() + lines_size;
    // Room in the list of runs first, so that a failure to make it loses no
    // record.
    runs_.reserve(runs_.size() + 1);
    char* to = static_cast<char*>(storage_.Allocate(record, 1));
    // Records that follow each other in the arena's block form one run.
    if (runs_.empty() || runs_.back().second != to) runs_.emplace_back(to, to);
    runs_.back().second = to + record;
    ++count_;
    std::memcpy(to, sizes, sizeof sizes);
    to += sizeof sizes;
    Put(name, to);
    Put(date, to);
    Put(size, to);
    return to;
  }
  static void Put(std::string_view bytes, char*& to) {
    if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    to += bytes.size();
  }
  static void PutLine(std::string_view line, char*& to) {
    Put(line, to);
    to[0] = '\r';
    to[1] = '\n';
    to += 2;
  }
  // Whether `next` starts right after `line` and a CR LF that follows it.
  static bool EndsAtCrLfBefore(std::string_view line, std::string_view next) {
    const char* const end = line.data() + line.size();
    return line.data() != nullptr && next.data() == end + 2 && end[0] == '\r' && end[1] == '\n';
  }
  static std::string_view Take(const char*& at, std::uint32_t size) {
    const std::string_view bytes(at, size);
    at += size;
    return bytes;
  }
  // A row's texts come from one listing line or a few, each held whole by
  // the reader, so they fit in 32 bits; a longer one is refused as the
  // arena refuses a room it cannot make.
  static std::uint32_t Size32(std::size_t size) {
    if (size > UINT32_MAX) throw std::bad_alloc();
    return static_cast<std::uint32_t>(size);
  }

  std::vector<std::pair<const char*, const char*>> runs_;
  Arena storage_;
  std::size_t count_ = 0;
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_FOUND_ROWS_H_
