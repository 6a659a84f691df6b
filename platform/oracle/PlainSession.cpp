// A session on another program's SQLite file: plain SQL, no dialect, auto-commit.
#include <sqlite3.h>

#include <cstdio>

#include "Database.h"
#include "DateTime.h"
#include "Tokenizer.h"

namespace oracle {

namespace {

// Reads the message of the connection's latest error, so it must be called before another SQLite
// call replaces it. The code is 0 because these errors have no ORA number.
[[noreturn]] void Fail(sqlite3* db, const std::string& context) {
  const std::string text = db ? sqlite3_errmsg(db) : "out of memory";
  throw Error(0, "[" + context + "] " + text);
}

// The type is the one stored in this row, since SQLite lets it differ from row to row within a
// column. Text and blobs are copied with their length, so embedded zero bytes survive.
Value ReadValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return Value::FromInteger(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
      return Value::FromNumber(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
      return Value::FromText(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                         static_cast<size_t>(sqlite3_column_bytes(st, i))));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
      return Value::FromBlob(std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))));
    }
    default:
      return Value::Null();
  }
}

void BindPlain(sqlite3_stmt* st, int i, const Value& v) {
  switch (v.type) {
    case ValueType::Null:
      sqlite3_bind_null(st, i);
      return;
    case ValueType::Integer:
      sqlite3_bind_int64(st, i, v.integer);
      return;
    case ValueType::Number:
      sqlite3_bind_double(st, i, v.number);
      return;
    case ValueType::Date: {
      // SQLite has no date type, so a date is written as text, for example 2024-03-05 07:08:09.
      // The fixed width makes text order equal date order. Reading it back with ReadValue gives
      // text, not a date.
      const dt::Civil c = dt::ToCivil(v.date);
      char t[32];
      std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
      // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because t is gone when
      // this function returns.
      sqlite3_bind_text(st, i, t, -1, SQLITE_TRANSIENT);
      return;
    }
    case ValueType::Text:
      sqlite3_bind_text(st, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      return;
    case ValueType::Blob:
      sqlite3_bind_blob(st, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      return;
  }
}

// Owns the statement and finalizes it, but does not own the connection. Rows are fetched one at a
// time, and a row's values are valid until the next call of Next.
class PlainRows final : public Cursor {
 public:
  PlainRows(sqlite3* db, sqlite3_stmt* st, std::string name) : db_(db), st_(st), name_(std::move(name)) {
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
      Column c;
      c.name = sqlite3_column_name(st, i);
      columns_.push_back(c);
    }
    row_.resize(static_cast<size_t>(n));
  }
  ~PlainRows() override { sqlite3_finalize(st_); }
  const std::vector<Column>& Columns() const override { return columns_; }
  bool Next() override {
    // The query starts running with the first call, so its runtime errors appear here and not in
    // Execute. Stepping again after the end would start the query over.
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) Fail(db_, name_);
    for (size_t i = 0; i < row_.size(); ++i) row_[i] = ReadValue(st_, static_cast<int>(i));
    return true;
  }
 private:
  const Value& Cell(size_t column) const override { return row_.at(column); }

  sqlite3* db_;
  sqlite3_stmt* st_;
  std::string name_;
  std::vector<Column> columns_;
  std::vector<Value> row_;
};

class PlainSession final : public ISession {
 public:
  PlainSession(std::string name, const std::string& file) : name_(std::move(name)) {
    // Without the CREATE flag a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      // SQLite usually returns a handle even when opening fails. The message is copied before the
      // handle is closed, and it is closed here because the destructor does not run when a
      // constructor throws.
      const std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw Error(0, "[" + name_ + "] " + file + ": " + text);
    }
    // Waits up to 10 seconds for a lock held by another program before a statement fails as busy.
    sqlite3_busy_timeout(db_, 10000);
  }
  // The v2 close lets the connection live on until its last statement is finalized, so a cursor
  // may outlast the session.
  ~PlainSession() override { sqlite3_close_v2(db_); }

  using ISession::Execute;
  std::unique_ptr<Cursor> Execute(std::string_view sql, std::vector<Bind>& binds) override {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) Fail(db_, name_);
    if (!st) return nullptr;  // only blanks or a comment
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
      const char* p = sqlite3_bind_parameter_name(st, i);
      // Drops the marker before comparing, so :id becomes ID. A parameter with no matching bind
      // stays NULL.
      const std::string name = p && *p ? UpperAscii(p + 1) : std::string();
      for (const Bind& b : binds)
        if (UpperAscii(b.name) == name) BindPlain(st, i, b.value);
    }
    // A statement with columns is handed over unstepped, and the cursor becomes its owner. The
    // others run to completion below.
    if (sqlite3_column_count(st) > 0) return std::make_unique<PlainRows>(db_, st, name_);
    const int rc = sqlite3_step(st);
    // Finalized before the result is checked, so a failed statement is released as well; the error
    // message stays on the connection for Fail.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(db_, name_);
    rows_ = sqlite3_changes64(db_);
    return nullptr;
  }
  int64_t RowsAffected() const override { return rows_; }
  void StartTransaction() override { Exec("BEGIN"); }
  void Commit() override { Exec("COMMIT"); }
  void Rollback() override { Exec("ROLLBACK"); }
  // SQLite turns auto-commit off between BEGIN and the matching COMMIT or ROLLBACK.
  bool InTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }
  std::string UserName() const override { return ""; }
  bool Connected() const override { return db_ != nullptr; }

 private:
  // Transactions do not nest: a second BEGIN, or a COMMIT without one, is an SQLite error and
  // throws.
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db_, name_);
  }
  std::string name_;
  sqlite3* db_ = nullptr;
  int64_t rows_ = 0;
};

}  // namespace

std::unique_ptr<ISession> OpenPlainSession(const std::string& name, const std::string& file) {
  return std::make_unique<PlainSession>(name, file);
}

}  // namespace oracle
