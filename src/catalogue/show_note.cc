/*
 * Hands operator notes to the platform after escaping their control bytes.
 */
#include "catalogue/show_note.h"

#include "text/text.h"

namespace areasearch {

void ShowNote(Platform& platform, std::string_view text) {
  platform.ShowNote(EscapeControlBytes(text));
}

}  // namespace areasearch
