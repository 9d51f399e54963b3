#ifndef AREASEARCH_TOOLS_INDEX_SITE_INDEXING_H_
#define AREASEARCH_TOOLS_INDEX_SITE_INDEXING_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace areasearch {

// How far an index run is: shown on a terminal while it runs.
struct IndexProgress {
  std::size_t area = 0;  // 1-based: the area being read
  std::size_t areas = 0;
  std::size_t rows = 0;  // the rows read so far, of every area
};

// What an index run did.
struct IndexRunResult {
  int exit_code = 0;               // 0: every area indexed; 1: some left out; 2: no index written
  std::vector<std::string> notes;  // for standard error, in order
  std::string summary;             // for standard output: what was written
};

// Reads the site file at `site_path` and every area's listing through site search's own
// reader and row texts (through `platform`), and writes the index the site file's `index`
// setting names: a new file beside it, renamed over it when whole. An area whose listing is
// missing, cannot be read, or changed while it was read (its device, inode, size or
// modification time differ after the read) is left out, with a note. `progress`, when
// given, is called after each area and every few thousand rows.
IndexRunResult IndexSite(Platform& platform, std::string_view site_path,
                         const std::function<void(const IndexProgress&)>& progress);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_INDEX_SITE_INDEXING_H_
