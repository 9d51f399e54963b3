#ifndef AREASEARCH_WEBTEXT_REFERENCE_TABLE_H_
#define AREASEARCH_WEBTEXT_REFERENCE_TABLE_H_

#include <cstddef>
#include <string_view>

// HTML's named character references, generated at build time (named_references.cc in the
// build directory), sorted by name as bytes. A name either ends in ";" or is one of the
// old names that also work without it.
namespace areasearch::webtext {

struct NamedReference {
  std::string_view name;   // without the "&"
  std::string_view value;  // UTF-8
};

extern const NamedReference kNamedReferences[];
extern const std::size_t kNamedReferenceCount;
extern const std::size_t kLongestReferenceName;

}  // namespace areasearch::webtext

#endif  // AREASEARCH_WEBTEXT_REFERENCE_TABLE_H_
