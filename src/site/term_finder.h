#ifndef AREASEARCH_SITE_TERM_FINDER_H_
#define AREASEARCH_SITE_TERM_FINDER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch {

// Finds one pattern in texts in time linear in the text, whatever both hold (the
// Knuth-Morris-Pratt table of the pattern; where nothing of the pattern is matched yet the
// search goes straight to the next byte that starts it). The pattern must not be empty and
// is copied.
class TermFinder final {
 public:
  explicit TermFinder(std::string_view pattern);

  std::size_t size() const { return pattern_.size(); }

  // Where the first occurrence of the pattern in `text` at or after `from` starts; npos
  // when there is none.
  std::size_t Find(std::string_view text, std::size_t from = 0) const;

  // Whether the pattern, which must then be lower case, occurs in `text` with A to Z of the
  // text taken as a to z. Where nothing is matched yet, the search goes in vectors to the
  // next byte that may start an occurrence.
  bool HoldsCaseBlind(std::string_view text) const {
    return FindCaseBlind(text) != std::string_view::npos;
  }

  // Whether the pattern holds `a` followed by `b`.
  bool HoldsPair(char a, char b) const {
    for (std::size_t i = 0; i + 1 < pattern_.size(); ++i) {
      if (pattern_[i] == a && pattern_[i + 1] == b) return true;
    }
    return false;
  }

  // Where the first occurrence at or after `from` starts, found as HoldsCaseBlind finds it;
  // npos when there is none.
  std::size_t FindCaseBlind(std::string_view text, std::size_t from = 0) const;

  // Calls found(start) for every occurrence in `text` that ends at or after `fresh` (so
  // that a text that repeats the end of the one before is not reported twice), in order.
  // Overlapping occurrences are each reported.
  template <class Found>
  void ForEach(std::string_view text, std::size_t fresh, Found found) const {
    const std::size_t m = pattern_.size();
    std::size_t from = fresh + 1 > m ? fresh + 1 - m : 0;
    std::size_t matched = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
      matched = Step(matched, text[i]);
      if (matched == m) {
        found(i + 1 - m);
        matched = border_[m - 1];
      }
    }
  }

  // A search that takes its text piece by piece, A to Z of the text taken as a to z: the
  // pattern must then be lower case.
  class CaseBlindStream final {
   public:
    explicit CaseBlindStream(const TermFinder& finder) : finder_(finder) {}
    // Takes one byte; returns true when an occurrence ends with it.
    bool Take(char c) {
      const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
      matched_ = finder_.Step(matched_, lower);
      if (matched_ != finder_.size()) return false;
      matched_ = finder_.border_[matched_ - 1];
      return true;
    }
    void Reset() { matched_ = 0; }

   private:
    const TermFinder& finder_;
    std::size_t matched_ = 0;
  };

 private:
  // The length matched after `c`, given `matched` bytes of the pattern matched before it.
  std::size_t Step(std::size_t matched, char c) const {
    while (matched != 0 && pattern_[matched] != c) matched = border_[matched - 1];
    return pattern_[matched] == c ? matched + 1 : 0;
  }

  std::string pattern_;
  // border_[k]: the length of the longest proper prefix of pattern_[0, k] that is also its
  // suffix.
  std::vector<std::size_t> border_;
  bool wide_;  // whether the case-blind search may use AVX2
};

}  // namespace areasearch

#endif  // AREASEARCH_SITE_TERM_FINDER_H_
