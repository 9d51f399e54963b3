#ifndef AREASEARCH_TOOLS_LISTING_CHARSET_H_
#define AREASEARCH_TOOLS_LISTING_CHARSET_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace areasearch {

// The character sets that description files are found in.
enum class Charset { kUtf8, kCp437, kCp850, kCp866, kCp1252 };

// The character set of a name such as "UTF-8", "cp866" or "IBM437", without
// regard to letter case; nothing for a name it does not know.
std::optional<Charset> CharsetNamed(std::string_view name);

// True when the bytes are well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF. Plain ASCII is.
bool IsValidUtf8(std::string_view bytes);

// The character that starts at `bytes[position]`, read in `charset`, and
// moves `position` past it. A byte that does not begin a well-formed UTF-8
// sequence counts as U+FFFD on its own.
char32_t NextCharacter(std::string_view bytes, std::size_t& position, Charset charset);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_CHARSET_H_
