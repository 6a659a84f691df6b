#include "SqliteSession.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <mutex>
#include <new>

#include "DateTime.h"
#include "PackedRow.h"
#include "Routines.h"
#include "SqliteMemory.h"
#include "oracle/Text.h"
#include "Tokenizer.h"

namespace oracle {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // the usual case: a bind named as the statement names it
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

class SqliteCursor final : public Cursor {
 public:
  // A statement is read by one cursor at a time (a run while one is open takes a twin): the
  // cursor lives in memory its statement keeps for the next one. A statement the session let go
  // of while the cursor read it goes after the cursor (see Prepared::New).
  static void operator delete(SqliteCursor* c, std::destroying_delete_t) {
    Prepared* home = c->home_;
    c->~SqliteCursor();
    if (home->released) delete home;
  }

  // `ownWrite`: the session began a write transaction for this query alone (it draws a sequence's
  // next value), committed when the cursor has read its rows or goes.
  [[gnu::always_inline]] SqliteCursor(SqliteSession& session, Prepared& p, bool ownWrite = false)
      : session_(session), home_(&p), stmt_(p.stmt), ownWrite_(ownWrite) {
    columns_ = &home_->columns;
    const size_t n = home_->columns.size();
    if (home_->row.size() != n) {
      home_->row.resize(n);
      home_->textPending.resize(n);
    }
    // the row's cells stay where they are while the cursor lives
    cells_ = home_->row.data();
    textPending_ = home_->textPending.data();
    width_ = n;
    Step();
    if (pending_ && home_->untyped) {
      ReadAll();
      // expressions carry no declared type: the first row tells what they hold
      own_ = home_->columns;
      columns_ = &own_;
      for (size_t i = 0; i < own_.size(); ++i) {
        if (own_[i].kind != ColumnKind::Unknown) continue;
        switch (home_->row[i].type) {
          case ValueType::Integer: own_[i].kind = ColumnKind::Integer; break;
          case ValueType::Number: own_[i].kind = ColumnKind::Number; break;
          case ValueType::Text: own_[i].kind = ColumnKind::String; break;
          case ValueType::Date: own_[i].kind = ColumnKind::Date; break;
          case ValueType::Blob: own_[i].kind = ColumnKind::Blob; break;
          case ValueType::Null: break;
        }
      }
    }
    session_.cursors_.push_back(this);
  }
  ~SqliteCursor() override {
    if (!orphan_) {
      if (readRest_) --session_.waitingCursors_;
      auto& live = session_.cursors_;
      if (live.back() == this) live.pop_back();  // the usual case: the cursor made last goes first
      else live.erase(std::find(live.rbegin(), live.rend(), this).base() - 1);
    }
    if (home_->stmt) sqlite3_reset(home_->stmt);
    home_->busy = false;
    if (ownWrite_ && !orphan_) {
      try {
        EndOwnWrite("COMMIT");
      } catch (const Error&) {
      }
    }
  }
  void ReadRestBeforeWrites(std::function<void()> readRest) override {
    if (readRest_ || orphan_ || !pending_) return;
    readRest_ = std::move(readRest);
    ++session_.waitingCursors_;
  }
  const std::vector<Column>& Columns() const override { return *columns_; }
  bool Next() override {
    if (orphan_) throw Error(3114, "ORA-03114: not connected to ORACLE");
    if (first_) {
      first_ = false;
      return pending_;
    }
    if (!pending_) return false;
    Step();
    return pending_;
  }
  // The row's cells where SQLite holds them: a cell not read yet is read now, an exact number or
  // a blob other than a date into its cell.
  void ViewRow(CellView* out) const override {
    // the row's value objects at their distance from the first, with the first and the distance
    // read once a row
    const char* base = RowValues();
    const ptrdiff_t stride = home_->valueStride;
    for (size_t i = 0; i < width_; ++i) ViewCell(i, base, stride, out[i]);
  }
  // The same cells packed as they are read, without their views kept.
  size_t PackRow(uint8_t* row, size_t room, unsigned width) const override {
    const char* base = RowValues();
    const ptrdiff_t stride = home_->valueStride;
    return packed::PackInPlaceAt(width, row, room, width_,
                                 [&](size_t i, CellView& o) __attribute__((always_inline)) { ViewCell(i, base, stride, o); });
  }

 private:
  [[gnu::always_inline]] void ViewCell(size_t i, const char* base, ptrdiff_t stride, CellView& o) const {
    if (textPending_[i] != kUnread) {
      o = CellView::Of(cells_[i]);
      return;
    }
    sqlite3_value* cell = base ? reinterpret_cast<sqlite3_value*>(const_cast<char*>(base) + static_cast<ptrdiff_t>(i) * stride)
                               : CellValue(i);
    switch (sqlite3_value_type(cell)) {
      case SQLITE_INTEGER:
        o.type = ValueType::Integer;
        o.integer = sqlite3_value_int64(cell);
        o.number = static_cast<double>(o.integer);
        o.text = {};
        break;
      case SQLITE_FLOAT:
        o.type = ValueType::Number;
        o.number = sqlite3_value_double(cell);
        o.text = {};
        break;
      case SQLITE_TEXT: {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        const int n = sqlite3_value_bytes(cell);
        o.type = n ? ValueType::Text : ValueType::Null;
        o.text = {p, static_cast<size_t>(n)};
        break;
      }
      case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(cell);
        const int n = sqlite3_value_bytes(cell);
        if (dt::IsEncoded(p, n)) {
          o.type = ValueType::Date;
          o.number = dt::Decode(p);
          o.text = {};
        } else {
          ReadBlobColumn(p, n, cells_[i]);
          textPending_[i] = 0;
          o = CellView::Of(cells_[i]);
        }
        break;
      }
      default:
        o.type = ValueType::Null;
        o.text = {};
    }
  }
  // Past the row, a cell not read yet, or a number whose text is made now.
  const Value& Cell(size_t column) const override {
    Value& v = BinaryCell(column);
    if (textPending_[column]) {
      textPending_[column] = 0;
      FillNumberText(v);
    }
    return v;
  }
  Value& BinaryCell(size_t column) const override {
    if (column >= width_) throw Error(1007, "ORA-01007: variable not in select list");
    Value& v = cells_[column];
    if (textPending_[column] == kUnread) textPending_[column] = ReadValueBinary(CellValue(column), v);
    return v;
  }
  // The value object of a cell of the current row. SQLite keeps a row's values one after another
  // (the registers its result row names), so past the first, asked of SQLite once a row, each lies
  // at its column's distance from it: the distance SQLite's own pointers give on the first row,
  // checked there against every column (0 when they do not lie so: each is then asked for).
  sqlite3_value* CellValue(size_t column) const {
    if (const char* base = RowValues())
      return reinterpret_cast<sqlite3_value*>(const_cast<char*>(base) + static_cast<ptrdiff_t>(column) * home_->valueStride);
    if (pending_ && home_->valueStride < 0) return MeasureValueStride(column);
    return sqlite3_column_value(stmt_, static_cast<int>(column));  // no row: SQLite's null
  }
  // The current row's first value object where its values lie at the statement's distance; null
  // with no row or before the distance is known.
  const char* RowValues() const {
    if (!pending_ || home_->valueStride <= 0) return nullptr;
    if (!rowValues_) rowValues_ = reinterpret_cast<char*>(sqlite3_column_value(stmt_, 0));
    return rowValues_;
  }
  // The statement's distance, from the first row one of its cursors reads; the cell's value object.
  sqlite3_value* MeasureValueStride(size_t column) const {
    home_->valueStride = 0;
    if (width_ >= 2) {
      const auto* first = reinterpret_cast<const char*>(sqlite3_column_value(stmt_, 0));
      const ptrdiff_t stride = reinterpret_cast<const char*>(sqlite3_column_value(stmt_, 1)) - first;
      bool even = stride > 0;
      for (size_t i = 2; even && i < width_; ++i)
        even = reinterpret_cast<const char*>(sqlite3_column_value(stmt_, static_cast<int>(i))) ==
               first + static_cast<ptrdiff_t>(i) * stride;
      if (even) home_->valueStride = stride;
    }
    return sqlite3_column_value(stmt_, static_cast<int>(column));
  }
  // Every cell of the row read into its value (before the statement may go).
  void ReadAll() const {
    for (size_t i = 0; i < width_; ++i) BinaryCell(i);
  }

