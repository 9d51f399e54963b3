#include "site/index/text_search.h"

#include <string.h>

#include <bit>
#include <cstdint>

#include "text/vector_avx2.h"
#include "text/vector_level.h"
#include "text/vector_sse2.h"

namespace areasearch::index {
namespace {

std::size_t FindPortable(std::string_view text, std::size_t from, std::string_view pattern) {
  if (from > text.size() || text.size() - from < pattern.size()) return std::string_view::npos;
  const void* found =
      memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
  return found == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

#ifdef AREASEARCH_X86_64

// Where the vector search has compared more bytes than it passed over, and than a few
// lengths of the pattern, a text made to match the pattern's ends everywhere is searched on
// by memmem, whose time is linear.
constexpr std::size_t kComparedPatterns = 4;

// Looks from `from` for as long as a vector fits past the pattern's last byte, and while it
// compares no more than it passes over (kComparedPatterns); sets `from` to where it stopped.
// The pattern has two bytes or more; where its first, second and last bytes stand, the rest
// is compared.
#define AREASEARCH_FIND_KERNEL                                                                     \
  std::size_t Find(std::string_view text, std::size_t& from, std::string_view pattern) {           \
    const std::size_t m = pattern.size();                                                          \
    const V first = V::Splat(pattern[0]);                                                          \
    const V second = V::Splat(pattern[1]);                                                         \
    const V last = V::Splat(pattern[m - 1]);                                                       \
    const char* bytes = text.data();                                                               \
    std::size_t at = from;                                                                         \
    std::size_t compared = 0;                                                                      \
    for (; at + m - 1 + V::kWidth <= text.size(); at += V::kWidth) {                               \
      std::uint32_t hits = ((V::Load(bytes + at) == first) & (V::Load(bytes + at + 1) == second) & \
                            (V::Load(bytes + at + m - 1) == last))                                 \
                               .TopBits();                                                         \
      while (hits != 0) {                                                                          \
        const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(hits));           \
        if (m <= 3 || memcmp(bytes + start + 2, pattern.data() + 2, m - 3) == 0) return start;     \
        compared += m;                                                                             \
        if (compared > at - from + kComparedPatterns * m) {                                        \
          from = at; /* memmem looks again from this vector on */                                  \
          return std::string_view::npos;                                                           \
        }                                                                                          \
        hits &= hits - 1;                                                                          \
      }                                                                                            \
    }                                                                                              \
    from = at;                                                                                     \
    return std::string_view::npos;                                                                 \
  }

namespace sse2_kernel {
using V = sse2::Vector;
AREASEARCH_FIND_KERNEL
}  // namespace sse2_kernel

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2_kernel {
using V = avx2::Vector;
AREASEARCH_FIND_KERNEL
}  // namespace avx2_kernel
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#undef AREASEARCH_FIND_KERNEL

#endif  // AREASEARCH_X86_64

}  // namespace

std::size_t FindBytes(std::string_view text, std::size_t from, std::string_view pattern) {
  if (pattern.size() == 1) {
    if (from >= text.size()) return std::string_view::npos;
    const void* found = memchr(text.data() + from, pattern[0], text.size() - from);
    return found == nullptr
               ? std::string_view::npos
               : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
  }
#ifdef AREASEARCH_X86_64
  static const VectorLevel level = BestVectorLevel();
  if (from < text.size()) {
    const std::size_t found = level == VectorLevel::kAvx2 ? avx2_kernel::Find(text, from, pattern)
                                                          : sse2_kernel::Find(text, from, pattern);
    if (found != std::string_view::npos) return found;
  }
#endif
  return FindPortable(text, from, pattern);
}

}  // namespace areasearch::index
