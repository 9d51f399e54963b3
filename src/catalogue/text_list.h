#ifndef AREASEARCH_CATALOGUE_TEXT_LIST_H_
#define AREASEARCH_CATALOGUE_TEXT_LIST_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch {

// An ordered, append-only list of texts. Equal texts stay separate items and
// nothing is ever sorted. The texts are kept back to back in one block, so a
// list costs two allocations however many texts it holds.
class TTextList final {
 public:
  std::size_t Count() const { return ends_.size(); }
  std::string_view Text(std::size_t i) const {
    std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  // Every text, back to back in item order: Text(i) is a part of it.
  std::string_view Bytes() const { return bytes_; }
  // Gives the new item's position.
  std::size_t Append(std::string_view text) {
    bytes_.append(text);
    ends_.push_back(bytes_.size());
    return ends_.size() - 1;
  }
  // Empties the list but keeps its room, for a list that is filled again.
  void Clear() {
    bytes_.clear();
    ends_.clear();
  }
  void Release() {
    std::string().swap(bytes_);
    std::vector<std::size_t>().swap(ends_);
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_TEXT_LIST_H_
