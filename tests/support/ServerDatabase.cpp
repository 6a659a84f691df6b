#include "ServerDatabase.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "oracle/Database.h"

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

std::string FreshServerDatabase() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  PGconn* admin = Admin();
  // one template per schema version, made by the first test program that needs it
  const std::string tpl = "norva_test_template_" + std::to_string(BuiltSchemaVersion()) + "_" +
                          std::to_string(std::hash<std::string>()(BuiltSchemaIdentity()) % 1000000007);
  static const bool ready = [&] {
    Run(admin, "SELECT pg_advisory_lock(72720002)");
    PGresult* r = PQexec(admin, ("SELECT 1 FROM pg_database WHERE datname = '" + tpl + "'").c_str());
    const bool exists = PQntuples(r) == 1;
    PQclear(r);
    try {
      if (!exists) {
        Run(admin, "CREATE DATABASE " + tpl + "_new");
        OpenSession(WithDatabase(ServerUnderTest(), tpl + "_new"))->Close();
        Run(admin, "ALTER DATABASE " + tpl + "_new RENAME TO " + tpl);
      }
    } catch (...) {
      PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + tpl + "_new").c_str()));
      Run(admin, "SELECT pg_advisory_unlock(72720002)");
      throw;
    }
    Run(admin, "SELECT pg_advisory_unlock(72720002)");
    Made();  // made before the handler below is registered, so destroyed after it has run
    std::atexit([] {
      for (const std::string& db : Made()) PQclear(PQexec(Admin(), ("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)").c_str()));
    });
    return true;
  }();
  (void)ready;
  const std::string name = "norva_test_" + std::to_string(getpid()) + "_" + std::to_string(Made().size());
  Run(admin, "CREATE DATABASE " + name + " TEMPLATE " + tpl);
  Made().push_back(name);
  return WithDatabase(ServerUnderTest(), name);
}

}  // namespace oracle::test
