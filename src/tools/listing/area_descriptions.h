#ifndef AREASEARCH_TOOLS_LISTING_AREA_DESCRIPTIONS_H_
#define AREASEARCH_TOOLS_LISTING_AREA_DESCRIPTIONS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "tools/listing/charset.h"
#include "tools/listing/description_file.h"

namespace areasearch {

// The descriptions of a directory's files, as they were found and read.
struct AreaDescriptions {
  // The description file; nothing when the directory has none.
  std::optional<std::string> path;
  // Why it could not be read; empty when it was.
  FileProblem problem;
  std::vector<FileDescription> entries;
  // The given character set, else UTF-8 when every description is valid
  // UTF-8, else CP437.
  Charset charset = Charset::kUtf8;
  // The description files of the directory that were left out.
  std::vector<std::string> left_out_files;
};

// Reads the file `given`, else the FILES.BBS or DESCRIPT.ION among the
// directory's `entries` (any letter case; a FILES.BBS before a DESCRIPT.ION,
// and of several spellings the first in byte order), in the format that its
// name says.
AreaDescriptions ReadAreaDescriptions(std::string_view directory,
                                      const std::vector<DirectoryEntry>& entries,
                                      const std::optional<std::string>& given,
                                      std::optional<Charset> charset);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_AREA_DESCRIPTIONS_H_