  // A row's cells are read from SQLite when asked for, numbers as SQLite holds them; a number's
  // text is made when a caller asks for the value.
  void Step() {
    const int rc = sqlite3_step(stmt_);
    rowValues_ = nullptr;
    if (rc == SQLITE_ROW) {
      std::memset(textPending_, kUnread, width_);
      pending_ = true;
    } else if (rc == SQLITE_DONE) {
      pending_ = false;
      if (ownWrite_) EndOwnWrite("COMMIT");
    } else {
      pending_ = false;
      if (!ownWrite_) session_.ThrowSqlite(rc, "SELECT");
      // the error as the statement left it, before the rollback clears it
      Error error = MapSqliteError(session_.db_, rc, "SELECT");
      sqlite3_reset(stmt_);
      try {
        EndOwnWrite("ROLLBACK");
      } catch (const Error&) {
      }
      throw error;
    }
  }
  void EndOwnWrite(const char* fim) {
    ownWrite_ = false;
    if (!session_.explicitTransaction_ && session_.blockDepth_ == 0 && !sqlite3_get_autocommit(session_.db_))
      session_.Control(fim);
  }
  SqliteSession& session_;
  Prepared* home_;  // busy while the cursor lives, so kept for it
  sqlite3_stmt* stmt_;  // its statement
  const std::vector<Column>* columns_ = nullptr;
  std::vector<Column> own_;
  bool first_ = true, pending_ = false;
  mutable char* rowValues_ = nullptr;   // the current row's first value object, once asked
  std::function<void()> readRest_;
  bool orphan_ = false;  // the session closed before the cursor went
  bool ownWrite_ = false;
  friend class SqliteSession;
};

namespace statement_text {

bool IsDdlStart(const std::vector<Token>& t) {
  if (t.empty()) return false;
  const Token& f = t[0];
  if (f.Is("ALTER")) return !(t.size() > 1 && t[1].Is("SESSION"));
  return f.Is("CREATE") || f.Is("DROP") || f.Is("TRUNCATE") || f.Is("COMMENT") || f.Is("GRANT") || f.Is("REVOKE");
}

std::string Redacted(std::string_view sql) {
  // ... IDENTIFIED BY <password>: nothing after IDENTIFIED leaves the session
  std::vector<Token> all;
  try {
    all = SignificantTokens(sql);
  } catch (const Error&) {
    return "<unreadable statement>";
  }
  for (const Token& t : all)
    if (t.Is("IDENTIFIED")) return std::string(sql.substr(0, t.offset + t.text.size())) + " BY ********";
  return std::string(sql);
}

// A statement is run whole or not at all: text SQLite would cut short or store broken is refused.
void CheckStatementText(std::string_view sql) {
  if (sql.find('\0') != std::string_view::npos) throw Error(911, "ORA-00911: invalid character");
  if (!text::ValidUtf8(sql)) throw Error(29275, "ORA-29275: partial multibyte character");
}

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Reads `word` (any letter case) at `i` followed by a blank or the end; moves past it and the blanks after.
bool TakeWord(std::string_view s, size_t& i, std::string_view word) {
  if (s.size() - i < word.size() || !SameName(s.substr(i, word.size()), word)) return false;
  const size_t end = i + word.size();
  if (end < s.size() && !IsBlank(s[end])) return false;
  i = end;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return true;
}

bool StartsSetRole(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size() && IsBlank(sql[i])) ++i;
  return TakeWord(sql, i, "SET") && TakeWord(sql, i, "ROLE");
}

// A query by its first word; what this does not recognise counts as a statement that may write.
bool StartsQuery(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size() && (IsBlank(sql[i]) || sql[i] == '(')) ++i;
  size_t end = i;
  while (end < sql.size() && IsWordChar(sql[end])) ++end;
  const std::string_view word = sql.substr(i, end - i);
  return SameName(word, "SELECT") || SameName(word, "WITH");
}

bool SameSecret(std::string_view given, std::string_view expected) {
  // every byte of both is looked at whatever differs, so the time taken tells nothing
  unsigned diff = given.size() == expected.size() ? 0u : 1u;
  const size_t n = std::max(given.size(), expected.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    const unsigned char b = i < expected.size() ? static_cast<unsigned char>(expected[i]) : 0;
    diff |= static_cast<unsigned>(a ^ b);
  }
  return diff == 0;
}

}  // namespace statement_text

using namespace statement_text;

Sidecars Sidecars::Of(const std::string& path) {
  std::error_code ec;
  return Sidecars{std::filesystem::exists(path + "-wal", ec), std::filesystem::exists(path + "-shm", ec),
                  std::filesystem::exists(path + "-journal", ec)};
}

void Sidecars::RemoveNewOnes(const std::string& path) const {
  std::error_code ec;
  if (!wal) std::filesystem::remove(path + "-wal", ec);
  if (!shm) std::filesystem::remove(path + "-shm", ec);
  if (!journal) std::filesystem::remove(path + "-journal", ec);
}

std::shared_ptr<Prepared> Prepared::New() {
  // the session's last hold on a statement an open cursor reads leaves it to that cursor
  return std::shared_ptr<Prepared>(new Prepared, [](Prepared* p) {
    if (p->busy) p->released = true;
    else delete p;
  });
}

Prepared::~Prepared() {
  if (stmt) sqlite3_finalize(stmt);
  if (lean) sqlite3_finalize(lean);
  ::operator delete(cursorMemory);
}

