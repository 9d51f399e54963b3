#ifndef AREASEARCH_WEBTEXT_CODE_PAGES_H_
#define AREASEARCH_WEBTEXT_CODE_PAGES_H_

#include <optional>
#include <string>
#include <string_view>

namespace areasearch::webtext {

// The single-byte code pages an old listing page or description file may be written in.
// The tables behind them are generated at build time from Python's codecs.
enum class CodePage { kWindows1252, kCp437, kCp850, kCp866 };

// The code page of a site file's `charset` value, letter case ignored: "windows-1252",
// "CP437", "CP850", "CP866"; "ISO-8859-1" is read as windows-1252, as browsers read it.
// Nothing for any other name.
std::optional<CodePage> CodePageNamed(std::string_view name);

// The code point of byte 128 + i in `page`, for i from 0 to 127. Bytes 0 to 127 are ASCII in
// every one of them. A byte that a code page leaves undefined (in windows-1252: 0x81, 0x8D,
// 0x8F, 0x90, 0x9D) maps to U+FFFD.
const char16_t* UpperHalf(CodePage page);

// Appends `bytes` to `out` as UTF-8: as they are where the whole of them is well-formed
// UTF-8, else every byte read in `page`.
void AppendAsUtf8(std::string_view bytes, CodePage page, std::string& out);

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_CODE_PAGES_H_
