#ifndef AREASEARCH_TOOLS_LISTING_AREA_ROWS_H_
#define AREASEARCH_TOOLS_LISTING_AREA_ROWS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "tools/listing/charset.h"
#include "tools/listing/description_file.h"
#include "tools/listing/file_names.h"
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
  // The directory and the description file as warnings name them.
  std::string directory_label;
  std::string descriptions_label;
  // The description file's format: the advice on a line that names no file
  // differs.
  DescriptionFormat format = DescriptionFormat::kFilesBbs;
  // Names that are never listed (the description file, the page), compared
  // without regard to A-Z case.
  std::vector<std::string> left_out;
};

// A row without description text: its file's name as the messages show it,
// and the description file's line that describes it without text, 0 when no
// line describes it.
struct UndescribedRow {
  std::string name;
  std::size_t line_number = 0;
};

struct AreaRows {
  std::vector<ListedFile> files;
  // One line each, for the operator: an entry that is refused, then by line
  // of the description file a described file that is missing, a file
  // described twice, a line that begins with blanks and the name of a file
  // without a description.
  std::vector<std::string> warnings;
  // The rows whose description holds no text, in page order: no search
  // finds them, since a search looks only at descriptions.
  std::vector<UndescribedRow> undescribed;
};

// The rows of the regular files among `entries`, each with the description
// whose name stands for its own (see FileNames::Find), the name read in the
// descriptions' character set where its bytes meet no file. A file without
// a description gets a row with an empty one; a file whose name begins with
// "." gets a row only when it is described. An entry that is no regular
// file, or that leads outside the directory, gets no row, and a warning
// unless it is a subdirectory (which DESCRIPT.ION describes too); a
// description of one is passed over without a word, so that nothing of
// such an entry reaches the page or the messages.
AreaRows BuildAreaRows(const std::vector<DirectoryEntry>& entries,
                       const std::vector<FileDescription>& descriptions,
                       const AreaSettings& settings,
                       const std::vector<IndentedName>& indented_names = {});

// The day of the entry's last change as YYYY-MM-DD: its local day, or its
// day in UTC when the system could not give the local one. Never empty, and
// never holding a blank or a "/", so the search takes it whole.
std::string PageDate(const DirectoryEntry& entry);

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_LISTING_AREA_ROWS_H_
