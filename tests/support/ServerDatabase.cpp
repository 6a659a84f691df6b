#include "tests/support/ServerDatabase.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "oracle/Database.h"
#include "oracle/PgDialect.h"
#include "tests/support/DemoFiles.h"

namespace oracle::test {

namespace {

void Run(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const ExecStatusType s = PQresultStatus(r);
  const std::string error = PQresultErrorMessage(r);
  PQclear(r);
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) throw std::runtime_error(sql + ": " + error);
}

PGconn* Admin() {
  static PGconn* c = [] {
    PGconn* conn = PQconnectdb(ServerUnderTest().c_str());
    if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return conn;
  }();
  return c;
}

std::vector<std::string>& Made() {
  static std::vector<std::string> made;
  return made;
}

// Drops the databases side by side, a connection each: a drop spends its time waiting for the
// server (a checkpoint, every backend's acknowledgement), so that one after the other they add up.
void DropAll(const std::vector<std::string>& databases) {
  constexpr size_t kAtOnce = 24;
  for (size_t b = 0; b < databases.size(); b += kAtOnce) {
    std::vector<PGconn*> running;
    for (size_t i = b; i < std::min(databases.size(), b + kAtOnce); ++i) {
      PGconn* c = PQconnectdb(ServerUnderTest().c_str());
      const std::string sql = "DROP DATABASE IF EXISTS " + databases[i] + " WITH (FORCE)";
      if (PQstatus(c) == CONNECTION_OK && PQsendQuery(c, sql.c_str())) running.push_back(c);
      else PQfinish(c);
    }
    for (PGconn* c : running) {
      while (PGresult* r = PQgetResult(c)) PQclear(r);
      PQfinish(c);
    }
  }
}

// Hands the drops to a process of their own (psql, one statement each), so that the program ends
// without waiting for them; where psql cannot start, they are made here.
void DropLater(const std::vector<std::string>& databases) {
  if (databases.empty()) return;
  std::vector<std::string> args{"psql", "-q", "-X", ServerUnderTest()};
  for (const std::string& db : databases) {
    args.push_back("-c");
    args.push_back("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)");
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "psql", &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (rc != 0) DropAll(databases);
}

// Makes the template database `name` once for every test program of the server: `make` fills
// `name`_new, which is then renamed, so that a template is whole or absent.
void Template(PGconn* admin, const std::string& name, const std::function<void(const std::string&)>& make) {
  Run(admin, "SELECT pg_advisory_lock(72720002)");
  PGresult* r = PQexec(admin, ("SELECT 1 FROM pg_database WHERE datname = '" + name + "'").c_str());
  const bool exists = PQntuples(r) == 1;
  PQclear(r);
  try {
    if (!exists) {
      make(name + "_new");
      Run(admin, "ALTER DATABASE " + name + "_new RENAME TO " + name);
    }
  } catch (...) {
    PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + name + "_new WITH (FORCE)").c_str()));
    Run(admin, "SELECT pg_advisory_unlock(72720002)");
    throw;
  }
  Run(admin, "SELECT pg_advisory_unlock(72720002)");
}

// The demo files' names and texts, which a template with their rows is named by.
std::string DemoText(const std::filesystem::path& folder) {
  std::string text;
  for (const auto& f : DemoFilePaths(folder)) text += f.filename().string() + "\n" + DemoFileText(f);
  return text;
}

}  // namespace

std::string ServerUnderTest() {
  const char* v = std::getenv("NORVA_TEST_DB");
  return v ? v : "";
}

std::string WithDatabase(const std::string& uri, const std::string& database) {
  const size_t scheme = uri.find("://");
  const size_t slash = uri.find('/', scheme + 3);
  const size_t query = uri.find('?', scheme + 3);
  const std::string authority = uri.substr(0, std::min(slash, query));
  return authority + "/" + database + (query == std::string::npos ? "" : uri.substr(query));
}

bool InUse(const std::string& uri) {
  PGconn* c = PQconnectdb(uri.c_str());
  PGresult* r = PQstatus(c) == CONNECTION_OK
                    ? PQexec(c, "SELECT 1 FROM pg_stat_activity WHERE datname = current_database() AND "
                                "backend_type = 'client backend' AND pid <> pg_backend_pid()")
                    : nullptr;
  const bool used = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
  PQclear(r);
  PQfinish(c);
  return used;
}

std::string FreshServerDatabase(const std::string& demoFolder) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  PGconn* admin = Admin();
  static const bool atExit = [] {
    Made();  // made before the handler below is registered, so destroyed after it has run
    std::atexit([] { DropLater(Made()); });
    return true;
  }();
  (void)atExit;
  // one template per schema version, server objects (and demo rows), made by the first test
  // program that needs it
  const std::string identity = BuiltSchemaIdentity() + pg::CompatibilitySql() + pg::ServerRoutinesSql();
  const std::string base = "norva_test_template_" + std::to_string(BuiltSchemaVersion()) + "_" +
                           std::to_string(std::hash<std::string>()(identity) % 1000000007);
  const std::string tpl =
      demoFolder.empty() ? base : base + "_demo_" + std::to_string(std::hash<std::string>()(DemoText(demoFolder)) % 1000000007);
  static std::set<std::string> ready;
  if (!ready.count(tpl)) {
    Template(admin, base, [&](const std::string& name) {
      Run(admin, "CREATE DATABASE " + name);
      OpenSession(WithDatabase(ServerUnderTest(), name))->Close();
    });
    if (tpl != base) {
      Template(admin, tpl, [&](const std::string& name) {
        Run(admin, "CREATE DATABASE " + name + " TEMPLATE " + base);
        auto s = OpenSession(WithDatabase(ServerUnderTest(), name));
        LoadDemoFiles(*s, demoFolder);
        s->Close();
      });
    }
    ready.insert(tpl);
  }
  const std::string name = "norva_test_" + std::to_string(getpid()) + "_" + std::to_string(Made().size());
  Run(admin, "CREATE DATABASE " + name + " TEMPLATE " + tpl);
  Made().push_back(name);
  return WithDatabase(ServerUnderTest(), name);
}

}  // namespace oracle::test
