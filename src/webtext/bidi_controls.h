#ifndef AREASEARCH_WEBTEXT_BIDI_CONTROLS_H_
#define AREASEARCH_WEBTEXT_BIDI_CONTROLS_H_

#include <algorithm>
#include <cstddef>

namespace areasearch::webtext {

// The characters of Unicode's Bidi_Control property in ascending order (the marks LRM, RLM
// and ALM, the embeddings, overrides and isolates and their ends), generated from the
// Unicode Character Database (bidi_controls.cc in the build directory).
extern const char32_t kBidiControls[];
extern const std::size_t kBidiControlCount;

inline bool IsBidiControl(char32_t code) {
  return std::binary_search(kBidiControls, kBidiControls + kBidiControlCount, code);
}

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_BIDI_CONTROLS_H_
