// The NORVA schemas: SQL files under schema/, built into the library, applied in file order.
// Each file is cut into steps by lines "-- version N"; the steps a database has not seen yet run
// when it is opened, and the file's version is kept in ORA$SCHEMA_VERSION.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "SqliteSession.h"
#include "Tokenizer.h"

namespace oracle {

extern const int kSchemaFileVersions[];
extern const int kSchemaVersion;

int BuiltSchemaVersion() { return kSchemaVersion; }

std::string BuiltSchemaIdentity() {
  std::string identity;
  for (size_t f = 0; f < kSchemaFileCount; ++f) {
    const std::string_view name = kSchemaFiles[f].name, text = kSchemaFiles[f].text;
    identity += std::to_string(name.size()) + ':' + std::string(name) + std::to_string(text.size()) + ':' + std::string(text);
  }
  return identity;
}

bool StartsBlock(const std::vector<Token>& sig) {
  if (sig.empty()) return false;
  if (sig[0].Is("BEGIN") || sig[0].Is("DECLARE")) return true;
  if (!sig[0].Is("CREATE")) return false;
  for (size_t i = 1; i < sig.size() && i < 5; ++i)
    if (sig[i].Is("PROCEDURE") || sig[i].Is("FUNCTION") || sig[i].Is("PACKAGE") || sig[i].Is("TRIGGER")) return true;
  return false;
}

namespace {

bool SlashLine(std::string_view script, size_t offset) {
  size_t b = script.rfind('\n', offset);
  b = b == std::string_view::npos ? 0 : b + 1;
  size_t e = script.find('\n', offset);
  if (e == std::string_view::npos) e = script.size();
  for (size_t i = b; i < e; ++i)
    if (script[i] != '/' && script[i] != ' ' && script[i] != '\t' && script[i] != '\r') return false;
  return true;
}

std::string Trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\n' || s[b] == '\r' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\n' || s[e - 1] == '\r' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

std::vector<std::string> SplitScript(std::string_view script) {
  std::vector<std::string> out;
  const std::vector<Token> all = Tokenize(script);
  size_t start = std::string_view::npos;
  std::vector<Token> sig;
  int depth = 0;  // BEGIN ... END nesting of a block
  auto finish = [&](size_t end) {
    if (start != std::string_view::npos) {
      std::string s = Trimmed(script.substr(start, end - start));
      if (!s.empty()) out.push_back(s);
    }
    start = std::string_view::npos;
    sig.clear();
    depth = 0;
  };
  for (const Token& t : all) {
    if (t.kind == TokenKind::Space || t.kind == TokenKind::Comment) continue;
    if (t.IsSymbol("/") && SlashLine(script, t.offset)) {
      finish(t.offset);
      continue;
    }
    if (start == std::string_view::npos) start = t.offset;
    const bool afterEnd = !sig.empty() && sig.back().Is("END");
    sig.push_back(t);
    if (!StartsBlock(sig)) {
      if (t.IsSymbol(";")) finish(t.offset);
      continue;
    }
    if ((t.Is("BEGIN") || t.Is("IF") || t.Is("LOOP") || t.Is("CASE")) && !afterEnd) ++depth;
    if (t.Is("END")) --depth;
    const size_t n = sig.size();
    const bool closesBlock = n > 1 && (sig[n - 2].Is("END") || (n > 2 && sig[n - 3].Is("END") && sig[n - 2].kind == TokenKind::Word));
    if (t.IsSymbol(";") && depth <= 0 && closesBlock) finish(t.offset + 1);
  }
  finish(script.size());
  return out;
}

// The steps of a schema file: (version, text from its "-- version N" line to the next one).
std::vector<std::pair<int, std::string_view>> SchemaSteps(std::string_view text) {
  std::vector<size_t> markers;
  for (size_t m = text.find("-- version "); m != std::string_view::npos; m = text.find("-- version ", m + 1))
    if (m == 0 || text[m - 1] == '\n') markers.push_back(m);
  std::vector<std::pair<int, std::string_view>> steps;
  for (size_t k = 0; k < markers.size(); ++k) {
    const size_t end = k + 1 < markers.size() ? markers[k + 1] : text.size();
    steps.emplace_back(std::atoi(std::string(text.substr(markers[k] + 11, 8)).c_str()), text.substr(markers[k], end - markers[k]));
  }
  return steps;
}

namespace {

void CreateInternalTables(SqliteSession& s) {
  s.Exec(
      "CREATE TABLE IF NOT EXISTS main.\"ORA$SEQUENCE\"(NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL, "
      "START_WITH INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL, MIN_VALUE INTEGER NOT NULL, "
      "MAX_VALUE INTEGER NOT NULL, CYCLE INTEGER NOT NULL, STARTED INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS main.\"ORA$CONSTRAINT\"(NAME TEXT PRIMARY KEY, TABLE_NAME TEXT NOT NULL, "
      "TYPE TEXT NOT NULL, COLUMNS TEXT, R_CONSTRAINT TEXT);"
      "CREATE TABLE IF NOT EXISTS main.\"ORA$TEMP_TABLE\"(NAME TEXT PRIMARY KEY, DDL TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS main.\"ORA$SCHEMA_VERSION\"(SCHEMA_FILE TEXT PRIMARY KEY, VERSION INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS main.DUAL(DUMMY VARCHAR2(1));"
      "INSERT INTO main.DUAL SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM main.DUAL);");
}

int StoredVersion(SqliteSession& s, const std::string& file) {
  sqlite3_stmt* st = nullptr;
  int v = 0;
  sqlite3_prepare_v2(s.Db(), "SELECT VERSION FROM main.\"ORA$SCHEMA_VERSION\" WHERE SCHEMA_FILE = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, file.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return v;
}

bool SchemaTableExists(SqliteSession& s) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(s.Db(), "SELECT 1 FROM main.sqlite_master WHERE name = 'ORA$SCHEMA_VERSION'", -1, &st, nullptr);
  const bool exists = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return exists;
}

// Sum of the versions in the database; -1 when some file has steps the database has not run.
int UpToDateVersion(SqliteSession& s) {
  if (!SchemaTableExists(s)) return -1;
  std::map<std::string, int, std::less<>> stored;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(s.Db(), "SELECT SCHEMA_FILE, VERSION FROM main.\"ORA$SCHEMA_VERSION\"", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    stored[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
  sqlite3_finalize(st);
  int total = 0;
  for (size_t f = 0; f < kSchemaFileCount; ++f) {
    auto it = stored.find(std::string_view(kSchemaFiles[f].name));
    const int version = it == stored.end() ? 0 : it->second;
    if (version < kSchemaFileVersions[f]) return -1;
    total += version;
  }
  return total;
}

bool IsEmpty(SqliteSession& s) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(s.Db(), "SELECT 1 FROM main.sqlite_master", -1, &st, nullptr);
  const bool empty = sqlite3_step(st) != SQLITE_ROW;
  sqlite3_finalize(st);
  return empty;
}

// A database built from nothing is kept as a template, so that the next new database of the same
// program is a copy of it in place of the same build again. The templates live in a folder of the
// user's own in the temporary folder (no other user's file is ever copied), one per program, named
// by the schema files and the file of the code that makes their tables.
namespace fs = std::filesystem;

std::string Hex(size_t h) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016zx", h);
  return buf;
}

struct Template {
  fs::path folder;
  std::string program;  // the prefix of this program's templates
  fs::path file;
};

// The file of the code that builds the schemas: this library's program, or the shared library
// it is part of.
std::optional<fs::path> BuildingCode() {
  std::error_code ec;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&BuildingCode), &info) && info.dli_fname && *info.dli_fname &&
      std::strcmp(info.dli_fname, program_invocation_name) != 0) {
    const fs::path object = fs::canonical(info.dli_fname, ec);
    if (!ec) return object;
  }
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe;
}

