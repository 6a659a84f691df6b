#pragma once
// The concrete server session over one SQLite connection (internal to the oracle layer).
#include <sqlite3.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "BlockHost.h"
#include "Database.h"
#include "DateTime.h"
#include "Nls.h"
#include "Translator.h"

namespace oracle {

class SqliteSession;
class SqliteCursor;
struct Routine;

// How a Number goes in: its text whole as an integer, else as its double when the text has up
// to 15 significant digits (the double's text then), else exact.
enum class NumberForm : unsigned char { Whole, Double, Exact };
struct NumberBinding {
  NumberForm form = NumberForm::Double;
  int64_t whole = 0;  // Whole
};

// Names the session knows: tables of every attached database, their columns, the schemas.
class Catalog : public NameResolver {
 public:
  explicit Catalog(SqliteSession& session) : session_(session) {}
  bool IsSchema(const std::string& name) const override;
  bool IsTable(const std::string& qualified, const std::string& link) const override;
  bool IsRoutine(const std::string& qualified) const override;
  const RowLookup* RowLookupOf(const std::string& routine) const override;
  std::string SqliteFormOf(const std::string& routine, size_t args) const override;
  std::string ColumnType(const std::string& qualifiedTable, const std::string& column) const override;
  std::vector<std::string> ColumnNames(const std::string& qualifiedTable) const override;
  std::string DefaultSchema() const override;
  std::string SchemaOfTable(const std::string& name) const override;
  void Invalidate();  // after DDL

 private:
  void Load() const;
  bool DictionaryView(const std::string& qualified) const;
  SqliteSession& session_;
  mutable bool loaded_ = false;
  mutable std::set<std::string> tables_;  // "LINK|SCHEMA.NAME" ("|SCHEMA.NAME" for the main database)
  mutable std::set<std::string> schemas_;
  mutable std::map<std::string, std::map<std::string, std::string>> columns_;
  mutable std::map<std::string, std::vector<std::string>> order_;  // column names in order, by table
};

// A prepared statement kept for its SQL text.
struct Prepared {
  Translation translation;
  sqlite3_stmt* stmt = nullptr;
  std::vector<Column> columns;  // as declared; expressions are Unknown
  bool untyped = false;         // some column is Unknown: the first row tells its kind
  std::vector<Value> row;       // the current row of the cursor reading it
  std::vector<char> textPending;  // by column of that row: a number read without its text
  // The distance between the value objects of two neighbouring columns of a row (see
  // SqliteCursor::CellValue); -1 until a row was read, 0 when they do not lie evenly.
  ptrdiff_t valueStride = -1;
  struct Parameter {
    std::string name;  // upper-case, without the colon
    BindTarget target = BindTarget::None;
  };
  std::vector<Parameter> parameters;  // by SQLite parameter index - 1
  bool distinctNames = true;          // no two parameters' names the same but for letter case
  bool busy = false;  // an open cursor is reading it
  bool released = false;  // the session let go of it while busy: the cursor deletes it
  void* cursorMemory = nullptr;  // where that cursor lives, kept for the next one
  // It may write: DML or a query that takes a sequence's next value.
  bool writes = false;
  std::set<std::string> numberBinds;  // the binds of translation.textCompared it was translated bound to numbers
  // INSERT and UPDATE: the same statement with the binds of `checks` stored without the SQL
  // check of their column, run when every one of their values fits as it is
  sqlite3_stmt* lean = nullptr;
  std::vector<StoreCheck> checks;
  std::vector<size_t> checkParameters;  // by check: its parameter's index
  // The same statement prepared again, for a run while this one's cursor is open: kept, so that
  // the next such run reuses it instead of translating the statement again.
  std::shared_ptr<Prepared> twin;
  // Held by the session's cache and runs; the cursor reading it holds no count of its own (no
  // atomic count per run), the statement staying busy, and so alive, while the cursor lives.
  static std::shared_ptr<Prepared> New();
  ~Prepared();
};

// Which journal files stand beside a database file, so that a failed open removes only its own.
struct Sidecars {
  bool wal = false, shm = false, journal = false;
  static Sidecars Of(const std::string& path);
  void RemoveNewOnes(const std::string& path) const;
};

class SqliteSession final : public Session, public BlockHost {
 public:
  SqliteSession(const std::string& path, const OpenOptions& options);
  ~SqliteSession() override;