SqliteSession::SqliteSession(const std::string& path, const OpenOptions& options)
    : path_(path), user_(UpperAscii(options.user)), catalog_(*this) {
  clock_ = options.clock ? options.clock : ServerClock::Default();
  rolePassword_ = options.rolePassword ? *options.rolePassword : RolePasswordSetting(path);
  timeZone_ = options.sessionTimeZone;
  // a file that cannot be opened is left as it was found: no journal of ours stays beside it
  const bool file = path != ":memory:" && !path.empty();
  const Sidecars before = file ? Sidecars::Of(path) : Sidecars{};
  try {
    if (file && options.createSchema && path.rfind("file:", 0) != 0) SeedNewDatabase(path);
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      throw Error(12154, "ORA-12154: TNS:could not resolve the connect identifier specified (" + msg + ")");
    }
    Open(options, file);
  } catch (...) {
    Close();
    if (file) before.RemoveNewOnes(path);
    throw;
  }
}

void SqliteSession::Open(const OpenOptions& options, bool file) {
  sqlite3_busy_timeout(db_, options.busyTimeoutMs);
  // the blocks of sequence numbers drawn before a commit stay drawn
  sqlite3_commit_hook(
      db_,
      [](void* session) {
        static_cast<SqliteSession*>(session)->blocksSinceCommit_.clear();
        return 0;
      },
      this);
  // a double-quoted name is always a name, never a string
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_extended_result_codes(db_, 1);
  Exec("PRAGMA synchronous=NORMAL");
  // 64 MB of pages (SQLite's default is 2 MB): a list opened again reads its pages from memory
  Exec("PRAGMA cache_size=-65536");
  Exec("PRAGMA case_sensitive_like=ON");
  Exec("PRAGMA foreign_keys=OFF");
  RegisterSqlFunctions(*this);
  // a file opened as it is gets the write-ahead log only when it is a NORVA database: any other
  // file is only read
  if (options.createSchema) {
    if (file) Exec("PRAGMA journal_mode=WAL");
    schemaVersion_ = ApplySchemaFiles(*this);
  } else {
    schemaVersion_ = StoredSchemaVersion(*this);
    if (file && schemaVersion_ > 0) Exec("PRAGMA journal_mode=WAL");
  }
  EnsureTempTables();
  if (!options.masterPath.empty()) AttachLink("MASTER", options.masterPath);
  // a link whose file cannot be opened stays unknown: naming it is ORA-02019, as for any other
  if (options.settingsLinks)
    for (const auto& [name, file] : DatabaseLinkSettings(path_)) {
      if (links.count(UpperAscii(name))) continue;
      try {
        AttachLink(name, file);
      } catch (const Error&) {
      }
    }
}

std::string SqliteSession::TimeZone() const { return statement_text::SessionTimeZone(timeZone_); }

SqliteSession::~SqliteSession() { Close(); }

void SqliteSession::Close() {
  for (SqliteCursor* c : cursors_) {
    if (c->pending_) c->ReadAll();  // the row read stays readable
    c->orphan_ = true;
    c->readRest_ = nullptr;
  }
  cursors_.clear();
  waitingCursors_ = 0;
  snapshotOpen_ = false;
  snapshotDepth_ = 0;
  last_.reset();
  ForgetCache();
  if (db_) {
    // what is open is undone, as the close would; the numbers drawn and not handed out go back
    try {
      if (!sqlite3_get_autocommit(db_)) Control("ROLLBACK");
    } catch (const Error&) {
    }
    GiveBackSequenceNumbers();
  }
  for (auto& [sql, st] : routineStatements_) sqlite3_finalize(st);
  routineStatements_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

sqlite3_stmt* SqliteSession::RoutineStatement(const std::string& sqliteSql) {
  if (!db_) throw Error(3114, "ORA-03114: not connected to ORACLE");
  auto it = routineStatements_.find(sqliteSql);
  if (it != routineStatements_.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sqliteSql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(rc);
  routineStatements_.emplace(sqliteSql, st);
  return st;
}

void SqliteSession::Trace(std::string_view sql) const {
  if (trace_) trace_(Redacted(sql));
}

void SqliteSession::Exec(const std::string& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (err) sqlite3_free(err);
  if (rc != SQLITE_OK) ThrowSqlite(rc);
  if (sql.rfind("ROLLBACK", 0) == 0) KeepDrawnBlocks();
}

void SqliteSession::Control(const char* sql) {
  sqlite3_stmt* st = RoutineStatement(sql);
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) ThrowSqlite(rc);
  if (std::strncmp(sql, "ROLLBACK", 8) == 0) KeepDrawnBlocks();
}

void SqliteSession::CheckNamedViews(const std::vector<Token>& tokens) const {
  for (size_t k = 0; k + 2 < tokens.size(); ++k) {
    if (tokens[k].kind != TokenKind::Word || !tokens[k + 1].IsSymbol(".") || tokens[k + 2].kind != TokenKind::Word) continue;
    const std::string name = tokens[k].upper + "." + tokens[k + 2].upper;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT 1 FROM main.sqlite_master WHERE type = 'view' AND name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const bool view = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (!view) continue;
    const int rc = sqlite3_prepare_v2(db_, ("SELECT * FROM main." + QuoteName(name)).c_str(), -1, &st, nullptr);
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
      KeepDrawnBlocks();
      throw Error(4063, "ORA-04063: view \"" + name + "\" has errors");
    }
  }
}

void SqliteSession::ThrowSqlite(int rc, const std::string& context) const {
  Error error = MapSqliteError(db_, rc, context);
  KeepDrawnBlocks();
  throw error;
}

