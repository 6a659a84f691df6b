/*
 * Turns a failed SQLite call into the Error an Oracle client would expect, with an ORA number and
 * message. MapSqliteError copies the connection's message, then tries its tests from top to
 * bottom, and the first match decides. Most tests read the message text, so they depend on
 * SQLite's English wording. For a uniqueness failure it also queries the ORA$CONSTRAINT table on
 * the same connection to report the constraint by name.
 */
#include <cstdlib>
#include <cstring>

#include "SqliteSession.h"

namespace oracle {

namespace {

// Falls back to "table.columns" when the lookup can't be prepared or finds no row, so a failed
// lookup never hides the original error. `columns` must match the stored list exactly,
// comma-separated without blanks. ORDER BY TYPE puts 'P' ahead of 'U' when both cover the same
// columns.
std::string ConstraintName(sqlite3* db, const std::string& table, const std::string& columns) {
  sqlite3_stmt* st = nullptr;
  std::string name;
  if (sqlite3_prepare_v2(db,
                         "SELECT NAME FROM main.\"ORA$CONSTRAINT\" WHERE TABLE_NAME = ?1 AND COLUMNS = ?2 "
                         "AND TYPE IN ('P','U') ORDER BY TYPE LIMIT 1",
                         -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, columns.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  // Finalizing a null statement is a no-op, so a failed prepare needs no branch of its own.
  sqlite3_finalize(st);
  return name.empty() ? table + "." + columns : name;
}

// "NORVA.T.COL" -> "NORVA"."T"."COL"
std::string QuotedColumn(const std::string& qualifiedColumn) {
  std::string r = "\"";
  for (char c : qualifiedColumn) r += c == '.' ? std::string("\".\"") : std::string(1, c);
  return r + "\"";
}

// Cuts by the prefix's length without comparing; substr throws when msg is shorter than that.
std::string After(const std::string& msg, const char* prefix) { return msg.substr(std::strlen(prefix)); }

}  // namespace

Error MapSqliteError(sqlite3* db, int rc, const std::string& kind) {
  // Copied at once, because the query in ConstraintName replaces the connection's message.
  const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
  // Errors thrown in the SQL functions arrive here as message text: "ORA-01476: divisor is equal
  // to zero" gives 1476, as atoi stops at the colon.
  if (msg.rfind("ORA-", 0) == 0) return Error(std::atoi(msg.c_str() + 4), msg);
  // Extended codes keep the primary code in the low byte: 517 (SQLITE_BUSY_SNAPSHOT) gives 5,
  // SQLITE_BUSY.
  const int primary = rc & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    return Error(54, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
  if (rc == SQLITE_CONSTRAINT_NOTNULL || msg.rfind("NOT NULL constraint failed: ", 0) == 0) {
    const std::string col = QuotedColumn(After(msg, "NOT NULL constraint failed: "));
    if (kind == "UPDATE") return Error(1407, "ORA-01407: cannot update (" + col + ") to NULL");
    return Error(1400, "ORA-01400: cannot insert NULL into (" + col + ")");
  }
  if (msg.rfind("UNIQUE constraint failed: ", 0) == 0 || msg.rfind("PRIMARY KEY constraint failed", 0) == 0) {
    std::string rest = After(msg, "UNIQUE constraint failed: ");
    // Drops the 7 characters of "index '" and the closing quote: "index 'UX_T'" has 12 characters,
    // so 4 remain, UX_T.
    if (rest.rfind("index '", 0) == 0)
      return Error(1, "ORA-00001: unique constraint (" + rest.substr(7, rest.size() - 8) + ") violated");
    std::string table, columns;
    size_t start = 0;
    // "T.A, T.B" yields table T and columns "A,B". The last item sets end to the size, so start
    // passes it and the loop ends.
    while (start < rest.size()) {
      size_t end = rest.find(", ", start);
      if (end == std::string::npos) end = rest.size();
      const std::string item = rest.substr(start, end - start);
      const size_t dot = item.rfind('.');
      table = item.substr(0, dot);
      columns += (columns.empty() ? "" : ",") + item.substr(dot + 1);
      start = end + 2;
    }
    return Error(1, "ORA-00001: unique constraint (" + ConstraintName(db, table, columns) + ") violated");
  }
  if (msg.rfind("CHECK constraint failed: ", 0) == 0)
    return Error(2290, "ORA-02290: check constraint (" + After(msg, "CHECK constraint failed: ") + ") violated");
  if (msg.rfind("no such table: ", 0) == 0 || msg.rfind("no such view: ", 0) == 0)
    return Error(942, "ORA-00942: table or view does not exist");
  if (msg.rfind("no such column: ", 0) == 0)
    return Error(904, "ORA-00904: " + QuotedColumn(After(msg, "no such column: ")) + ": invalid identifier");
  if (msg.rfind("no such function: ", 0) == 0)
    return Error(904, "ORA-00904: \"" + After(msg, "no such function: ") + "\": invalid identifier");
  if (msg.find("parser stack overflow") != std::string::npos || msg.find("Expression tree is too large") != std::string::npos)
    return Error(36, "ORA-00036: maximum number of recursive SQL levels exceeded (" + msg + ")");
  if (msg.find("syntax error") != std::string::npos || msg.find("incomplete input") != std::string::npos)
    return Error(900, "ORA-00900: invalid SQL statement (" + msg + ")");
  if (msg.find("ambiguous column name") != std::string::npos)
    return Error(918, "ORA-00918: column ambiguously defined");
  if (msg.find("wrong number of arguments") != std::string::npos)
    return Error(909, "ORA-00909: invalid number of arguments");
  if (msg.find("misuse of aggregate") != std::string::npos || msg.find("GROUP BY") != std::string::npos)
    return Error(979, "ORA-00979: not a GROUP BY expression");
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    // SQLite gives an empty or null file name for a database without a file.
    const std::string file = name && *name ? name : "in memory";
    if (primary == SQLITE_NOTADB)
      return Error(27048, "ORA-27048: file header information is invalid (file " + file + "): " + msg);
    return Error(1578, "ORA-01578: ORACLE data block corrupted (file " + file + "): " + msg);
  }
  if (primary == SQLITE_READONLY) return Error(16000, "ORA-16000: database open for read-only access");
  return Error(600, "ORA-00600: internal error code, arguments: [sqlite " + std::to_string(rc) + "], [" + msg + "]");
}

}  // namespace oracle
