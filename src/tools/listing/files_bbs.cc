// The FILES.BBS reader, as such files are found in file areas: written by
// hand or by BBS software, with headers, comments and continuation lines.
#include <string_view>

#include "tools/listing/description_file.h"
#include "webtext/ascii.h"

namespace areasearch {
namespace {

// The bytes a DOS or Windows file name may begin with; "-", "=", "*", ";",
// "#" and the rest begin the comments and headers of such files.
bool BeginsAsFileName(unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
      (byte >= '0' && byte <= '9')) {
    return true;
  }
  static constexpr std::string_view kOthers = "_!$%&'(){}@^~`";
  return kOthers.find(static_cast<char>(byte)) != std::string_view::npos;
}

void AddLine(FileDescription& entry, std::string_view text) {
  entry.lines.emplace_back(TrimBlanks(text));
}

void DropEmptyLastLines(FileDescription& entry) {
  while (!entry.lines.empty() && entry.lines.back().empty()) entry.lines.pop_back();
}

}  // namespace

std::vector<FileDescription> ParseFilesBbs(std::string_view bytes, const NamesAFile& names_a_file,
                                           std::vector<IndentedName>* indented_names) {
  std::vector<FileDescription> entries;
  bool open = false;  // whether a continuation line belongs to the last entry
  std::size_t number = 0;
  for (std::string_view line : DescriptionLines(bytes)) {
    ++number;
    if (TrimBlanks(line).empty()) {
      open = false;
      continue;
    }
    if (webtext::IsSpaceOrTab(line[0]) || line[0] == '|') {
      std::string_view text = TrimBlanks(line);
      if (text[0] == '|' || text[0] == '+') text.remove_prefix(1);
      if (indented_names != nullptr) {
        const std::string_view first_word = SplitName(TrimBlanks(text)).name;
        if (!first_word.empty() && names_a_file(first_word)) {
          indented_names->push_back(
              IndentedName{std::string(first_word), number,
                           open ? std::optional<std::size_t>(entries.size() - 1) : std::nullopt});
        }
      }
      if (!open) continue;  // the indented part of a header
      AddLine(entries.back(), text);
      continue;
    }
    const NamedLine named = SplitName(line);
    const bool quoted = line[0] == '"';
    if (named.name.empty() || !(names_a_file(named.name) || quoted ||
                                BeginsAsFileName(static_cast<unsigned char>(line[0])))) {
      open = false;
      continue;
    }
    if (open) DropEmptyLastLines(entries.back());
    FileDescription entry;
    entry.name = named.name;
    entry.line_number = number;
    entry.quoted = quoted;
    const std::string_view text = TrimBlanks(named.rest);
    if (!text.empty()) AddLine(entry, text);
    entries.push_back(std::move(entry));
    open = true;
  }
  if (!entries.empty()) DropEmptyLastLines(entries.back());
  return entries;
}

}  // namespace areasearch
