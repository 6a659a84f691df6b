#pragma once
// The dialect layer: rewrites one Oracle SQL statement (SELECT, INSERT, UPDATE, DELETE) into
// SQLite SQL over the functions this layer registers. It works on tokens, so string literals,
// quoted names and comments are never rewritten.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Tokenizer.h"

namespace oracle {

// A function that reads one row of a table by a unique key, its one argument, and gives an
// expression of that row's columns. In a query that joins the table by the same key to the same
// value, the joined row's columns stand for the call.
struct RowLookup {
  std::string table;       // qualified, upper-case
  std::string key;         // the column of a unique key
  std::string expression;  // SQLite SQL over the row's columns, each written $."COLUMN"
  // The same expression's first # characters (what SUBSTR of it from 1 for # gives), written
  // as `expression` is; empty: none.
  std::string cut = {};
};

// What the dialect layer asks about names. Qualified names are "SCHEMA.NAME", upper-case.
class NameResolver {
 public:
  virtual ~NameResolver() = default;
  virtual bool IsSchema(const std::string& name) const = 0;
  virtual bool IsTable(const std::string& qualified, const std::string& link) const = 0;
  virtual bool IsRoutine(const std::string& qualified) const = 0;  // a function usable in SQL
  virtual const RowLookup* RowLookupOf(const std::string& routine) const {
    (void)routine;
    return nullptr;
  }
  // The SQLite function that stands for a call of the routine with `args` arguments, all of
  // character types; empty when none.
  virtual std::string SqliteFormOf(const std::string& routine, size_t args) const {
    (void)routine;
    (void)args;
    return {};
  }
  // Declared type of a column ("DATE", "NUMBER(15,2)"...), empty when unknown.
  virtual std::string ColumnType(const std::string& qualifiedTable, const std::string& column) const = 0;
  // The columns of a table, in their order.
  virtual std::vector<std::string> ColumnNames(const std::string& qualifiedTable) const = 0;
  virtual std::string DefaultSchema() const = 0;
  // The schema that holds an unqualified table name (the current schema first), empty when none.
  virtual std::string SchemaOfTable(const std::string& name) const = 0;
};

enum class StatementKind { Query, Insert, Update, Delete };

// A bound parameter whose text value converts to the column it is compared with or stored into.
enum class BindTarget { None, Number, Date };

// A bind stored as it is into a sized column (see Translate's bareStores): the column's NUMBER(p,s)
// or its length in characters (0 for a number column).
struct StoreCheck {
  std::string bind;  // upper-case
  int precision = 0, scale = 0;
  int length = 0;
};

struct Translation {
  StatementKind kind = StatementKind::Query;
  std::string sql;
  std::vector<std::pair<std::string, BindTarget>> bindTargets;  // by bind name (upper-case)
  // Binds compared with a bare text column: bound to a number, the column converts to NUMBER,
  // which takes a translation of its own (see Translate's numberBinds).
  std::set<std::string> textCompared;
  std::string targetTable;  // INSERT/UPDATE/DELETE: the qualified table written
  // Query: the type of each result column that is an expression of known type ("VARCHAR2(30)"
  // for RPAD(' ', 30), "DATE" for SYSDATE ...), empty where unknown; empty when the list has a *.
  std::vector<std::string> columnTypes;
  std::vector<StoreCheck> storeChecks;  // with bareStores: the binds stored without a check in SQL
};

// Expressions and queries nested deeper than this raise ORA-00036 (the PL/SQL block parser keeps
// the same bound for blocks and IFs).
inline constexpr int kMaxNesting = 255;

// Throws Error (ORA-00900 and the like) for what it cannot translate. `numberBinds`: the binds of
// textCompared that are bound to a number (their text column compares as TO_NUMBER(column)).
// `bareStores`: a bind stored into a NUMBER(p,s) or sized text column goes in without the SQL
// check of its precision or length, noted in storeChecks for the caller, which runs this form only
// with values that fit the column as they are.
Translation Translate(const std::vector<Token>& tokens, const NameResolver& names,
                      const std::set<std::string>& numberBinds = {}, bool bareStores = false);

// Table name as stored in SQLite for a qualified Oracle name: "SCHEMA.NAME" quoted, with the
// attached database of a link in front.
std::string SqliteTableName(const std::string& qualified, const std::string& link = {});
std::string QuoteName(const std::string& name);
std::string SqlLiteral(const std::string& value);  // 'text' with quotes doubled

// The name Oracle gives the select item [b, e) that has no alias: a column's own name, else the
// expression as written without its blanks, its names in upper case, cut to 30 bytes.
inline constexpr size_t kMaxHeadingBytes = 30;
std::string ResultHeading(const std::vector<Token>& tokens, size_t b, size_t e);

}  // namespace oracle
