#ifndef AREASEARCH_CATALOGUE_TEXT_LIST_H_
#define AREASEARCH_CATALOGUE_TEXT_LIST_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch {

// An ordered list of texts seen where they are kept: back to back in one run
// of bytes, with the end offset of each. Valid as long as what it shows.
class TextListView final {
 public:
  TextListView() = default;
  TextListView(std::string_view bytes, const std::size_t* ends, std::size_t count)
      : bytes_(bytes), ends_(ends), count_(count) {}

  std::size_t Count() const { return count_; }
  std::string_view Text(std::size_t i) const {
    std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return bytes_.substr(begin, ends_[i] - begin);
  }
  // Every text, back to back in item order: Text(i) is a part of it.
  std::string_view Bytes() const { return bytes_; }
  // The end offsets in Bytes(), one per text.
  const std::size_t* Ends() const { return ends_; }

 private:
  std::string_view bytes_;
  const std::size_t* ends_ = nullptr;
  std::size_t count_ = 0;
};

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
  operator TextListView() const { return TextListView(bytes_, ends_.data(), ends_.size()); }
  // Gives the new item's position.
  std::size_t Append(std::string_view text) {
    bytes_.append(text);
    ends_.push_back(bytes_.size());
    return ends_.size() - 1;
  }
  // Appends a text written in place: `write(to)` writes at most `most`
  // bytes from `to` on and gives the end of what it wrote. Gives the new
  // item's position.
  template <typename Write>
  std::size_t AppendWritten(std::size_t most, Write write) {
    const std::size_t begin = bytes_.size();
    bytes_.resize(begin + most);
    char* const start = bytes_.data() + begin;
    bytes_.resize(begin + static_cast<std::size_t>(write(start) - start));
    ends_.push_back(bytes_.size());
    return ends_.size() - 1;
  }
  // Empties the list but keeps its room, for a list that is filled again.
  void Clear() {
    bytes_.clear();
    ends_.clear();
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_TEXT_LIST_H_
