#include "catalogue/listing_row.h"

namespace areasearch {

void RowDescription::Own() {
  if (block_ == nullptr) return;
  if (begin_ != end_) {
    for (std::string_view line : Split()) Append(line);
    block_ = nullptr;
  }
  split_ = false;
}

const std::vector<std::string_view>& RowDescription::Split() const {
  if (split_) return lines_;
  split_ = true;
  lines_.clear();
  if (block_ == nullptr) {
    std::size_t begin = 0;
    for (std::size_t end : owned_ends_) {
      lines_.emplace_back(owned_.data() + begin, end - begin);
      begin = end;
    }
    return lines_;
  }
  for (std::size_t at = begin_; at < end_ && lines_.size() < lines_left_;) {
    const std::size_t line_end = block_->NextLineEnd(at, end_);
    lines_.emplace_back(block_->data() + at, line_end - at);
    at = block_->PastLineEnd(line_end);
  }
  return lines_;
}

}  // namespace areasearch
