// The DESCRIPT.ION reader, as 4DOS, 4NT, Take Command and file managers such
// as Total Commander write it.
#include <string_view>

#include "tools/listing/description_file.h"

namespace areasearch {
namespace {

// What ends a description of several lines; "\n" (a backslash and an "n")
// stands between its lines.
constexpr std::string_view kManyLinesEnd = "\x04\xC2";
constexpr std::string_view kLineBreak = "\\n";

}  // namespace

std::vector<FileDescription> ParseDescriptIon(std::string_view bytes) {
  std::vector<FileDescription> entries;
  std::size_t number = 0;
  for (std::string_view line : DescriptionLines(bytes)) {
    ++number;
    const NamedLine named = SplitName(line);
    if (named.name.empty() || TrimBlanks(named.name).empty()) continue;
    FileDescription entry;
    entry.name = named.name;
    entry.line_number = number;
    entry.quoted = line[0] == '"';
    std::string_view text = TrimBlanks(named.rest);
    const bool many_lines = text.size() >= kManyLinesEnd.size() &&
                            text.substr(text.size() - kManyLinesEnd.size()) == kManyLinesEnd;
    if (many_lines) {
      text.remove_suffix(kManyLinesEnd.size());
      for (;;) {
        const std::size_t cut = text.find(kLineBreak);
        entry.lines.emplace_back(TrimBlanks(text.substr(0, cut)));
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + kLineBreak.size());
      }
      while (!entry.lines.empty() && entry.lines.back().empty()) entry.lines.pop_back();
    } else if (!text.empty()) {
      entry.lines.emplace_back(text);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace areasearch
