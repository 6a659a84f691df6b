// norva-host as a person or a test starts it: a separate process on a fresh database.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "oracle/Database.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestDatabase.h"

#include "HostProcess.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "norva-host-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "s.txt") << "";
    if (oracle::test::OnServer()) Settings(dir_, oracle::test::FreshServerDatabase(NORVA_TEST_DEMO_DIR));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // On the server under test, the installation's settings in `folder` name the host's database.
  void Settings(const fs::path& folder, const std::string& uri) {
    fs::create_directories(folder / "data");
    std::ofstream(folder / "data" / "norva-server.conf") << "db=" << uri << "\n";
    if (folder == dir_) server_ = uri;
  }
  // The database the host works on, as the hand-over names it: its file, or the server's URI.
  std::string Given() const { return server_.empty() ? "data/norva.db" : server_; }
  std::string Database() const { return server_.empty() ? (dir_ / "data" / "norva.db").string() : server_; }
  // The host made no file of its own: its folder holds no data/, or on the server only the settings.
  void ExpectNoDataMade() const {
    if (server_.empty()) {
      EXPECT_FALSE(fs::exists(dir_ / "data"));
      return;
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "data")) names.push_back(e.path().filename().string());
    EXPECT_THAT(names, ElementsAre("norva-server.conf"));
  }

  // Headless with the probe module unless the arguments say otherwise.
  HostRun Run(std::vector<std::string> args, bool probe = true) {
    HostCall call;
    if (probe) args.insert(args.begin(), {"--module", NORVA_PROBE_MODULE});
    call.args = std::move(args);
    call.cwd = dir_.string();
    return RunHost(call);
  }
  HostRun RunHeadless(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--script", "s.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }

  // Lines of the probe that start with `prefix`.
  static std::vector<std::string> Grep(const HostRun& run, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& l : Lines(run.out))
      if (l.rfind(prefix, 0) == 0) found.push_back(l);
    return found;
  }

  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The host refuses the database: one line saying why, a non-zero exit, the module never called
  // and the file as it was.
  void ExpectRefused(const fs::path& db, const std::string& given, const char* says) {
    const std::string before = ReadFile(db);
    HostRun run = RunHeadless({"--db", given});
    EXPECT_NE(run.status, 0);
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err, HasSubstr(says));
    EXPECT_EQ(run.out.find("DORUDE"), std::string::npos);
    EXPECT_TRUE(ReadFile(db) == before);
  }
  // Runs SQL on the file as another program would, past the embedded server.
  static void RawExec(const fs::path& db, const char* sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);
  }
  // Rows of a one-column query on the database, in a session of its own.
  static std::vector<std::string> Query(const std::string& db, const std::string& sql) {
    oracle::OpenOptions open;
    open.createSchema = false;
    auto session = oracle::OpenSession(db, open);
    std::vector<std::string> rows;
    for (auto cursor = session->Execute(sql); cursor->Next();) rows.push_back(cursor->Get(0).text);
    return rows;
  }

  fs::path dir_;
  std::string server_;
};

constexpr const char* kFileOnly = "a test of the embedded database's file";

