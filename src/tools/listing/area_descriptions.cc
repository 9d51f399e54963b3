#include "tools/listing/area_descriptions.h"

#include <algorithm>

#include "tools/listing/file_names.h"
#include "webtext/utf8.h"

namespace areasearch {
namespace {

constexpr std::string_view kDescriptionFiles[] = {"files.bbs", "descript.ion"};

// Whether the names and texts are UTF-8 (the bytes that end a DESCRIPT.ION
// entry of several lines are not part of its text).
bool DescriptionsAreUtf8(const std::vector<FileDescription>& descriptions) {
  for (const FileDescription& description : descriptions) {
    if (!webtext::IsUtf8(description.name)) return false;
    for (const std::string& line : description.lines) {
      if (!webtext::IsUtf8(line)) return false;
    }
  }
  return true;
}

// The first character outside ASCII of a line that reads as UTF-8 written by an editor of
// today: valid UTF-8 as a whole, with characters outside ASCII, all of them below U+3000.
// Text in a code page seldom is: its bytes above 127 seldom all pair up as UTF-8 does, and
// where they do (CP866 letters make three-byte sequences), they spell characters from U+3000
// up (CJK), which such a line would not hold.
std::optional<std::string_view> WrittenInUtf8(std::string_view line) {
  if (!webtext::IsUtf8(line)) return std::nullopt;
  std::optional<std::string_view> first;
  for (std::size_t at = 0; at < line.size();) {
    char32_t code;
    const std::size_t length = webtext::DecodeUtf8(line, at, code);
    if (length == 1) {
      ++at;
      continue;
    }
    // Three bytes from 0xE3 on spell U+3000 and above; four bytes spell U+10000 and above.
    if (length == 4 || (length == 3 && static_cast<unsigned char>(line[at]) >= 0xE3)) {
      return std::nullopt;
    }
    if (!first) first = line.substr(at, length);
    at += length;
  }
  return first;
}

// The entry's name when `path` names an entry of `directory` itself.
std::optional<std::string_view> NameInDirectory(std::string_view directory, std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos || path.substr(0, slash) != directory) return std::nullopt;
  return path.substr(slash + 1);
}

}  // namespace

AreaDescriptions ReadAreaDescriptions(std::string_view directory,
                                      const std::vector<DirectoryEntry>& entries,
                                      const std::optional<std::string>& given,
                                      std::optional<Charset> charset) {
  AreaDescriptions found;
  found.path = given;
  for (std::string_view wanted : kDescriptionFiles) {
    std::vector<const DirectoryEntry*> named;
    for (const DirectoryEntry& entry : entries) {
      if (FoldedName(entry.name) == wanted) named.push_back(&entry);
    }
    std::sort(named.begin(), named.end(),
              [](const DirectoryEntry* a, const DirectoryEntry* b) { return a->name < b->name; });
    for (const DirectoryEntry* entry : named) {
      std::string path = std::string(directory) + "/" + entry->name;
      if (!IsFileOfDirectory(*entry)) {
        if (given) continue;
        found.refused_files.push_back(RefusedFile{
            std::move(path), entry->kind == EntryKind::kRegularFile ? "leads outside the directory"
                                                                    : "is not a regular file"});
      } else if (!found.path) {
        found.path = std::move(path);
      } else if (!given) {
        found.left_out_files.push_back(std::move(path));
      }
    }
  }
  if (charset) found.charset = *charset;
  if (!found.path) return found;

  std::string bytes;
  const std::optional<std::string_view> own_name = NameInDirectory(directory, *found.path);
  found.problem = own_name ? ReadFileOfDirectory(directory, *own_name, kDescriptionFileLimit, bytes)
                           : ReadWholeFile(*found.path, kDescriptionFileLimit, bytes);
  if (!found.problem.empty()) return found;
  std::vector<std::string_view> file_names;
  for (const DirectoryEntry& entry : entries) {
    if (IsFileOfDirectory(entry)) file_names.push_back(entry.name);
  }
  const FileNames names(std::move(file_names));
  // Before the character set is known, a name that is not UTF-8 is read in
  // CP437, the set it then turns out to be in.
  const NamesAFile names_a_file = [&](std::string_view name) {
    const Charset name_charset =
        charset ? *charset : (webtext::IsUtf8(name) ? Charset::kUtf8 : Charset::kCp437);
    return names.Find(name, name_charset).has_value();
  };
  found.format = FormatOfFile(*found.path);
  found.entries = found.format == DescriptionFormat::kDescriptIon
                      ? ParseDescriptIon(bytes)
                      : ParseFilesBbs(bytes, names_a_file, &found.indented_names);
  if (!charset) {
    found.charset = DescriptionsAreUtf8(found.entries) ? Charset::kUtf8 : Charset::kCp437;
  }
  if (found.charset != Charset::kUtf8) {
    const std::vector<std::string_view> lines = DescriptionLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (const std::optional<std::string_view> sequence = WrittenInUtf8(lines[i])) {
        found.utf8_lines.push_back({i + 1, std::string(*sequence)});
      }
    }
  }
  return found;
}

}  // namespace areasearch
