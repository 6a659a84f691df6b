#include "tests/support/ServerDatabase.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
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

// A database and the one the host makes beside it for the demo's link MASTER.
std::vector<std::string> WithItsMaster(const std::vector<std::string>& databases) {
  std::vector<std::string> all;
  for (const std::string& db : databases) {
    all.push_back(db);
    all.push_back(db + "_master");
  }
  return all;
}

PGconn* Connect() {
  PGconn* c = PQconnectdb(ServerUnderTest().c_str());
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  return c;
}

// Drops the databases side by side, a connection each (from `pool` when given, else made for the
// drop): a drop spends its time waiting for the server (a checkpoint, every backend's
// acknowledgement), so that one after the other they add up, while drops that wait together share
// their checkpoint. Without `force` a database a session still holds stays (the server waits a few
// seconds for sessions on their way out). Returns those not dropped.
std::vector<std::string> DropAll(const std::vector<std::string>& databases, bool force = true,
                                 const std::vector<PGconn*>& pool = {}) {
  const size_t atOnce = pool.empty() ? 24 : pool.size();
  std::vector<std::string> left;
  for (size_t b = 0; b < databases.size(); b += atOnce) {
    std::vector<std::pair<PGconn*, std::string>> running;
    for (size_t i = b; i < std::min(databases.size(), b + atOnce); ++i) {
      PGconn* c = pool.empty() ? Connect() : pool[i - b];
      if (!pool.empty() && PQstatus(c) != CONNECTION_OK) PQreset(c);
      const std::string sql = "DROP DATABASE IF EXISTS " + databases[i] + (force ? " WITH (FORCE)" : "");
      if (PQstatus(c) == CONNECTION_OK && PQsendQuery(c, sql.c_str())) {
        running.emplace_back(c, databases[i]);
        continue;
      }
      if (pool.empty()) PQfinish(c);
      left.push_back(databases[i]);
    }
    for (const auto& [c, db] : running) {
      bool dropped = true;
      while (PGresult* r = PQgetResult(c)) {
        dropped = dropped && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
      }
      if (pool.empty()) PQfinish(c);
      if (!dropped) left.push_back(db);
    }
  }
  return left;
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

// Each database goes when the test that made it ends; one made outside a test (a suite's own) when
// its test suite ends, one made outside any suite when the program ends. A thread of its own drops
// them, so that no test waits for a drop's checkpoint. One still in use then (a session kept past
// its test) is left for the program's end, as are those not dropped yet when it ends.
class Dropper : public ::testing::EmptyTestEventListener {
 public:
  static Dropper& Instance() {
    static Dropper* dropper = [] {
      auto* d = new Dropper;  // the listeners own it
      ::testing::UnitTest::GetInstance()->listeners().Append(d);
      std::atexit([] { dropper->Finish(); });
      return d;
    }();
    return *dropper;
  }
  // A database just made, by the test (or the suite) under way.
  void Made(const std::string& name) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    const void* owner = unit.current_test_info();
    if (!owner) owner = unit.current_test_suite();
    std::lock_guard lock(m_);
    alive_.emplace_back(owner, name);
  }
  void OnTestEnd(const ::testing::TestInfo& test) override { Ended(&test); }
  void OnTestSuiteEnd(const ::testing::TestSuite& suite) override { Ended(&suite); }

 private:
  void Ended(const void* owner) {
    std::lock_guard lock(m_);
    for (auto it = alive_.begin(); it != alive_.end();) {
      if (it->first != owner) {
        ++it;
        continue;
      }
      queue_.push_back(it->second);
      it = alive_.erase(it);
    }
    if (queue_.empty()) return;
    if (!worker_.joinable()) {
      // the connections the drops run on, made once between two tests: a test that counts its
      // process's descriptors sees none come or go while it runs
      for (int i = 0; i < 4; ++i) pool_.push_back(Connect());
      worker_ = std::thread([this] { Work(); });
    }
    wake_.notify_one();
  }
  void Work() {
    std::unique_lock lock(m_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      std::vector<std::string> ended(queue_.begin(), queue_.end());
      queue_.clear();
      lock.unlock();
      const std::vector<std::string> left = DropAll(WithItsMaster(ended), false, pool_);
      lock.lock();
      left_.insert(left_.end(), left.begin(), left.end());
    }
    lock.unlock();
    for (PGconn* c : pool_) PQfinish(c);
  }
  // At the program's end: the drops under way finish, the rest go to a process of their own.
  void Finish() {
    if (getpid() != pid_) return;  // a child the program forked ends: the databases are not its own
    {
      std::lock_guard lock(m_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
    std::vector<std::string> rest(queue_.begin(), queue_.end());
    for (const auto& [owner, name] : alive_) rest.push_back(name);
    rest = WithItsMaster(rest);
    rest.insert(rest.end(), left_.begin(), left_.end());
    DropLater(rest);
  }

  std::mutex m_;
  std::condition_variable wake_;
  std::vector<std::pair<const void*, std::string>> alive_;
  std::deque<std::string> queue_;
  std::vector<std::string> left_;
  bool stopping_ = false;
  std::vector<PGconn*> pool_;
  std::thread worker_;
  const pid_t pid_ = getpid();
};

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
  Dropper& dropper = Dropper::Instance();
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
  static int made = 0;
  const std::string name = "norva_test_" + std::to_string(getpid()) + "_" + std::to_string(made++);
  Run(admin, "CREATE DATABASE " + name + " TEMPLATE " + tpl);
  dropper.Made(name);
  return WithDatabase(ServerUnderTest(), name);
}

}  // namespace oracle::test
