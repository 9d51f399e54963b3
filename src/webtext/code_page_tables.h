#ifndef AREASEARCH_WEBTEXT_CODE_PAGE_TABLES_H_
#define AREASEARCH_WEBTEXT_CODE_PAGE_TABLES_H_

// The upper halves of the code pages, generated at build time (code_page_tables.cc in the
// build directory): the code point of byte 128 + i.
namespace areasearch::webtext {

extern const char16_t kUpperHalfWindows1252[128];
extern const char16_t kUpperHalfCp437[128];
extern const char16_t kUpperHalfCp850[128];
extern const char16_t kUpperHalfCp866[128];

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_CODE_PAGE_TABLES_H_