TEST_F(HostProgram, FreshDefaultDatabaseGetsHandOverRowsInOrderAndNoPassword) {
  HostRun run = RunHeadless({"--language", "3", "--company", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  if (!oracle::test::OnServer()) EXPECT_TRUE(fs::exists(dir_ / "data" / "norva.db"));
  EXPECT_THAT(Grep(run, "PARAM "), ElementsAre("PARAM *BDE*SERVER NAME=" + Given(), "PARAM *BDE*USER NAME=NORVA",
                                              "PARAM *BDE*LANGUAGE=3", "PARAM *BDE*DEFAULT COMPANY=2"));
  EXPECT_EQ(run.out.find("PASSWORD"), std::string::npos);
  // The host's session works for the company it hands over.
  EXPECT_THAT(Grep(run, "COMPANY"), ElementsAre("COMPANY 2"));
}

TEST_F(HostProgram, ExportsAreCalledInTheHostsOrder) {
  HostRun run = RunHeadless();
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> calls;
  for (const std::string& l : Lines(run.out))
    if (l.rfind("DORUDE", 0) == 0 || l.rfind("EX_F_MDFE", 0) == 0 || l == "LIBEXIT") calls.push_back(l);
  EXPECT_THAT(calls, ElementsAre("DORUDE user=NORVA", "EX_F_MDFE modal=1", "LIBEXIT"));
  EXPECT_THAT(Grep(run, "SCRIPT "), ElementsAre("SCRIPT " + (dir_ / "s.txt").string()));
}

TEST_F(HostProgram, ModelessAsksForAModelessScreen) {
  HostRun run = RunHeadless({"--modeless"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Grep(run, "EX_F_MDFE"), ElementsAre("EX_F_MDFE modal=0"));
}

TEST_F(HostProgram, ServerClockOffsetShiftsSysdate) {
  struct Case {
    const char* hours;
    const char* shown;
  } cases[] = {{"3.1", "SERVER CLOCK +3.1 h"}, {"2.9", "SERVER CLOCK +2.9 h"}, {"-3.1", "SERVER CLOCK -3.1 h"},
               {"0", "SERVER CLOCK +0.0 h"}};
  for (const Case& c : cases) {
    HostRun run = RunHeadless({"--server-clock-offset", c.hours});
    ASSERT_EQ(run.status, 0) << c.hours << ": " << run.err;
    EXPECT_THAT(Grep(run, "SERVER CLOCK"), ElementsAre(c.shown)) << c.hours;
  }
}

TEST_F(HostProgram, AFreshDatabaseHoldsTheDemoCarrier) {
  // on the server, a database with the schemas only, which the host fills as it fills a new file
  if (oracle::test::OnServer()) Settings(dir_, oracle::test::FreshServerDatabase());
  ASSERT_EQ(RunHeadless().status, 0);
  const std::string db = Database();
  EXPECT_THAT(Query(db, "SELECT RAZAO_SOCIAL FROM NORVA_FIS.EMPRESA ORDER BY CODIGO_EMPRESA"),
              ElementsAre("TRANSPORTES SERRA AZUL LTDA", "SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA",
                          "SERRA AZUL SERVIÇOS LOGÍSTICOS LTDA", "SERRA AZUL COMERCIAL LTDA", "SERRA AZUL PARAGUAY S.A.",
                          "EMBALAGENS SERRA AZUL LTDA", "SERRA AZUL CONGELADOS LTDA", "SERRA AZUL FRIGORÍFICOS LTDA",
                          "SERRA AZUL DISTRIBUIDORA LTDA"));
  EXPECT_THAT(Query(db, "SELECT TO_CHAR(CODIGO_EMPRESA) FROM NORVA.USUARIO_EMPRESA WHERE USUARIO = 'NORVA' ORDER BY 1"),
              ElementsAre("1", "2", "3", "4", "5", "6", "9"));
  // The hand-over rows belong to the host's session and never reach the file.
  EXPECT_THAT(Query(db, "SELECT NAME FROM NORVA.NORVA_SESSION"), ElementsAre());
  EXPECT_FALSE(fs::exists(dir_ / "data" / "norva.db.new"));
}

TEST_F(HostProgram, ADatabaseOfAnotherSchemaVersionIsRefusedAndLeftAsItWas) {
  SKIP_ON_SERVER(kFileOnly);
  ASSERT_EQ(RunHeadless().status, 0);
  const fs::path db = dir_ / "data" / "norva.db";
  RawExec(db, "UPDATE \"ORA$SCHEMA_VERSION\" SET VERSION = VERSION + 1 WHERE ROWID = 1");
  ExpectRefused(db, "data/norva.db", "database data/norva.db has schema version");
}

// A database of an older program lacks the schema steps that came later: the host runs them.
TEST_F(HostProgram, ADatabaseOfAnOlderSchemaVersionIsUpgraded) {
  SKIP_ON_SERVER(kFileOnly);
  ASSERT_EQ(RunHeadless().status, 0);
  const fs::path db = dir_ / "data" / "norva.db";
  const int current = oracle::OpenSession(":memory:")->SchemaVersion();
  // the NORVA_FRO file's first step creates nothing yet, so it runs again on any database
  RawExec(db, "DELETE FROM \"ORA$SCHEMA_VERSION\" WHERE SCHEMA_FILE = '07_norva_fro.sql'");
  oracle::OpenOptions asItIs;
  asItIs.createSchema = false;
  ASSERT_EQ(oracle::OpenSession(db.string(), asItIs)->SchemaVersion(), current - 1);
  HostRun run = RunHeadless({"--db", "data/norva.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Grep(run, "COMPANY"), ElementsAre("COMPANY 1"));
  EXPECT_EQ(oracle::OpenSession(db.string(), asItIs)->SchemaVersion(), current);
  EXPECT_THAT(Query(db.string(), "SELECT RAZAO_SOCIAL FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"),
              ElementsAre("TRANSPORTES SERRA AZUL LTDA"));
}

// A database from before the plate's rename keeps its vehicles' plates under the new name, and
// the freight letter's view reads them there.
TEST_F(HostProgram, AnOlderDatabasesVehiclePlatesAreKeptUnderTheirNewName) {
  SKIP_ON_SERVER(kFileOnly);
  ASSERT_EQ(RunHeadless().status, 0);
  const fs::path db = dir_ / "data" / "norva.db";
  RawExec(db,
          "ALTER TABLE \"NORVA_FRO.EQUIPAMENTO\" RENAME COLUMN NUMERO_PLACA TO PLACA;"
          "DELETE FROM \"ORA$SCHEMA_VERSION\" WHERE SCHEMA_FILE = '82_norva_equipamento_placa.sql'");
  HostRun run = RunHeadless({"--db", "data/norva.db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Query(db.string(), "SELECT NUMERO_PLACA FROM NORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 11"),
              ElementsAre("BAZ1A23"));
  EXPECT_THAT(Query(db.string(), "SELECT COUNT(*) FROM NORVA_FIS.V_CARTA_FRETE WHERE PLACA1 IS NOT NULL"),
              Not(ElementsAre("0")));
}

// Another program's SQLite file is refused and read only.
TEST_F(HostProgram, AnotherProgramsDatabaseIsRefusedAndLeftAsItWas) {
  SKIP_ON_SERVER(kFileOnly);
  const fs::path db = dir_ / "other.db";
  RawExec(db, "CREATE TABLE CLIENTE (ID INTEGER); INSERT INTO CLIENTE VALUES (1)");
  ExpectRefused(db, "other.db", "database other.db is not a NORVA database");
  EXPECT_FALSE(fs::exists(dir_ / "other.db-wal"));
}

// A NORVA database cut short (as a full disk or a broken copy leaves it): refused in one line
// naming it, and nothing new beside it.
TEST_F(HostProgram, ADamagedDatabaseIsRefusedAndItsFolderLeftAsItWas) {
  SKIP_ON_SERVER(kFileOnly);
  ASSERT_EQ(RunHeadless().status, 0);
  const fs::path whole = dir_ / "data" / "norva.db";
  const std::string bytes = ReadFile(whole);
  ASSERT_GT(bytes.size(), 200000u);
  fs::create_directories(dir_ / "cut");
  const fs::path db = dir_ / "cut" / "norva.db";
  std::ofstream(db, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  ExpectRefused(db, "cut/norva.db", "database cut/norva.db is damaged");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "cut")) names.push_back(e.path().filename().string());
  EXPECT_THAT(names, ElementsAre("norva.db"));
}

TEST_F(HostProgram, AnExistingDatabaseIsReopened) {
  ASSERT_EQ(RunHeadless().status, 0);
  HostRun again = RunHeadless({"--db", Given()});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(Grep(again, "PARAM *BDE*SERVER"), ElementsAre("PARAM *BDE*SERVER NAME=" + Given()));
}

// Without --db the installation's settings may name the database: a file that must exist, or a
// server whose URI never holds a password (refused without repeating it).
TEST_F(HostProgram, TheSettingsDbLineNamesTheDatabaseAndTheCommandLineComesFirst) {
  SKIP_ON_SERVER(kFileOnly);
  ASSERT_EQ(RunHeadless().status, 0);
  fs::copy_file(dir_ / "data" / "norva.db", dir_ / "data" / "copia.db");
  const fs::path settings = dir_ / "data" / "norva-server.conf";
  std::ofstream(settings) << "db=data/copia.db\n";
  EXPECT_THAT(Grep(RunHeadless(), "PARAM *BDE*SERVER"), ElementsAre("PARAM *BDE*SERVER NAME=data/copia.db"));
  EXPECT_THAT(Grep(RunHeadless({"--db", "data/norva.db"}), "PARAM *BDE*SERVER"),
              ElementsAre("PARAM *BDE*SERVER NAME=data/norva.db"));
  std::ofstream(settings) << "db=data/sumido.db\n";
  HostRun missing = RunHeadless();
  EXPECT_NE(missing.status, 0);
  EXPECT_THAT(missing.err, HasSubstr("database file not found: data/sumido.db"));
  EXPECT_FALSE(fs::exists(dir_ / "data" / "sumido.db"));
  std::ofstream(settings) << "db=postgresql://norva:Segredo42@/norva?host=" << (dir_ / "nenhum").string() << "\n";
  HostRun password = RunHeadless();
  EXPECT_NE(password.status, 0);
  ASSERT_EQ(Lines(password.err).size(), 1u) << password.err;
  EXPECT_THAT(password.err, HasSubstr("cannot open the server database: ORA-01017"));
  EXPECT_THAT(password.err + password.out, Not(HasSubstr("Segredo42")));
  EXPECT_EQ(password.out.find("DORUDE"), std::string::npos);
}

// Each failure: one line on standard error, a non-zero exit, and the module never called.
TEST_F(HostProgram, FailuresEndWithOneLineAndNonZeroExit) {
  fs::create_directories(dir_ / "folder.db");
  std::ofstream(dir_ / "garbage.db") << "this is no database, only text that is long enough to be read as a header";
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--db", "missing.db"}, "database file not found: missing.db"},
      {{"--db", "folder.db"}, "is not a file"},
      {{"--db", "garbage.db"}, "database garbage.db is not a NORVA database"},
      {{"--language", "4"}, "--language takes 1, 2 or 3"},
      {{"--company", "x"}, "--company takes a company code"},
      {{"--server-clock-offset", "3,1"}, "--server-clock-offset takes hours"},
      {{"--server-clock-offset", "nan"}, "--server-clock-offset takes hours"},
      {{"--server-clock-offset", "inf"}, "--server-clock-offset takes hours"},
      {{"--server-clock-offset", "1e300"}, "--server-clock-offset takes hours"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--headless"}, "--headless needs --script FILE"},
      {{"--script", "s.txt"}, "--script runs only with --headless"},
      {{"--headless", "--script", "absent.txt"}, "cannot read the script absent.txt"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (c.args[0] == "--db") args.insert(args.end(), {"--headless", "--script", "s.txt"});
    HostRun run = Run(args);
    EXPECT_NE(run.status, 0) << c.says;
    ASSERT_EQ(Lines(run.err).size(), 1u) << c.says << ": " << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.says));
    EXPECT_EQ(run.out.find("DORUDE"), std::string::npos) << c.says;
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing.db"));
  ExpectNoDataMade();
}

TEST_F(HostProgram, AMissingOrBrokenModuleLibraryIsReportedAndNothingIsWritten) {
  std::ofstream(dir_ / "libnot_a_library.so") << "text";
  struct Case {
    std::string module;
    const char* says;
  } cases[] = {
      {"absent/libnorva_mdfe.so", "module library not found: absent/libnorva_mdfe.so"},
      {"libnot_a_library.so", "cannot load the module library libnot_a_library.so"},
      {NORVA_LIBRARY_WITHOUT_EXPORTS, "does not export DORude"},
  };
  for (const Case& c : cases) {
    HostRun run = Run({"--module", c.module, "--headless", "--script", "s.txt"}, false);
    EXPECT_NE(run.status, 0) << c.says;
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.says));
  }
  // The module is looked for before the database is made.
  EXPECT_FALSE(fs::exists(dir_ / "data" / "norva.db.new"));
}

TEST_F(HostProgram, WithADisplayTheModuleGetsNoScript) {
  HostCall call;
  call.args = {"--module", NORVA_PROBE_MODULE, "--modeless"};
  call.cwd = dir_.string();
  call.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"NORVA_UI_SCRIPT", (dir_ / "s.txt").string()}};
  HostRun run = RunHost(call);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Grep(run, "EX_F_MDFE"), ElementsAre("EX_F_MDFE modal=0"));
  EXPECT_THAT(Grep(run, "SCRIPT"), ElementsAre());
}

