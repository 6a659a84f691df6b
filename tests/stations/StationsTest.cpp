// Stations of an office on one server database, each a process of its own: the host starting
// while another station holds uncommitted changes, terminals drawing batch numbers at once, a
// draw rolled back, and the integrations' second connections opened from the host's hand-over.
// They run on the server configuration (NORVA_TEST_DB) only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/U_Datamodule_Library.h"
#include "integrations/checkout/VendraliCheckout.API.Conn.h"
#include "integrations/webhooks/Webhooks.API.Conn.h"
#include "oracle/Database.h"
#include "tests/host_program/HostProcess.h"
#include "tests/support/ServerDatabase.h"
#include "ui/Forms.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using oracle::test::FreshServerDatabase;
using oracle::test::ServerUnderTest;

constexpr const char* kRolePassword = "STATIONROLE0123456789ABCDEF";

// What a command printed on its standard output and error, and its exit status.
struct Ran {
  int status = -1;
  std::string out;
};

Ran Shell(const std::string& command) {
  Ran r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) r.out.append(buffer, n);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class Stations : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ServerUnderTest().empty()) GTEST_SKIP() << "NORVA_TEST_DB names no server";
    uri_ = FreshServerDatabase();
    dir_ = fs::temp_directory_path() / ("norva-stations-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "norva-server.conf") << "role_password=" << kRolePassword << "\n";
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // A station's norva-sql on the server database: one text, run and committed.
  Ran Sql(const std::string& sql) const {
    return Shell("cd " + Quoted(dir_.string()) + " && " + Quoted(NORVA_SQL_PROGRAM) + " --db " + Quoted(uri_) +
                 " -c " + Quoted(sql));
  }
  // The numbers a norva-sql output lists, one a line.
  static std::vector<long> Numbers(const std::string& out) {
    std::vector<long> numbers;
    for (const std::string& line : Lines(out)) {
      size_t i = line.find_first_not_of(' ');
      if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[i]))) continue;
      if (line.find(" row") != std::string::npos) continue;  // "1 row selected."
      numbers.push_back(std::stol(line.substr(i)));
    }
    return numbers;
  }

  std::string uri_;
  fs::path dir_;
};

// The other station's transaction is let go as soon as the host has ended, or after a minute when
// the host waits for it (so that a host that waits fails the test instead of hanging it).
TEST_F(Stations, AHostStartsAtOnceWhileAnotherStationHoldsUncommittedChanges) {
  auto other = oracle::OpenSession(uri_);
  other->Execute("INSERT INTO NORVA.CONFIG_NORVA (MASCARA_CNPJ, MASCARA_CPF, CODIGO_PAIS_EMPRESA) VALUES ('x', 'y', 1058)");
  other->StartTransaction();
  other->Execute("UPDATE NORVA.CONFIG_NORVA SET MASCARA_CPF = MASCARA_CPF");
  other->Execute("INSERT INTO NORVA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('NORVA', 1)");
  std::mutex m;
  std::condition_variable ended;
  bool done = false, released = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!ended.wait_for(lock, std::chrono::minutes(1), [&] { return done; })) released = true;
    other->Rollback();
  });
  std::ofstream(dir_ / "s.txt") << "close F_MDFe\n";
  HostCall call;
  call.cwd = dir_.string();
  call.args = {"--db", uri_, "--module", NORVA_PROBE_MODULE, "--company", "2", "--headless", "--script", "s.txt"};
  const HostRun run = RunHost(call);
  {
    std::lock_guard lock(m);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
  EXPECT_FALSE(released) << "the host waited for the other station";
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(run.out, HasSubstr("PARAM *BDE*SERVER NAME=" + uri_ + "\n"));
  EXPECT_THAT(run.out, HasSubstr("COMPANY 2\n"));
  EXPECT_THAT(run.out, HasSubstr("LIBEXIT"));
}

// The installation's settings name the server database; an empty one named on the command line
// gets the schemas and no demo rows; a master file cannot be attached to a server database.
TEST_F(Stations, TheSettingsNameTheServerDatabaseAndTheHandOverPassesIt) {
  std::ofstream(dir_ / "data" / "norva-server.conf", std::ios::app) << "db=" << uri_ << "\n";
  std::ofstream(dir_ / "s.txt") << "close F_MDFe\n";
  HostCall call;
  call.cwd = dir_.string();
  call.args = {"--module", NORVA_PROBE_MODULE, "--headless", "--script", "s.txt"};
  HostRun run = RunHost(call);
  // the demo rows go into the database the settings name while it holds no company
  if (run.status == 0) {
    EXPECT_THAT(run.out, HasSubstr("PARAM *BDE*SERVER NAME=" + uri_ + "\n"));
    EXPECT_THAT(Sql("SELECT COUNT(*) FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1;").out, HasSubstr("1"));
  } else {
    EXPECT_THAT(run.err, HasSubstr("norva-host: demo data ")) << run.err;
    EXPECT_EQ(run.err.find(uri_), std::string::npos) << "the URI is named in " << run.err;
  }
  call.args = {"--db", uri_, "--master", "m.db", "--headless", "--script", "s.txt"};
  run = RunHost(call);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err, "norva-host: option --master attaches a database file: a server database has no database link MASTER\n");
}

