#ifndef AREASEARCH_TOOLS_LISTING_AREA_DESCRIPTIONS_H_
#define AREASEARCH_TOOLS_LISTING_AREA_DESCRIPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "tools/listing/charset.h"
#include "tools/listing/description_file.h"

namespace areasearch {

// The most bytes a description file may hold. The descriptions of the
// largest areas take a few megabytes; a larger file is refused before it is
// read, so that no file can take the memory of the run.
inline constexpr std::uint64_t kDescriptionFileLimit = std::uint64_t{64} << 20;

// A description file of the directory that is not read, and why ("leads
// outside the directory", "is not a regular file").
struct RefusedFile {
  std::string path;
  std::string reason;
};

// The descriptions of a directory's files, as they were found and read.
struct AreaDescriptions {
  // The description file; nothing when the directory has none.
  std::optional<std::string> path;
  // Why it could not be read; empty when it was.
  FileProblem problem;
  DescriptionFormat format = DescriptionFormat::kFilesBbs;
  std::vector<FileDescription> entries;
  // FILES.BBS lines that begin with blanks and the name of a file.
  std::vector<IndentedName> indented_names;
  // The given character set, else UTF-8 when every name and description is
  // valid UTF-8, else CP437.
  Charset charset = Charset::kUtf8;
  // When `charset` is a code page: the lines of the file that hold valid UTF-8 sequences of
  // characters outside ASCII (an editor of today added them), with the first such sequence
  // of each; the page shows those bytes as characters of the code page.
  struct Utf8Line {
    std::size_t line_number = 0;
    std::string sequence;
  };
  std::vector<Utf8Line> utf8_lines;
  // The description files of the directory that were left out, and those
  // that were refused.
  std::vector<std::string> left_out_files;
  std::vector<RefusedFile> refused_files;
};

// Reads the file `given`, else the FILES.BBS or DESCRIPT.ION among the
// directory's `entries` (any letter case; a FILES.BBS before a DESCRIPT.ION,
// and of several spellings the first in byte order), in the format that its
// name says. A description file of the directory (given or found) must be a
// regular file inside it, symlinks resolved: one that is not is refused (a
// found one with a warning, and the next one is taken; a given one cannot
// be read), so that nothing of a file elsewhere reaches the page or the
// messages. A file of more than kDescriptionFileLimit bytes cannot be read.
AreaDescriptions ReadAreaDescriptions(std::string_view directory,
                                      const std::vector<DirectoryEntry>& entries,
                                      const std::optional<std::string>& given,
                                      std::optional<Charset> charset);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_AREA_DESCRIPTIONS_H_