TEST_F(HostProgram, WithoutADisplayItSaysHowToRunHeadless) {
  HostCall call;
  call.args = {"--module", NORVA_PROBE_MODULE};
  call.cwd = dir_.string();
  call.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
  HostRun run = RunHost(call);
  EXPECT_NE(run.status, 0);
  EXPECT_THAT(run.err, HasSubstr("run headless with: norva-host --headless --script FILE"));
  ExpectNoDataMade();
}

#ifdef NORVA_MODULE_LIBRARY
// A signal to the program while its window is open closes the window as the clerk closes it, and
// the program ends as the closed screen ends it. It is sent once the database is made, before the
// list is up or after.
TEST_F(HostProgram, ASignalClosesTheWindowAndTheProgramEndsAsAClosedScreenEnds) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path folder = dir_ / std::to_string(signal);  // a fresh database each time
    fs::create_directories(folder);
    std::string uri;
    if (oracle::test::OnServer()) Settings(folder, uri = oracle::test::FreshServerDatabase(NORVA_TEST_DEMO_DIR));
    HostCall call;
    call.args = {"--module", NORVA_MODULE_LIBRARY};
    call.cwd = folder.string();
    call.env = {{"QT_QPA_PLATFORM", "offscreen"}};
    call.whileRunning = [&](int pid) {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      const auto opened = [&] { return uri.empty() ? fs::exists(folder / "data" / "norva.db") : oracle::test::InUse(uri); };
      while (!opened() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      kill(pid, signal);
    };
    const HostRun run = RunHost(call);
    EXPECT_EQ(run.status, 0) << run.err;
  }
}

