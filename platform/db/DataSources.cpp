#include "DataSources.h"

#include <sqlite3.h>

#include <map>
#include <mutex>

#include "../oracle/Database.h"
#include "SysUtils.h"

namespace db {

namespace {

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::string>& Registered() {
  static std::map<std::string, std::string> names;  // upper-cased name -> file
  return names;
}

[[noreturn]] void Fail(sqlite3* db, const std::string& context) {
  const std::string text = db ? sqlite3_errmsg(db) : "out of memory";
  throw oracle::Error(0, "[" + context + "] " + text);
}

oracle::Value ReadValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return oracle::Value::FromInteger(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
      return oracle::Value::FromNumber(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
      return oracle::Value::FromText(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                 static_cast<size_t>(sqlite3_column_bytes(st, i))));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
      return oracle::Value::FromBlob(std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))));
    }
    default:
      return oracle::Value::Null();
  }
}

void BindValue(sqlite3_stmt* st, int i, const oracle::Value& v) {
  switch (v.type) {
    case oracle::ValueType::Null:
      sqlite3_bind_null(st, i);
      return;
    case oracle::ValueType::Integer:
      sqlite3_bind_int64(st, i, v.integer);
      return;
    case oracle::ValueType::Number:
      sqlite3_bind_double(st, i, v.number);
      return;
    case oracle::ValueType::Date: {
      const std::string t = FormatDateTime("yyyy-mm-dd hh:nn:ss", TDateTime(v.date));
      sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      return;
    }
    case oracle::ValueType::Text:
      sqlite3_bind_text(st, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      return;
    case oracle::ValueType::Blob:
      sqlite3_bind_blob(st, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      return;
  }
}

class Rows : public oracle::Cursor {
 public:
  Rows(sqlite3* db, sqlite3_stmt* st, std::string name) : db_(db), st_(st), name_(std::move(name)) {
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
      oracle::Column c;
      c.name = sqlite3_column_name(st, i);
      columns_.push_back(c);
    }
    row_.resize(static_cast<size_t>(n));
  }
  ~Rows() override { sqlite3_finalize(st_); }
  const std::vector<oracle::Column>& Columns() const override { return columns_; }
  bool Next() override {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) Fail(db_, name_);
    for (size_t i = 0; i < row_.size(); ++i) row_[i] = ReadValue(st_, static_cast<int>(i));
    return true;
  }
  const oracle::Value& Get(size_t column) const override { return row_.at(column); }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_;
  std::string name_;
  std::vector<oracle::Column> columns_;
  std::vector<oracle::Value> row_;
};

class DataSourceSession : public oracle::ISession {
 public:
  DataSourceSession(std::string name, const std::string& file) : name_(std::move(name)) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      const std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw oracle::Error(0, "[" + name_ + "] " + file + ": " + text);
    }
    sqlite3_busy_timeout(db_, 10000);
  }
  ~DataSourceSession() override { sqlite3_close_v2(db_); }

  std::unique_ptr<oracle::Cursor> Execute(std::string_view sql, std::vector<oracle::Bind>& binds) override {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) Fail(db_, name_);
    if (!st) return nullptr;  // only blanks or a comment
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
      const char* p = sqlite3_bind_parameter_name(st, i);
      const std::string nome = p && *p ? std::string(p + 1) : std::string();
      for (const oracle::Bind& b : binds)
        if (SameText(b.name, nome)) BindValue(st, i, b.value);
    }
    if (sqlite3_column_count(st) > 0) return std::make_unique<Rows>(db_, st, name_);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(db_, name_);
    rows_ = sqlite3_changes64(db_);
    return nullptr;
  }
  int64_t RowsAffected() const override { return rows_; }
  void StartTransaction() override { Exec("BEGIN"); }
  void Commit() override { Exec("COMMIT"); }
  void Rollback() override { Exec("ROLLBACK"); }
  bool InTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }
  std::string UserName() const override { return ""; }
  bool Connected() const override { return db_ != nullptr; }

 private:
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db_, name_);
  }
  std::string name_;
  sqlite3* db_ = nullptr;
  int64_t rows_ = 0;
};

}  // namespace

void RegisterDataSource(const std::string& name, const std::string& file) {
  std::lock_guard lock(RegistryMutex());
  Registered()[UpperCase(name)] = file;
}

void UnregisterDataSource(const std::string& name) {
  std::lock_guard lock(RegistryMutex());
  Registered().erase(UpperCase(name));
}

std::optional<std::string> DataSourceFile(const std::string& name, const std::string& installationDatabase) {
  {
    std::lock_guard lock(RegistryMutex());
    auto it = Registered().find(UpperCase(name));
    if (it != Registered().end()) return it->second;
  }
  for (const auto& [nome, file] : oracle::DataSourceSettings(installationDatabase))
    if (SameText(nome, name)) return file;
  return std::nullopt;
}

std::unique_ptr<oracle::ISession> OpenDataSource(const std::string& name, const std::string& file) {
  return std::make_unique<DataSourceSession>(name, file);
}

}  // namespace db