std::optional<Template> TemplateOfThisProgram() {
  std::error_code ec;
  const std::optional<fs::path> code = BuildingCode();
  if (!code) return std::nullopt;
  const fs::path& exe = *code;
  struct stat program{};
  if (::stat(exe.c_str(), &program) != 0) return std::nullopt;
  Template t;
  t.folder = fs::temp_directory_path(ec) / ("norva-schema-" + std::to_string(::getuid()));
  if (ec) return std::nullopt;
  ::mkdir(t.folder.c_str(), 0700);
  struct stat folder{};
  if (::lstat(t.folder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::getuid() ||
      (folder.st_mode & 077) != 0)
    return std::nullopt;
  t.program = Hex(std::hash<std::string>()(exe.string())) + "-";
  const std::string identity = BuiltSchemaIdentity() + "|" + std::to_string(program.st_size) + "|" +
                               std::to_string(program.st_mtim.tv_sec) + "." + std::to_string(program.st_mtim.tv_nsec);
  t.file = t.folder / (t.program + Hex(std::hash<std::string>()(identity)) + ".db");
  return t;
}

// Copies `from` into `to` whole; false when it could not.
bool CopyDatabase(sqlite3* from, sqlite3* to) {
  sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
  if (!b) return false;
  const int rc = sqlite3_backup_step(b, -1);
  return sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE;
}

bool CopyTemplate(SqliteSession& s, const Template& t) {
  sqlite3* db = nullptr;
  bool copied = false;
  if (sqlite3_open_v2(t.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) copied = CopyDatabase(db, s.Db());
  sqlite3_close(db);
  if (copied) s.AfterDdl();
  return copied;
}

// Written beside and renamed, so that a program opening it meanwhile reads it whole or not at all;
// this program's older templates go.
void SaveTemplate(SqliteSession& s, const Template& t) {
  std::error_code ec;
  const fs::path draft = t.file.string() + "." + std::to_string(::getpid()) + ".new";
  sqlite3* db = nullptr;
  bool saved = false;
  if (sqlite3_open_v2(draft.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK)
    // one file, read with no journal beside it
    saved = CopyDatabase(s.Db(), db) && sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  if (saved) fs::rename(draft, t.file, ec);
  if (!saved || ec) {
    fs::remove(draft, ec);
    return;
  }
  for (const auto& entry : fs::directory_iterator(t.folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(t.program, 0) != 0 || entry.path().extension() != ".db" || entry.path() == t.file) continue;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(entry.path().string() + suffix, ec);
  }
}

}  // namespace

void SeedNewDatabase(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec) || ec) return;
  const std::optional<Template> kept = TemplateOfThisProgram();
  if (!kept || !fs::exists(kept->file, ec)) return;
  // copied beside and linked in: the file appears whole, and only where there was none
  const std::string seed = path + "." + std::to_string(::getpid()) + ".seed";
  if (fs::copy_file(kept->file, seed, ec) && !ec) (void)::link(seed.c_str(), path.c_str());
  fs::remove(seed, ec);
}