TEST_F(Stations, AnEmptyServerDatabaseNamedOnTheCommandLineGetsTheSchemasOnly) {
  PGconn* admin = PQconnectdb(ServerUnderTest().c_str());
  ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
  PQsetNoticeProcessor(admin, [](void*, const char*) {}, nullptr);
  const std::string name = "norva_station_empty_" + std::to_string(getpid());
  PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + name).c_str()));
  PQclear(PQexec(admin, ("CREATE DATABASE " + name).c_str()));
  uri_ = oracle::test::WithDatabase(ServerUnderTest(), name);
  std::ofstream(dir_ / "s.txt") << "close F_MDFe\n";
  HostCall call;
  call.cwd = dir_.string();
  call.args = {"--db", uri_, "--module", NORVA_PROBE_MODULE, "--headless", "--script", "s.txt"};
  const HostRun run = RunHost(call);
  EXPECT_EQ(run.status, 0) << run.err;
  const Ran count = Sql("SELECT COUNT(*) N FROM NORVA_FIS.EMPRESA;");
  EXPECT_EQ(Numbers(count.out), std::vector<long>{0}) << count.out;
  PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str()));
  PQfinish(admin);
}

// Three point-of-sale terminals draw the module's batch numbers at once: no error, no number twice.
TEST_F(Stations, ThreeTerminalsDrawingBatchNumbersAtOnceGetEachTheirOwn) {
  std::string draws;
  for (int i = 0; i < 40; ++i) draws += "SELECT NORVA_PDV.SQ_NUMERO_LOTE_NFCE.NEXTVAL FROM DUAL;\n";
  std::vector<std::future<Ran>> terminals;
  for (int t = 0; t < 3; ++t) terminals.push_back(std::async(std::launch::async, [&] { return Sql(draws); }));
  std::multiset<long> all;
  for (auto& f : terminals) {
    const Ran r = f.get();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("ORA-"), std::string::npos) << r.out;
    const std::vector<long> mine = Numbers(r.out);
    EXPECT_EQ(mine.size(), 40u) << r.out;
    all.insert(mine.begin(), mine.end());
  }
  EXPECT_EQ(std::set<long>(all.begin(), all.end()).size(), all.size());
}

// A station that draws a manifest batch number and rolls back does not give it to the next one.
TEST_F(Stations, ANumberDrawnInARolledBackTransactionIsNotHandedOutAgain) {
  const Ran first = Sql("SELECT NORVA_FIS.SQ_MDFE_NUMERO_LOTE.NEXTVAL FROM DUAL;\nROLLBACK;");
  const Ran second = Sql("SELECT NORVA_FIS.SQ_MDFE_NUMERO_LOTE.NEXTVAL FROM DUAL;");
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(second.status, 0) << second.out;
  ASSERT_EQ(Numbers(first.out).size(), 1u) << first.out;
  ASSERT_EQ(Numbers(second.out).size(), 1u) << second.out;
  EXPECT_GT(Numbers(second.out)[0], Numbers(first.out)[0]);
}

// The webhooks' and the checkout's connections open from the host's hand-over a session of their
// own on the server, with the role of the installation's settings.
TEST_F(Stations, TheIntegrationsOpenASecondSessionOnTheServerFromTheHandOver) {
  if (!Application) ui::Initialize();
  unsetenv("NORVA_ROLE_PASSWORD");
  oracle::SetServerSettingsFolder((dir_ / "data").string());
  auto session = oracle::OpenSession(uri_);
  auto sessions = [&] {
    auto c = session->Execute("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()");
    c->Next();
    return c->Get(0).integer;
  };
  DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
  TStringList params;
  params.Add("SERVER NAME=" + uri_);
  params.Add("USER NAME=NORVA");
  params.Add("DEFAULT COMPANY=1");
  DataModule_Library->Database1->SetParams(params);
  DataModule_Library->Database1->SetHandle(session.get());
  const int64_t alone = sessions();
  TConexao* webhooks = TDataModule::Create<TConexao>(nullptr);
  EXPECT_EQ(sessions(), alone + 1);
  auto checkout = std::make_unique<TVendraliCheckoutConn>(nullptr);
  checkout->FDConnection->Open();
  EXPECT_EQ(sessions(), alone + 2);
  checkout.reset();
  webhooks->Free();
  // without the installation's password the role is refused on the server too
  std::ofstream(dir_ / "data" / "norva-server.conf") << "# no role password\n";
  try {
    TDataModule::Create<TConexao>(nullptr)->Free();
    ADD_FAILURE() << "connected without the role";
  } catch (const Exception& e) {
    EXPECT_THAT(std::string(e.Message()), HasSubstr("ORA-01979"));
  }
  DataModule_Library->Database1->SetHandle(nullptr);
  DataModule_Library->Free();
  DataModule_Library = nullptr;
  oracle::SetServerSettingsFolder("");
}

}  // namespace
