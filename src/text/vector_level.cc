/*
 * Reports which vector levels this CPU runs: the CPU is asked about AVX2 only once, and the widest
 * available level is chosen once for BestVectorLevel. Off x86-64, only the portable level is
 * reported.
 */
#include "text/vector_level.h"

namespace areasearch {

bool VectorLevelAvailable(VectorLevel level) {
  switch (level) {
    case VectorLevel::kPortable:
      return true;
#ifdef AREASEARCH_X86_64
    case VectorLevel::kSse2:
      // SSE2 is part of every x86-64 CPU.
      return true;
    case VectorLevel::kAvx2: {
      static const bool has = __builtin_cpu_supports("avx2") != 0;
      return has;
    }
#endif
    default:
      return false;
  }
}

VectorLevel BestVectorLevel() {
  static const VectorLevel best = VectorLevelAvailable(VectorLevel::kAvx2) ? VectorLevel::kAvx2
                                  : VectorLevelAvailable(VectorLevel::kSse2)
                                      ? VectorLevel::kSse2
                                      : VectorLevel::kPortable;
  return best;
}

}  // namespace areasearch
