// The server session over libpq. The server keeps what the embedded file imitates: its own
// sequences, row locks (FOR UPDATE NOWAIT answers ORA-00054), MVCC readers, NUMERIC, a temporary
// table per session.
#include "PgSession.h"

#include "PgLibrary.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "DateTime.h"
#include "Routines.h"
#include "SqliteSession.h"
#include "oracle/Text.h"
#include "Tokenizer.h"

namespace oracle {

using namespace statement_text;

namespace {

// Translated statements a session keeps (the embedded file keeps as many prepared).
constexpr size_t kCachedStatements = 500;
// The rows a server cursor hands over first: those a dataset reads when it opens.
constexpr int kFirstRows = 100;

// Built-in types have the same OIDs on any PostgreSQL server, so they can be constants. The types
// of the oracle schema get theirs when they are created, so LoadSessionState asks the server for
// those.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701,
              kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

// libpq returns a null pointer for a field the server did not send. An empty string here lets
// MapError compare and concatenate fields without testing them first.
std::string Field(const PGresult* r, int code) {
  const char* f = Pq().PQresultErrorField(r, code);
  return f ? f : "";
}

std::string Upper(const std::string& s) { return UpperAscii(s); }

// The ORA error of a server error.
Error MapError(const PGresult* r, const std::string& kind) {
  // The first matching line wins, so special cases stand before the general line of the same
  // SQLSTATE: a NOT NULL violation of an UPDATE before the one of an INSERT, a missing FROM entry
  // before a missing table. A new case for a state already listed goes above its general line.
  const std::string state = Field(r, PG_DIAG_SQLSTATE);
  const std::string schema = Upper(Field(r, PG_DIAG_SCHEMA_NAME)), table = Upper(Field(r, PG_DIAG_TABLE_NAME)),
                    column = Upper(Field(r, PG_DIAG_COLUMN_NAME)), constraint = Upper(Field(r, PG_DIAG_CONSTRAINT_NAME));
  const std::string message = Field(r, PG_DIAG_MESSAGE_PRIMARY);
  // Messages need an owner even when the server reported no schema for the error, and NORVA fills
  // the gap.
  const std::string owner = schema.empty() ? std::string("NORVA") : schema;
  if (state == "23505") return Error(1, "ORA-00001: unique constraint (" + owner + "." + constraint + ") violated");
  if (state == "23502" && kind == "UPDATE")
    return Error(1407, "ORA-01407: cannot update (\"" + owner + "\".\"" + table + "\".\"" + column + "\") to NULL");
  if (state == "23502")
    return Error(1400, "ORA-01400: cannot insert NULL into (\"" + owner + "\".\"" + table + "\".\"" + column + "\")");
  if (state == "23503") {
    // rfind with position 0 is a starts-with test. An UPDATE that changes a referenced key arrives
    // with kind "UPDATE", so the message is what tells it from an UPDATE of the child row, which
    // gets ORA-02291 below.
    if (kind == "DELETE" || message.rfind("update or delete on table", 0) == 0)  // the parent's key changed
      return Error(2292, "ORA-02292: integrity constraint (" + owner + "." + constraint + ") violated - child record found");
    return Error(2291, "ORA-02291: integrity constraint (" + owner + "." + constraint + ") violated - parent key not found");
  }
  // A check constraint with this name stands for a concatenation result that is too long. It must
  // be tested before the general 23514 line, and RunStatement later turns code 1489 into PL/SQL's
  // ORA-06502.
  if (state == "23514" && constraint == "ORA-01489") return Error(1489, "ORA-01489: result of string concatenation is too long");
  if (state == "23514") return Error(2290, "ORA-02290: check constraint (" + owner + "." + constraint + ") violated");
  if (state == "2BP01") return Error(2449, "ORA-02449: unique/primary keys in table referenced by foreign keys");
  if (state == "55P03")
    return Error(54, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
  if (state == "40P01") return Error(60, "ORA-00060: deadlock detected while waiting for resource");
  if (state == "40001") return Error(8177, "ORA-08177: can't serialize access for this transaction");
  if (state == "22012") return Error(1476, "ORA-01476: divisor is equal to zero");
  if (state == "22001") return Error(12899, "ORA-12899: value too large for column");
  if (state == "22003") return Error(1438, "ORA-01438: value larger than specified precision allowed for this column");
  if (state == "22P02") return Error(1722, "ORA-01722: invalid number");
  if (state == "22008") return Error(1843, "ORA-01843: not a valid month");
  if (state == "22007") return Error(1858, "ORA-01858: a non-numeric character was found where a numeric was expected");
  if (state == "42P01" && message.rfind("missing FROM-clause entry", 0) == 0)  // a qualifier no table of FROM has
    return Error(904, "ORA-00904: invalid identifier (" + message + ")");
  if (state == "42P01") return Error(942, "ORA-00942: table or view does not exist");
  if (state == "42703") return Error(904, "ORA-00904: invalid identifier");
  if (state == "42883") return Error(904, "ORA-00904: invalid identifier (" + message + ")");
  if (state == "0A000" && message.find("cross-database references") != std::string::npos)  // a.b.c(): no such package
    return Error(904, "ORA-00904: invalid identifier (" + message + ")");
  if (state == "42601") return Error(900, "ORA-00900: invalid SQL statement (" + message + ")");
  if (state == "42P07") return Error(955, "ORA-00955: name is already used by an existing object");
  if (state == "21000") return Error(1427, "ORA-01427: single-row subquery returns more than one row");
  // The class 08 states are the connection exceptions, so the first two characters are enough
  // here.
  if (state.rfind("08", 0) == 0) return Error(3113, "ORA-03113: end-of-file on communication channel");
  // An exception raised in PL/pgSQL with Oracle's own wording keeps its number: for "ORA-20001:
  // text", atoi starts after "ORA-" and stops at the colon, giving 20001. Other raised messages
  // fall through to ORA-00600.
  if (state == "P0001" && message.rfind("ORA-", 0) == 0) return Error(std::atoi(message.c_str() + 4), message);
  // An unmapped state keeps its SQLSTATE and message in the text, which shows which line to add
  // above.
  return Error(600, "ORA-00600: internal error code, arguments: [" + state + "], [" + message + "]");
}

// A column name as Oracle gives it: the server's folded lower case back to upper case.
std::string OracleName(const char* name) {
  // A name with a capital in it must have been quoted, so it is kept: "emp_id" becomes EMP_ID
  // while "Total" stays Total. A byte outside ASCII also keeps the name unchanged, because the
  // ASCII conversion would raise just part of it.
  std::string s = name;
  bool folded = true;
  for (char c : s)
    if ((c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80) folded = false;
  return folded ? UpperAscii(s) : s;
}

// A day number becomes "YYYY-MM-DD HH:MM:SS", a form the server reads the same way whatever the
// session's date settings are. Rounding comes before the split into fields, so a time a fraction
// below a full minute carries into the minute and does not lose a second.
std::string DateText(double days) {
  const dt::Civil c = dt::ToCivil(dt::RoundToSecond(days));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  return buf;
}

// Reads the server's ISO output, so it depends on the DateStyle the constructor sets. A DATE value
// has no time part: sscanf stops after three fields and the rest keep their initial values. The
// whole seconds go through Civil and the fraction is added as part of a day: "12:00:01.5" gives
// second 1 plus 0.5 / 86400.
double ParseDate(const char* s) {
  dt::Civil c{};
  double seconds = 0;
  std::sscanf(s, "%d-%d-%d %d:%d:%lf", &c.year, &c.month, &c.day, &c.hour, &c.minute, &seconds);
  c.second = static_cast<int>(seconds);
  return dt::FromCivil(c) + (seconds - c.second) / 86400.0;
}

// A NUMERIC's text without the zeros its scale adds: "1.50" is 1.5, "2.00" is the integer 2.
Value NumberValue(const char* s) {
  // Zeros are stripped only behind a decimal point, so "100" stays 100. NaN has no counterpart in
  // the values used here and reads as 0.
  std::string t = s;
  if (t == "NaN") return Value::FromNumber(0);
  if (const size_t dot = t.find('.'); dot != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  // Twenty characters is the length of the smallest int64, "-9223372036854775808". Twenty digits
  // can still overflow, as 99999999999999999999 does; strtoll then reports ERANGE and the text is
  // kept as a decimal, with no digit lost. errno is cleared first because strtoll leaves it alone
  // on success.
  if (t.find('.') == std::string::npos && t.size() <= 20) {  // a whole number within int64 is an integer
    errno = 0;
    const long long whole = std::strtoll(t.c_str(), nullptr, 10);
    if (errno != ERANGE) return Value::FromInteger(whole);
  }
  return Value::FromDecimal(t);
}

// A forward reader over a libpq result it owns. Rows come from r_, and when a server cursor holds
// more, ReadRest fetches them into rest_, which Next swaps in once r_ is used up. The session can
// call ReadRest early to end the cursor transaction without losing rows. The shared CursorHome
// lets the reader outlive the session: its `open` flag says whether the connection may still be
// used.
class PgCursor final : public Cursor, public PgSession::CursorHome::ServerCursor {
 public:
  // `partlyRead` is told when the reader leaves rows of a larger result unread; `serverCursor`
  // names the server cursor the rows after `r` are still on (none when `r` holds them all).
  PgCursor(PGresult* r, Oid dateOid, const std::vector<Oid>& textOids, const std::vector<pg::ResultColumn>& results,
           std::shared_ptr<PgSession::CursorHome> home, std::shared_ptr<bool> partlyRead,
           std::string serverCursor = {})
      : r_(r), rows_(Pq().PQntuples(r)), home_(std::move(home)), partlyRead_(std::move(partlyRead)),
        serverCursor_(std::move(serverCursor)) {
    // The list holds a plain pointer to this object. It is taken off again by CloseServerCursor,
    // or the whole list is emptied when a fetch fails or the session closes.
    if (!serverCursor_.empty()) home_->serverCursors.push_back(this);
    const int n = Pq().PQnfields(r);
    types_.resize(static_cast<size_t>(n));
    row_.resize(static_cast<size_t>(n));
    pending_.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      Column c;
      // The names and sizes from the translation are matched by position, so they are used only
      // when their count equals the server's column count. Otherwise the server's own column name
      // is converted.
      const pg::ResultColumn* oracle = results.size() == static_cast<size_t>(n) ? &results[static_cast<size_t>(i)] : nullptr;
      c.name = oracle ? oracle->name : OracleName(Pq().PQfname(r, i));
      Oid t = Pq().PQftype(r, i);
      const int mod = Pq().PQfmod(r, i);
      const bool tableColumn = Pq().PQftable(r, i) != InvalidOid;
      // Mapping the oracle schema's types to built-in ones here means that the switch below and
      // Read need to know the built-in types only.
      if (t == dateOid) t = kTimestamp;
      for (Oid o : textOids)
        if (t == o) t = kVarchar;
      types_[static_cast<size_t>(i)] = t;
      switch (t) {
        case kNumeric:
          // The server packs precision and scale into the type modifier as (precision << 16 |
          // scale) + 4. NUMBER(10,2) arrives as 655366: minus 4, the high half is 10 and the low
          // half 2. A modifier of -1 means none was declared, and such a column gets no precision.
          if (mod >= 4) {
            c.precision = ((mod - 4) >> 16) & 0xffff;
            c.scale = (mod - 4) & 0xffff;
            c.kind = c.scale == 0 ? ColumnKind::Integer : ColumnKind::Number;
            c.declType = "NUMBER(" + std::to_string(c.precision) + (c.scale ? "," + std::to_string(c.scale) : "") + ")";
          } else {
            c.kind = ColumnKind::Number;
            if (tableColumn) c.declType = "NUMBER";
          }
          break;
        case kInt2: case kInt4: case kInt8:  // only expressions give these: a NUMBER, as on Oracle
          c.kind = ColumnKind::Number;
          break;
        case kBool:
          c.kind = ColumnKind::Integer;
          break;
        case kFloat4: case kFloat8:
          c.kind = ColumnKind::Number;
          break;
        case kVarchar: case kBpchar:
          c.kind = ColumnKind::String;
          // For character types the modifier is the declared length plus 4, so a VARCHAR2(30)
          // column arrives as 34. An expression usually has no length, and its size comes from the
          // translation further down.
          if (mod >= 4) {
            c.size = mod - 4;
            c.declType = std::string(t == kBpchar ? "CHAR(" : "VARCHAR2(") + std::to_string(c.size) + ")";
          }
          break;
        case kText:
          // Text from a table column is a CLOB, but a string expression also comes back as text
          // and must stay an ordinary string. The table OID of the result column tells the two
          // apart.
          c.kind = tableColumn ? ColumnKind::Clob : ColumnKind::String;
          if (tableColumn) c.declType = "CLOB";
          break;
        case kTimestamp: case kTimestampTz: case kDate:
          c.kind = ColumnKind::Date;
          c.declType = "DATE";
          break;
        case kBytea:
          c.kind = ColumnKind::Blob;
          c.declType = "BLOB";
          break;
        default:
          c.kind = ColumnKind::String;
      }
      // Fills in a size only where the server gave none, so a declared column length takes
      // precedence over the translation's.
      if (oracle && c.kind == ColumnKind::String && c.size == 0) c.size = oracle->size;
      columns_.push_back(std::move(c));
    }
    // The base class reads the row through these pointers, so row_ and pending_ must not be
    // resized after this point.
    cells_ = row_.data();
    textPending_ = pending_.data();
    width_ = row_.size();
  }
  ~PgCursor() override {
    // The callback registered by ReadRestBeforeWrites belongs to this reader. Left in the list, it
    // would be called by ReadOpenCursors after the reader is gone.
    auto& waiting = home_->readRest;
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [this](const auto& w) { return w.first == this; }),
                  waiting.end());
    // Closes the server cursor when the reader stops early, and commits if it was the last one, so
    // an abandoned read does not keep a transaction open. After the session has closed there is no
    // connection to send this on.
    if (!serverCursor_.empty() && home_->open) Pq().PQclear(Pq().PQexec(home_->conn, CloseServerCursor().c_str()));
    // Tells the statement that a large result was fetched for nothing: with 250 rows and a reader
    // that stops at the hundredth, at_ is 99 and 100 < 250, so the flag is set. OpenServerCursor
    // tests this flag, and the next run of the same statement may then fetch its rows in parts.
    if (serverCursor_.empty() && !rest_ && rows_ > kFirstRows && at_ + 1 < rows_) *partlyRead_ = true;
    Pq().PQclear(r_);
    if (rest_) Pq().PQclear(rest_);
  }

  const std::vector<Column>& Columns() const override { return columns_; }

  // The server gave every row at once; the owner reads them before the session writes, so that a
  // count of the query made then cannot see other rows.
  void ReadRestBeforeWrites(std::function<void()> readRest) override {
    // With no row left here or on the server, there is nothing a later write could change for this
    // reader, so no callback is registered.
    if (home_->open && (at_ + 1 < rows_ || !serverCursor_.empty()))
      home_->readRest.emplace_back(this, std::move(readRest));
  }

  bool Next() override {
    if (!home_->open) throw Error(3114, "ORA-03114: not connected to ORACLE");
    // The current rows are used up. The order matters: fetch the rest if it is still on the
    // server, then report a cursor whose transaction was lost, then move to the fetched rows. If
    // the session called ReadRest earlier, the name is already empty and rest_ is waiting.
    if (at_ + 1 >= rows_) {
      if (!serverCursor_.empty()) ReadRest();
      if (lost_) throw Error(1002, "ORA-01002: fetch out of sequence");
      if (rest_) {
        // The old rows are freed before r_ is replaced, and at_ returns to -1 because positions
        // count within the current result.
        Pq().PQclear(r_);
        r_ = rest_;
        rest_ = nullptr;
        rows_ = Pq().PQntuples(r_);
        at_ = -1;
      }
    }
    if (at_ + 1 >= rows_) {
      // Parking the position past the end makes further calls return false again without touching
      // a row.
      at_ = rows_;
      return false;
    }
    ++at_;
    for (size_t i = 0; i < row_.size(); ++i) Read(static_cast<int>(i), row_[i]);
    return true;
  }

 protected:
  // A column number out of range reads as NULL instead of failing.
  const Value& Cell(size_t column) const override {
    static const Value null;
    return column < row_.size() ? row_[column] : null;
  }

 private:
  // Values arrive in text format, because the statements are sent with result format 0. NULL must
  // be tested first, since libpq returns an empty string for it and it would otherwise look like
  // an empty text.
  void Read(int i, Value& v) const {
    if (Pq().PQgetisnull(r_, at_, i)) {
      v = Value::Null();
      return;
    }
    const char* s = Pq().PQgetvalue(r_, at_, i);
    switch (types_[static_cast<size_t>(i)]) {
      case kInt2: case kInt4: case kInt8:
        v = Value::FromInteger(std::strtoll(s, nullptr, 10));
        return;
      case kBool:
        v = Value::FromInteger(s[0] == 't' ? 1 : 0);
        return;
      case kNumeric:
        v = NumberValue(s);
        return;
      case kFloat4: case kFloat8:
        v = Value::FromNumber(std::strtod(s, nullptr));
        return;
      case kTimestamp: case kTimestampTz: case kDate:
        v = Value::FromDate(ParseDate(s));
        return;
      case kBytea: {
        // The unescaped bytes are a buffer libpq allocates, so they are copied with their length,
        // as they may contain zero bytes, and released with PQfreemem. An empty value is then
        // turned into NULL.
        size_t n = 0;
        unsigned char* bytes = Pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
        v = Value::FromBlob(std::string(reinterpret_cast<char*>(bytes), n));
        Pq().PQfreemem(bytes);
        if (n == 0) v = Value::Null();
        return;
      }
      default:
        v = Value::FromText(s);
    }
  }

  // The rows still on the server cursor, fetched after the current ones; the cursor closed there.
  void ReadRest() override {
    // FETCH ALL takes what follows the rows already handed over. Those stay readable in r_, and
    // the new ones wait in rest_ until Next reaches them.
    PGresult* r = Pq().PQexec(home_->conn, ("FETCH ALL FROM " + serverCursor_).c_str());
    if (Pq().PQresultStatus(r) != PGRES_TUPLES_OK) {
      // the failed fetch ended the transaction of every cursor open on the server
      const Error e = MapError(r, "SELECT");
      Pq().PQclear(r);
      std::vector<PgSession::CursorHome::ServerCursor*> open = std::move(home_->serverCursors);
      home_->serverCursors.clear();
      for (auto* c : open) c->Lose();
      Pq().PQclear(Pq().PQexec(home_->conn, "ROLLBACK"));
      throw e;
    }
    rest_ = r;
    // With the rows in memory the server cursor has no further use. Closing it here is also what
    // takes this reader off the list, which EndCursorTransaction relies on to finish its loop.
    Pq().PQclear(Pq().PQexec(home_->conn, CloseServerCursor().c_str()));
  }
  // Dropping the name keeps the destructor from closing a cursor that went away with its
  // transaction. lost_ makes Next report the gap instead of a normal end of rows.
  void Lose() override {
    serverCursor_.clear();
    lost_ = true;
  }
  const std::string& Name() const override { return serverCursor_; }
  // What closes the server cursor, and the transaction with the last one.
  std::string CloseServerCursor() {
    // This reader leaves the list first, so an empty list means that no other cursor needs the
    // transaction. The name is cleared once it is in the SQL, and the caller must send the
    // returned text, as the object no longer knows its cursor.
    auto& open = home_->serverCursors;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    std::string sql = "CLOSE " + serverCursor_ + (open.empty() ? "; COMMIT" : "");
    serverCursor_.clear();
    return sql;
  }

  // The rows being read, owned here and replaced by rest_ when they run out.
  PGresult* r_;
  int rows_;
  std::shared_ptr<PgSession::CursorHome> home_;
  std::shared_ptr<bool> partlyRead_;
  // Empty when r_ holds the whole result, and again once the cursor is closed or lost.
  std::string serverCursor_;
  // Rows fetched ahead by ReadRest and not reached yet. Owned here until Next moves them into r_.
  PGresult* rest_ = nullptr;
  bool lost_ = false;
  // Position within r_: -1 before the first row, rows_ after the last.
  int at_ = -1;
  std::vector<Column> columns_;
  std::vector<Oid> types_;
  // Values of the current row, overwritten by the following call of Next. A reference obtained
  // from Cell changes with it.
  std::vector<Value> row_;
  std::vector<char> pending_;
};

// A URI holding a password would show it in process lists and logs: the password file or the
// server's peer authentication stands in for it.
void RefusePassword(const std::string& uri) {
  // libpq does the parsing, so a password is found in the user part of the URI as well as among
  // its parameters. Options that the URI does not give have no value here, so one from the
  // environment or the password file is not refused.
  char* error = nullptr;
  PQconninfoOption* options = Pq().PQconninfoParse(uri.c_str(), &error);
  if (!options) {
    // The message is copied before its buffer is released. PQfreemem accepts a null pointer, so
    // the case without a message needs no test.
    const std::string text = error ? error : "invalid connection URI";
    Pq().PQfreemem(error);
    throw Error(12154, "ORA-12154: TNS:could not resolve the connect identifier specified (" + text + ")");
  }
  bool password = false;
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
  Pq().PQconninfoFree(options);
  if (password)
    throw Error(1017, "ORA-01017: invalid username/password; logon denied (a password is never taken in the connection "
                      "URI: use the password file or peer authentication)");
}

// The schemas for the search path, the session's user first so that its objects are found before
// those of the others. Left out are the compatibility schema and the names with "@", which are the
// local schemas of database links. The user's own schema is skipped in the loop because it already
// leads the list.
std::vector<std::string> NorvaSchemas(PGconn* conn, const std::string& user) {
  std::vector<std::string> out{user};
  PGresult* r = Pq().PQexec(conn, "SELECT upper(nspname) FROM pg_catalog.pg_namespace WHERE nspname LIKE 'norva%' "
                             "AND nspname <> 'norva_pg' AND nspname NOT LIKE '%@%' ORDER BY nspname");
  for (int i = 0; i < Pq().PQntuples(r); ++i)
    if (Pq().PQgetvalue(r, i, 0) != user) out.emplace_back(Pq().PQgetvalue(r, i, 0));
  Pq().PQclear(r);
  return out;
}

}  // namespace

PgSession::PgSession(const std::string& uri, const OpenOptions& options)
    : uri_(uri), user_(UpperAscii(options.user)), settingsFolder_(oracle::ServerSettingsFolder()),
      timeZone_(options.sessionTimeZone) {
  // The check comes before any connection attempt, so a URI with a password is not used even once.
  RefusePassword(uri);
  clock_ = options.clock ? options.clock : ServerClock::Default();
  rolePassword_ = options.rolePassword ? *options.rolePassword : RolePasswordSetting(std::string());
  conn_ = Pq().PQconnectdb(uri.c_str());
  if (Pq().PQstatus(conn_) != CONNECTION_OK) {
    // The message belongs to the connection and must be copied before PQfinish. The connection is
    // released here because a destructor does not run for an object whose constructor throws.
    std::string text = Pq().PQerrorMessage(conn_);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    Pq().PQfinish(conn_);
    conn_ = nullptr;
    throw Error(12541, "ORA-12541: TNS:no listener (" + text + ")");
  }
  // By default libpq prints notices to stderr. An empty processor drops them, such as the one for
  // an object that CREATE ... IF NOT EXISTS finds already there.
  Pq().PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  home_->conn = conn_;
  // ISO is the output form ParseDate reads, and DMY settles how an ambiguous date in input is
  // understood. UTF8 matches the check Run makes of bound texts.
  Exec("SET DateStyle = 'ISO, DMY'; SET client_encoding = 'UTF8'; SET norva.oracle_user = '" + user_ + "'");
  // The order is fixed: LoadSessionState looks up types of the oracle schema and reads tables of
  // norva_pg, which on an empty database exist after CreateSchema only.
  if (options.createSchema) CreateSchema();
  LoadSessionState();
  SendNls();
}

PgSession::~PgSession() { Close(); }

// PQstatus returns what libpq last learned about the connection and sends nothing. A connection
// that broke while idle is noticed with the next statement.
bool PgSession::Connected() const { return conn_ != nullptr && Pq().PQstatus(conn_) == CONNECTION_OK; }

// May be called again, as the destructor does. Readers can outlive the session, so the shared home
// is marked closed and loses its connection: their Next then raises ORA-03114, and their
// destructors free their own results without sending a CLOSE.
void PgSession::Close() {
  if (conn_) Pq().PQfinish(conn_);
  conn_ = nullptr;
  cache_.clear();
  home_->open = false;
  home_->readRest.clear();
  home_->serverCursors.clear();
  home_->conn = nullptr;
}

void PgSession::ReadOpenCursors() {
  while (!home_->readRest.empty()) {
    // The callback is moved out and its entry removed before it runs, because it reads through the
    // cursor and must not find the list with a half-used entry. The loop tests the list again
    // after each call.
    const auto readRest = std::move(home_->readRest.back().second);
    home_->readRest.pop_back();
    readRest();
  }
  // Cursors without a registered callback may still have rows on the server. This brings them over
  // and ends the shared transaction before the caller begins its own work.
  EndCursorTransaction();
}

// ReadRest shortens the list whether it works or not: a success removes that one cursor, a failure
// empties the list and throws. The loop therefore ends. Unlike ReadOpenCursors it leaves the
// owners' callbacks alone, so the rows just wait in the readers.
void PgSession::EndCursorTransaction() {
  while (!home_->serverCursors.empty()) home_->serverCursors.back()->ReadRest();
}

// Returns null when the query should be run in the ordinary way, and Run then does so with the
// same values. Once the steps are sent, a failure is thrown from here.
std::unique_ptr<Cursor> PgSession::OpenServerCursor(Translated& t, const std::vector<Oid>& types,
                                                    const std::vector<const char*>& values,
                                                    const std::vector<int>& lengths, const std::vector<int>& formats) {
  const pg::Statement& st = t.statement;
  // A server cursor is used only after an earlier run left rows of a large result unread. It needs
  // a transaction of its own, so it is not opened inside the caller's transaction, a block, or a
  // routine called by another running statement (running_ above 1).
  if (!*t.partlyRead || !st.query || st.writes || !st.links.empty() || explicitTransaction_ || blockDepth_ > 0 ||
      running_ > 1)
    return nullptr;
  // beside other server cursors, under a savepoint: a failure takes this one only
  const bool begin = home_->serverCursors.empty();
  // From its second opening on, the declare is a statement prepared on the server with a cursor
  // name of its own: the query is parsed and analysed once, planned at each declare. While a
  // cursor of that name is still open, another one of the same query is declared plainly.
  auto [declared, first] = t.declared.try_emplace(types);
  // The entry for these parameter types goes through three states. Absent: this is the first
  // opening, declared plainly. Present but empty: opened once before, so now the declare is
  // prepared. With a name: the prepared declare is used. Types are part of the key because a
  // prepared statement has fixed parameter types.
  std::string prepared = declared->second;
  std::string name = prepared.empty() ? std::string() : "\"norva$cursor " + prepared + "\"";
  // A prepared declare contains its cursor name, and two open cursors cannot share one. Clearing
  // both strings sends this opening down the plain path with a numbered name.
  if (!prepared.empty())
    for (const auto* open : home_->serverCursors)
      if (open->Name() == name) prepared.clear(), name.clear();
  const bool prepare = t.kept && !first && declared->second.empty();
  if (prepare) {
    prepared = "norva_" + std::to_string(++preparedNames_);
    name = "\"norva$cursor " + prepared + "\"";
  }
  if (name.empty()) name = "\"norva$cursor " + std::to_string(++cursorNames_) + "\"";
  // one round trip: the transaction or savepoint, the declare, which plans the query (its joins
  // in the order written where that is its plan, the session's own setting back after it), and
  // the first rows
  std::vector<std::string> steps{begin ? "BEGIN" : "SAVEPOINT \"ora$cursor\""};
  if (st.joinsAsWritten) steps.emplace_back("SET LOCAL join_collapse_limit = 1");
  // a prepared declare's parse tree is bound as it is (the query is planned with the values at the
  // declare all the same), not copied for each set of values
  if (!prepared.empty()) steps.emplace_back("SET LOCAL plan_cache_mode = force_generic_plan");
  // The loops below recognise special steps by position. npos equals no position, so without a
  // prepare step the comparison simply fails.
  const size_t preparing = prepare ? steps.size() : std::string::npos;
  const std::string declare = "DECLARE " + name + " NO SCROLL CURSOR FOR " + st.sql;
  if (prepare) steps.push_back(declare);
  const size_t declaring = steps.size();
  // For a prepared declare the step holds the statement's name, because PQsendQueryPrepared takes
  // a name where the other calls take SQL.
  steps.push_back(prepared.empty() ? declare : prepared);
  // SET LOCAL would last until the transaction ends, and this one stays open as long as a cursor
  // does. Without the reset, later statements beside the cursor would be planned with these
  // settings.
  if (st.joinsAsWritten) steps.emplace_back("RESET join_collapse_limit");
  if (!prepared.empty()) steps.emplace_back("RESET plan_cache_mode");
  const size_t fetch = steps.size();
  steps.push_back("FETCH " + std::to_string(kFirstRows) + " FROM " + name);
  if (!begin) steps.emplace_back("RELEASE SAVEPOINT \"ora$cursor\"");
  PGresult* r = nullptr;  // the first failure, else the rows
  const int n = static_cast<int>(types.size());
  // In pipeline mode the steps are sent without waiting for answers. A send that fails leaves
  // `sent` false, which skips the remaining steps and leads to the error path at the end.
  bool sent = Pq().PQenterPipelineMode(conn_) == 1;
  for (size_t k = 0; k < steps.size() && sent; ++k) {
    const char* sql = steps[k].c_str();
    if (k == preparing) sent = Pq().PQsendPrepare(conn_, prepared.c_str(), sql, n, types.data()) == 1;
    else if (k == declaring && !prepared.empty())
      sent = Pq().PQsendQueryPrepared(conn_, sql, n, values.data(), lengths.data(), formats.data(), 0) == 1;
    else if (k == declaring)
      sent = Pq().PQsendQueryParams(conn_, sql, n, types.data(), values.data(), lengths.data(), formats.data(), 0) == 1;
    else
      sent = Pq().PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
  }
  sent = sent && Pq().PQpipelineSync(conn_) == 1;
  for (size_t k = 0; k < steps.size() && sent; ++k) {
    // Each step answers with a result followed by a null pointer, and the inner loop reads up to
    // that null. Skipping it would shift the answers of the later steps by one.
    PGresult* step = Pq().PQgetResult(conn_);
    if (!step) {
      sent = false;
      break;
    }
    while (PGresult* more = Pq().PQgetResult(conn_)) Pq().PQclear(more);
    const ExecStatusType status = Pq().PQresultStatus(step);
    const bool failed = status == PGRES_FATAL_ERROR || status == PGRES_PIPELINE_ABORTED;
    // The name is stored once the server confirms the prepare. A prepared statement is not undone
    // by a rollback, so the name stays valid even if a later step fails.
    if (k == preparing && status == PGRES_COMMAND_OK) declared->second = prepared;
    // After one step fails the server reports the following ones as aborted, so the first failure
    // is the one worth keeping. Rows already held give way to a failure in a later step, and the
    // fetch result is kept only when nothing failed before it. Whatever is not kept is freed.
    if ((failed && (!r || Pq().PQresultStatus(r) == PGRES_TUPLES_OK)) || (k == fetch && !r)) {
      if (r) Pq().PQclear(r);
      r = step;
    } else {
      Pq().PQclear(step);
    }
  }
  // The synchronisation point has a result of its own, and libpq refuses to leave pipeline mode
  // while a result is unread. Leaving is tried even after a failed send, since the connection
  // takes ordinary calls only outside the mode.
  if (sent) Pq().PQclear(Pq().PQgetResult(conn_));  // the pipeline's end
  sent = Pq().PQexitPipelineMode(conn_) == 1 && sent;
  if (!sent || Pq().PQresultStatus(r) != PGRES_TUPLES_OK) {
    // what the statement raises, as run plainly
    if (sent) {
      // The failed transaction must be ended before the connection can run anything else. Beside
      // other cursors, rolling back to the savepoint undoes this opening alone and keeps theirs
      // readable.
      Pq().PQclear(Pq().PQexec(conn_, begin ? "ROLLBACK"
                                            : "ROLLBACK TO SAVEPOINT \"ora$cursor\"; RELEASE SAVEPOINT \"ora$cursor\""));
    }
    // Throw takes over the result it is given and frees it. When the exchange itself broke, the
    // result is freed here and null is passed, which Throw reports as a lost connection.
    if (!sent && r) Pq().PQclear(r);
    Throw(sent ? r : nullptr, "SELECT");
  }
  // Counts the rows fetched so far, not those of the whole query.
  rowsAffected_ = Pq().PQntuples(r);
  // A full batch of 100 may have more behind it, so the cursor stays open; a query of exactly 100
  // rows then finds nothing in the later FETCH ALL. With 99 or fewer the result is complete, and
  // the server cursor is closed at once, together with the transaction if it was begun here.
  const bool rest = Pq().PQntuples(r) == kFirstRows;
  auto cursor = std::make_unique<PgCursor>(r, dateOid_, textOids_, t.statement.results, home_, t.partlyRead,
                                           rest ? name : std::string());
  if (!rest) Exec("CLOSE " + name + (begin ? "; COMMIT" : ""));
  return cursor;
}

// The names of the server's prepared statements live in the cached entries, so dropping the cache
// without DEALLOCATE would leave statements on the server that nothing can reach. What was learned
// from the catalog goes too, since DDL may have changed it.
void PgSession::ClearCache() {
  bool prepared = false;
  for (const auto& [text, t] : cache_) prepared = prepared || !t.prepared.empty() || !t.declared.empty();
  cache_.clear();
  columnKinds_.clear();
  columnTypes_.clear();
  clockDefaults_.clear();
  uniqueKeys_.clear();
  if (prepared && conn_) Pq().PQclear(Pq().PQexec(conn_, "DEALLOCATE ALL"));
}

// Uses the simple query protocol, so one text may hold several statements separated by semicolons;
// libpq returns the result of the last one, or the error that stopped them. It takes no
// parameters, so values are put into the text by the callers.
void PgSession::Exec(const std::string& sql) {
  PGresult* r = Pq().PQexec(conn_, sql.c_str());
  const ExecStatusType s = Pq().PQresultStatus(r);
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) Throw(r, "");
  Pq().PQclear(r);
}

