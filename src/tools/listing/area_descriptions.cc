#include "tools/listing/area_descriptions.h"

#include <algorithm>

#include "tools/listing/area_rows.h"

namespace areasearch {
namespace {

constexpr std::string_view kDescriptionFiles[] = {"files.bbs", "descript.ion"};

// Whether the descriptions' texts are UTF-8 (the bytes that end a
// DESCRIPT.ION entry of several lines are not part of its text).
bool DescriptionsAreUtf8(const std::vector<FileDescription>& descriptions) {
  for (const FileDescription& description : descriptions) {
    for (const std::string& line : description.lines) {
      if (!IsValidUtf8(line)) return false;
    }
  }
  return true;
}

}  // namespace

AreaDescriptions ReadAreaDescriptions(std::string_view directory,
                                      const std::vector<DirectoryEntry>& entries,
                                      const std::optional<std::string>& given,
                                      std::optional<Charset> charset) {
  AreaDescriptions found;
  found.path = given;
  for (std::string_view wanted : kDescriptionFiles) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : entries) {
      if (entry.is_regular_file && FoldedName(entry.name) == wanted) names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      std::string path = std::string(directory) + "/" + name;
      if (!found.path) {
        found.path = std::move(path);
      } else if (!given) {
        found.left_out_files.push_back(std::move(path));
      }
    }
  }
  if (charset) found.charset = *charset;
  if (!found.path) return found;

  std::string bytes;
  found.problem = ReadWholeFile(*found.path, bytes);
  if (!found.problem.empty()) return found;
  // A name in the file is matched against the directory's without regard to case.
  std::vector<std::string> folded_names;
  for (const DirectoryEntry& entry : entries) {
    if (entry.is_regular_file) folded_names.push_back(FoldedName(entry.name));
  }
  std::sort(folded_names.begin(), folded_names.end());
  const NamesAFile names_a_file = [&](std::string_view name) {
    return std::binary_search(folded_names.begin(), folded_names.end(), FoldedName(name));
  };
  found.entries = FormatOfFile(*found.path) == DescriptionFormat::kDescriptIon
                      ? ParseDescriptIon(bytes)
                      : ParseFilesBbs(bytes, names_a_file);
  if (!charset)
    found.charset = DescriptionsAreUtf8(found.entries) ? Charset::kUtf8 : Charset::kCp437;
  return found;
}

}  // namespace areasearch
