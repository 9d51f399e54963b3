#ifndef AREASEARCH_TOOLS_LISTING_DESCRIPTION_FILE_H_
#define AREASEARCH_TOOLS_LISTING_DESCRIPTION_FILE_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch {

// One file's description as a description file gives it: raw bytes, in the
// file's own character set.
struct FileDescription {
  std::string name;                // as written, without quotes
  std::vector<std::string> lines;  // blanks at both ends dropped; no empty last line
  std::size_t line_number = 0;     // where the entry starts, from 1
  bool quoted = false;             // whether the name was in double quotes
};

// A FILES.BBS line that begins with blanks (or "|") and whose first word
// names a file of the directory: it is read as more of the entry above it,
// or passed over when no entry is open, though its writer may have meant it
// to describe that file.
struct IndentedName {
  std::string name;  // the first word, as written
  std::size_t line_number = 0;
  // The entry the line was added to (an index into the entries); nothing
  // when the line was passed over.
  std::optional<std::size_t> entry;
};

// The two formats that file areas keep beside their files.
enum class DescriptionFormat { kFilesBbs, kDescriptIon };

// DESCRIPT.ION for a file named so (any letter case, any directory before
// it), FILES.BBS for every other name.
DescriptionFormat FormatOfFile(std::string_view path);

// The lines of a description file: each ends at a line feed, with a carriage
// return before it dropped (at a carriage return in a file that holds no line
// feed at all); a byte 26 ends the data, as it did on DOS. A UTF-8 byte order
// mark at the start is dropped.
std::vector<std::string_view> DescriptionLines(std::string_view bytes);

// The line without the blanks and tabs at both ends.
std::string_view TrimBlanks(std::string_view line);

// A line's leading file name and the rest of the line after it. The name is
// in double quotes when the line begins with one (it may then hold blanks;
// without a closing quote it runs to the end of the line), else it runs up to
// the first blank or tab.
struct NamedLine {
  std::string_view name;
  std::string_view rest;
};
NamedLine SplitName(std::string_view line);

// Tells whether a name (compared without regard to A-Z case) is a file of
// the directory.
using NamesAFile = std::function<bool(std::string_view name)>;

// FILES.BBS: a file name (in double quotes when it holds blanks), blanks and
// the description. A line that begins with blanks, or with "|", continues the
// entry above it (a "|" or "+" after the blanks is dropped). Every other line
// begins an entry when its first word names a file of the directory or
// begins as a file name does (a letter, a digit or one of "_!$%&'(){}@^~`");
// otherwise (a "-", "=", "*", ";", "#", a box-drawing byte above 127 ...) it
// is a comment or a header, and an empty line, a comment or a header ends the
// entry above it.
// The lines that begin with blanks and a file's name go to `indented_names`
// when it is given.
std::vector<FileDescription> ParseFilesBbs(std::string_view bytes, const NamesAFile& names_a_file,
                                           std::vector<IndentedName>* indented_names = nullptr);

// DESCRIPT.ION: a name, or a name in double quotes when it holds blanks, then
// a blank and the description. A description that ends with the bytes 4 and
// 194 holds several lines, with the two bytes "\n" between them.
std::vector<FileDescription> ParseDescriptIon(std::string_view bytes);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_DESCRIPTION_FILE_H_
