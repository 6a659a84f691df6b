// The names a session knows: tables and views of the main database, its temporary tables and
// its database links, their columns, the NORVA schemas and the data dictionary views.
#include <set>

#include "Routines.h"
#include "SqliteSession.h"
#include "Tokenizer.h"

namespace oracle {

namespace {

// The owner and the name of a stored "SCHEMA.NAME".
#define OWNER_OF(n) "substr(" n ", 1, instr(" n ", '.') - 1)"
// For 'NORVA.ITEM' instr finds the dot at 6, so the owner is the first 5 characters and the name
// starts at 7. The macros paste SQL text, so their argument is a column expression in quotes.
#define NAME_OF(n) "substr(" n ", instr(" n ", '.') + 1)"
// Keeps only names with a schema part, and leaves out the ORA$ tables and SQLite's internal
// objects.
#define SCHEMA_OBJECT(n) "instr(" n ", '.') > 0 AND " n " NOT LIKE 'ORA$%' AND " n " NOT LIKE 'sqlite%'"

// The data dictionary views, over SQLite's own catalog: enough to list what the database holds.
const std::map<std::string, std::string>& DictionaryViews() {
  // Keys are the view names without "SYS.". Column types are taken apart from their declared text:
  // NUMBER(10,2) leaves "10,2)" as ARGS, and since CAST reads only the leading digits, the
  // precision is 10 and the scale 2. NUMBER(10) has no comma and gets scale 0. The ALL_OBJECTS
  // text must end in a SELECT of four columns, because the rows of StoredCodeRows are appended to
  // it.
  static const std::map<std::string, std::string> views = {
      {"ALL_TABLES",
       "SELECT " OWNER_OF("name") " AS OWNER, " NAME_OF("name") " AS TABLE_NAME, 'N' AS TEMPORARY "
       "FROM main.sqlite_master WHERE type = 'table' AND " SCHEMA_OBJECT("name") " "
       "UNION ALL SELECT " OWNER_OF("NAME") ", " NAME_OF("NAME") ", 'Y' FROM main.\"ORA$TEMP_TABLE\""},
      {"USER_TABLES", "SELECT TABLE_NAME, TEMPORARY FROM temp.\"SYS.ALL_TABLES\" WHERE OWNER = ORA_USER()"},
      {"ALL_TAB_COLUMNS",
       "SELECT OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, "
       "CASE WHEN DATA_TYPE LIKE '%CHAR%' OR DATA_TYPE = 'RAW' THEN CAST(ARGS AS INTEGER) WHEN DATA_TYPE = 'NUMBER' THEN 22 "
       "WHEN DATA_TYPE = 'DATE' THEN 7 ELSE 4000 END AS DATA_LENGTH, "
       "CASE WHEN DATA_TYPE = 'NUMBER' AND ARGS IS NOT NULL THEN CAST(ARGS AS INTEGER) END AS DATA_PRECISION, "
       "CASE WHEN DATA_TYPE = 'NUMBER' AND ARGS IS NOT NULL THEN CASE WHEN instr(ARGS, ',') > 0 "
       "THEN CAST(substr(ARGS, instr(ARGS, ',') + 1) AS INTEGER) ELSE 0 END END AS DATA_SCALE, "
       "NULLABLE, COLUMN_ID FROM (SELECT " OWNER_OF("m.name") " AS OWNER, " NAME_OF("m.name") " AS TABLE_NAME, "
       "p.name AS COLUMN_NAME, upper(CASE WHEN instr(p.type, '(') > 0 THEN substr(p.type, 1, instr(p.type, '(') - 1) "
       "ELSE p.type END) AS DATA_TYPE, CASE WHEN instr(p.type, '(') > 0 THEN substr(p.type, instr(p.type, '(') + 1) END AS ARGS, "
       "CASE WHEN p.\"notnull\" OR p.pk > 0 THEN 'N' ELSE 'Y' END AS NULLABLE, p.cid + 1 AS COLUMN_ID "
       "FROM (SELECT name, 'main' AS db FROM main.sqlite_master WHERE type IN ('table', 'view') "
       "UNION ALL SELECT name, 'temp' FROM temp.sqlite_master WHERE type = 'table') m, pragma_table_info(m.name, m.db) p "
       "WHERE " SCHEMA_OBJECT("m.name") ")"},
      {"USER_SEQUENCES",
       "SELECT " NAME_OF("NAME") " AS SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, "
       "CASE CYCLE WHEN 1 THEN 'Y' ELSE 'N' END AS CYCLE_FLAG, "
       "CASE WHEN STARTED = 1 THEN LAST_VALUE + INCREMENT_BY ELSE START_WITH END AS LAST_NUMBER "
       "FROM main.\"ORA$SEQUENCE\" WHERE " OWNER_OF("NAME") " = ORA_USER()"},
      {"ALL_OBJECTS",
       "SELECT " OWNER_OF("name") " AS OWNER, " NAME_OF("name") " AS OBJECT_NAME, upper(type) AS OBJECT_TYPE, "
       "'VALID' AS STATUS FROM main.sqlite_master WHERE type IN ('table', 'view', 'index') AND " SCHEMA_OBJECT("name") " "
       "UNION ALL SELECT " OWNER_OF("NAME") ", " NAME_OF("NAME") ", 'TABLE', 'VALID' FROM main.\"ORA$TEMP_TABLE\" "
       "UNION ALL SELECT " OWNER_OF("NAME") ", " NAME_OF("NAME") ", 'SEQUENCE', 'VALID' FROM main.\"ORA$SEQUENCE\""},
  };
  return views;
}

#undef OWNER_OF
#undef NAME_OF
#undef SCHEMA_OBJECT

// The server packages, functions and procedures registered in this process, as rows of
// ALL_OBJECTS: "SCHEMA.PKG.PROC" makes the package PKG, "SCHEMA.NAME" a function or procedure.
std::string StoredCodeRows() {
  // A set, because each routine of a package yields the same row: "NORVA.PKG.A" and "NORVA.PKG.B"
  // give PKG once.
  std::set<std::string> rows;
  for (const auto& [name, routine] : Routines::Instance().All()) {
    const size_t first = name.find('.');
    // A name without a dot has no owner to list it under.
    if (first == std::string::npos) continue;
    const size_t second = name.find('.', first + 1);
    const std::string owner = name.substr(0, first);
    const std::string object = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    const char* type = second != std::string::npos ? "PACKAGE" : routine.function ? "FUNCTION" : "PROCEDURE";
    rows.insert("('" + owner + "', '" + object + "', '" + type + "', 'VALID')");
  }
  std::string sql;
  // The first row opens the UNION ALL and the VALUES list, later ones follow after a comma, and
  // the parenthesis is closed below. Without rows the result stays empty, since an empty VALUES
  // list is not valid SQL.
  for (const auto& r : rows) sql += (sql.empty() ? " UNION ALL SELECT * FROM (VALUES " : ", ") + r;
  return sql.empty() ? sql : sql + ")";
}

}  // namespace

// A view of the data dictionary ("SYS.ALL_TABLES" ...) is made in the session when first named.
bool Catalog::DictionaryView(const std::string& qualified) const {
  if (qualified.rfind("SYS.", 0) != 0) return false;
  const auto& views = DictionaryViews();
  auto it = views.find(qualified.substr(4));
  if (it == views.end()) return false;
  // USER_TABLES selects from the ALL_TABLES view in temp, so that one has to exist as well.
  if (it->first == "USER_TABLES") DictionaryView("SYS.ALL_TABLES");
  const std::string more = it->first == "ALL_OBJECTS" ? StoredCodeRows() : std::string();
  // The rows of stored code become part of the view's text at this moment; IF NOT EXISTS leaves a
  // view made earlier as it is.
  session_.Exec("CREATE TEMP VIEW IF NOT EXISTS " + QuoteName(qualified) + " AS " + it->second + more);
  // Recorded like a table of the session, so that IsTable finds it directly the next time.
  tables_.insert("|" + qualified);
  return true;
}

// Drops the cached names and columns, so that the next lookup reads them again. The schemas need
// no clearing, because Load assigns that set anew.
void Catalog::Invalidate() {
  loaded_ = false;
  tables_.clear();
  columns_.clear();
  order_.clear();
}

void Catalog::Load() const {
  if (loaded_) return;
  loaded_ = true;
  schemas_ = {"NORVA", "NORVA_FIS", "NORVA_VEN", "NORVA_FIN", "NORVA_MAT", "NORVA_RH",
              "NORVA_FRO", "NORVA_NFE", "NORVA_PDV", "NORVA_PEC", "NORVA_PCP"};
  std::vector<std::string> dbs{"main", "temp"};
  for (const auto& l : session_.links) dbs.push_back(l);
  for (const auto& db : dbs) {
    sqlite3_stmt* st = nullptr;
    const std::string master = db == "temp" ? "temp.sqlite_temp_master" : db + ".sqlite_master";
    const std::string sql = "SELECT name FROM " + master + " WHERE type IN ('table','view')";
    // A database whose catalog cannot be read is skipped without an error, and its names stay
    // unknown until Invalidate is called.
    if (sqlite3_prepare_v2(session_.Db(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
    const std::string link = (db == "main" || db == "temp") ? "" : db;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // The key is link, bar, name: "|NORVA.ITEM" for main and temp alike, "MASTER|NORVA.ITEM" for
      // the link MASTER. The lookups below build their keys the same way.
      tables_.insert(link + "|" + name);
      const size_t dot = name.find('.');
      // Schemas beyond the fixed list come from the prefixes of stored names, those of linked
      // databases included.
      if (dot != std::string::npos && name.rfind("ORA$", 0) != 0) schemas_.insert(name.substr(0, dot));
    }
    sqlite3_finalize(st);
  }
}

bool Catalog::IsSchema(const std::string& name) const {
  Load();
  return schemas_.count(name) > 0;
}

// Can change the session although it is const: a dictionary view or a temporary table that is
// known but not yet present is created here. An unknown link raises an error, while an unknown
// table at a known link just gives false.
bool Catalog::IsTable(const std::string& qualified, const std::string& link) const {
  Load();
  if (!link.empty() && !session_.links.count(link))
    throw Error(2019, "ORA-02019: connection description for remote database not found");
  if (tables_.count(link + "|" + qualified)) return true;
  // Dictionary views and temporary tables are made only in the session itself, so neither is tried
  // for a link.
  if (!link.empty()) return false;
  if (DictionaryView(qualified)) return true;
  // a temporary table defined after this session opened: this session gets its own now
  sqlite3_stmt* st = nullptr;
  std::string ddl;
  if (sqlite3_prepare_v2(session_.Db(), "SELECT DDL FROM main.\"ORA$TEMP_TABLE\" WHERE NAME = ?1", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, qualified.c_str(), -1, SQLITE_TRANSIENT);
    // Copied into a string at once, because the column's text is gone after sqlite3_finalize.
    if (sqlite3_step(st) == SQLITE_ROW) ddl = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  // Also reached when the prepare failed; st is then null, which sqlite3_finalize accepts as a
  // no-op.
  sqlite3_finalize(st);
  if (ddl.empty()) return false;
  session_.Exec(ddl);
  tables_.insert("|" + qualified);
  return true;
}

bool Catalog::IsRoutine(const std::string& qualified) const {
  const Routine* r = Routines::Instance().Find(qualified);
  // A registered procedure gives false, like an unknown name.
  return r && r->function;
}

const RowLookup* Catalog::RowLookupOf(const std::string& routine) const {
  const Routine* r = Routines::Instance().Find(routine);
  // Points at the registered lookup itself and not at a copy, so the caller must not free it.
  return r && r->rowLookup ? &*r->rowLookup : nullptr;
}

// Empty when the routine is unknown or when the argument count lies outside minArgs to maxArgs,
// both ends included.
std::string Catalog::SqliteFormOf(const std::string& routine, size_t args) const {
  const Routine* r = Routines::Instance().Find(routine);
  return r && args >= r->minArgs && args <= r->maxArgs ? r->sqliteForm : std::string();
}

// The first question about a table reads all its columns and fills columns_ and order_ together.
// Names are kept in upper case, so column must be given that way. An empty result means an unknown
// column or one declared without a type. A table that is not found is cached too, with no columns,
// until Invalidate.
std::string Catalog::ColumnType(const std::string& table, const std::string& column) const {
  auto it = columns_.find(table);
  if (it == columns_.end()) {
    std::map<std::string, std::string> cols;
    std::vector<std::string> order;
    // Prepared once per session: a statement names a dozen tables or more the first time.
    sqlite3_stmt* st = session_.RoutineStatement("SELECT name, type FROM pragma_table_info(?1)");
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      order.push_back(UpperAscii(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
      cols[order.back()] = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    }
    // The session keeps this statement for reuse, so it is reset and not finalized. Left unreset
    // after a partial read it could hold a read lock, and its old binding would remain.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    it = columns_.emplace(table, std::move(cols)).first;
    order_[table] = std::move(order);
  }
  auto c = it->second.find(column);
  return c == it->second.end() ? std::string() : c->second;
}

std::vector<std::string> Catalog::ColumnNames(const std::string& table) const {
  // Called only to fill the cache; the empty column name matters to nobody, and order_ has its
  // entry for the table afterwards.
  ColumnType(table, "");
  return order_[table];
}

std::string Catalog::DefaultSchema() const { return session_.UserName(); }

std::string Catalog::SchemaOfTable(const std::string& name) const {
  Load();
  // The user's own schema goes first, so its table wins when another schema holds one of the same
  // name. Only main and temp are searched, since the key has no link.
  if (tables_.count("|" + DefaultSchema() + "." + name)) return DefaultSchema();
  for (const auto& s : schemas_)
    if (tables_.count("|" + s + "." + name)) return s;
  // Dictionary views come last, so a real table of that name hides them. The view need not exist
  // yet: IsTable creates it when asked for the name with "SYS." in front.
  if (DictionaryViews().count(name)) return "SYS";
  return {};
}

}  // namespace oracle
