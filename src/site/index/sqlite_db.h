#ifndef AREASEARCH_SITE_INDEX_SQLITE_DB_H_
#define AREASEARCH_SITE_INDEX_SQLITE_DB_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace areasearch::index {

// One SQLite database connection, closed with the object. Every call records the first
// error it meets (error()), and a call after an error does nothing: a caller checks once,
// at the end of what it does.
class Database final {
 public:
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Opens the file at `path` (its bytes as named, no URI) for reading only, or for
  // writing, creating it where it is not there.
  bool OpenForReading(const std::string& path);
  bool Create(const std::string& path);
  // Runs statements that take no values and give no rows.
  bool Run(std::string_view sql);
  // The one integer a statement gives (a PRAGMA); nothing on an error or no row.
  std::optional<std::int64_t> Integer(std::string_view sql);

  sqlite3* handle() { return db_; }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Records an error of SQLite's (the connection's message) or of the caller's own.
  void Fail(std::string_view what);
  void FailWithMessage(std::string_view what);

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
};

// One prepared statement of a Database. Values are bound by 1-based position; texts and
// blobs are bound as bytes without copies and must outlive the next Step.
class Statement final {
 public:
  Statement(Database& db, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  void Bind(int at, std::int64_t value);
  void BindNull(int at);
  void BindText(int at, std::string_view text);
  void BindBlob(int at, std::string_view bytes);
  // Steps to the next row: true when there is one; false at the end or on an error
  // (then db.ok() is false).
  bool Step();
  // Runs a statement that gives no row, then resets it for the next values.
  bool Execute();
  void Reset();

  std::int64_t Integer(int column);
  bool IsNull(int column);
  // The bytes of a text or blob column, valid until the next Step or Reset.
  std::string_view Bytes(int column);

 private:
  Database& db_;
  sqlite3_stmt* statement_ = nullptr;
};

// `count` random bytes as hexadecimal digits, from SQLite's own generator.
std::string RandomHex(std::size_t count);

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_SQLITE_DB_H_
