/*
 * Maps code page names to the build-time upper-half tables and converts bytes of a legacy code
 * page to UTF-8, leaving text that is already UTF-8 as it is.
 */
#include "webtext/code_pages.h"

#include "webtext/ascii.h"
#include "webtext/code_page_tables.h"
#include "webtext/utf8.h"

namespace areasearch::webtext {

// Names compare without case, so "CP437" and "IBM437" both give kCp437; "iso-8859-1" is served by
// the Windows-1252 table, and an unknown name gives nullopt.
std::optional<CodePage> CodePageNamed(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    CodePage page;
  } kNames[] = {
      {"windows-1252", CodePage::kWindows1252},
      {"cp1252", CodePage::kWindows1252},
      {"iso-8859-1", CodePage::kWindows1252},
      {"cp437", CodePage::kCp437},
      {"ibm437", CodePage::kCp437},
      {"cp850", CodePage::kCp850},
      {"ibm850", CodePage::kCp850},
      {"cp866", CodePage::kCp866},
      {"ibm866", CodePage::kCp866},
  };
  for (const auto& known : kNames) {
    if (SameWithoutCase(name, known.name)) return known.page;
  }
  return std::nullopt;
}

const char16_t* UpperHalf(CodePage page) {
  switch (page) {
    case CodePage::kCp437:
      return kUpperHalfCp437;
    case CodePage::kCp850:
      return kUpperHalfCp850;
    case CodePage::kCp866:
      return kUpperHalfCp866;
    case CodePage::kWindows1252:
      break;
  }
  // kWindows1252, and any value outside the listed cases, use the Windows-1252 table.
  return kUpperHalfWindows1252;
}

void AppendAsUtf8(std::string_view bytes, CodePage page, std::string& out) {
  // The test covers the whole input: one invalid sequence sends every high byte through the table,
  // including those of valid sequences.
  if (IsUtf8(bytes)) {
    out.append(bytes);
    return;
  }
  const char16_t* upper = UpperHalf(page);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      // Bytes 128 to 255 index the table at byte - 128; bytes below 128 are copied.
      AppendUtf8(upper[byte - 128], out);
    }
  }
}

}  // namespace areasearch::webtext