  // ISession
  using ISession::Execute;
  std::unique_ptr<Cursor> Execute(std::string_view sql, std::vector<Bind>& binds) override;
  int64_t RowsAffected() const override { return rowsAffected_; }
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override { return explicitTransaction_; }
  void BeginReadSnapshot() override;
  void EndReadSnapshot() override;
  std::string UserName() const override { return user_; }
  bool Connected() const override { return db_ != nullptr; }
  std::string DatabaseFile() const override { return path_ == ":memory:" ? std::string() : path_; }

  // Session
  ServerClock& Clock() override { return *clock_; }
  const std::string& Path() const override { return path_; }
  int SchemaVersion() const override { return schemaVersion_; }
  void AttachLink(const std::string& name, const std::string& path) override;
  void SetTrace(std::function<void(const std::string&)> trace) override { trace_ = std::move(trace); }
  void Close() override;

  // for the SQL functions, the block executor, DDL and the packages
  sqlite3* Db() const { return db_; }
  Catalog& Names() { return catalog_; }
  Nls nls;
  std::map<std::string, Value> packageState;
  std::map<std::string, std::map<std::string, Value>> linkState;  // package state at each database link
  std::set<std::string> links;
  // For ORA_CALL: the routines its call sites named, in slots chosen by the address of the name's
  // text (a literal of a kept statement keeps its address from run to run); and the argument
  // lists of the calls running, one for each depth of calls within calls, kept with their buffers.
  struct CalledRoutine {
    const char* name = nullptr;
    const Routine* routine = nullptr;
  };
  std::array<CalledRoutine, 64> calledRoutines;
  std::deque<std::vector<Value>> callArguments;
  size_t callDepth = 0;
  double Now() const { return clock_->Now(); }
  std::string TimeZone() const;  // SESSIONTIMEZONE
  int64_t NextVal(const std::string& sequence, const std::string& link);
  int64_t CurrVal(const std::string& sequence, const std::string& link) const;
  // Runs SQL of ours (no translation) and fails with the mapped ORA error.
  void Exec(const std::string& sqliteSql);
  // BEGIN, COMMIT, SAVEPOINT ... of the session's own transactions: prepared once and kept.
  void Control(const char* sqliteSql);
  // Runs one translated statement with binds (used by Execute and by the block executor).
  std::unique_ptr<Cursor> RunStatement(std::string_view sql, const std::vector<Token>& tokens,
                                       std::vector<Bind>& binds) override;
  Session& Self() override { return *this; }
  bool HasLink(const std::string& name) const override { return links.count(name) > 0; }
  std::map<std::string, Value>& PackageState(const std::string& link) override {
    return link.empty() ? packageState : linkState[link];
  }
  [[noreturn]] void ThrowSqlite(int rc, const std::string& context = {}) const;
  // A statement that cannot be prepared for a view it names that no longer compiles: Oracle's error.
  void CheckNamedViews(const std::vector<Token>& tokens) const;
  // Commits the open transaction and, inside an explicit transaction, opens the next one.
  void CommitWork() override;
  void RollbackWork() override;  // ROLLBACK inside a block: the whole open transaction
  // An anonymous block runs atomically: what it did since its start (or its last COMMIT) is
  // undone when it fails. Outside an explicit transaction it takes the write lock at its first
  // statement that may write (BlockWrites); until then it only reads, as any query does.
  void BlockBegin() override;
  void BlockEnd(bool ok) override;
  void BlockWrites() {
    if (blockDepth_ > 0 && !blockWriting_) TakeBlockWriteLock();
  }
  void AfterDdl();
  void EnsureTempTables();
  const std::string& RolePassword() const { return rolePassword_; }
  bool InBlock() const { return blockDepth_ > 0; }  // a PL/SQL block is running
  void Trace(std::string_view sql) const;
  // A statement of the server's own routines (SQLite SQL, no translation), prepared once and
  // kept while the session lives; the caller resets it after each use.
  sqlite3_stmt* RoutineStatement(const std::string& sqliteSql);

