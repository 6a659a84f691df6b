#pragma once
// Server packages and functions that live in the database (PKG_NORVA, PKG_ERRO, ...), written in
// C++. Each is registered once, by name, before sessions run statements; functions are callable
// from SQL and from anonymous blocks, procedures from anonymous blocks.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Session.h"
#include "Translator.h"

struct sqlite3_context;
struct sqlite3_value;

namespace oracle {

class Session;

// What a routine sees of the call.
struct RoutineCall {
  Session& session;
  std::vector<Value>& args;                  // Out arguments are written here
  std::map<std::string, Value>& state;       // the session's package state, by "PACKAGE.VARIABLE"
  std::string link = {};                      // "MASTER" for a call through a database link
  const Value& Arg(size_t i) const;          // Null when not given
  std::string Text(size_t i) const;          // the argument as text ("" for Null)
  double Number(size_t i) const;             // ORA-01722 when not a number
};

struct Routine {
  std::string name;                // qualified, upper-case: "NORVA.PKG_NORVA.GET_EMPRESA"
  bool function = true;            // a function returns a value and can appear in SQL
  size_t minArgs = 0, maxArgs = 0;
  std::vector<size_t> outArgs;     // positions of Out / In Out parameters (procedures)
  std::function<Value(RoutineCall&)> body;
  // The result follows from the arguments and the data alone (a lookup): within one statement,
  // calls with the same arguments give the result of the first while the connection changes no row.
  bool sameResultInStatement = false;
  // Its form in a query over a join of the row it reads (see RowLookup); empty: none.
  std::optional<RowLookup> rowLookup = std::nullopt;
  // The SqliteFunction that gives its result from the same arguments where a query passes it
  // columns of character types only; empty: none.
  std::string sqliteForm = {};
};

// A function of the packages that SQLite runs itself, registered with each connection under
// `name` as deterministic (its user data the SqliteSession): SQLite's machine calls it without
// ORA_CALL's look-up of the routine and its values.
struct SqliteFunction {
  std::string name;
  int args = 0;
  void (*fn)(sqlite3_context*, int, sqlite3_value**) = nullptr;
};

class Routines {
 public:
  static Routines& Instance();
  void Add(Routine routine);  // replaces a routine of the same name
  const Routine* Find(const std::string& qualifiedName) const;
  const std::map<std::string, Routine>& All() const { return routines_; }
  void AddSqliteFunction(SqliteFunction f) {  // replaces one of the same name and count
    for (auto& kept : sqliteFunctions_)
      if (kept.name == f.name && kept.args == f.args) return void(kept = std::move(f));
    sqliteFunctions_.push_back(std::move(f));
  }
  const std::vector<SqliteFunction>& SqliteFunctions() const { return sqliteFunctions_; }

 private:
  std::map<std::string, Routine> routines_;
  std::vector<SqliteFunction> sqliteFunctions_;
};

// Raises ORA-20xxx as RAISE_APPLICATION_ERROR does.
[[noreturn]] void RaiseApplicationError(int code, const std::string& text);

// Registers every server package of this installation (called once, by OpenSession).
void RegisterServerPackages();

}  // namespace oracle