static int BuildSchemas(SqliteSession& s);

int StoredSchemaVersion(SqliteSession& s) {
  if (!SchemaTableExists(s)) return 0;
  sqlite3_stmt* st = nullptr;
  int total = 0;
  sqlite3_prepare_v2(s.Db(), "SELECT SUM(VERSION) FROM main.\"ORA$SCHEMA_VERSION\"", -1, &st, nullptr);
  if (sqlite3_step(st) == SQLITE_ROW) total = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return total;
}

int ApplySchemaFiles(SqliteSession& s) {
  // an up-to-date database is only read: opening it takes no write lock
  if (const int current = UpToDateVersion(s); current >= 0) return current;
  // a database in memory is this session's alone: nobody writes it between the look and the copy
  // (a new file is seeded before it is opened)
  const std::optional<Template> kept = IsEmpty(s) ? TemplateOfThisProgram() : std::nullopt;
  if (kept && s.Path() == ":memory:" && CopyTemplate(s, *kept))
    if (const int current = UpToDateVersion(s); current >= 0) return current;
  const int total = BuildSchemas(s);
  if (kept) SaveTemplate(s, *kept);
  return total;
}

// Runs the steps of every file that the database has not run yet.
static int BuildSchemas(SqliteSession& s) {
  s.Exec("BEGIN IMMEDIATE");
  try {
    CreateInternalTables(s);
    int total = 0;
    for (size_t f = 0; f < kSchemaFileCount; ++f) {
      const std::string name = kSchemaFiles[f].name;
      const int stored = StoredVersion(s, name);
      int applied = stored;
      for (const auto& [version, step] : SchemaSteps(kSchemaFiles[f].text)) {
        if (version <= stored) continue;
        for (const std::string& stmt : SplitScript(step)) {
          try {
            s.Execute(stmt);
          } catch (const Error& e) {
            throw Error(e.Code(), std::string(e.what()) + " [" + name + ", version " + std::to_string(version) + "]");
          }
        }
        applied = version;
      }
      if (applied != stored) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s.Db(), "INSERT OR REPLACE INTO main.\"ORA$SCHEMA_VERSION\" VALUES (?1, ?2)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, applied);
        sqlite3_step(st);
        sqlite3_finalize(st);
      }
      total += applied;
    }
    s.Exec("COMMIT");
    return total;
  } catch (...) {
    s.Exec("ROLLBACK");
    throw;
  }
}

}  // namespace oracle