 private:
  std::shared_ptr<Prepared> Prepare(std::string_view key, const std::vector<Token>& tokens, bool keep,
                                    const std::set<std::string>& numberBinds = {});
  std::unique_ptr<Cursor> Run(const std::shared_ptr<Prepared>& p, std::vector<Bind>& binds);
  std::unique_ptr<Cursor> RunHere(const std::shared_ptr<Prepared>& p, std::vector<Bind>& binds);
  std::unique_ptr<Cursor> RunAfterOpenCursors(const std::shared_ptr<Prepared>& p, std::vector<Bind>& binds);
  // The statement itself when no cursor reads it, else a twin that none reads (made when
  // every one is busy).
  std::shared_ptr<Prepared> Idle(const std::shared_ptr<Prepared>& p);
  void BindOne(const Prepared::Parameter& param, sqlite3_stmt* stmt, int index, const Bind* found,
               const NumberBinding& number, bool copy);
  void BindAll(Prepared& p, sqlite3_stmt* stmt, bool copy);  // the binds FindBinds found
  void FindAndBindAll(Prepared& p, const std::vector<Bind>& binds, bool copy);
  void PrepareLean(Prepared& p, const std::vector<Token>& tokens);
  std::unique_ptr<Cursor> Dispatch(std::string_view sql, std::vector<Bind>& binds);
  void Open(const OpenOptions& options, bool file);  // the set-up after the file is open
  void SetRole(std::string_view sql);
  void AlterSession(const std::vector<Token>& tokens);
  void Savepoint(const std::vector<Token>& tokens);
  void RollbackTo(const std::vector<Token>& tokens);
  // Ends the snapshot's read transaction (the writes of a query that wrote commit with it); the
  // snapshot itself stays asked for and resumes at the next query.
  void LeaveSnapshot();
  void BeforeStatement(bool writes);
  void TakeBlockWriteLock();
  void AfterBlockWork();
  // Before a write: the cursors kept open read the rest of their rows (see ReadRestBeforeWrites).
  void ReadOpenCursors();

  std::string path_;
  std::string user_;
  std::string rolePassword_;
  std::string timeZone_;  // empty: the workstation's offset
  std::shared_ptr<ServerClock> clock_;
  sqlite3* db_ = nullptr;
  Catalog catalog_;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, std::shared_ptr<Prepared>, TextHash, std::equal_to<>> cache_;
  using CacheEntry = std::pair<const std::string, std::shared_ptr<Prepared>>;
  // The cache's entries by the address and length of the text they were last found for: a text
  // its query keeps is found again without hashing it (its bytes are still compared). Four a set,
  // the newest first, so that the texts an operation runs in turn do not push each other out.
  struct KeptText {
    const char* data = nullptr;
    size_t size = 0;
    const CacheEntry* entry = nullptr;
  };
  static constexpr size_t kKeptWays = 4;
  std::array<KeptText, 64> kept_{};
  const CacheEntry* Cached(std::string_view sql);
  void ForgetCache();  // the cache emptied, and what points into it
  std::unordered_map<std::string, sqlite3_stmt*> routineStatements_;
  // The tokens of the blocks run, by their text: a procedure's call is the same text each time.
  std::unordered_map<std::string, std::vector<Token>, TextHash, std::equal_to<>> blockTokens_;
  static constexpr size_t kKeptBlocks = 256;  // past these, a block's tokens are made at each run
  const CacheEntry* lastEntry_ = nullptr;  // the entry of the statement run last, by its text
  std::shared_ptr<Prepared> last_;
  std::map<std::string, int64_t> currval_;
  // Numbers of a sequence drawn at once and handed out one by one (see NextVal), by link|sequence.
  struct SequenceBlock {
    std::string database, name;
    int64_t next = 0, last = 0, increment = 1;
  };
  mutable std::map<std::string, SequenceBlock> sequenceBlocks_;
  mutable std::set<std::string> blocksSinceCommit_;  // drawn since the last commit
  void KeepDrawnBlocks() const;
  void GiveBackSequenceNumbers();
  std::function<void(const std::string&)> trace_;
  int64_t rowsAffected_ = 0;
  bool explicitTransaction_ = false;
  int snapshotDepth_ = 0;   // BeginReadSnapshot calls not yet ended
  bool snapshotOpen_ = false;  // the snapshot's read transaction is open
  int blockDepth_ = 0;
  bool blockWriting_ = false;  // the running block holds the write lock it took
  int schemaVersion_ = 0;
  std::vector<const Bind*> found_;      // by parameter of the statement being bound: its bind
  std::vector<NumberBinding> numbers_;  // by parameter of the statement being bound: how a Number goes in
  std::vector<SqliteCursor*> cursors_;  // the live ones
  int waitingCursors_ = 0;               // of them, those whose owner reads the rest before a write
  friend class SqliteCursor;
};

// Reading and binding values.
void ReadColumn(sqlite3_stmt* stmt, int column, Value& into);  // reuses the text buffer of `into`
// The same, except that an integer or a double is left without its text: true then, and
// FillNumberText makes it when it is asked for. Read for every cell of every row, so inline.
// The cell is read through its value object: one look-up of the column in place of one per call
// (the connection is opened without SQLite's mutex and read by one thread at a time, so reading
// the unprotected value is what the column functions do).
void ReadBlobColumn(const void* bytes, int size, Value& into);  // a date, an exact number or bytes
inline bool ReadValueBinary(sqlite3_value* cell, Value& into);
inline bool ReadColumnBinary(sqlite3_stmt* stmt, int column, Value& into) {
  return ReadValueBinary(sqlite3_column_value(stmt, column), into);
}
// The same from the cell's value object.
inline bool ReadValueBinary(sqlite3_value* cell, Value& into) {
  switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER:
      into.type = ValueType::Integer;
      into.integer = sqlite3_value_int64(cell);
      into.number = static_cast<double>(into.integer);
      into.text.clear();
      return true;
    case SQLITE_FLOAT:
      into.type = ValueType::Number;
      into.number = sqlite3_value_double(cell);
      into.text.clear();
      return true;
    case SQLITE_TEXT: {
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
      const int n = sqlite3_value_bytes(cell);
      into.type = n ? ValueType::Text : ValueType::Null;
      // appended to the emptied buffer: no check of the source against it, as assign makes
      into.text.clear();
      into.text.append(p, static_cast<size_t>(n));
      return false;
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_value_blob(cell);
      const int n = sqlite3_value_bytes(cell);
      if (dt::IsEncoded(p, n)) {  // the usual blob: a date
        into.type = ValueType::Date;
        into.date = dt::Decode(p);
        into.text.clear();
      } else {
        ReadBlobColumn(p, n, into);
      }
      return false;
    }
    default:
      into.type = ValueType::Null;
      into.text.clear();
      return false;
  }
}
void FillNumberText(Value& v);  // the text of an Integer or a Number read without it
// `inferred` is the dialect layer's type of an expression column, used when SQLite knows none.
Column DescribeColumn(sqlite3_stmt* stmt, int column, const std::string& inferred);
NumberBinding NumberBindingOf(const Value& v);  // of a Number
// Without `copy` a text or blob is bound by reference: the caller keeps `v` unchanged until the
// statement is reset and bound again. `number`: the NumberBindingOf of a Number, when known.
void BindValue(sqlite3_stmt* stmt, int index, const Value& v, BindTarget target, const Nls& nls, bool copy = true,
               const NumberBinding* number = nullptr);
