#ifndef AREASEARCH_CATALOGUE_FILE_OBJ_H_
#define AREASEARCH_CATALOGUE_FILE_OBJ_H_

#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include "catalogue/arena.h"
#include "catalogue/text_list.h"

namespace areasearch {

// One file entry of a listing page: one table row. Complete when created; no
// operation changes it afterwards. Its texts and description lines live in
// the storage of the list that holds it, which owns them; an entry created
// without a description has an empty Desc.
struct TFileObj final {
  std::string_view LinkDir;
  std::string_view Name;
  std::string_view Date;
  std::string_view Size;
  TextListView Desc;
};

// The list of entries, which owns them and all their texts. Item i's text is
// entry i's Name.
class TFileObjList final {
 public:
  // The platform, when given, may serve a large list's storage.
  explicit TFileObjList(Platform* platform = nullptr) : storage_(platform) {}
  TFileObjList(const TFileObjList&) = delete;
  TFileObjList& operator=(const TFileObjList&) = delete;

  std::size_t Count() const { return count_; }
  const TFileObj& Object(std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  std::string_view Text(std::size_t i) const { return Object(i).Name; }

  // Appends an entry holding copies of the texts and lines, in this list's
  // own storage: nothing is shared with where they came from. Gives its
  // position.
  std::size_t Append(std::string_view link_dir, std::string_view name, std::string_view date,
                     std::string_view size, TextListView desc = TextListView()) {
    const std::string_view bytes = desc.Bytes();
    return AppendEntry(link_dir, name, date, size, bytes.size(), desc.Count(),
                       [&](char*& text, std::size_t* ends) {
                         Copy(bytes, text);
                         if (ends != nullptr) {
                           std::memcpy(ends, desc.Ends(), desc.Count() * sizeof(std::size_t));
                         }
                       });
  }
  // The same for description lines that lie anywhere, each copied as it is.
  std::size_t Append(std::string_view link_dir, std::string_view name, std::string_view date,
                     std::string_view size, const std::vector<std::string_view>& desc) {
    std::size_t bytes = 0;
    for (std::string_view line : desc) bytes += line.size();
    return AppendEntry(link_dir, name, date, size, bytes, desc.size(),
                       [&](char*& text, std::size_t* ends) {
                         const char* const first = text;
                         for (std::string_view line : desc) {
                           Copy(line, text);
                           *ends++ = static_cast<std::size_t>(text - first);
                         }
                       });
  }

  // Releases the entries, their texts and lines, and the list's storage.
  void Release() {
    std::vector<TFileObj*>().swap(chunks_);
    storage_.Release();
    count_ = 0;
  }

 private:
  // Entries live in chunks of kChunk that are filled in place and never
  // grow, so that an entry never moves and little room is left over.
  static constexpr std::size_t kChunk = 256;

  char* Store(std::size_t size) { return static_cast<char*>(storage_.Allocate(size, 1)); }

  // The four texts and the description's bytes in one piece, the line ends
  // in another; `write_lines(text, ends)` copies the description's bytes to
  // `text`, moving it on, and its `count` line ends to `ends`.
  template <typename WriteLines>
  std::size_t AppendEntry(std::string_view link_dir, std::string_view name, std::string_view date,
                          std::string_view size, std::size_t desc_bytes, std::size_t count,
                          WriteLines write_lines) {
    TFileObj entry;
    char* text = Store(link_dir.size() + name.size() + date.size() + size.size() + desc_bytes);
    entry.LinkDir = Copy(link_dir, text);
    entry.Name = Copy(name, text);
    entry.Date = Copy(date, text);
    entry.Size = Copy(size, text);
    std::size_t* ends = nullptr;
    if (count > 0) {
      ends = static_cast<std::size_t*>(
          storage_.Allocate(count * sizeof(std::size_t), alignof(std::size_t)));
    }
    const char* const lines = text;
    write_lines(text, ends);
    entry.Desc = TextListView(std::string_view(lines, desc_bytes), ends, count);
    if (count_ % kChunk == 0) {
      chunks_.reserve(chunks_.size() + 1);
      chunks_.push_back(
          static_cast<TFileObj*>(storage_.Allocate(kChunk * sizeof(TFileObj), alignof(TFileObj))));
    }
    new (chunks_.back() + count_ % kChunk) TFileObj(entry);
    return count_++;
  }
  // Copies the bytes to `to`, moves `to` past them and gives the copy.
  static std::string_view Copy(std::string_view bytes, char*& to) {
    if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    std::string_view copy(to, bytes.size());
    to += bytes.size();
    return copy;
  }

  // Each chunk lies in the storage, which never runs destructors.
  static_assert(std::is_trivially_destructible_v<TFileObj>);
  std::vector<TFileObj*> chunks_;
  Arena storage_;
  std::size_t count_ = 0;
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_FILE_OBJ_H_
