#ifndef AREASEARCH_TOOLS_LISTING_CODE_PAGES_H_
#define AREASEARCH_TOOLS_LISTING_CODE_PAGES_H_

namespace areasearch {

// Code point of byte 128 + i, for i from 0 to 127.
extern const char16_t kCp437UpperHalf[128];
extern const char16_t kCp850UpperHalf[128];
extern const char16_t kCp866UpperHalf[128];
extern const char16_t kCp1252UpperHalf[128];

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_CODE_PAGES_H_
