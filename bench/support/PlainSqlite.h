#pragma once
// A plain program's connection to a database file, opened as the module's session opens its own:
// without SQLite's per-call locks, one thread using it. With the library's default (serialized)
// locking every column read would take and drop a mutex that the session's reads never take.
#include <sqlite3.h>

#include <string>

namespace bench {

inline sqlite3* OpenPlainSqlite(const std::string& file, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  return db;
}

}  // namespace bench