// The host on the real module: the 3-hour check of the server's clock before the modal screen.
TEST_F(HostProgram, TheModuleRefusesTheScreenWhenTheServerClockIsOffByMoreThanThreeHours) {
  std::ofstream(dir_ / "s.txt") << "expect Data/hora do servidor é muito diferente do computador local.\n";
  HostRun run = Run({"--module", NORVA_MODULE_LIBRARY, "--headless", "--script", "s.txt", "--server-clock-offset", "3.1"},
                    false);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("MESSAGE warning "));
  EXPECT_THAT(run.out, HasSubstr(": Data/hora do servidor é muito diferente do computador local."));
}

TEST_F(HostProgram, TheModuleOpensTheScreenWhenTheServerClockIsWithinThreeHours) {
  std::ofstream(dir_ / "s.txt") << "close F_MDFe\n";
  HostRun run = Run({"--module", NORVA_MODULE_LIBRARY, "--headless", "--script", "s.txt", "--server-clock-offset", "2.9"},
                    false);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Data/hora do servidor"), std::string::npos) << run.out;
}

TEST_F(HostProgram, TheDemoManifestsFillTheList) {
  std::ofstream(dir_ / "s.txt") << "grid F_MDFe.grdMDFe\nclose F_MDFe\n";
  HostRun run = Run({"--module", NORVA_MODULE_LIBRARY, "--headless", "--script", "s.txt"}, false);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> grid = Grep(run, "GRID F_MDFe.grdMDFe");
  ASSERT_EQ(grid.size(), 1u) << run.out;
  EXPECT_NE(grid[0], "GRID F_MDFe.grdMDFe 0 rows");
  EXPECT_THAT(run.out, HasSubstr("\tTRANSPORTES SERRA AZUL LTDA\t"));
}

