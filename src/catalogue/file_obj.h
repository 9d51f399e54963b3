#ifndef AREASEARCH_CATALOGUE_FILE_OBJ_H_
#define AREASEARCH_CATALOGUE_FILE_OBJ_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/text_list.h"

namespace areasearch {

// One file entry of a listing page: one table row. Complete when created; no
// operation changes it afterwards. An entry created without a description has
// an empty Desc. The list is taken over as it is: pass a copy (which holds
// no room left over from growing) to keep the entry small.
class TFileObj final {
 public:
  TFileObj(std::string_view link_dir, std::string_view name, std::string_view date,
           std::string_view size, TTextList desc = TTextList())
      : LinkDir(link_dir), Name(name), Date(date), Size(size), Desc(std::move(desc)) {}

  std::string LinkDir;
  std::string Name;
  std::string Date;
  std::string Size;
  // Owned by this entry alone; copies of the entry get copies of it.
  TTextList Desc;
};

// The list of entries, which owns them. Item i's text is entry i's Name.
class TFileObjList final {
 public:
  TFileObjList() = default;
  TFileObjList(const TFileObjList&) = delete;
  TFileObjList& operator=(const TFileObjList&) = delete;

  std::size_t Count() const { return count_; }
  const TFileObj& Object(std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  std::string_view Text(std::size_t i) const { return Object(i).Name; }

  // The list owns the entry from now on; gives its position.
  std::size_t Append(TFileObj&& entry) { return Emplace(std::move(entry)); }
  template <typename... Fields>
  std::size_t Append(Fields&&... fields) {
    return Emplace(std::forward<Fields>(fields)...);
  }

  // Releases the entries in ascending position order, each with its Desc.
  void Release() {
    // A vector destroys its elements from the first to the last.
    for (std::vector<TFileObj>& chunk : chunks_) std::vector<TFileObj>().swap(chunk);
    std::vector<std::vector<TFileObj>>().swap(chunks_);
    count_ = 0;
  }

 private:
  // Entries live in chunks of kChunk that are filled in place and never
  // grow, so that an entry never moves and little room is left over.
  static constexpr std::size_t kChunk = 256;

  template <typename... Fields>
  std::size_t Emplace(Fields&&... fields) {
    if (count_ % kChunk == 0) chunks_.emplace_back().reserve(kChunk);
    chunks_.back().emplace_back(std::forward<Fields>(fields)...);
    return count_++;
  }

  std::vector<std::vector<TFileObj>> chunks_;
  std::size_t count_ = 0;
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_FILE_OBJ_H_