// Whether the column of the check keeps the value, bound as BindValue binds it, unchanged (no
// rounding to its scale, no error): the statement without the SQL check may store it.
bool StoresAsIs(const Value& v, const StoreCheck& check, const NumberBinding* number = nullptr);

// Error text mapping (SQLite message -> ORA text).
Error MapSqliteError(sqlite3* db, int rc, const std::string& statementKind);

// The statement texts both sessions look at before the dialect layer.
namespace statement_text {
bool IsDdlStart(const std::vector<Token>& t);
std::string Redacted(std::string_view sql);  // nothing after IDENTIFIED leaves the session
void CheckStatementText(std::string_view sql);
bool StartsSetRole(std::string_view sql);
bool StartsQuery(std::string_view sql);
// SET ROLE NORVA_USER IDENTIFIED BY ...: raises the ORA error of a wrong role or password.
void CheckSetRole(std::string_view sql, const std::string& rolePassword);
// ALTER SESSION SET NLS_xxx = '...' [...]: into the session's settings.
void AlterSession(const std::vector<Token>& t, Nls& nls, std::string& timeZone);
// SESSIONTIMEZONE as Oracle prints it ("-03:00"): the one set, or the workstation's offset from UTC.
std::string SessionTimeZone(const std::string& set);
}  // namespace statement_text
// The steps of a schema file: (version, text from its "-- version N" line to the next one).
std::vector<std::pair<int, std::string_view>> SchemaSteps(std::string_view text);
struct SchemaFile {
  const char* name;
  const char* text;
};
extern const SchemaFile kSchemaFiles[];
extern const size_t kSchemaFileCount;

void RegisterSqlFunctions(SqliteSession& session);
void RegisterPackageFunctions(SqliteSession& session);  // the packages' SqliteFunctions
// DDL statements (CREATE TABLE, CREATE SEQUENCE, ...), committed on their own as Oracle does.
void ExecuteDdl(SqliteSession& session, const std::vector<Token>& tokens);
// Creates or upgrades the NORVA schemas of the database; returns the sum of the files' versions.
int ApplySchemaFiles(SqliteSession& session);
int StoredSchemaVersion(SqliteSession& session);  // as the database holds it, nothing applied
// A database file about to be created starts as a copy of the schemas this program built last
// (see ApplySchemaFiles); nothing happens when the file exists or no such copy is kept.
void SeedNewDatabase(const std::string& path);

}  // namespace oracle
