#ifndef AREASEARCH_TOOLS_LISTING_FILE_NAMES_H_
#define AREASEARCH_TOOLS_LISTING_FILE_NAMES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/listing/charset.h"

namespace areasearch {

// The names of a directory's files, looked up by a name as a description
// file writes it. Such files were written on systems that ignore letter
// case, often in a DOS code page, while the files may have been saved under
// their names in UTF-8.
class FileNames final {
 public:
  // The names must outlive the object; a file is found by its index.
  explicit FileNames(std::vector<std::string_view> names);

  // The file that `name` stands for: by its own bytes, else (where they
  // differ) by the same name read in `charset` and written in UTF-8; in each
  // case the file of exactly that name, else the first of those that differ
  // from it in the case of A to Z only. Nothing when no file has the name.
  std::optional<std::size_t> Find(std::string_view name, Charset charset) const;

 private:
  std::optional<std::size_t> FindSpelled(std::string_view name) const;

  std::vector<std::string_view> names_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_folded_name_;
};

// The bytes with A-Z lowered, for comparing names without regard to case.
std::string FoldedName(std::string_view name);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_FILE_NAMES_H_
