#include "site/term_finder.h"

#include <cstdint>
#include <cstring>

#include "text/byte_scan.h"
#include "text/vector_avx2.h"
#include "text/vector_level.h"

namespace areasearch {

TermFinder::TermFinder(std::string_view pattern)
    : pattern_(pattern),
      border_(pattern.size(), 0),
      wide_(BestVectorLevel() == VectorLevel::kAvx2) {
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

namespace {

// The first position at or after `from` of a byte equal to `a` or `b`, or text.size().
std::size_t FindEither(std::string_view text, std::size_t from, char a, char b) {
  using namespace scan;
  const char* data = text.data();
  while (from + kWidth <= text.size()) {
    const Vector v = Load(data + from);
    const std::uint32_t bits = EqualBits(v, a) | EqualBits(v, b);
    if (bits != 0) return from + static_cast<std::size_t>(__builtin_ctz(bits));
    from += kWidth;
  }
  while (from < text.size() && text[from] != a && text[from] != b) ++from;
  return from;
}

#ifdef AREASEARCH_X86_64
// FindPair 32 positions at a time, while 32 positions and the gap after them lie in the text:
// sets `found` and gives the first position of a pair, or gives the first position not
// looked at.
AREASEARCH_AVX2 std::size_t FindPairAvx2(std::string_view text, std::size_t from, char a, char b,
                                         std::size_t gap, char c, char d, bool& found) {
  using V = avx2::Vector;
  const V va = V::Splat(a);
  const V vb = V::Splat(b);
  const V vc = V::Splat(c);
  const V vd = V::Splat(d);
  for (; from + gap + V::kWidth <= text.size(); from += V::kWidth) {
    const V v = V::Load(text.data() + from);
    const V w = V::Load(text.data() + from + gap);
    const std::uint32_t bits = (((v == va) | (v == vb)) & ((w == vc) | (w == vd))).TopBits();
    if (bits != 0) {
      found = true;
      return from + static_cast<std::size_t>(__builtin_ctz(bits));
    }
  }
  found = false;
  return from;
}
#endif

// The first position p at or after `from` where text[p] is `a` or `b` and text[p + gap] is
// `c` or `d`, or text.size() where there is none. `wide`: AVX2 may be used.
std::size_t FindPair(std::string_view text, std::size_t from, char a, char b, std::size_t gap,
                     char c, char d, bool wide) {
  using namespace scan;
  const char* data = text.data();
#ifdef AREASEARCH_X86_64
  if (wide) {
    bool found = false;
    from = FindPairAvx2(text, from, a, b, gap, c, d, found);
    if (found) return from;
  }
#else
  (void)wide;
#endif
  const auto pairs = [&](std::size_t at) {
    const Vector v = Load(data + at);
    const Vector w = Load(data + at + gap);
    return (EqualBits(v, a) | EqualBits(v, b)) & (EqualBits(w, c) | EqualBits(w, d));
  };
  while (from + gap + kWidth <= text.size()) {
    const std::uint32_t bits = pairs(from);
    if (bits != 0) return from + static_cast<std::size_t>(__builtin_ctz(bits));
    from += kWidth;
  }
  // The last positions in one vector that ends at the text's end, where the text is long
  // enough: its bits before `from` were looked at already.
  if (from + gap < text.size() && gap + kWidth <= text.size()) {
    const std::size_t at = text.size() - gap - kWidth;
    const std::uint32_t bits = pairs(at) >> (from - at);
    return bits != 0 ? from + static_cast<std::size_t>(__builtin_ctz(bits)) : text.size();
  }
  for (; from + gap < text.size(); ++from) {
    const char x = text[from];
    const char y = text[from + gap];
    if ((x == a || x == b) && (y == c || y == d)) return from;
  }
  return text.size();
}

char UpperOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

std::size_t TermFinder::FindCaseBlind(std::string_view text, std::size_t from) const {
  const std::size_t m = pattern_.size();
  const char first = pattern_[0];
  const char upper = UpperOf(first);
  const char last = pattern_[m - 1];
  const char last_upper = UpperOf(last);
  std::size_t matched = 0;
  std::size_t i = from;
  while (i < text.size()) {
    if (matched == 0) {
      // An occurrence starts with the first byte and ends with the last one.
      i = m == 1 ? FindEither(text, i, first, upper)
                 : FindPair(text, i, first, upper, m - 1, last, last_upper, wide_);
      if (i == text.size()) return std::string_view::npos;
    }
    const char c = text[i];
    matched = Step(matched, c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    ++i;
    if (matched == m) return i - m;
  }
  return std::string_view::npos;
}

}  // namespace areasearch
