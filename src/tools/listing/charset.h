#ifndef AREASEARCH_TOOLS_LISTING_CHARSET_H_
#define AREASEARCH_TOOLS_LISTING_CHARSET_H_

#include <cstddef>
#include <optional>
#include <string>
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

// Appends the character in UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// The bytes, read in `charset`, in UTF-8; nothing when a byte stands for no
// character (ill-formed UTF-8, a byte that the code page leaves undefined).
std::optional<std::string> InUtf8(std::string_view bytes, Charset charset);

// A name or a text, read in `charset`, for a message line: in UTF-8, but
// every control character (bytes 0 to 31, 127, U+0080 to U+009F, which a
// terminal may take as a command) and every byte that stands for no
// character written as \xNN of its bytes, so that the terminal shows the
// name as it is.
std::string ShownName(std::string_view name, Charset charset = Charset::kUtf8);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_CHARSET_H_
