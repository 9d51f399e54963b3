/*
 * Wraps SQLite so that the first failure is kept and every later call does nothing. Database opens
 * or creates a file, runs plain SQL and reads one integer. Statement prepares SQL against a
 * Database, binds values, steps rows and reads columns, and records its failures in that
 * Database's error. A caller can chain calls and check ok() once at the end.
 */
#include "site/index/sqlite_db.h"

#include <sqlite3.h>

namespace areasearch::index {

Database::~Database() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

bool Database::OpenForReading(const std::string& path) {
  // Read-only: the program never writes the index, and the web server's account needs
  // only to read it.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // SQLite usually sets db_ even when the open fails, so the connection's message is appended
    // here, and the destructor closes that handle.
    FailWithMessage("cannot be opened");
    return false;
  }
  return true;
}

bool Database::Create(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    FailWithMessage("cannot be created");
    return false;
  }
  return true;
}

bool Database::Run(std::string_view sql) {
  // Once an error is recorded nothing more runs, so the first error stays the one reported.
  if (!ok()) return false;
  // sqlite3_exec needs a NUL-terminated string, which a string_view does not promise, so the text
  // is copied.
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    FailWithMessage("cannot be used");
    return false;
  }
  return true;
}

std::optional<std::int64_t> Database::Integer(std::string_view sql) {
  Statement statement(*this, sql);
  // Step gives false both for no row and for an error. ok() tells the two apart, so "gives no
  // value" is recorded only when SQLite reported nothing.
  if (!statement.Step()) {
    if (ok()) Fail("gives no value");
    return std::nullopt;
  }
  return statement.Integer(0);
}

void Database::Fail(std::string_view what) {
  // Only the first error is kept; later calls do not overwrite it.
  if (error_.empty()) error_ = std::string(what);
}

void Database::FailWithMessage(std::string_view what) {
  if (!error_.empty()) return;
  error_ = std::string(what);
  if (db_ != nullptr) {
    error_ += ": ";
    error_ += sqlite3_errmsg(db_);
  }
}

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
  if (!db_.ok()) return;
  // Passing the view's size lets SQL that is not NUL-terminated be prepared.
  if (sqlite3_prepare_v2(db_.handle(), sql.data(), static_cast<int>(sql.size()), &statement_,
                         nullptr) != SQLITE_OK) {
    db_.FailWithMessage("cannot be read");
    // With statement_ null, every Bind, Step and Reset does nothing.
    statement_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::Bind(int at, std::int64_t value) {
  if (statement_ != nullptr) sqlite3_bind_int64(statement_, at, value);
}

void Statement::BindNull(int at) {
  if (statement_ != nullptr) sqlite3_bind_null(statement_, at);
}

void Statement::BindText(int at, std::string_view text) {
  if (statement_ != nullptr) {
    sqlite3_bind_text64(statement_, at, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
}

void Statement::BindBlob(int at, std::string_view bytes) {
  if (statement_ == nullptr) return;
  // An empty blob is bound as one, not as NULL.
  static const char kNothing = 0;
  // An empty view's data() may be null, and a null pointer would bind NULL. The static byte gives
  // a real address, read for zero bytes.
  sqlite3_bind_blob64(statement_, at, bytes.empty() ? &kNothing : bytes.data(), bytes.size(),
                      SQLITE_STATIC);
}

bool Statement::Step() {
  if (statement_ == nullptr || !db_.ok()) return false;
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result != SQLITE_DONE) db_.FailWithMessage("cannot be read");
  return false;
}

bool Statement::Execute() {
  // Whether a row came is not checked. Reset clears the bindings for the next values, and the
  // result is whether the database is still free of errors.
  Step();
  Reset();
  return db_.ok();
}

void Statement::Reset() {
  if (statement_ == nullptr) return;
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::Integer(int column) { return sqlite3_column_int64(statement_, column); }

bool Statement::IsNull(int column) {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string_view Statement::Bytes(int column) {
  const void* data = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  // A NULL column or a zero-length value gives an empty view.
  if (data == nullptr || size <= 0) return {};
  return std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string RandomHex(std::size_t count) {
  std::string bytes(count, '\0');
  sqlite3_randomness(static_cast<int>(count), bytes.data());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // Each byte gives two digits, high half first: 0xA7 gives "a7", so the result is twice `count`
    // long.
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

}  // namespace areasearch::index
