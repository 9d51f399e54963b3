#ifndef AREASEARCH_CATALOGUE_FILE_OBJ_H_
#define AREASEARCH_CATALOGUE_FILE_OBJ_H_

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue/text_list.h"

namespace areasearch {

// One file entry of a listing page: one table row. Complete when created; no
// operation changes it afterwards. An entry created without a description has
// an empty Desc.
class TFileObj final {
 public:
  TFileObj(std::string_view link_dir, std::string_view name, std::string_view date,
           std::string_view size, TTextList desc = TTextList())
      : LinkDir(link_dir), Name(name), Date(date), Size(size), Desc(std::move(desc)) {
    Desc.Compact();
  }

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

  std::size_t Count() const { return entries_.size(); }
  const TFileObj& Object(std::size_t i) const { return entries_[i]; }
  std::string_view Text(std::size_t i) const { return entries_[i].Name; }

  // The list owns the entry from now on; gives its position.
  std::size_t Append(TFileObj&& entry) {
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
  }
  template <typename... Fields>
  std::size_t Append(Fields&&... fields) {
    entries_.emplace_back(std::forward<Fields>(fields)...);
    return entries_.size() - 1;
  }

  // Releases the entries in ascending position order, each with its Desc.
  void Release() {
    while (!entries_.empty()) entries_.pop_front();
    std::deque<TFileObj>().swap(entries_);
  }

 private:
  // A deque, so that growing never copies the entries already held.
  std::deque<TFileObj> entries_;
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_FILE_OBJ_H_
