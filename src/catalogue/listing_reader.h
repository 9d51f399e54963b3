#ifndef AREASEARCH_CATALOGUE_LISTING_READER_H_
#define AREASEARCH_CATALOGUE_LISTING_READER_H_

#include <string>
#include <string_view>

#include "catalogue/file_obj.h"
#include "text/text_io.h"

namespace areasearch {

// The four texts of a row, as SplitRowText cuts them from
// target + " " + date + " " + size.
struct RowTexts {
  std::string_view LinkDir;
  std::string_view Name;
  std::string_view Date;
  std::string_view Size;
};
RowTexts SplitRowText(std::string_view joined);

// Leaves out "<", ">" and the bytes 127 to 255, then trims bytes 0 to 32 at
// both ends; in place.
void StripMarkup(std::string& text);

// Reads the listing page at `path` into `list`, one entry per row, in page
// order. Gives true when the list then holds at least one entry. Input and
// output failures end the run through `io`.
bool LoadAllFiles(TextIo& io, TTextFile& listing_file, TFileObjList& list, std::string_view path);

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_LISTING_READER_H_