// Numbers and durations of the scripted user are checked: a bad one stops the script with one
// line naming the step.
TEST_F(HostProgram, BadNumbersInAScriptStopItNamingTheStep) {
  const std::pair<const char*, const char*> cases[] = {
      {"tick F_MDFe.grdMDFe 99999999999999999999 0", "tick takes a row number"},
      {"cell F_MDFe.grdMDFe 99999999999999999999 0 x", "cell takes a row number"},
      {"wait nan", "wait takes a number of seconds"},
      {"wait -5", "wait takes a number of seconds"},
      {"wait 1e300", "wait takes a number of seconds"},
  };
  for (const auto& [step, says] : cases) {
    std::ofstream(dir_ / "s.txt") << step << "\n";
    HostRun run = Run({"--module", NORVA_MODULE_LIBRARY, "--headless", "--script", "s.txt"}, false);
    EXPECT_NE(run.status, 0) << step;
    ASSERT_EQ(Lines(run.err).size(), 1u) << step << ": " << run.err;
    EXPECT_THAT(run.err, HasSubstr(std::string("line 1: ") + step + ": " + says));
  }
}

TEST_F(HostProgram, AHugeScriptLineIsNotPrintedBack) {
  const std::string name(10 * 1000 * 1000, 'x');
  std::ofstream(dir_ / "s.txt") << "click F_MDFe." << name << "\n";
  HostRun run = Run({"--module", NORVA_MODULE_LIBRARY, "--headless", "--script", "s.txt"}, false);
  EXPECT_NE(run.status, 0);
  ASSERT_EQ(Lines(run.err).size(), 1u);
  EXPECT_LT(run.err.size() + run.out.size(), 4000u);
  EXPECT_THAT(run.err, HasSubstr("line 1: click F_MDFe.xxx"));
}

