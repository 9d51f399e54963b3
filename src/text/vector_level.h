#ifndef AREASEARCH_TEXT_VECTOR_LEVEL_H_
#define AREASEARCH_TEXT_VECTOR_LEVEL_H_

// Vector code is written for x86-64 with GCC or Clang only; everywhere else
// the portable code runs.
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#define AREASEARCH_X86_64 1
#endif

namespace areasearch {

// The widths of vector instructions the hot loops can use; every level gives
// the same results.
enum class VectorLevel { kPortable, kSse2, kAvx2 };

// Whether this CPU runs `level`.
bool VectorLevelAvailable(VectorLevel level);
// The widest level this CPU runs, found once.
VectorLevel BestVectorLevel();

}  // namespace areasearch

#endif  // AREASEARCH_TEXT_VECTOR_LEVEL_H_
