#ifndef AREASEARCH_TOOLS_LISTING_CHARSET_H_
#define AREASEARCH_TOOLS_LISTING_CHARSET_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "webtext/code_pages.h"

namespace areasearch {

// The character set a description file or a name is read in: UTF-8, or one of the code
// pages (webtext::CodePage).
class Charset {
 public:
  static const Charset kUtf8;
  static const Charset kCp437;
  static const Charset kCp850;
  static const Charset kCp866;
  static const Charset kCp1252;

  constexpr explicit Charset(webtext::CodePage page) : page_(page) {}

  // The code page; nothing for UTF-8.
  constexpr std::optional<webtext::CodePage> page() const { return page_; }

  constexpr bool operator==(const Charset&) const = default;

 private:
  constexpr Charset() = default;

  std::optional<webtext::CodePage> page_;
};

inline constexpr Charset Charset::kUtf8{};
inline constexpr Charset Charset::kCp437{webtext::CodePage::kCp437};
inline constexpr Charset Charset::kCp850{webtext::CodePage::kCp850};
inline constexpr Charset Charset::kCp866{webtext::CodePage::kCp866};
inline constexpr Charset Charset::kCp1252{webtext::CodePage::kWindows1252};

// The character set of a name such as "UTF-8", "cp866" or "IBM437", without
// regard to letter case: a code page's name as a site file gives it, "437", "850",
// "866", "1252", or UTF-8's; nothing for a name it does not know.
std::optional<Charset> CharsetNamed(std::string_view name);

// The character that starts at `bytes[position]`, read in `charset`, and
// moves `position` past it. A byte that does not begin a well-formed UTF-8
// sequence counts as U+FFFD on its own.
char32_t NextCharacter(std::string_view bytes, std::size_t& position, Charset charset);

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
