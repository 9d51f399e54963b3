#ifndef AREASEARCH_TOOLS_SITE_FILE_READING_H_
#define AREASEARCH_TOOLS_SITE_FILE_READING_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "site/site_file.h"

namespace areasearch {

// A site file as a tool reads it: every error, each as one line "PATH:LINE: what is wrong"
// (line 0 for a file that cannot be read).
struct ToolSiteFile {
  SiteFileReading reading;
  std::vector<std::string> error_lines;
};

inline ToolSiteFile ReadToolSiteFile(std::string_view path) {
  ToolSiteFile file;
  std::string bytes;
  // A site file is small: a thousand areas fit in a megabyte many times over.
  const FileProblem problem = ReadWholeFile(path, std::uint64_t{1} << 20, bytes);
  if (!problem.empty()) {
    file.reading.errors.push_back({0, "cannot be read: " + problem});
  } else {
    file.reading = ReadSiteFile(bytes, true);
  }
  for (const SiteFileError& error : file.reading.errors) {
    file.error_lines.push_back(std::string(path) + ":" + std::to_string(error.line) + ": " +
                               error.message);
  }
  return file;
}

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_SITE_FILE_READING_H_
