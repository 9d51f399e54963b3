#ifndef AREASEARCH_TOOLS_LISTING_AREA_ROWS_H_
#define AREASEARCH_TOOLS_LISTING_AREA_ROWS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "tools/listing/charset.h"
#include "tools/listing/description_file.h"
#include "tools/listing/listing_page.h"

namespace areasearch {

// The order of the rows: as the description file lists them (then the files
// it does not describe, by name), by name (letters A to Z without regard to
// case, then byte order), or newest first (then by name).
enum class RowOrder { kListed, kName, kDate };

// "listed", "name" or "date"; nothing for any other text.
std::optional<RowOrder> RowOrderNamed(std::string_view name);

struct AreaSettings {
  Charset description_charset = Charset::kUtf8;
  RowOrder order = RowOrder::kListed;
  // The description file as warnings name it.
  std::string descriptions_label;
  // Names that are never listed (the description file, the page), compared
  // without regard to A-Z case.
  std::vector<std::string> left_out;
};

struct AreaRows {
  std::vector<ListedFile> files;
  // One line each, for the operator: a described file that is missing, a
  // file described twice.
  std::vector<std::string> warnings;
};

// The rows of the regular files among `entries`, each with the description
// whose name matches its own: exactly when one does, else without regard to
// A-Z case. A file without a description gets a row with an empty one; a
// file whose name begins with "." gets a row only when it is described. A
// description of a subdirectory (or anything else that is no regular file)
// is passed over without a word.
AreaRows BuildAreaRows(const std::vector<DirectoryEntry>& entries,
                       const std::vector<FileDescription>& descriptions,
                       const AreaSettings& settings);

// The day of the entry's last change as YYYY-MM-DD: its local day, or its
// day in UTC when the system could not give the local one. Never empty, and
// never holding a blank or a "/", so the search takes it whole.
std::string PageDate(const DirectoryEntry& entry);

// A name for a message line: bytes below 32 and 127 written as \xNN.
std::string ShownName(std::string_view name);

// The bytes with A-Z lowered, for comparing names without regard to case.
std::string FoldedName(std::string_view name);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_AREA_ROWS_H_
