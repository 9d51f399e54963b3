#ifndef AREASEARCH_SITE_INDEX_INDEX_FORMAT_H_
#define AREASEARCH_SITE_INDEX_INDEX_FORMAT_H_

#include <cstdint>
#include <string_view>

namespace areasearch::index {

// An index file is an SQLite database whose header says what it is: PRAGMA application_id
// is kApplicationId ("ASIX") and PRAGMA user_version is kFormatVersion. A file with other
// values is refused, as is one whose meta table names another program version (its row
// texts and folding could differ).
inline constexpr std::int64_t kApplicationId = 0x41534958;
inline constexpr std::int64_t kFormatVersion = 3;

// The tables, in the order they are made. Every text of a listing is kept as a blob: its
// bytes as the program shows them, never converted.
inline constexpr std::string_view kSchema = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value BLOB NOT NULL) WITHOUT ROWID;
CREATE TABLE areas(
  id TEXT PRIMARY KEY,
  number INTEGER NOT NULL,
  listing BLOB NOT NULL,
  charset INTEGER NOT NULL,
  dates INTEGER NOT NULL,
  device INTEGER NOT NULL,
  inode INTEGER NOT NULL,
  size INTEGER NOT NULL,
  modified_seconds INTEGER NOT NULL,
  modified_nanoseconds INTEGER NOT NULL,
  hash INTEGER NOT NULL,
  first_row INTEGER NOT NULL,
  row_count INTEGER NOT NULL,
  first_block INTEGER NOT NULL,
  block_count INTEGER NOT NULL,
  head BLOB NOT NULL
) WITHOUT ROWID;
CREATE TABLE rows(
  row INTEGER PRIMARY KEY,
  area INTEGER NOT NULL,
  target BLOB NOT NULL,
  name BLOB NOT NULL,
  date BLOB NOT NULL,
  size BLOB NOT NULL,
  description BLOB NOT NULL,
  day INTEGER
);
CREATE TABLE blocks(
  block INTEGER PRIMARY KEY,
  first_row INTEGER NOT NULL,
  row_count INTEGER NOT NULL,
  ends BLOB NOT NULL,
  days BLOB NOT NULL,
  text BLOB NOT NULL
);
CREATE TABLE postings(
  gram INTEGER NOT NULL,
  segment INTEGER NOT NULL,
  blocks BLOB NOT NULL,
  PRIMARY KEY(gram, segment)
) WITHOUT ROWID;
CREATE TABLE gram_counts(gram INTEGER PRIMARY KEY, blocks INTEGER NOT NULL);
)sql";

// Made after the rows are in: finding an area's rows from a day on.
inline constexpr std::string_view kDayIndex = "CREATE INDEX rows_by_day ON rows(area, day);";

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_INDEX_FORMAT_H_
