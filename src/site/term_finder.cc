#include "site/term_finder.h"

#include <cstring>

namespace areasearch {

TermFinder::TermFinder(std::string_view pattern) : pattern_(pattern), border_(pattern.size(), 0) {
  std::size_t k = 0;
  for (std::size_t i = 1; i < pattern_.size(); ++i) {
    while (k != 0 && pattern_[i] != pattern_[k]) k = border_[k - 1];
    if (pattern_[i] == pattern_[k]) ++k;
    border_[i] = k;
  }
}

std::size_t TermFinder::Find(std::string_view text, std::size_t from) const {
  const std::size_t m = pattern_.size();
  const char first = pattern_[0];
  std::size_t matched = 0;
  std::size_t i = from;
  while (i < text.size()) {
    if (matched == 0) {
      // Nothing matched: the next byte that can start an occurrence, at memchr's speed.
      const void* at = std::memchr(text.data() + i, first, text.size() - i);
      if (at == nullptr) return std::string_view::npos;
      i = static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
    }
    matched = Step(matched, text[i]);
    ++i;
    if (matched == m) return i - m;
  }
  return std::string_view::npos;
}

}  // namespace areasearch
