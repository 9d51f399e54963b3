/*
 * Keeps a row's description lines either as a run of whole lines in the reader's block or copied
 * back to back into owned_ with one end offset per line. Split builds views lazily and caches them
 * until a change resets split_.
 */
#include "catalogue/listing_row.h"

#include <algorithm>

namespace areasearch {

void RowDescription::Own() {
  if (block_ == nullptr) return;
  if (begin_ != end_) {
    // Append stops keeping lines once room_ or lines_left_ runs out.
    for (std::string_view line : Split()) Append(line);
    block_ = nullptr;
  }
  split_ = false;
}

bool RowDescription::KeepsWholeRun() const {
  if (block_ == nullptr || end_ - begin_ <= lines_left_) return true;
  // Each whole line of the run ends in a carriage return.
  const char* run = block_->data() + begin_;
  const auto lines = static_cast<std::size_t>(std::count(run, run + (end_ - begin_), '\r'));
  return lines <= lines_left_;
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
  // Stops at lines_left_, so a bounded sink sees only the lines it keeps.
  for (std::size_t at = begin_; at < end_ && lines_.size() < lines_left_;) {
    const std::size_t line_end = block_->NextLineEnd(at, end_);
    lines_.emplace_back(block_->data() + at, line_end - at);
    at = block_->PastLineEnd(line_end);
  }
  return lines_;
}

}  // namespace areasearch