void SqliteSession::AttachLink(const std::string& name, const std::string& path) {
  const std::string link = UpperAscii(name);
  {
    // the linked database gets its schemas as any database does when it is opened
    SqliteSession linked(path, LinkedDatabaseOptions(user_, clock_));
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db_, "ATTACH DATABASE ? AS ?", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, link.c_str(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) ThrowSqlite(rc);
  links.insert(link);
  AfterDdl();
}

// A transaction takes the write lock when it starts: a writer never finds, at its first write,
// that another session committed since its first read.
void SqliteSession::StartTransaction() {
  if (!db_) throw Error(3114, "ORA-03114: not connected to ORACLE");
  ReadOpenCursors();
  LeaveSnapshot();
  if (sqlite3_get_autocommit(db_)) Control("BEGIN IMMEDIATE");
  explicitTransaction_ = true;
}

void SqliteSession::Commit() {
  LeaveSnapshot();
  if (db_ && !sqlite3_get_autocommit(db_)) Control("COMMIT");
  explicitTransaction_ = false;
}

void SqliteSession::Rollback() {
  ReadOpenCursors();
  LeaveSnapshot();
  if (db_ && !sqlite3_get_autocommit(db_)) Control("ROLLBACK");
  explicitTransaction_ = false;
}

// Outside a transaction each query would take and drop the database's read locks (system calls
// on a file database); a snapshot takes them once, with a deferred transaction that only reads.
void SqliteSession::BeginReadSnapshot() { ++snapshotDepth_; }

void SqliteSession::EndReadSnapshot() {
  if (snapshotDepth_ == 0) return;
  if (--snapshotDepth_ == 0) LeaveSnapshot();
}

void SqliteSession::LeaveSnapshot() {
  if (!snapshotOpen_) return;
  snapshotOpen_ = false;
  if (db_ && !sqlite3_get_autocommit(db_)) Control("COMMIT");
}

void SqliteSession::BeforeStatement(bool writes) {
  if (snapshotOpen_ && (writes || sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE)) LeaveSnapshot();
  if (!writes && !snapshotOpen_ && snapshotDepth_ > 0 && !explicitTransaction_ && blockDepth_ == 0 &&
      sqlite3_get_autocommit(db_)) {
    Control("BEGIN");
    snapshotOpen_ = true;
  }
}

void SqliteSession::CommitWork() {
  ReadOpenCursors();
  if (!sqlite3_get_autocommit(db_)) Control("COMMIT");
  AfterBlockWork();
}

void SqliteSession::RollbackWork() {
  ReadOpenCursors();
  if (!sqlite3_get_autocommit(db_)) Control("ROLLBACK");
  AfterBlockWork();
}

// After a COMMIT or ROLLBACK: an explicit transaction goes on in the next one; a block outside one
// takes the write lock again at its next write.
void SqliteSession::AfterBlockWork() {
  if (explicitTransaction_) Control("BEGIN IMMEDIATE");
  if (explicitTransaction_ && blockDepth_ > 0) Control("SAVEPOINT ORA$BLOCK");
  blockWriting_ = explicitTransaction_;
}

void SqliteSession::BlockBegin() {
  if (blockDepth_ > 0) {
    ++blockDepth_;
    return;
  }
  const bool autocommit = sqlite3_get_autocommit(db_) != 0;
  if (explicitTransaction_ || !autocommit) ReadOpenCursors();
  if (explicitTransaction_) {
    if (autocommit) Control("BEGIN IMMEDIATE");
    Control("SAVEPOINT ORA$BLOCK");
  }
  // outside a transaction the block reads as queries do, each statement the latest state, and
  // takes the lock at its first write: until then it has nothing to undo
  blockWriting_ = explicitTransaction_ || !autocommit;
  blockDepth_ = 1;
}

void SqliteSession::TakeBlockWriteLock() {
  if (sqlite3_get_autocommit(db_)) {
    // The cursors kept open read their rest at the block's first write (see Run), or here when
    // the snapshot they hold is older than the database and the write lock is refused for it.
    try {
      Control("BEGIN IMMEDIATE");
    } catch (const Error&) {
      if (waitingCursors_ == 0) throw;
      ReadOpenCursors();
      Control("BEGIN IMMEDIATE");
    }
  }
  blockWriting_ = true;
}

void SqliteSession::BlockEnd(bool ok) {
  if (--blockDepth_ > 0) return;
  blockWriting_ = false;
  if (sqlite3_get_autocommit(db_)) return;
  if (explicitTransaction_) {
    if (!ok) Control("ROLLBACK TO ORA$BLOCK");
    Control("RELEASE ORA$BLOCK");
  } else {
    Control(ok ? "COMMIT" : "ROLLBACK");
  }
}

int64_t SqliteSession::CurrVal(const std::string& sequence, const std::string& link) const {
  auto it = currval_.find(link + "|" + sequence);
  if (it == currval_.end())
    throw Error(8002, "ORA-08002: sequence " + sequence + ".CURRVAL is not yet defined in this session");
  return it->second;
}

namespace {

// Numbers an ascending sequence that does not cycle gives a session at one draw. The schema's
// sequences are NOCACHE, drawn one at a time in the order the stations draw them, so a block is
// one number: what the blocks still give is that a rolled-back draw is not handed out again.
constexpr int64_t kSequenceCache = 1;

}  // namespace

int64_t SqliteSession::NextVal(const std::string& sequence, const std::string& link) {
  const std::string key = link + "|" + sequence;
  const std::string db = link.empty() ? "main" : link;
  // The sequence's row is read at every draw (prepared once per database and kept: an import
  // takes a number for every row): a block is handed out while its sequence stands where the
  // block left it, or further, and not once another session dropped or made it again.
  sqlite3_stmt* read = RoutineStatement("SELECT LAST_VALUE, START_WITH, INCREMENT_BY, MIN_VALUE, MAX_VALUE, CYCLE, STARTED FROM " +
                                        db + ".\"ORA$SEQUENCE\" WHERE NAME = ?1");
  sqlite3_bind_text(read, 1, sequence.c_str(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(read);
  if (rc != SQLITE_ROW) {
    sqlite3_reset(read);
    sequenceBlocks_.erase(key);
    if (rc == SQLITE_DONE) throw Error(2289, "ORA-02289: sequence does not exist");
    ThrowSqlite(rc);
  }
  const int64_t last = sqlite3_column_int64(read, 0), start = sqlite3_column_int64(read, 1),
                increment = sqlite3_column_int64(read, 2), min = sqlite3_column_int64(read, 3),
                max = sqlite3_column_int64(read, 4);
  const bool cycle = sqlite3_column_int(read, 5) != 0, started = sqlite3_column_int(read, 6) != 0;
  sqlite3_reset(read);
  if (auto it = sequenceBlocks_.find(key); it != sequenceBlocks_.end()) {
    SequenceBlock& block = it->second;
    if (block.next <= block.last && started && last >= block.last && block.increment == increment) {
      const int64_t v = block.next;
      block.next += block.increment;
      currval_[key] = v;
      return v;
    }
    sequenceBlocks_.erase(it);
  }
  const int64_t v = !started ? start : (last > max - increment && cycle) ? min : last + increment;
  if (v > max) throw Error(8004, "ORA-08004: sequence " + sequence + ".NEXTVAL exceeds MAXVALUE and cannot be instantiated");
  const bool cached = increment > 0 && !cycle;
  const int64_t end = cached ? v + std::min(kSequenceCache - 1, (max - v) / increment) * increment : v;
  sqlite3_stmt* write =
      RoutineStatement("UPDATE " + db + ".\"ORA$SEQUENCE\" SET LAST_VALUE = ?2, STARTED = 1 WHERE NAME = ?1");
  sqlite3_bind_text(write, 1, sequence.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(write, 2, end);
  const int written = sqlite3_step(write);
  sqlite3_reset(write);
  if (written != SQLITE_DONE) ThrowSqlite(written);
  if (cached) {
    sequenceBlocks_[key] = SequenceBlock{db, sequence, v + increment, end, increment};
    blocksSinceCommit_.insert(key);
  }
  currval_[key] = v;
  return v;
}

// A rollback, or a statement that failed, may have undone the draw of a block whose numbers
// were handed out or are still to be: its end is written again, so that no other session gets
// them. A block whose end cannot be written is given up.
void SqliteSession::KeepDrawnBlocks() const {
  if (blocksSinceCommit_.empty() || !db_) return;
  const std::set<std::string> keys = blocksSinceCommit_;  // a commit of the writes below clears it
  for (const std::string& key : keys) {
    auto it = sequenceBlocks_.find(key);
    if (it == sequenceBlocks_.end()) continue;
    const SequenceBlock& block = it->second;
    sqlite3_stmt* st = nullptr;
    const std::string sql = "UPDATE " + block.database +
                            ".\"ORA$SEQUENCE\" SET LAST_VALUE = ?2, STARTED = 1 WHERE NAME = ?1 AND (STARTED = 0 OR LAST_VALUE < ?2)";
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(st, 1, block.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, block.last);
      rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) sequenceBlocks_.erase(it);
  }
}

// The numbers of the blocks not handed out go back to their sequence when no session drew
// after them; the blocks are forgotten.
void SqliteSession::GiveBackSequenceNumbers() {
  for (const auto& [key, block] : sequenceBlocks_) {
    if (block.next > block.last || !db_) continue;
    sqlite3_stmt* st = nullptr;
    const std::string sql = "UPDATE " + block.database +
                            ".\"ORA$SEQUENCE\" SET LAST_VALUE = ?3 WHERE NAME = ?1 AND LAST_VALUE = ?2 AND STARTED = 1";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, block.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, block.last);
      sqlite3_bind_int64(st, 3, block.next - block.increment);
      sqlite3_step(st);
    }
    sqlite3_finalize(st);
  }
  sequenceBlocks_.clear();
  blocksSinceCommit_.clear();
}

void SqliteSession::AfterDdl() {
  catalog_.Invalidate();
  ForgetCache();
  last_.reset();
  // a sequence dropped or made again starts from its row
  GiveBackSequenceNumbers();
}

namespace {

// The binds compared with a bare text column that are bound to numbers.
std::set<std::string> NumberBinds(const Translation& t, const std::vector<Bind>& binds) {
  std::set<std::string> numbers;
  for (const auto& name : t.textCompared)
    for (const auto& b : binds)
      if (SameName(b.name, name)) {
        if (b.value.type == ValueType::Integer || b.value.type == ValueType::Number) numbers.insert(name);
        break;
      }
  return numbers;
}

bool Fits(const Prepared& p, const std::vector<Bind>& binds) {
  return p.translation.textCompared.empty() || NumberBinds(p.translation, binds) == p.numberBinds;
}

// What SQLite says of the statement, or a query that takes a sequence's next value (a package
// function that writes does so through statements of its own).
bool MayWrite(sqlite3_stmt* st, const std::string& sql) {
  return !sqlite3_stmt_readonly(st) || sql.find("ORA_NEXTVAL(") != std::string::npos;
}

// The cache key of the translation of `sql` for those binds bound to numbers.
std::string VariantKey(std::string_view sql, const std::set<std::string>& numbers) {
  std::string key(sql);
  for (const auto& name : numbers) key += '\n' + name;
  return key;
}

}  // namespace

std::shared_ptr<Prepared> SqliteSession::Prepare(std::string_view key, const std::vector<Token>& tokens, bool keep,
                                                const std::set<std::string>& numberBinds) {
  auto p = Prepared::New();
  p->translation = Translate(tokens, catalog_, numberBinds);
  p->numberBinds = numberBinds;
  const int rc = sqlite3_prepare_v3(db_, p->translation.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &p->stmt, nullptr);
  if (rc != SQLITE_OK) {
    const Error error = MapSqliteError(db_, rc, p->translation.kind == StatementKind::Update ? "UPDATE" : "");
    if (error.Code() == 904 || error.Code() == 942) CheckNamedViews(tokens);
    KeepDrawnBlocks();
    throw error;
  }
  p->writes = MayWrite(p->stmt, p->translation.sql);
  for (int i = 1; i <= sqlite3_bind_parameter_count(p->stmt); ++i) {
    const char* raw = sqlite3_bind_parameter_name(p->stmt, i);
    Prepared::Parameter param;
    param.name = raw ? UpperAscii(raw + 1) : std::string();
    for (const auto& [bname, t] : p->translation.bindTargets)
      if (bname == param.name) param.target = t;
    p->parameters.push_back(std::move(param));
  }
  for (size_t i = 0; i < p->parameters.size(); ++i)
    for (size_t k = 0; k < i; ++k)
      if (SameName(p->parameters[i].name, p->parameters[k].name)) p->distinctNames = false;
  if (p->translation.kind == StatementKind::Insert || p->translation.kind == StatementKind::Update) PrepareLean(*p, tokens);
  const int n = sqlite3_column_count(p->stmt);
  for (int i = 0; i < n; ++i) {
    const auto& types = p->translation.columnTypes;
    p->columns.push_back(DescribeColumn(p->stmt, i, static_cast<size_t>(i) < types.size() ? types[static_cast<size_t>(i)] : ""));
    p->untyped = p->untyped || p->columns.back().kind == ColumnKind::Unknown;
  }
  if (!keep) return p;
  if (cache_.size() > 500) ForgetCache();
  cache_[std::string(key)] = p;
  return p;
}

// The statement's form whose binds into sized columns go in without the SQL check, when it has
// the same parameters in the same order.
void SqliteSession::PrepareLean(Prepared& p, const std::vector<Token>& tokens) {
  Translation bare;
  try {
    bare = Translate(tokens, catalog_, p.numberBinds, true);
  } catch (const Error&) {
    return;
  }
  if (bare.storeChecks.empty()) return;
  sqlite3_stmt* lean = nullptr;
  if (sqlite3_prepare_v3(db_, bare.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &lean, nullptr) != SQLITE_OK) {
    sqlite3_finalize(lean);
    return;
  }
  bool same = sqlite3_bind_parameter_count(lean) == sqlite3_bind_parameter_count(p.stmt);
  for (int i = 1; same && i <= sqlite3_bind_parameter_count(lean); ++i) {
    const char* a = sqlite3_bind_parameter_name(lean, i);
    const char* b = sqlite3_bind_parameter_name(p.stmt, i);
    same = (a == nullptr) == (b == nullptr) && (!a || std::strcmp(a, b) == 0);
  }
  if (!same) {
    sqlite3_finalize(lean);
    return;
  }
  p.lean = lean;
  p.checks = std::move(bare.storeChecks);
  for (const StoreCheck& c : p.checks) {
    size_t k = 0;
    while (k < p.parameters.size() && p.parameters[k].name != c.bind) ++k;
    p.checkParameters.push_back(k);  // past the end: no parameter of that name
  }
}

std::shared_ptr<Prepared> SqliteSession::Idle(const std::shared_ptr<Prepared>& p) {
  constexpr int kTwins = 8;
  if (!p->busy) return p;
  Prepared* last = p.get();
  int twins = 0;
  for (; last->twin; last = last->twin.get(), ++twins)
    if (!last->twin->busy) return last->twin;
  auto t = Prepared::New();
  t->translation = p->translation;
  t->columns = p->columns;
  t->untyped = p->untyped;
  t->parameters = p->parameters;
  t->distinctNames = p->distinctNames;
  t->numberBinds = p->numberBinds;
  t->writes = p->writes;
  const int rc = sqlite3_prepare_v3(db_, p->translation.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &t->stmt, nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(rc, p->translation.kind == StatementKind::Update ? "UPDATE" : "");
  if (p->lean && sqlite3_prepare_v3(db_, sqlite3_sql(p->lean), -1, SQLITE_PREPARE_PERSISTENT, &t->lean, nullptr) == SQLITE_OK) {
    t->checks = p->checks;
    t->checkParameters = p->checkParameters;
  } else if (t->lean) {
    sqlite3_finalize(t->lean);
    t->lean = nullptr;
  }
  if (twins < kTwins) last->twin = t;  // past that many a twin is used once
  return t;
}

namespace {

// A bind's name against a parameter's: byte by byte as written (the usual case, and names are a
// few letters long), then without letter case.
inline bool SameBindName(const std::string& given, const std::string& name) {
  const size_t n = name.size();
  if (given.size() != n) return false;
  const char* a = given.data();
  const char* b = name.data();
  bool same;
  if (n >= 4 && n <= 8) {
    // two words that cover the name, overlapping in the middle
    uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    same = a0 == b0 && a1 == b1;
  } else if (n < 4) {
    // up to three bytes (an empty name compares the strings' terminating zeros)
    same = a[0] == b[0] && (n < 2 || (a[1] == b[1] && (n < 3 || a[2] == b[2])));
  } else {
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    same = i == n;
  }
  return same || SameName(given, name);
}

// The first bind of that name.
[[gnu::noinline]] const Bind* FirstBindNamed(const std::vector<Bind>& binds, const std::string& name) {
  for (const auto& bind : binds)
    if (SameBindName(bind.name, name)) return &bind;
  return nullptr;
}

// The bind of parameter `i`. Binds given in the parameters' order: while each earlier parameter
// had the bind of its place (`inOrder`), none of them bears this parameter's name, so the bind in
// its place is the first of that name.
inline const Bind* FindBind(const Prepared& p, const std::vector<Bind>& binds, size_t i, bool& inOrder) {
  const std::string& name = p.parameters[i].name;
  if (inOrder && i < binds.size() && SameBindName(binds[i].name, name)) return &binds[i];
  inOrder = false;
  return FirstBindNamed(binds, name);
}

// The bind of each parameter (null where none is given) and how each Number among them goes in:
// worked out once for the check of its column and its binding.
void FindBinds(const Prepared& p, const std::vector<Bind>& binds, std::vector<const Bind*>& found,
               std::vector<NumberBinding>& numbers) {
  const size_t n = p.parameters.size();
  if (found.size() != n) {
    found.resize(n);
    numbers.resize(n);
  }
  bool inOrder = p.distinctNames;
  for (size_t i = 0; i < n; ++i) {
    const Bind* b = FindBind(p, binds, i, inOrder);
    found[i] = b;
    if (b && b->value.type == ValueType::Number) numbers[i] = NumberBindingOf(b->value);
  }
}

bool AllStoreAsTheyAre(const Prepared& p, const std::vector<const Bind*>& found, const std::vector<NumberBinding>& numbers) {
  for (size_t k = 0; k < p.checks.size(); ++k) {
    const size_t param = p.checkParameters[k];
    const Bind* b = param < found.size() ? found[param] : nullptr;
    if (!b || !StoresAsIs(b->value, p.checks[k], &numbers[param])) return false;
  }
  return true;
}

}  // namespace

// The usual values here, the others as BindValue binds them: a whole number as it is whatever the
// parameter's target, a text for a parameter of no target, a number that goes in as its double.
[[gnu::always_inline]] inline void SqliteSession::BindOne(const Prepared::Parameter& param, sqlite3_stmt* stmt, int index,
                                                         const Bind* found, const NumberBinding& number, bool copy) {
  if (!found) throw Error(1008, "ORA-01008: not all variables bound");
  const Value& v = found->value;
  if (v.type == ValueType::Integer) {
    sqlite3_bind_int64(stmt, index, v.integer);
    return;
  }
  if (v.type == ValueType::Text) {
    if (!text::ValidUtf8(v.text)) throw Error(29275, "ORA-29275: partial multibyte character");
    if (param.target == BindTarget::None && !v.text.empty()) {
      sqlite3_bind_text(stmt, index, v.text.data(), static_cast<int>(v.text.size()), copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
      return;
    }
  } else if (v.type == ValueType::Number && number.form == NumberForm::Double) {
    sqlite3_bind_double(stmt, index, v.number);
    return;
  }
  BindValue(stmt, index, v, param.target, nls, copy, &number);
}

inline void SqliteSession::BindAll(Prepared& p, sqlite3_stmt* stmt, bool copy) {
  for (size_t i = 0; i < p.parameters.size(); ++i)
    BindOne(p.parameters[i], stmt, static_cast<int>(i + 1), found_[i], numbers_[i], copy);
}

// The same for a statement without a lean form: each bind found as its parameter is bound.
inline void SqliteSession::FindAndBindAll(Prepared& p, const std::vector<Bind>& binds, bool copy) {
  bool inOrder = p.distinctNames;
  for (size_t i = 0; i < p.parameters.size(); ++i) {
    const Bind* b = FindBind(p, binds, i, inOrder);
    NumberBinding number;
    if (b && b->value.type == ValueType::Number) number = NumberBindingOf(b->value);
    BindOne(p.parameters[i], p.stmt, static_cast<int>(i + 1), b, number, copy);
  }
}

void SqliteSession::ReadOpenCursors() {
  while (waitingCursors_ > 0) {
    auto c = std::find_if(cursors_.begin(), cursors_.end(), [](SqliteCursor* k) { return k->readRest_ != nullptr; });
    if (c == cursors_.end()) break;
    const std::function<void()> readRest = std::move((*c)->readRest_);
    (*c)->readRest_ = nullptr;
    --waitingCursors_;
    readRest();
  }
}

std::unique_ptr<Cursor> SqliteSession::RunAfterOpenCursors(const std::shared_ptr<Prepared>& p, std::vector<Bind>& binds) {
  // what the owners run meanwhile may replace the statement `p` refers to
  const std::shared_ptr<Prepared> statement = p;
  ReadOpenCursors();
  return Run(statement, binds);
}

// Run's body, put in place in the look-up of the statement run last.
[[gnu::always_inline]] inline std::unique_ptr<Cursor> SqliteSession::RunHere(const std::shared_ptr<Prepared>& p,
                                                                            std::vector<Bind>& binds) {
  if (waitingCursors_ > 0 && !sqlite3_stmt_readonly(p->stmt)) return RunAfterOpenCursors(p, binds);
  if (p->writes) BlockWrites();
  p->busy = true;
  // a query's cursor outlives the binds; any other statement runs to its end here, while they live
  const bool query = p->translation.kind == StatementKind::Query;
  sqlite3_stmt* st = p->stmt;
  try {
    if (p->lean) {
      // the lean form when every value its checks cover fits as it is
      FindBinds(*p, binds, found_, numbers_);
      if (AllStoreAsTheyAre(*p, found_, numbers_)) st = p->lean;
      BindAll(*p, st, query);
    } else {
      FindAndBindAll(*p, binds, query);
    }
  } catch (...) {
    sqlite3_reset(st);
    if (!query) sqlite3_clear_bindings(st);
    p->busy = false;
    throw;
  }
  if (query) {
    Prepared* statement = p.get();
    if (!statement->cursorMemory) statement->cursorMemory = ::operator new(sizeof(SqliteCursor));
    // A query that writes (a sequence's next value) outside a transaction takes the write lock
    // first, waiting for it as any writer does: a read transaction cannot wait for the upgrade.
    bool ownWrite = false;
    if (p->writes && blockDepth_ == 0 && !explicitTransaction_) {
      try {
        LeaveSnapshot();
        if (sqlite3_get_autocommit(db_)) {
          Control("BEGIN IMMEDIATE");
          ownWrite = true;
        }
      } catch (...) {
        sqlite3_reset(st);
        statement->busy = false;
        throw;
      }
    }
    try {
      return std::unique_ptr<Cursor>(::new (statement->cursorMemory) SqliteCursor(*this, *statement, ownWrite));
    } catch (...) {
      sqlite3_reset(st);
      statement->busy = false;
      if (statement->released) delete statement;
      throw;
    }
  }
  // every parameter is bound again before each run: what stays bound is never read
  const int rc = sqlite3_step(st);
  rowsAffected_ = sqlite3_changes64(db_);
  sqlite3_reset(st);
  p->busy = false;
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    const char* kind = p->translation.kind == StatementKind::Update ? "UPDATE" : "";
    Error error = MapSqliteError(db_, rc, kind);
    KeepDrawnBlocks();
    throw error;
  }
  return nullptr;
}

std::unique_ptr<Cursor> SqliteSession::Run(const std::shared_ptr<Prepared>& p, std::vector<Bind>& binds) {
  return RunHere(p, binds);
}

std::unique_ptr<Cursor> SqliteSession::RunStatement(std::string_view sql, const std::vector<Token>& tokens,
                                                    std::vector<Bind>& binds) {
  auto it = cache_.find(sql);
  std::shared_ptr<Prepared> p = it == cache_.end() ? Prepare(sql, tokens, true) : it->second;
  const std::set<std::string> numbers = NumberBinds(p->translation, binds);
  if (numbers.empty()) return Run(p->busy ? Idle(p) : p, binds);
  // a text column compared with a bind bound to a number: the translation for those binds
  const std::string key = VariantKey(sql, numbers);
  it = cache_.find(key);
  if (it == cache_.end()) return Run(Prepare(key, tokens, true, numbers), binds);
  return Run(it->second->busy ? Idle(it->second) : it->second, binds);
}

const SqliteSession::CacheEntry* SqliteSession::Cached(std::string_view sql) {
  // the set of the text's address, its bits mixed (texts lie 16 or 32 bytes apart and more)
  constexpr size_t kSets = std::tuple_size_v<decltype(kept_)> / kKeptWays;
  const uint64_t mixed = (reinterpret_cast<uintptr_t>(sql.data()) >> 4) * 0x9E3779B97F4A7C15ull;
  KeptText* set = &kept_[(mixed >> (64 - std::countr_zero(kSets))) * kKeptWays];
  for (size_t w = 0; w < kKeptWays; ++w) {
    const KeptText& k = set[w];
    if (k.entry && k.data == sql.data() && k.size == sql.size() && k.entry->first == sql) return k.entry;
  }
  auto it = cache_.find(sql);
  if (it == cache_.end()) return nullptr;
  std::move_backward(set, set + kKeptWays - 1, set + kKeptWays);  // the oldest goes
  set[0] = {sql.data(), sql.size(), &*it};
  return set[0].entry;
}

void SqliteSession::ForgetCache() {
  cache_.clear();
  kept_.fill({});
  lastEntry_ = nullptr;
}

std::unique_ptr<Cursor> SqliteSession::Execute(std::string_view sql, std::vector<Bind>& binds) {
  if (!db_) throw Error(3114, "ORA-03114: not connected to ORACLE");
  if (trace_) Trace(sql);
  const bool snapshot = snapshotDepth_ > 0;
  if (last_ && lastEntry_ && sql == lastEntry_->first && Fits(*last_, binds)) {
    if (snapshot) BeforeStatement(!sqlite3_stmt_readonly(last_->stmt));
    if (!last_->busy) return RunHere(last_, binds);
    return Run(Idle(last_), binds);
  }
  const CacheEntry* entry = Cached(sql);
  const CacheEntry* found = entry;
  if (entry && !Fits(*entry->second, binds)) {
    auto it = cache_.find(VariantKey(sql, NumberBinds(entry->second->translation, binds)));
    found = it == cache_.end() ? nullptr : &*it;
  }
  if (found) {
    last_ = found->second;
    lastEntry_ = entry;
    if (snapshot) BeforeStatement(!sqlite3_stmt_readonly(last_->stmt));
    if (!last_->busy) return Run(last_, binds);
    return Run(Idle(last_), binds);
  }
  if (snapshot) BeforeStatement(!StartsQuery(sql));
  return Dispatch(sql, binds);
}

std::unique_ptr<Cursor> SqliteSession::Dispatch(std::string_view sql, std::vector<Bind>& binds) {
  CheckStatementText(sql);
  if (StartsSetRole(sql)) {
    SetRole(sql);
    return nullptr;
  }
  if (auto kept = blockTokens_.find(sql); kept != blockTokens_.end()) {
    ExecuteBlock(*this, kept->second, binds);
    return nullptr;
  }
  std::vector<Token> tokens = SignificantTokens(sql);
  if (tokens.empty()) throw Error(900, "ORA-00900: invalid SQL statement");
  const Token& first = tokens[0];
  if (first.Is("BEGIN") || first.Is("DECLARE")) {
    // kept before it runs (a block run inside it adds its own: the nodes stay where they are)
    if (blockTokens_.size() >= kKeptBlocks) {
      ExecuteBlock(*this, tokens, binds);
      return nullptr;
    }
    const auto& kept = blockTokens_.emplace(std::string(sql), std::move(tokens)).first->second;
    ExecuteBlock(*this, kept, binds);
    return nullptr;
  }
  while (!tokens.empty() && (tokens.back().IsSymbol(";") || tokens.back().IsSymbol("/"))) tokens.pop_back();
  if (tokens.empty()) throw Error(900, "ORA-00900: invalid SQL statement");
  if (first.Is("COMMIT")) {
    Commit();
    return nullptr;
  }
  if (first.Is("ROLLBACK") && tokens.size() > 2 && (tokens[1].Is("TO") || (tokens[1].Is("WORK") && tokens[2].Is("TO")))) {
    RollbackTo(tokens);
    return nullptr;
  }
  if (first.Is("ROLLBACK")) {
    Rollback();
    return nullptr;
  }
  if (first.Is("SAVEPOINT")) {
    Savepoint(tokens);
    return nullptr;
  }
  if (first.Is("ALTER") && tokens.size() > 1 && tokens[1].Is("SESSION")) {
    AlterSession(tokens);
    return nullptr;
  }
  if (IsDdlStart(tokens)) {
    ReadOpenCursors();
    ExecuteDdl(*this, tokens);
    return nullptr;
  }
  return RunStatement(sql, tokens, binds);
}

void statement_text::CheckSetRole(std::string_view sql, const std::string& rolePassword) {
  // SET ROLE NORVA_USER IDENTIFIED BY <password>: the password is the text up to the end of the
  // statement exactly as typed (or what stands inside double quotes), letter case included
  size_t i = 0;
  while (i < sql.size() && IsBlank(sql[i])) ++i;
  TakeWord(sql, i, "SET");
  TakeWord(sql, i, "ROLE");
  size_t end = sql.size();
  while (end > i && IsBlank(sql[end - 1])) --end;
  if (end > i && (sql[end - 1] == ';' || sql[end - 1] == '/')) --end;
  while (end > i && IsBlank(sql[end - 1])) --end;
  const std::string_view rest = sql.substr(i, end - i);
  std::string role;
  size_t k = 0;
  if (!rest.empty() && rest[0] == '"') {
    const size_t q = rest.find('"', 1);
    if (q == std::string_view::npos) throw Error(1740, "ORA-01740: missing double quote in identifier");
    role.assign(rest.substr(1, q - 1));
    k = q + 1;
  } else {
    while (k < rest.size() && IsWordChar(rest[k])) ++k;
    role = UpperAscii(rest.substr(0, k));
  }
  if (role.empty()) throw Error(1919, "ORA-01919: role does not exist");
  const bool more = k < rest.size();
  if (more && !IsBlank(rest[k])) throw Error(933, "ORA-00933: SQL command not properly ended");
  if (!more && (role == "NONE" || role == "ALL")) return;
  if (role != "NORVA_USER") throw Error(1924, "ORA-01924: role '" + role + "' not granted or does not exist");
  while (k < rest.size() && IsBlank(rest[k])) ++k;
  const Error refused(1979, "ORA-01979: missing or invalid password for role 'NORVA_USER'");
  if (!TakeWord(rest, k, "IDENTIFIED") || !TakeWord(rest, k, "BY") || k >= rest.size()) throw refused;
  std::string_view given = rest.substr(k);
  if (given.size() >= 2 && given.front() == '"' && given.back() == '"') given = given.substr(1, given.size() - 2);
  const bool same = SameSecret(given, rolePassword);
  if (rolePassword.empty() || !same) throw refused;
}

void SqliteSession::SetRole(std::string_view sql) { CheckSetRole(sql, rolePassword_); }

// SAVEPOINT name: a savepoint opens the transaction when none is open.
void SqliteSession::Savepoint(const std::vector<Token>& t) {
  if (t.size() != 2 || (t[1].kind != TokenKind::Word && t[1].kind != TokenKind::QuotedName))
    throw Error(905, "ORA-00905: missing keyword");
  if (!explicitTransaction_) StartTransaction();
  Exec("SAVEPOINT " + QuoteName("ORA$SP " + t[1].upper));
}

// ROLLBACK [WORK] TO [SAVEPOINT] name: undoes what followed the savepoint, which stays.
void SqliteSession::RollbackTo(const std::vector<Token>& t) {
  ReadOpenCursors();
  size_t i = t[1].Is("WORK") ? 3 : 2;
  if (i < t.size() && t[i].Is("SAVEPOINT")) ++i;
  if (i + 1 != t.size()) throw Error(905, "ORA-00905: missing keyword");
  const std::string name = t[i].upper;
  sqlite3_stmt* st = nullptr;
  const std::string sql = "ROLLBACK TO " + QuoteName("ORA$SP " + name);
  int rc = SQLITE_ERROR;
  if (!sqlite3_get_autocommit(db_) && sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw Error(1086, "ORA-01086: savepoint '" + name + "' never established in this session or is invalid");
  KeepDrawnBlocks();
}

void statement_text::AlterSession(const std::vector<Token>& t, Nls& nls, std::string& timeZone) {
  // ALTER SESSION SET NLS_xxx = 'value' [NLS_yyy = 'value' ...]
  size_t i = 2;
  if (i >= t.size() || !t[i].Is("SET")) throw Error(922, "ORA-00922: missing or invalid option");
  ++i;
  while (i + 2 < t.size() + 0 && t[i + 1].IsSymbol("=")) {
    const std::string name = t[i].upper;
    const std::string value = t[i + 2].kind == TokenKind::String ? t[i + 2].StringValue() : t[i + 2].upper;
    if (name == "NLS_DATE_FORMAT") nls.dateFormat = value;
    else if (name == "NLS_NUMERIC_CHARACTERS" && value.size() >= 2) nls.decimal = value[0], nls.group = value[1];
    else if (name == "NLS_CURRENCY") nls.currency = value;
    else if (name == "TIME_ZONE") timeZone = value == "LOCAL" ? std::string() : value;
    i += 3;
  }
  if (i != t.size()) throw Error(922, "ORA-00922: missing or invalid option");
}

std::string statement_text::SessionTimeZone(const std::string& set) {
  if (!set.empty()) return set;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const long offset = local.tm_gmtoff / 60;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
  return buf;
}

void SqliteSession::AlterSession(const std::vector<Token>& t) { statement_text::AlterSession(t, nls, timeZone_); }

void SqliteSession::EnsureTempTables() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT NAME, DDL FROM main.\"ORA$TEMP_TABLE\"", -1, &st, nullptr) != SQLITE_OK) return;
  std::vector<std::pair<std::string, std::string>> defs;
  while (sqlite3_step(st) == SQLITE_ROW)
    defs.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                      reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  sqlite3_finalize(st);
  for (const auto& [name, ddl] : defs) Exec(ddl);
  if (!defs.empty()) AfterDdl();
}

std::unique_ptr<Session> OpenSession(const std::string& path, const OpenOptions& options) {
  static std::once_flag packages;
  std::call_once(packages, [] {
    // SQLite's memory statistics take a global mutex on every allocation; none of ours reads them
    // (ignored when SQLite is already initialised)
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    InstallSqliteMemory();
    RegisterServerPackages();
  });
  if (IsServerUri(path)) return OpenServerSession(path, options);
  return std::make_unique<SqliteSession>(path, options);
}

}  // namespace oracle
