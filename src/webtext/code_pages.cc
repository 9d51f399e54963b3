#include "webtext/code_pages.h"

#include "webtext/ascii.h"
#include "webtext/code_page_tables.h"
#include "webtext/utf8.h"

namespace areasearch::webtext {
namespace {}  // namespace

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
  return kUpperHalfWindows1252;
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t code;
    const std::size_t length = DecodeUtf8(bytes, i, code);
    if (length == 1) return false;
    i += length;
  }
  return true;
}

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

void AppendAsUtf8(std::string_view bytes, CodePage page, std::string& out) {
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
      AppendUtf8(upper[byte - 128], out);
    }
  }
}

}  // namespace areasearch::webtext
