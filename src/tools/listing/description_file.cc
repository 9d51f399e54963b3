/*
 * Gives both description-file readers their shared steps: choosing the format from a file's name,
 * cutting the bytes into lines, trimming blanks and taking a line's leading name. DescriptionLines
 * runs first, and the readers then cut each line with SplitName and TrimBlanks; every view
 * returned points into the caller's bytes, which must outlive it.
 */
#include "tools/listing/description_file.h"

#include "text/text_file.h"

namespace areasearch {

DescriptionFormat FormatOfFile(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  constexpr std::string_view kDescriptIon = "descript.ion";
  // A name of any other length cannot be descript.ion, so it is FILES.BBS before any byte is
  // compared.
  if (name.size() != kDescriptIon.size()) return DescriptionFormat::kFilesBbs;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // Only A-Z is lowered, by adding 32 ('D', 68, becomes 'd', 100); every other byte must match
    // as it is.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != kDescriptIon[i]) return DescriptionFormat::kFilesBbs;
  }
  return DescriptionFormat::kDescriptIon;
}

std::string_view TrimBlanks(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  // A line of blanks alone, or an empty line, gives an empty view.
  if (first == std::string_view::npos) return {};
  // A non-blank byte was found, so find_last_not_of cannot fail: for " ab " first is 1, last is 2,
  // length 2.
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

NamedLine SplitName(std::string_view line) {
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return {line.substr(1), {}};
    return {line.substr(1, close - 1), line.substr(close + 1)};
  }
  const std::size_t end = line.find_first_of(" \t");
  if (end == std::string_view::npos) return {line, {}};
  return {line.substr(0, end), line.substr(end)};
}

std::vector<std::string_view> DescriptionLines(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
  // The same end marker as the program's text files, as on DOS.
  bytes = bytes.substr(0, bytes.find(TTextFile::kEndMarker));
  // A file without a single line feed was written with CR line ends alone.
  const char line_end = bytes.find('\n') == std::string_view::npos ? '\r' : '\n';
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find(line_end);
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A last line without a line end is still kept, and a file that ends with its line end gives
    // no empty last line, since the loop stops when no bytes are left.
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace areasearch
