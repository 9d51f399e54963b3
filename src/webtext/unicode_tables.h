#ifndef AREASEARCH_WEBTEXT_UNICODE_TABLES_H_
#define AREASEARCH_WEBTEXT_UNICODE_TABLES_H_

#include <cstdint>

#include "webtext/fold.h"

// The folding tables, generated from the Unicode Character Database (unicode_tables.cc in the
// build directory). Each code point has one 32-bit entry, found through kFoldIndex by blocks
// of 64 code points:
//   bits 0-15   where its folded form starts in kFoldPool
//   bits 16-20  how many code points its folded form has; 0: it folds to itself
//   bits 21-28  its canonical combining class
//   bit 29      it is White_Space
//   bit 30      it is a Latin or Greek letter
//   bit 31      it is a combining mark dropped after a Latin or Greek letter
// Hangul syllables are decomposed by their algorithm, not by the tables.
namespace areasearch::webtext {

extern const std::uint16_t kFoldIndex[];
extern const std::uint32_t kFoldBlocks[];
extern const char32_t kFoldPool[];

inline constexpr std::uint32_t kFoldWhiteSpace = 1u << 29;
inline constexpr std::uint32_t kFoldLatinGreek = 1u << 30;
inline constexpr std::uint32_t kFoldDroppedMark = 1u << 31;

inline std::uint32_t FoldEntry(char32_t code) {
  return kFoldBlocks[static_cast<std::uint32_t>(kFoldIndex[code >> 6]) * 64 + (code & 63)];
}
inline std::uint32_t FoldStart(std::uint32_t entry) { return entry & 0xFFFF; }
inline std::uint32_t FoldLength(std::uint32_t entry) { return (entry >> 16) & 31; }
inline std::uint32_t CombiningClass(std::uint32_t entry) { return (entry >> 21) & 255; }

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_UNICODE_TABLES_H_
