#pragma once
// The dialect layer's PostgreSQL target: one Oracle statement rewritten for a PostgreSQL 15 server
// with orafce. What the server gives itself (schemas, sequences, NUMERIC, DUAL, NVL, DECODE,
// TO_CHAR ...) is left to it; the rest is rewritten here, on tokens, never inside literals.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Session.h"
#include "Tokenizer.h"

namespace oracle::pg {

// The name of the parameter that carries the session clock's SYSDATE.
inline constexpr const char* kSysdateParameter = "ORA$SYSDATE";
// The parameter that carries the session's SESSIONTIMEZONE ("-03:00").
inline constexpr const char* kTimeZoneParameter = "ORA$SESSIONTIMEZONE";

// A server routine (a package function of platform/oracle) called in the statement with arguments
// that are binds or literals only: the session calls it before the statement runs and sends its
// result as the parameter `parameter`.
struct RoutineArgument {
  enum class Kind { Bind, Literal, Sysdate } kind = Kind::Literal;
  std::string bind;  // Bind: the upper-case name
  Value literal;     // Literal
};
struct RoutineCallSite {
  std::string routine;  // qualified, as registered
  std::string parameter;
  std::vector<RoutineArgument> arguments;
};

// The type a parameter takes where the server cannot tell it from the statement (a NULL, a text).
// `Column`: the column the bind is stored into, whose type its value converts to as on Oracle;
// `Other`: the other branches of its NVL, DECODE, CASE or comparison, which a NULL takes.
struct ParameterType {
  enum class Kind { None, Number, Date, Text } kind = Kind::None;
  bool column = false;
};

// A result column of a query as Oracle declares it: its name, and the size of a text whose size the
// server declares none of (0 when not known).
struct ResultColumn {
  std::string name;
  int size = 0;
};

struct Statement {
  std::string sql;
  std::vector<std::string> parameters;  // by $n - 1: the bind's upper-case name, kSysdateParameter or kTimeZoneParameter
  std::vector<ParameterType> parameterTypes;  // by $n - 1
  std::vector<RoutineCallSite> calls;
  bool query = false;
  std::vector<ResultColumn> results;  // by result column; empty when not known (a `*` in the list)
  bool writes = false;  // DML, or a query taking a sequence's next value or locking rows
  std::vector<std::string> links;  // the database links it names (upper case)
  // INSERT INTO, MERGE INTO: the table written (the Oracle name), whose DEFAULT SYSDATE columns
  // take the session's clock
  std::string insertedTable;
  // a query whose joins the server best runs in the order written (look-ups after an ordered
  // derived table): planned so, the planner spared its search of join orders
  bool joinsAsWritten = false;
};

// The schema on the server that holds the foreign tables of `schema` at the database link `link`.
std::string LinkSchema(const std::string& schema, const std::string& link);

// The columns of a table on the server, in their order, with the kind of each (the session asks
// the server's catalog). `table` is the Oracle name, qualified or not; none when unknown.
class ColumnKinds {
 public:
  virtual ~ColumnKinds() = default;
  virtual std::vector<std::pair<std::string, ParameterType::Kind>> Columns(const std::string& table) const = 0;
  // The server's type of a column ("numeric(15,2)", "character varying(20)"), empty when unknown.
  virtual std::string ColumnType(const std::string&, const std::string&) const { return {}; }
  // The unique keys of a table (the columns of each unique index without expressions or a
  // condition, checked at once), none when unknown.
  virtual std::vector<std::set<std::string>> UniqueKeys(const std::string&) const { return {}; }
};

// SELECT, WITH, INSERT, UPDATE, DELETE, MERGE. `user` stands for a bare USER; `columns` gives the
// types of the columns a bind is stored into.
Statement Translate(const std::vector<Token>& tokens, const std::string& user, const ColumnKinds* columns = nullptr);

// The types of a statement's parameters (PgTyping.cpp): `tokens` as the statement is written,
// `calls` the precomputed routine calls by the index of their first token.
std::vector<ParameterType> ParameterTypes(const std::vector<Token>& tokens, const std::vector<std::string>& parameters,
                                          const std::map<size_t, std::string>& calls, const ColumnKinds* columns);

// "1,5", "-,5": a text the server would read as no number at all, where Oracle reads it with the
// session's decimal character; sent as a text, it meets a number as one.
bool DecimalCommaText(const std::string& text);

// The text literals of an INSERT's VALUES or an UPDATE's SET stored into a number column, by their
// index: read with the session's decimal character, as Oracle reads them.
std::set<size_t> TextsStoredAsNumbers(const std::vector<Token>& tokens, const ColumnKinds* columns);

// A value an INSERT's VALUES or an UPDATE's SET stores: its table (the Oracle name), its column and
// its tokens [b, e).
struct StoredValue {
  std::string table, column;
  size_t b = 0, e = 0;
};
std::vector<StoredValue> StoredValues(const std::vector<Token>& tokens, const ColumnKinds* columns);

// The query with its items of NVL, COALESCE, DECODE, CASE, MAX and MIN over a table column (and
// NULLs or literals that fit it) cast to the column's type, which Oracle declares for them.
std::vector<Token> DeclaredTypes(const std::vector<Token>& tokens, const ColumnKinds* columns);

// The kind of a select item [b, e) (its alias left aside): of its literal, of the function that
// makes it, or of the first branch of its NVL, DECODE or CASE that has one.
ParameterType::Kind ExpressionKind(const std::vector<Token>& tokens, size_t b, size_t e);

// The end of the expression of the select item [b, e): before its alias, `e` when it has none.
size_t ItemEnd(const std::vector<Token>& tokens, size_t b, size_t e);

// The size Oracle declares for a text select item's expression [b, e) where the server declares
// none: 4000 for a concatenation or a text function, a literal's length, followed through the
// branches of NVL, DECODE, CASE, MAX ...; 0 when it tells none.
int TextSize(const std::vector<Token>& tokens, size_t b, size_t e);

// Index of the token closing the parenthesis opened at `open`; the tokens' size when none does.
size_t ClosingParenthesis(const std::vector<Token>& tokens, size_t open);

// DDL: the statements the server runs for it, in order. A global temporary table gives none
// here: its CREATE TEMP TABLE is returned in `temporaryTable` (name in `temporaryName`), to be
// run by every session that opens.
struct Ddl {
  std::vector<std::string> statements;
  std::string temporaryName, temporaryTable;
};
Ddl TranslateDdl(const std::vector<Token>& tokens, const std::string& user);

// Where a qualified Oracle table name stands on the server ("NORVA.CLAUSULA_IN" is the session's
// own temporary table); empty when it is an ordinary schema.table.
std::string TemporaryTableOf(const std::string& qualified);

// The server-side objects every database of the module holds beside its schemas: the Oracle
// semantics PostgreSQL lacks (concatenation over NULL, decimal division, date arithmetic) and the
// dictionary views. Run once on an empty database.
const char* CompatibilitySql();
// The server's own form of the package functions that statements call with columns for
// arguments (PgRoutines.cpp): the server's name of `routine`, empty when it has none; the SQL that
// makes them all, run again when its version is above the database's.
// An argument is converted to its parameter's type as Oracle converts it (a text to the
// "text" of a number: "1.5" for 1.50).
struct ServerForm {
  std::string name;                     // empty: none
  std::vector<std::string> parameters;  // server types
};
ServerForm ServerFormOf(const std::string& routine);
std::string ServerRoutinesSql();
inline constexpr int kServerRoutinesVersion = 22;
// The search path of every session: the compatibility schema and orafce's ahead of pg_catalog.
std::string SearchPath(const std::vector<std::string>& schemas);

}  // namespace oracle::pg
