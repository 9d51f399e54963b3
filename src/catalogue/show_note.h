#ifndef AREASEARCH_CATALOGUE_SHOW_NOTE_H_
#define AREASEARCH_CATALOGUE_SHOW_NOTE_H_

#include <string_view>

#include "platform/platform.h"

namespace areasearch {

// Tells the operator something through the platform (the server's error log).
// The note is kept to one line: control bytes, which a visitor could have put
// into the text, are written as \xNN.
void ShowNote(Platform& platform, std::string_view text);

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_SHOW_NOTE_H_
