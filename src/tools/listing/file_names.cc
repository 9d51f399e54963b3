/*
 * Maps a directory's file names to their indexes so that lookups ignore A-Z case. A lookup tries
 * the name's own bytes first and then its UTF-8 form in the given code page.
 */
#include "tools/listing/file_names.h"

namespace areasearch {

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return folded;
}

FileNames::FileNames(std::vector<std::string_view> names) : names_(std::move(names)) {
  by_folded_name_.reserve(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // Names that fold alike share one list, in the order given, so FindSpelled's fallback is the
    // first of them.
    by_folded_name_[FoldedName(names_[i])].push_back(i);
  }
}

std::optional<std::size_t> FileNames::FindSpelled(std::string_view name) const {
  const auto found = by_folded_name_.find(FoldedName(name));
  if (found == by_folded_name_.end()) return std::nullopt;
  for (std::size_t file : found->second) {
    if (names_[file] == name) return file;
  }
  return found->second.front();
}

std::optional<std::size_t> FileNames::Find(std::string_view name, Charset charset) const {
  if (std::optional<std::size_t> file = FindSpelled(name)) return file;
  if (charset == Charset::kUtf8) return std::nullopt;
  const std::optional<std::string> in_utf8 = InUtf8(name, charset);
  // When the UTF-8 form equals the bytes, as for plain ASCII, a second lookup could find nothing
  // new.
  if (!in_utf8 || *in_utf8 == name) return std::nullopt;
  return FindSpelled(*in_utf8);
}

}  // namespace areasearch