// A person's uncommitted UPDATE in another session holds the database's write lock, which the
// start needs: the host says what it waits for and starts once the change is rolled back, however
// long past the lock's own wait of 10 seconds that is.
TEST_F(HostProgram, TheStartWaitsForAnotherSessionsUncommittedChangesAndGoesOn) {
  SKIP_ON_SERVER("a start on the server waits for no one (tests/stations)");
  ASSERT_EQ(RunHeadless().status, 0);  // the demo database
  const fs::path db = dir_ / "data" / "norva.db";
  oracle::OpenOptions open;
  open.createSchema = false;
  auto person = oracle::OpenSession(db.string(), open);
  person->StartTransaction();
  person->Execute("UPDATE NORVA.CONFIG_NORVA SET MASCARA_CPF = MASCARA_CPF");
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::seconds(12));
    person->Rollback();
  });
  std::ofstream(dir_ / "s.txt") << "grid F_MDFe.grdMDFe\nclose F_MDFe\n";
  HostRun run = Run({"--module", NORVA_MODULE_LIBRARY, "--headless", "--script", "s.txt"}, false);
  later.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Lines(run.err), ElementsAre("norva-host: waiting for the database data/norva.db: another session holds "
                                          "changes it has not committed; the start goes on when it commits or rolls back"));
  EXPECT_THAT(run.out, HasSubstr("\tTRANSPORTES SERRA AZUL LTDA\t"));
}

TEST_F(HostProgram, AScriptThatStopsEndsNonZero) {
  std::ofstream(dir_ / "s.txt") << "click F_MDFe.NoSuchButton\n";
  HostRun run = Run({"--module", NORVA_MODULE_LIBRARY, "--headless", "--script", "s.txt"}, false);
  EXPECT_NE(run.status, 0);
  EXPECT_THAT(run.err, HasSubstr("NoSuchButton"));
}
#endif

}  // namespace