// The view a "relation ... does not exist" names when it is one left invalid ("NORVA.V_X").
std::string PgSession::InvalidView(const std::string& message) {
  // For `relation "v_x" does not exist` the quoted part gives v_x. The query accepts that exact
  // name or one ending in ".v_x", with an exact match first, because the message may leave out the
  // schema. An empty return means that the name is not a recorded view.
  const size_t open = message.find('"'), close = message.find('"', open + 1);
  if (open == std::string::npos || close == std::string::npos) return {};
  const std::string name = message.substr(open + 1, close - open - 1);
  const char* values[] = {name.c_str()};
  const Oid types[] = {kText};
  PGresult* r = Pq().PQexecParams(conn_,
                                  "SELECT pg_catalog.upper(name) FROM norva_pg.invalid_view WHERE name = $1 OR "
                                  "pg_catalog.right(name, pg_catalog.length($1) + 1) = '.' || $1 ORDER BY name = $1 DESC LIMIT 1",
                                  1, types, values, nullptr, nullptr, 0);
  std::string view;
  if (Pq().PQresultStatus(r) == PGRES_TUPLES_OK && Pq().PQntuples(r) == 1) view = Pq().PQgetvalue(r, 0, 0);
  Pq().PQclear(r);
  return view;
}

namespace {

// A text the server could not read as a date: Oracle's error for it, read in the session's format.
std::optional<Error> DateTextError(const PGresult* r, const Nls& nls) {
  const std::string state = Field(r, PG_DIAG_SQLSTATE);
  const std::string message = Field(r, PG_DIAG_MESSAGE_PRIMARY);
  if (state != "22007" && state != "22008") return std::nullopt;
  // The value stands between `: "` and the closing quote. In `...type timestamp: "abc"` it starts
  // three characters after the match, and subtracting 4 from the remaining length leaves out those
  // three and the final quote.
  const size_t open = message.find(": \"");
  if (message.empty() || message.back() != '"' || open == std::string::npos ||
      (message.rfind("invalid input syntax for type timestamp", 0) != 0 &&
       message.rfind("date/time field value out of range", 0) != 0))
    return std::nullopt;
  try {
    // Called for the error it raises, and its result is dropped. If the text is a valid date in
    // the session's format, no error comes from here and the one MapError chose stands.
    TextToDate(message.substr(open + 3, message.size() - open - 4), nls);
  } catch (const Error& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace

// Takes ownership of the result and does not return. A null result means that the exchange with
// the server broke. The error holds copies of the texts, so the result can be freed before the
// throw.
void PgSession::Throw(PGresult* r, const std::string& kind) {
  Error e = r ? MapError(r, kind) : Error(3113, "ORA-03113: end-of-file on communication channel");
  if (r)
    if (std::optional<Error> date = DateTextError(r, nls_)) e = *date;
  Pq().PQclear(r);
  throw e;
}

// On an empty database: the compatibility schema, then every schema file's steps the database has
// not run, in one transaction that other stations opening at the same time wait for.
void PgSession::CreateSchema() {
  // The advisory lock belongs to the transaction, so COMMIT and ROLLBACK both release it. The
  // stored versions are read after it is obtained, so a station that waited sees the steps the
  // other one has just run.
  Exec("BEGIN; SELECT pg_advisory_xact_lock(72720001)");
  try {
    PGresult* r = Pq().PQexec(conn_, "SELECT to_regnamespace('norva_pg') IS NULL");
    const bool empty = Pq().PQntuples(r) == 1 && Pq().PQgetvalue(r, 0, 0)[0] == 't';
    Pq().PQclear(r);
    if (empty) Exec(pg::CompatibilitySql());
    // the packages' server forms, made again when this build's are newer
    int routines = 0;
    // Calling a function that does not exist would abort the whole transaction, so its existence
    // is asked first. A database without it keeps version 0 and gets the routines if this build's
    // version is higher.
    r = Pq().PQexec(conn_, "SELECT to_regproc('norva_pg.routines_version') IS NOT NULL");
    const bool made = Pq().PQntuples(r) == 1 && Pq().PQgetvalue(r, 0, 0)[0] == 't';
    Pq().PQclear(r);
    if (made) {
      r = Pq().PQexec(conn_, "SELECT norva_pg.routines_version()");
      if (Pq().PQntuples(r) == 1) routines = std::atoi(Pq().PQgetvalue(r, 0, 0));
      Pq().PQclear(r);
    }
    if (routines < pg::kServerRoutinesVersion) Exec(pg::ServerRoutinesSql());
    std::map<std::string, int> stored;
    r = Pq().PQexec(conn_, "SELECT file, version FROM norva_pg.schema_version");
    for (int i = 0; i < Pq().PQntuples(r); ++i) stored[Pq().PQgetvalue(r, i, 0)] = std::atoi(Pq().PQgetvalue(r, i, 1));
    Pq().PQclear(r);
    for (size_t f = 0; f < kSchemaFileCount; ++f) {
      const std::string file = kSchemaFiles[f].name;
      int version = stored.count(file) ? stored[file] : 0;
      const int before = version;
      for (const auto& [step, text] : SchemaSteps(kSchemaFiles[f].text)) {
        // Steps up to the stored version have been run already. With version 3 stored and steps 1
        // to 5 in the file, 4 and 5 run and 5 is recorded. This relies on the steps coming in
        // ascending order, because version moves up with each one.
        if (step <= version) continue;
        // Worked out again for each step, because an earlier step may have created a schema that
        // this one refers to without naming it.
        Exec("SET search_path = " + pg::SearchPath(NorvaSchemas(conn_, user_)));
        for (const std::string& statement : SplitScript(text)) {
          std::vector<Token> tokens = SignificantTokens(statement);
          while (!tokens.empty() && (tokens.back().IsSymbol(";") || tokens.back().IsSymbol("/"))) tokens.pop_back();
          if (tokens.empty()) continue;
          try {
            if (IsDdlStart(tokens)) {
              const pg::Ddl d = pg::TranslateDdl(tokens, user_);
              // a view over a server routine the server does not hold yet is left out
              const bool view = tokens.size() > 2 && (tokens[1].Is("VIEW") || tokens[3].Is("VIEW"));
              // A failing statement aborts a PostgreSQL transaction. The savepoint limits that to
              // the view, so the rest of the schema can still be created.
              if (view) Exec("SAVEPOINT \"ora$view\"");
              try {
                for (const std::string& s : d.statements) Exec(s);
              } catch (const Error& e) {
                // Just one failure is tolerated: code 904 whose text speaks of a function, which
                // is how MapError reports a function the server does not know. Other errors, and
                // errors of other statements, stop the whole creation.
                if (!view || e.Code() != 904 || std::string(e.what()).find("function") == std::string::npos) throw;
                // Rolling back to a savepoint keeps the savepoint itself, so the release that
                // follows is right after a success and after a tolerated failure.
                Exec("ROLLBACK TO SAVEPOINT \"ora$view\"");
              }
              if (view) Exec("RELEASE SAVEPOINT \"ora$view\"");
              // The definition is stored, not run, because a temporary table exists for one
              // session only. LoadSessionState creates it in each session that opens, including
              // this one.
              if (!d.temporaryTable.empty()) {
                Exec("INSERT INTO norva_pg.temporary_table VALUES (" + SqlLiteral(d.temporaryName) + ", " +
                     SqlLiteral(d.temporaryTable) + ") ON CONFLICT (name) DO UPDATE SET ddl = EXCLUDED.ddl");
              }
            } else {
              // A schema statement runs once, so it is not kept: Send then runs it directly and
              // prepares nothing.
              Translated st{pg::Translate(tokens, user_), {}, false, {}, {}};
              std::vector<Bind> none;
              Run(st, none);
            }
          } catch (const Error& e) {
            // The code is preserved and the text gains the schema file and the start of the
            // statement, cut at 200 characters because a script statement can be very long.
            throw Error(e.Code(), std::string(e.what()) + " in " + file + ": " + statement.substr(0, 200));
          }
        }
        version = step;
      }
      if (version != before) {
        Exec("INSERT INTO norva_pg.schema_version VALUES (" + SqlLiteral(file) + ", " + std::to_string(version) +
             ") ON CONFLICT (file) DO UPDATE SET version = EXCLUDED.version");
      }
    }
    Exec("COMMIT");
  } catch (...) {
    // The outcome of the rollback is ignored on purpose, so the caller receives the error that
    // caused it.
    PGresult* r = Pq().PQexec(conn_, "ROLLBACK");
    Pq().PQclear(r);
    throw;
  }
}

void PgSession::LoadSessionState() {
  // Comes first because the stored temporary table definitions run below may name objects without
  // their schema.
  Exec("SET search_path = " + pg::SearchPath(NorvaSchemas(conn_, user_)));
  PGresult* r = Pq().PQexec(conn_, "SELECT 'oracle.date'::regtype::oid, 'oracle.varchar2'::regtype::oid, 'oracle.nvarchar2'::regtype::oid");
  if (Pq().PQresultStatus(r) == PGRES_TUPLES_OK && Pq().PQntuples(r) == 1) {
    // These numbers differ from one database to another, since the types are created by the
    // compatibility schema. PgCursor needs them to recognise a date or text column.
    dateOid_ = static_cast<Oid>(std::strtoul(Pq().PQgetvalue(r, 0, 0), nullptr, 10));
    textOids_ = {static_cast<Oid>(std::strtoul(Pq().PQgetvalue(r, 0, 1), nullptr, 10)),
                 static_cast<Oid>(std::strtoul(Pq().PQgetvalue(r, 0, 2), nullptr, 10))};
  }
  Pq().PQclear(r);
  schemaVersion_ = 0;
  r = Pq().PQexec(conn_, "SELECT COALESCE(sum(version), 0) FROM norva_pg.schema_version");
  if (Pq().PQresultStatus(r) == PGRES_TUPLES_OK && Pq().PQntuples(r) == 1) schemaVersion_ = std::atoi(Pq().PQgetvalue(r, 0, 0));
  Pq().PQclear(r);
  // A temporary table disappears with its session, so the stored definitions are run again here.
  // They are all read before the first one runs, so the result is already freed by then.
  r = Pq().PQexec(conn_, "SELECT ddl FROM norva_pg.temporary_table ORDER BY name");
  std::vector<std::string> ddl;
  if (Pq().PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int i = 0; i < Pq().PQntuples(r); ++i) ddl.emplace_back(Pq().PQgetvalue(r, i, 0));
  Pq().PQclear(r);
  for (const std::string& s : ddl) Exec(s);
  // the database links made before belong to the database, as Oracle's do
  r = Pq().PQexec(conn_, "SELECT upper(substr(srvname, 12)) FROM pg_catalog.pg_foreign_server WHERE srvname LIKE 'norva link %'");
  if (Pq().PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int i = 0; i < Pq().PQntuples(r); ++i) links_.insert(Pq().PQgetvalue(r, i, 0));
  Pq().PQclear(r);
}

// What the server's conversions of numbers and dates to text read of the session's NLS settings.
void PgSession::SendNls() {
  // The last argument, false, makes the settings last for the session and not just for the current
  // transaction.
  Exec("SELECT pg_catalog.set_config('norva.nls_decimal', " + SqlLiteral(std::string(1, nls_.decimal)) +
       ", false), pg_catalog.set_config('norva.nls_group', " + SqlLiteral(std::string(1, nls_.group)) +
       ", false), pg_catalog.set_config('norva.nls_date_format', " + SqlLiteral(nls_.dateFormat) +
       ", false), pg_catalog.set_config('norva.nls_currency', " + SqlLiteral(nls_.currency) + ", false)");
}

// A database link to another server database: a foreign server of postgres_fdw whose tables stand
// in schemas of their own ("norva_ven@master"), and dblink for its sequences, drawn in one
// connection there that the session keeps. Made once in the database, as Oracle's links are.
void PgSession::AttachLink(const std::string& name, const std::string& uri) {
  const std::string link = UpperAscii(name);
  if (!IsServerUri(uri)) throw Error(2019, "ORA-02019: connection description for remote database not found (" + name + ")");
  std::vector<std::string> schemas;
  {
    // the linked database gets its schemas as any database does when it is opened
    PgSession linked(uri, LinkedDatabaseOptions(user_, clock_));
    schemas = NorvaSchemas(linked.conn_, user_);
  }
  std::string serverOptions, mappingOptions;
  char* error = nullptr;
  PQconninfoOption* parsed = Pq().PQconninfoParse(uri.c_str(), &error);
  if (!parsed) Pq().PQfreemem(error);
  // postgres_fdw takes the address on the server object and the user on the user mapping, so the
  // URI's options are sorted into two lists. Other options are not carried over.
  for (PQconninfoOption* o = parsed; o && o->keyword; ++o) {
    if (!o->val || !*o->val) continue;
    const std::string keyword = o->keyword;
    const std::string option = keyword + " " + SqlLiteral(o->val);
    if (keyword == "user") mappingOptions = option;
    else if (keyword == "host" || keyword == "hostaddr" || keyword == "port" || keyword == "dbname")
      serverOptions += (serverOptions.empty() ? "" : ", ") + option;
  }
  if (parsed) Pq().PQconninfoFree(parsed);
  std::string serverName = "norva link " + link;
  for (char& c : serverName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string server = "\"" + serverName + "\"";
  // This text is stored as the server's comment and compared the next time the link is attached.
  // An equal text means that the link already points to the same database and can be kept.
  const std::string created = "{" + serverOptions + "}";
  // The link needs a transaction of its own, and open server cursors would otherwise be sitting in
  // it. Their remaining rows are fetched first.
  EndCursorTransaction();
  Exec("BEGIN; SELECT pg_advisory_xact_lock(72720002)");
  try {
    Exec("CREATE EXTENSION IF NOT EXISTS postgres_fdw WITH SCHEMA norva_pg; "
         "CREATE EXTENSION IF NOT EXISTS dblink WITH SCHEMA norva_pg");
    // a link made before to another database is made again
    PGresult* r = Pq().PQexec(conn_, ("SELECT obj_description(oid, 'pg_foreign_server') FROM pg_catalog.pg_foreign_server "
                                      "WHERE srvname = " + SqlLiteral(serverName)).c_str());
    const bool exists = Pq().PQntuples(r) == 1;
    const bool same = exists && !Pq().PQgetisnull(r, 0, 0) && created == Pq().PQgetvalue(r, 0, 0);
    Pq().PQclear(r);
    // Dropping the server with CASCADE removes its foreign tables and user mappings too. The
    // schemas that held the tables stay behind, and they must go as well, or the loop below would
    // take them for imported ones.
    if (exists && !same) {
      Exec("DROP SERVER " + server + " CASCADE");
      for (const std::string& s : schemas) Exec("DROP SCHEMA IF EXISTS " + pg::LinkSchema(s, link) + " CASCADE");
    }
    if (!same) {
      Exec("CREATE SERVER " + server + " FOREIGN DATA WRAPPER postgres_fdw OPTIONS (" + serverOptions + ")");
      Exec("COMMENT ON SERVER " + server + " IS " + SqlLiteral(created));
    }
    Exec("CREATE USER MAPPING IF NOT EXISTS FOR CURRENT_USER SERVER " + server +
         (mappingOptions.empty() ? "" : " OPTIONS (" + mappingOptions + ")"));
    for (const std::string& s : schemas) {
      const std::string local = pg::LinkSchema(s, link);
      r = Pq().PQexec(conn_, ("SELECT to_regnamespace(" + SqlLiteral(local) + ") IS NULL").c_str());
      const bool missing = Pq().PQntuples(r) == 1 && Pq().PQgetvalue(r, 0, 0)[0] == 't';
      Pq().PQclear(r);
      // A schema that is already there was imported when the link was made, so its tables are not
      // imported again.
      if (!missing) continue;
      std::string remote = s;
      for (char& c : remote) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      Exec("CREATE SCHEMA " + local + "; IMPORT FOREIGN SCHEMA \"" + remote + "\" FROM SERVER " + server + " INTO " + local);
    }
    // link_connection opens a connection named after the link at its first use and returns the
    // same name afterwards, so a link's NEXTVAL and CURRVAL reach the same remote session.
    // dblink_get_connections gives NULL when no connection is open, hence the COALESCE.
    Exec(R"(CREATE OR REPLACE FUNCTION norva_pg.link_connection(link text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE c text := 'norva link ' || link;
BEGIN
  IF c <> ALL (COALESCE(norva_pg.dblink_get_connections(), '{}')) THEN
    PERFORM norva_pg.dblink_connect(c, c);
  END IF;
  RETURN c;
END $$;
CREATE OR REPLACE FUNCTION norva_pg.link_nextval(link text, seq text) RETURNS numeric LANGUAGE sql VOLATILE AS $$
  SELECT v FROM norva_pg.dblink(norva_pg.link_connection(link), 'SELECT nextval(' || quote_literal(seq) || ')::numeric') AS r(v numeric)
$$;
CREATE OR REPLACE FUNCTION norva_pg.link_currval(link text, seq text) RETURNS numeric LANGUAGE sql VOLATILE AS $$
  SELECT v FROM norva_pg.dblink(norva_pg.link_connection(link), 'SELECT norva_pg.currval(' || quote_literal(seq) || ')::numeric') AS r(v numeric)
$$)");
    Exec("COMMIT");
  } catch (...) {
    Pq().PQclear(Pq().PQexec(conn_, "ROLLBACK"));
    // The COMMIT or ROLLBACK of the link also ended the transaction the caller had open. A new one
    // is begun on both paths, so the server's state agrees with explicitTransaction_ again.
    if (explicitTransaction_) Exec("BEGIN");
    throw;
  }
  if (explicitTransaction_) Exec("BEGIN");
  links_.insert(link);
  // Translated statements and catalog answers may rest on the links known before, so they are
  // built again.
  ClearCache();
}

void PgSession::StartTransaction() {
  if (explicitTransaction_) return;
  // Open readers are completed before BEGIN. Server cursors hold a transaction of their own, and
  // the new one must not be started inside it.
  ReadOpenCursors();
  Exec("BEGIN");
  explicitTransaction_ = true;
}

void PgSession::Commit() {
  if (!explicitTransaction_) return;
  // Cleared before the statement is sent because a COMMIT that fails, for example on a deferred
  // constraint, ends the transaction as well. Outside a transaction there is nothing to do, since
  // the server commits such statements one by one.
  explicitTransaction_ = false;
  Exec("COMMIT");
}

void PgSession::Rollback() {
  if (!explicitTransaction_) return;
  explicitTransaction_ = false;
  Exec("ROLLBACK");
}

// DDL commits what came before it and itself, as on Oracle.
void PgSession::RunDdl(const std::vector<Token>& tokens) {
  // Translation comes before the commit, so a statement that cannot be translated raises its error
  // while the caller's transaction is still intact.
  const pg::Ddl d = pg::TranslateDdl(tokens, user_);
  ReadOpenCursors();
  if (explicitTransaction_) Exec("COMMIT");
  // Sent as one text, the statements form a single implicit transaction on the server: if one of
  // them fails, none takes effect, and the record of a temporary table agrees with the table.
  std::string sql;
  for (const std::string& s : d.statements) sql += s + ";\n";
  if (!d.temporaryTable.empty()) {
    // The definition is stored for the sessions that open later and run once here, so that this
    // session has the table at once.
    const std::string name = d.temporaryName, ddl = d.temporaryTable;
    sql += "INSERT INTO norva_pg.temporary_table VALUES (" + SqlLiteral(name) + ", " + SqlLiteral(ddl) +
           ") ON CONFLICT (name) DO UPDATE SET ddl = EXCLUDED.ddl;\n" + ddl + ";\n";
  } else if (!d.temporaryName.empty()) {
    sql += "DELETE FROM norva_pg.temporary_table WHERE name = " + SqlLiteral(d.temporaryName) + ";\n";
  }
  if (!sql.empty()) {
    try {
      Exec(sql);
    } catch (...) {
      // The earlier COMMIT stands even when the DDL fails, so the caller gets a new transaction
      // before the error is passed on.
      if (explicitTransaction_) Exec("BEGIN");
      throw;
    }
    // The DDL may have created or dropped a schema, so the search path is built again.
    Exec("SET search_path = " + pg::SearchPath(NorvaSchemas(conn_, user_)));
  }
  ClearCache();
  if (explicitTransaction_) Exec("BEGIN");
}

std::unique_ptr<Cursor> PgSession::Execute(std::string_view sql, std::vector<Bind>& binds) {
  if (!conn_) throw Error(3114, "ORA-03114: not connected to ORACLE");
  // The trace receives the redacted text, since a statement such as SET ROLE can carry a password.
  if (trace_) trace_(Redacted(sql));
  const std::string key(sql);
  // A text seen before skips parsing and translation. Blocks, transaction control, DDL and session
  // settings return before the cache is filled, so a hit here is a translated statement.
  if (auto it = cache_.find(key); it != cache_.end()) return RunNamingColumns(it->second, binds, sql);
  CheckStatementText(sql);
  if (StartsSetRole(sql)) {
    CheckSetRole(sql, rolePassword_);
    return nullptr;
  }
  std::vector<Token> tokens = SignificantTokens(sql);
  if (tokens.empty()) throw Error(900, "ORA-00900: invalid SQL statement");
  // Blocks are recognised before the closing semicolon is removed, because a block's last
  // semicolon is part of its syntax.
  if (tokens[0].Is("BEGIN") || tokens[0].Is("DECLARE")) {
    ExecuteBlock(*this, tokens, binds);
    return nullptr;
  }
  // Within a block whose transaction or savepoint has not been sent yet, it must go out before
  // this statement. Outside a block the call does nothing.
  StartBlockWork();
  while (!tokens.empty() && (tokens.back().IsSymbol(";") || tokens.back().IsSymbol("/"))) tokens.pop_back();
  if (tokens.empty()) throw Error(900, "ORA-00900: invalid SQL statement");
  const Token& first = tokens[0];
  if (first.Is("COMMIT")) {
    Commit();
    return nullptr;
  }
  if (first.Is("ROLLBACK") && tokens.size() > 2 && (tokens[1].Is("TO") || (tokens[1].Is("WORK") && tokens[2].Is("TO")))) {
    // i moves to the savepoint's name, past the optional WORK and SAVEPOINT. For ROLLBACK WORK TO
    // SAVEPOINT A it goes from 3 to 4, and 4 + 1 equals the five tokens. A missing name or a
    // further token raises ORA-00905.
    size_t i = tokens[1].Is("WORK") ? 3 : 2;
    if (i < tokens.size() && tokens[i].Is("SAVEPOINT")) ++i;
    if (i + 1 != tokens.size()) throw Error(905, "ORA-00905: missing keyword");
    try {
      // The prefix keeps the application's savepoints apart from the session's own, such as
      // "ora$statement" and "ora$block", so an equal name cannot reach one of those.
      Exec("ROLLBACK TO SAVEPOINT \"ora$sp " + tokens[i].upper + "\"");
    } catch (const Error&) {
      throw Error(1086, "ORA-01086: savepoint '" + tokens[i].upper + "' never established in this session or is invalid");
    }
    return nullptr;
  }
  if (first.Is("ROLLBACK")) {
    Rollback();
    return nullptr;
  }
  if (first.Is("SAVEPOINT")) {
    if (tokens.size() != 2) throw Error(905, "ORA-00905: missing keyword");
    // The server accepts a savepoint inside a transaction only, so one is started here if none is
    // open.
    StartTransaction();
    Exec("SAVEPOINT \"ora$sp " + tokens[1].upper + "\"");
    return nullptr;
  }
  if (first.Is("ALTER") && tokens.size() > 1 && tokens[1].Is("SESSION")) {
    statement_text::AlterSession(tokens, nls_, timeZone_);
    // The settings are kept in nls_ for conversions made here and sent to the server for those
    // made there. Both sides must agree, or the same text would be read in two ways.
    SendNls();
    return nullptr;
  }
  if (IsDdlStart(tokens)) {
    RunDdl(tokens);
    return nullptr;
  }
  Translated t{pg::Translate(tokens, user_, this), {}, true, {}, {}};
  // A full cache is emptied as a whole. This waits until no statement is running, because a
  // routine called from Run can come back here while Run still holds a reference to its cached
  // entry.
  if (cache_.size() >= kCachedStatements && running_ == 0) ClearCache();
  auto [it, added] = cache_.emplace(key, std::move(t));
  return RunNamingColumns(it->second, binds, sql);
}

namespace {

// The server's name of an Oracle table name ("NORVA.T" is norva.t), empty for one not of plain letters.
std::string ServerTableName(const std::string& table) {
  // A temporary table has a server name of its own, which takes precedence. For other names an
  // empty result means that the catalog cannot be asked, and TableCatalog turns that into a null
  // result.
  std::string name = pg::TemporaryTableOf(table);
  if (!name.empty()) return name;
  for (char c : table)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '.')) return {};
  for (char c : table) name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return name;
}

}  // namespace

// The caller must free the result. It is null for a name with no plain server form, while a table
// the server does not know gives no rows, because to_regclass answers NULL for it instead of
// failing.
PGresult* PgSession::TableCatalog(const std::string& table, const char* sql) const {
  const std::string name = ServerTableName(table);
  if (name.empty()) return nullptr;
  const char* values[] = {name.c_str()};
  return Pq().PQexecParams(conn_, sql, 1, nullptr, values, nullptr, nullptr, 0);
}

// Tells whether a column of the table has a default that reads the session's clock. Run then sends
// the clock before an INSERT. The answer, negative ones included, is remembered until ClearCache,
// so repeated inserts cost no catalog query.
bool PgSession::ClockDefault(const std::string& table) const {
  if (auto it = clockDefaults_.find(table); it != clockDefaults_.end()) return it->second;
  PGresult* r = TableCatalog(table,
                             "SELECT 1 FROM pg_catalog.pg_attrdef WHERE adrelid = pg_catalog.to_regclass($1) "
                             "AND pg_catalog.pg_get_expr(adbin, adrelid) LIKE '%session_sysdate()%' LIMIT 1");
  const bool found = r && Pq().PQresultStatus(r) == PGRES_TUPLES_OK && Pq().PQntuples(r) == 1;
  if (r) Pq().PQclear(r);
  return clockDefaults_[table] = found;
}

// The default expressions run on the server, so the time of this session's clock is placed in a
// setting there. It must be sent again before each such INSERT, since the stored value does not
// advance.
void PgSession::SendClock() {
  Exec("SELECT pg_catalog.set_config('norva.sysdate', '" + DateText(clock_->Now()) + "', false)");
}

// Gives the columns in table order with the kind of value they take. The same query fills
// columnTypes_ in the same order, which is what lets ColumnType pair the two lists by position.
// Domains are resolved to their base type first, because it is the base type's category that is
// wanted.
std::vector<std::pair<std::string, pg::ParameterType::Kind>> PgSession::Columns(const std::string& table) const {
  using Kind = pg::ParameterType::Kind;
  if (auto it = columnKinds_.find(table); it != columnKinds_.end()) return it->second;
  PGresult* r = TableCatalog(
      table,
      "SELECT upper(a.attname), b.typcategory, pg_catalog.format_type(a.atttypid, a.atttypmod) "
      "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
      "JOIN pg_catalog.pg_type b ON b.oid = CASE WHEN t.typbasetype <> 0 THEN t.typbasetype ELSE t.oid END "
      "WHERE a.attrelid = pg_catalog.to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
  if (!r) return {};
  std::vector<std::pair<std::string, Kind>> columns;
  std::vector<std::string>& types = columnTypes_[table];
  types.clear();
  if (Pq().PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int i = 0; i < Pq().PQntuples(r); ++i) {
      types.emplace_back(Pq().PQgetvalue(r, i, 2));
      const char category = *Pq().PQgetvalue(r, i, 1);
      columns.emplace_back(Pq().PQgetvalue(r, i, 0), category == 'N' ? Kind::Number : category == 'D' ? Kind::Date
                                                                        : category == 'S' ? Kind::Text : Kind::None);
    }
  Pq().PQclear(r);
  return columnKinds_[table] = columns;
}

std::string PgSession::ColumnType(const std::string& table, const std::string& column) const {
  // This call must come first, since it is what fills columnTypes_ when the table has not been
  // looked up yet. An unknown table or column gives an empty text.
  const auto columns = Columns(table);
  const std::vector<std::string>& types = columnTypes_[table];
  for (size_t k = 0; k < columns.size() && k < types.size(); ++k)
    if (columns[k].first == column) return types[k];
  return {};
}

// Returns the column sets that identify at most one row. Partial, expression, deferrable and
// invalid indexes are left out by the query, because their columns alone do not guarantee that at
// every moment.
std::vector<std::set<std::string>> PgSession::UniqueKeys(const std::string& table) const {
  if (auto it = uniqueKeys_.find(table); it != uniqueKeys_.end()) return it->second;
  std::vector<std::set<std::string>>& keys = uniqueKeys_[table];
  PGresult* r = TableCatalog(
      table,
      "SELECT i.indexrelid::text, upper(a.attname) FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a "
      "ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) WHERE i.indrelid = pg_catalog.to_regclass($1) "
      "AND i.indisunique AND i.indimmediate AND i.indisvalid AND i.indpred IS NULL AND i.indexprs IS NULL "
      "ORDER BY i.indexrelid");
  if (!r) return keys;
  if (Pq().PQresultStatus(r) == PGRES_TUPLES_OK) {
    std::string index;  // the rows of one index come together
    for (int i = 0; i < Pq().PQntuples(r); ++i) {
      // Rows are ordered by index, so a change of index number starts a new set. `index` is empty
      // at first, which makes the first row start one.
      if (index != Pq().PQgetvalue(r, i, 0)) keys.emplace_back(), index = Pq().PQgetvalue(r, i, 0);
      keys.back().insert(Pq().PQgetvalue(r, i, 1));
    }
  }
  Pq().PQclear(r);
  return keys;
}

// A block's statement: a text past the longest one is PL/SQL's buffer too small, as on the file.
std::unique_ptr<Cursor> PgSession::RunStatement(std::string_view sql, const std::vector<Token>& tokens,
                                                std::vector<Bind>& binds) {
  try {
    return RunBlockStatement(sql, tokens, binds);
  } catch (const Error& e) {
    if (e.Code() != 1489) throw;
    throw Error(6502, "ORA-06502: PL/SQL: numeric or value error: character string buffer too small");
  }
}

std::unique_ptr<Cursor> PgSession::RunBlockStatement(std::string_view sql, const std::vector<Token>& tokens,
                                                     std::vector<Bind>& binds) {
  // The cache is shared with Execute, so a text used both in a block and outside it is translated
  // once. The block has already split the text into tokens, and they are copied because the
  // trailing symbols are removed here.
  const std::string key(sql);
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    std::vector<Token> t = tokens;
    while (!t.empty() && (t.back().IsSymbol(";") || t.back().IsSymbol("/"))) t.pop_back();
    if (cache_.size() >= kCachedStatements && running_ == 0) ClearCache();
    it = cache_.emplace(key, Translated{pg::Translate(t, user_, this), {}, true, {}, {}}).first;
  }
  return RunNamingColumns(it->second, binds, sql);
}

std::unique_ptr<Cursor> PgSession::RunNamingColumns(Translated& t, std::vector<Bind>& binds, std::string_view sql) {
  try {
    return Run(t, binds);
  } catch (const Error& e) {
    // Only the error about a value that is too large is refined. The text is split into tokens
    // again because the cached entry does not keep them, and this happens on the failing path
    // alone.
    if (e.Code() != 12899) throw;
    throw TooLarge(SignificantTokens(sql), binds, e);
  }
}

// ORA-12899 naming the column, as Oracle does: the first text stored that its column's size
// cannot hold (the server names only the type).
Error PgSession::TooLarge(const std::vector<Token>& tokens, const std::vector<Bind>& binds, const Error& plain) const {
  for (const pg::StoredValue& v : pg::StoredValues(tokens, this)) {
    int size = 0;
    const std::string type = ColumnType(v.table, v.column);
    // The size is read from the server's type name: "character varying(30)" gives 30. A column of
    // another type has no length to exceed and is passed over.
    if (std::sscanf(type.c_str(), "character varying(%d)", &size) != 1 && std::sscanf(type.c_str(), "character(%d)", &size) != 1)
      continue;
    // Just a value made of a single token can be measured here. The result of an expression is
    // known to the server alone, so such values are skipped.
    if (v.e != v.b + 1) continue;
    std::string text;
    const Token& x = tokens[v.b];
    if (x.kind == TokenKind::String) text = x.StringValue();
    else if (x.kind == TokenKind::Bind)
      for (const Bind& b : binds)
        if (UpperAscii(b.name) == x.upper && b.value.type == ValueType::Text) text = b.value.text;
    const size_t length = text::Length(text);
    if (length <= static_cast<size_t>(size)) continue;
    const size_t dot = v.table.find('.');
    // "NORVA.T" splits into owner NORVA and table T, and a name without a dot belongs to the
    // session's user. A 35-character text for a 30-character column ends in (actual: 35, maximum:
    // 30).
    const std::string owner = dot == std::string::npos ? user_ : v.table.substr(0, dot);
    const std::string table = dot == std::string::npos ? v.table : v.table.substr(dot + 1);
    return Error(12899, "ORA-12899: value too large for column \"" + owner + "\".\"" + table + "\".\"" + v.column +
                            "\" (actual: " + std::to_string(length) + ", maximum: " + std::to_string(size) + ")");
  }
  // No stored value could be shown to be too long, so the error without a column name is returned.
  return plain;
}

// A block outside a transaction is one transaction; inside one, a savepoint. Either is sent with
// the block's first statement: a block that runs none (its values binds and variables only) costs
// the server nothing.
void PgSession::BlockBegin() {
  // The outermost block needs a transaction of its own, so the cursors' transaction is ended
  // first. A nested block is part of the outer one and just raises the depth, which BlockEnd
  // lowers again.
  if (blockDepth_ == 0) EndCursorTransaction();
  if (blockDepth_++ > 0) return;
  blockStart_ = true;
}

void PgSession::StartBlockWork() {
  if (!blockStart_) return;
  // Cleared before sending, so the statement goes out once per block. After CommitWork or
  // RollbackWork the flag can be set again.
  blockStart_ = false;
  Exec(explicitTransaction_ ? "SAVEPOINT \"ora$block\"" : "BEGIN");
}

void PgSession::BlockEnd(bool ok) {
  if (--blockDepth_ > 0) return;
  if (blockStart_) {  // it ran no statement
    blockStart_ = false;
    return;
  }
  if (explicitTransaction_) {
    // A rollback to the savepoint undoes the block's work but keeps the savepoint, so the release
    // follows in both cases. Work done in the transaction before the block is untouched.
    if (!ok) Exec("ROLLBACK TO SAVEPOINT \"ora$block\"");
    Exec("RELEASE SAVEPOINT \"ora$block\"");
  } else {
    Exec(ok ? "COMMIT" : "ROLLBACK");
  }
}

// COMMIT or ROLLBACK in a block: the block goes on in the next transaction.
void PgSession::CommitWork() {
  if (blockStart_ && !explicitTransaction_) return;  // nothing ran since the block began
  // Both go in one exchange, so the block does not run a statement outside a transaction.
  Exec("COMMIT; BEGIN");
  // The COMMIT also removed the "ora$block" savepoint. Setting the flag makes the next statement
  // create a new one, which BlockEnd needs for its release.
  if (explicitTransaction_ && blockDepth_ > 0) blockStart_ = true;
}

void PgSession::RollbackWork() {
  if (blockStart_ && !explicitTransaction_) return;
  Exec("ROLLBACK; BEGIN");
  if (explicitTransaction_ && blockDepth_ > 0) blockStart_ = true;
}

PGresult* PgSession::Send(Translated& t, const std::vector<Oid>& types, const std::vector<const char*>& values,
                          const std::vector<int>& lengths, const std::vector<int>& formats) {
  // Preparing costs an extra exchange, so it is put off until a statement repeats. The first run
  // with a set of parameter types is sent directly and leaves an empty name, the second prepares
  // it, and later ones use the name. The caller owns the returned result, failed or not.
  const int n = static_cast<int>(types.size());
  const std::string& sql = t.statement.sql;
  if (!t.kept) return Pq().PQexecParams(conn_, sql.c_str(), n, types.data(), values.data(), lengths.data(), formats.data(), 0);
  auto [it, first] = t.prepared.try_emplace(types);
  if (first) return Pq().PQexecParams(conn_, sql.c_str(), n, types.data(), values.data(), lengths.data(), formats.data(), 0);
  if (it->second.empty()) {
    const std::string name = "norva_" + std::to_string(++preparedNames_);
    PGresult* r = Pq().PQprepare(conn_, name.c_str(), sql.c_str(), n, types.data());
    // No name has been stored at this point, so the next run with these types tries the prepare
    // again.
    if (Pq().PQresultStatus(r) != PGRES_COMMAND_OK) return r;  // the same error the statement would give
    Pq().PQclear(r);
    it->second = name;
  }
  return Pq().PQexecPrepared(conn_, it->second.c_str(), n, values.data(), lengths.data(), formats.data(), 0);
}

// A value whose type the statement leaves to the server takes the type the translation gave its
// parameter: a NULL any, a text the type of the column it is stored into, converted as Oracle
// converts it (the session's decimal character and date format).
// Whether it goes as a NULL (an empty text is one).
bool PgSession::Typed(const pg::ParameterType& type, const Value& v, std::string& text, Oid& oid) const {
  using Kind = pg::ParameterType::Kind;
  const bool null = v.IsNull() || (v.type == ValueType::Text && v.text.empty());
  if (type.column && type.kind == Kind::Date && (v.type == ValueType::Number || v.type == ValueType::Integer)) {
    // a TDateTime given as its number of days, as the embedded file stores it
    text = DateText(v.type == ValueType::Integer ? static_cast<double>(v.integer) : v.number);
    oid = kTimestamp;
    return false;
  }
  // A number, date or blob already has a type of its own, and without a type from the translation
  // there is nothing to apply. The caller's choice then stands.
  if (type.kind == Kind::None || (v.type != ValueType::Null && v.type != ValueType::Text)) return v.IsNull();
  if (null) {
    // Even a NULL gets a type, because the server may refuse a parameter whose type it cannot work
    // out, whatever its value.
    oid = type.kind == Kind::Number ? kNumeric : type.kind == Kind::Date ? kTimestamp : kText;
    return true;
  }
  if (type.kind == Kind::Text) {
    oid = kText;
  } else if (type.column && type.kind == Kind::Number) {
    // The text is converted here with the session's settings, so the server receives a number or
    // timestamp it cannot read differently. A text that does not convert raises its error before
    // anything is sent. Where the parameter is not stored into a column, the text goes unchanged.
    text = TextToNumber(v.text, nls_).ToString();
    oid = kNumeric;
  } else if (type.column && type.kind == Kind::Date) {
    text = DateText(TextToDate(v.text, nls_));
    oid = kTimestamp;
  }
  return false;
}

std::unique_ptr<Cursor> PgSession::Run(Translated& t, std::vector<Bind>& binds) {
  // Counts the calls of Run in progress and, through its destructor, also counts down when one
  // throws. The depth tells a nested statement from an outer one and keeps the cache from being
  // emptied under a running entry.
  struct Running {
    int& depth;
    explicit Running(int& d) : depth(d) { ++depth; }
    ~Running() { --depth; }
  } running(running_);
  StartBlockWork();
  const pg::Statement& st = t.statement;
  for (const std::string& link : st.links)
    if (!links_.count(link)) throw Error(2019, "ORA-02019: connection description for remote database not found (" + link + ")");
  // A write must not change what open readers still have to deliver, so their rows are brought
  // over first.
  if (st.writes) ReadOpenCursors();
  if (!st.insertedTable.empty() && ClockDefault(st.insertedTable)) SendClock();
  // the server routines called with binds and literals, called here
  std::vector<Value> results;
  // These routines run in this process, and their results go to the server as parameters. A
  // routine may run statements on this session itself, which raises running_ above 1.
  for (const pg::RoutineCallSite& call : st.calls) {
    std::vector<Value> args;
    for (const pg::RoutineArgument& a : call.arguments) {
      if (a.kind == pg::RoutineArgument::Kind::Sysdate) {
        args.push_back(Value::FromDate(dt::RoundToSecond(clock_->Now())));
      } else if (a.kind == pg::RoutineArgument::Kind::Bind) {
        const Bind* found = nullptr;
        for (const Bind& b : binds)
          if (UpperAscii(b.name) == a.bind) found = &b;
        if (!found) throw Error(1008, "ORA-01008: not all variables bound");
        args.push_back(found->value);
      } else {
        args.push_back(a.literal);
      }
    }
    const Routine* routine = Routines::Instance().Find(call.routine);
    RoutineCall rc{*this, args, packageState_, ""};
    results.push_back(routine->body(rc));
  }
  const size_t n = st.parameters.size();
  // values holds pointers into these strings. The vector gets its full size at once and does not
  // grow, so the pointers stay valid until the statement is sent.
  std::vector<std::string> texts(n);
  std::vector<const char*> values(n, nullptr);
  std::vector<int> lengths(n, 0), formats(n, 0);
  std::vector<Oid> types(n, 0);
  for (size_t k = 0; k < n; ++k) {
    const std::string& name = st.parameters[k];
    if (name == pg::kSysdateParameter) {
      texts[k] = DateText(clock_->Now());
      types[k] = kTimestamp;
      values[k] = texts[k].c_str();
      continue;
    }
    if (name == pg::kTimeZoneParameter) {
      texts[k] = SessionTimeZone(timeZone_);
      types[k] = kVarchar;
      values[k] = texts[k].c_str();
      continue;
    }
    const Value* value = nullptr;
    // A routine's result is looked up before the binds, so it takes precedence over a bind of the
    // same name.
    for (size_t c = 0; c < st.calls.size(); ++c)
      if (st.calls[c].parameter == name) value = &results[c];
    for (const Bind& b : binds)
      if (!value && UpperAscii(b.name) == name) value = &b.value;
    if (!value) throw Error(1008, "ORA-01008: not all variables bound");
    const Value& v = *value;
    switch (v.type) {
      case ValueType::Null:
        break;
      case ValueType::Integer:
        texts[k] = std::to_string(v.integer);
        types[k] = kNumeric;
        break;
      case ValueType::Number:
        // The decimal text is preferred where there is one, because it keeps digits that a double
        // would round off.
        texts[k] = v.text.empty() ? Value::FromNumber(v.number).text : v.text;
        types[k] = kNumeric;
        break;
      case ValueType::Date:
        texts[k] = DateText(v.date);
        types[k] = kTimestamp;
        break;
      case ValueType::Text:
        // Checked here so that a cut multibyte character gives Oracle's error and does not reach
        // the server. Apart from decimal-comma texts the type stays 0, which leaves it to Typed or
        // to the server.
        if (!text::ValidUtf8(v.text)) throw Error(29275, "ORA-29275: partial multibyte character");
        texts[k] = v.text;
        if (pg::DecimalCommaText(v.text)) types[k] = kText;
        break;
      case ValueType::Blob:
        texts[k] = v.text;
        types[k] = kBytea;
        // A blob goes in binary format with its length, since it may contain zero bytes. The other
        // values are sent as zero-terminated text, and their lengths are not used.
        formats[k] = 1;
        lengths[k] = static_cast<int>(v.text.size());
        break;
    }
    const bool null = k < st.parameterTypes.size() ? Typed(st.parameterTypes[k], v, texts[k], types[k]) : v.IsNull();
    // A pointer left null is how libpq is told of an SQL NULL.
    if (!null) values[k] = texts[k].c_str();
    // Types that an earlier run had to settle by retrying are filled in from the start, so the
    // same statement does not fail and repeat each time.
    if (k < t.types.size() && types[k] == 0) types[k] = t.types[k];
  }
  if (auto cursor = OpenServerCursor(t, types, values, lengths, formats)) return cursor;
  // a statement beside an open server cursor is kept from ending the transaction that holds it
  const bool savepoint = explicitTransaction_ || blockDepth_ > 0 || !home_->serverCursors.empty();
  // In PostgreSQL a failed statement makes the whole transaction unusable, while on Oracle just
  // the statement is undone. The savepoint gives Oracle's behaviour. A statement standing alone
  // needs none and is spared the extra exchanges.
  if (savepoint) Exec("SAVEPOINT \"ora$statement\"");
  // Two passes at most, since both reasons to retry require the first attempt.
  for (int attempt = 0;; ++attempt) {
    PGresult* r = Send(t, types, values, lengths, formats);
    const ExecStatusType s = Pq().PQresultStatus(r);
    if (s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK) {
      if (savepoint) Exec("RELEASE SAVEPOINT \"ora$statement\"");
      const char* tuples = Pq().PQcmdTuples(r);
      // PQcmdTuples gives an empty text for commands that report no count, and that reads as 0.
      rowsAffected_ = tuples && *tuples ? std::atoll(tuples) : 0;
      if (s == PGRES_TUPLES_OK && st.query)
        return std::make_unique<PgCursor>(r, dateOid_, textOids_, st.results, home_, t.partlyRead);
      Pq().PQclear(r);
      return nullptr;
    }
    const std::string state = Field(r, PG_DIAG_SQLSTATE);
    // Comes before anything else is sent, because an aborted transaction would refuse the
    // DEALLOCATE and the catalog query below.
    if (savepoint) Exec("ROLLBACK TO SAVEPOINT \"ora$statement\"");
    // a parameter whose type the statement does not tell: the next run sends it as text
    bool retry = false;
    // These states mean an undetermined type, an ambiguous function, an unknown function and a
    // type mismatch. They can come from an untyped parameter, so a retry is worthwhile only if at
    // least one type was still 0.
    if (attempt == 0 && (state == "42P18" || state == "42725" || state == "42883" || state == "42804")) {
      for (size_t k = 0; k < n; ++k)
        if (types[k] == 0) types[k] = kText, retry = true;
    }
    // a prepared form whose result another station's DDL changed: prepared again
    if (attempt == 0 && state == "0A000" && Field(r, PG_DIAG_MESSAGE_PRIMARY).find("cached plan") != std::string::npos) {
      if (auto p = t.prepared.find(types); p != t.prepared.end()) {
        // The old form is removed from the server and its name emptied. For Send that is the state
        // of a second run, so the retry prepares the statement again under a new name.
        if (!p->second.empty()) Pq().PQclear(Pq().PQexec(conn_, ("DEALLOCATE " + p->second).c_str()));
        p->second.clear();
        retry = true;
      }
    }
    if (!retry) {
      if (savepoint) Exec("RELEASE SAVEPOINT \"ora$statement\"");
      const bool sequence = st.sql.find("nextval('") != std::string::npos || st.sql.find("currval('") != std::string::npos;
      const std::string message = Field(r, PG_DIAG_MESSAGE_PRIMARY);
      // A missing sequence is reported with the same state as a missing table, so the statement's
      // own text decides between the two. The message was copied before the result is freed.
      if (sequence && state == "42P01") Pq().PQclear(r), throw Error(2289, "ORA-02289: sequence does not exist");
      if (state == "42P01") {
        const std::string view = InvalidView(message);
        if (!view.empty()) Pq().PQclear(r), throw Error(4063, "ORA-04063: view \"" + view + "\" has errors");
      }
      if (sequence && state == "55000" && message.find("currval") != std::string::npos)
        Pq().PQclear(r), throw Error(8002, "ORA-08002: sequence CURRVAL is not yet defined in this session");
      // The kind is the first word of the translated text, so "UPDATE norva.t SET ..." gives
      // UPDATE. MapError uses it to choose between errors that share an SQLSTATE.
      Throw(r, st.query ? "SELECT" : UpperAscii(st.sql.substr(0, st.sql.find(' '))));
    }
    Pq().PQclear(r);
    // Remembered on the statement, so later runs start with the types this retry uses.
    t.types = types;
    if (savepoint) Exec("SAVEPOINT \"ora$statement\"");
  }
}

std::unique_ptr<Session> OpenServerSession(const std::string& uri, const OpenOptions& options) {
  return std::make_unique<PgSession>(uri, options);
}

// Finds or creates the database named like the URI's own plus the suffix, on the same server, and
// returns a URI for it. With a current database norva and the suffix "_ven" the name is norva_ven.
std::string ServerDatabaseBeside(const std::string& uri, const std::string& suffix) {
  RefusePassword(uri);
  // The connection and the results are held by smart pointers with libpq's own release functions,
  // so the throws below leave nothing open.
  std::unique_ptr<PGconn, void (*)(PGconn*)> conn(Pq().PQconnectdb(uri.c_str()), [](PGconn* c) { Pq().PQfinish(c); });
  if (Pq().PQstatus(conn.get()) != CONNECTION_OK) {
    std::string text = Pq().PQerrorMessage(conn.get());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    throw Error(12541, "ORA-12541: TNS:no listener (" + text + ")");
  }
  Pq().PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
  std::unique_ptr<PGresult, void (*)(PGresult*)> r(Pq().PQexec(conn.get(), "SELECT current_database()"),
                                                   [](PGresult* p) { Pq().PQclear(p); });
  if (Pq().PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw MapError(r.get(), "");
  const std::string name = Pq().PQgetvalue(r.get(), 0, 0) + suffix;
  // Within a quoted identifier a double quote is written twice. CREATE DATABASE takes no
  // parameters, so the name has to be put into the text.
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  quoted += '"';
  // CREATE DATABASE has no IF NOT EXISTS form, so the catalog is asked first. That also lets a
  // user without the right to create databases use one that exists.
  r.reset(Pq().PQexec(conn.get(), ("SELECT 1 FROM pg_catalog.pg_database WHERE datname = " + SqlLiteral(name)).c_str()));
  if (Pq().PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw MapError(r.get(), "");
  if (Pq().PQntuples(r.get()) == 0) {
    r.reset(Pq().PQexec(conn.get(), ("CREATE DATABASE " + quoted).c_str()));
    // another station that made it at the same moment made the same empty database
    if (Pq().PQresultStatus(r.get()) != PGRES_COMMAND_OK && Field(r.get(), PG_DIAG_SQLSTATE) != "42P04")
      throw Error(1031, "ORA-01031: insufficient privileges (" + Field(r.get(), PG_DIAG_MESSAGE_PRIMARY) + ")");
  }
  // the URI's own dbname gives way to the one of its last parameter
  std::string encoded;
  // Bytes outside letters, digits and three plain signs are written as a percent sign and two
  // hexadecimal digits: a space becomes %20. The char is unsigned so that the shift gives an index
  // from 0 to 15.
  for (unsigned char c : name) {
    static const char* hex = "0123456789ABCDEF";
    if (std::isalnum(c) || c == '_' || c == '-' || c == '.') encoded += static_cast<char>(c);
    else encoded += std::string("%") + hex[c >> 4] + hex[c & 15];
  }
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + "dbname=" + encoded;
}

// These are the two schemes libpq accepts. The test is case-sensitive and looks at the beginning
// only, so a file path is not mistaken for a server.
bool IsServerUri(const std::string& path) {
  return path.rfind("postgresql://", 0) == 0 || path.rfind("postgres://", 0) == 0;
}

}  // namespace oracle
