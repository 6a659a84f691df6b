// The names a session knows: tables and views of the main database, its temporary tables and
// its database links, their columns, and the NORVA schemas.
#include "Routines.h"
#include "SqliteSession.h"
#include "Tokenizer.h"

namespace oracle {

void Catalog::Invalidate() {
  loaded_ = false;
  tables_.clear();
  columns_.clear();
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
    if (sqlite3_prepare_v2(session_.Db(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
    const std::string link = (db == "main" || db == "temp") ? "" : db;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      tables_.insert(link + "|" + name);
      const size_t dot = name.find('.');
      if (dot != std::string::npos && name.rfind("ORA$", 0) != 0) schemas_.insert(name.substr(0, dot));
    }
    sqlite3_finalize(st);
  }
}

bool Catalog::IsSchema(const std::string& name) const {
  Load();
  return schemas_.count(name) > 0;
}

bool Catalog::IsTable(const std::string& qualified, const std::string& link) const {
  Load();
  if (!link.empty() && !session_.links.count(link))
    throw Error(2019, "ORA-02019: connection description for remote database not found");
  if (tables_.count(link + "|" + qualified)) return true;
  if (!link.empty()) return false;
  // a temporary table defined after this session opened: this session gets its own now
  sqlite3_stmt* st = nullptr;
  std::string ddl;
  if (sqlite3_prepare_v2(session_.Db(), "SELECT DDL FROM main.\"ORA$TEMP_TABLE\" WHERE NAME = ?1", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, qualified.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) ddl = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  if (ddl.empty()) return false;
  session_.Exec(ddl);
  tables_.insert("|" + qualified);
  return true;
}

bool Catalog::IsRoutine(const std::string& qualified) const {
  const Routine* r = Routines::Instance().Find(qualified);
  return r && r->function;
}

std::string Catalog::ColumnType(const std::string& table, const std::string& column) const {
  auto it = columns_.find(table);
  if (it == columns_.end()) {
    std::map<std::string, std::string> cols;
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT name, type FROM pragma_table_info(?1)";
    if (sqlite3_prepare_v2(session_.Db(), sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW)
        cols[UpperAscii(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))] =
            reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      sqlite3_finalize(st);
    }
    it = columns_.emplace(table, std::move(cols)).first;
  }
  auto c = it->second.find(column);
  return c == it->second.end() ? std::string() : c->second;
}

std::string Catalog::DefaultSchema() const { return session_.UserName(); }

std::string Catalog::SchemaOfTable(const std::string& name) const {
  Load();
  if (tables_.count("|" + DefaultSchema() + "." + name)) return DefaultSchema();
  for (const auto& s : schemas_)
    if (tables_.count("|" + s + "." + name)) return s;
  return {};
}

}  // namespace oracle
