// Stations of an office on one server database, each a process of its own: the host starting
// while another station holds uncommitted changes, two stations sending one manifest, a
// cancellation waiting on the Manager while others edit, two stations making the same slips,
// terminals drawing batch numbers and sending at once, a draw rolled back, and the integrations'
// second connections opened from the host's hand-over. They run on the server configuration
// (NORVA_TEST_DB); the module's roads run on the embedded file as well.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/U_Datamodule_Library.h"
#include "integrations/checkout/VendraliCheckout.API.Conn.h"
#include "integrations/webhooks/Webhooks.API.Conn.h"
#include "oracle/Database.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "tests/edoc/ManagerIntermediario.h"
#include "tests/host_program/HostProcess.h"
#include "tests/support/DemoFiles.h"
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

// Parties that meet before going on: each waits for the others up to a limit; once all have met,
// later arrivals pass at once.
class Meeting {
 public:
  explicit Meeting(int parties) : parties_(parties) {}
  bool Arrive() {
    std::unique_lock lock(m_);
    if (++arrived_ >= parties_) {
      met_.notify_all();
      return true;
    }
    return met_.wait_for(lock, std::chrono::seconds(60), [&] { return arrived_ >= parties_; });
  }

 private:
  std::mutex m_;
  std::condition_variable met_;
  int parties_;
  int arrived_ = 0;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

class Stations : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ServerUnderTest().empty()) GTEST_SKIP() << "NORVA_TEST_DB names no server";
    Folder();
    uri_ = FreshServerDatabase();
  }
  // The stations' folder, with the installation's settings.
  void Folder() {
    dir_ = fs::temp_directory_path() / ("norva-stations-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "norva-server.conf") << "role_password=" << kRolePassword << "\n";
  }
  void TearDown() override {
    between_.reset();
    manager_.reset();
    session_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // The office: the demo rows on its database, and the Manager eDoc stand-in with the demo
  // company's account behind an intermediary that lets a test act while a request is held.
  void Office() {
    session_ = oracle::OpenSession(uri_);
    LoadDemoFiles(*session_, NORVA_DEMO_DIR);
    manager_edoc::Options o;
    o.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
    manager_ = std::make_unique<manager_edoc::ManagerServer>(o);
    between_ = std::make_unique<ManagerIntermediario>(manager_->start());
    const std::string port = std::to_string(between_->Porta());
    session_->Execute("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + port);
    session_->Execute("UPDATE NORVA_PDV.PARAMETROS SET EDOC_PORTA = '" + port + "'");
  }
  // A station's norva-host on the office's database, company 1, playing `script`.
  HostRun Station(const std::string& name, const std::vector<std::string>& options, const std::string& script,
                  const std::map<std::string, std::optional<std::string>>& env = {}) const {
    std::ofstream(dir_ / (name + ".txt")) << script;
    HostCall call;
    call.cwd = dir_.string();
    call.env = env;
    call.args = {"--db", uri_, "--company", "1"};
    call.args.insert(call.args.end(), options.begin(), options.end());
    call.args.insert(call.args.end(), {"--headless", "--script", name + ".txt"});
    return RunHost(call);
  }
  // The same with the test build of the module opening the manager on `family` ("mdfe:2").
  HostRun Manager(const std::string& name, const std::string& family, const std::string& script,
                  const std::map<std::string, std::optional<std::string>>& env = {}) const {
    return Station(name, {"--module", NORVA_MODULE_TESTE, "--edoc", family}, script, env);
  }
  std::string Scalar(const std::string& sql) const {
    auto c = session_->Execute(sql);
    return c->Next() ? c->Get(0).text : "";
  }
  // The requests the Manager stand-in took on `path`.
  std::vector<std::string> Bodies(const std::string& path) const {
    std::vector<std::string> bodies;
    for (const auto& r : manager_->requests())
      if (r.target.rfind(path, 0) == 0) bodies.push_back(r.body);
    return bodies;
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
  std::unique_ptr<oracle::Session> session_;
  std::unique_ptr<manager_edoc::ManagerServer> manager_;
  std::unique_ptr<ManagerIntermediario> between_;
};

// The module's roads where stations meet: on the server database, and on the embedded file when
// no server is named (its stations take turns at its one writer).
class Roads : public Stations {
 protected:
  void SetUp() override {
    Folder();
    uri_ = ServerUnderTest().empty() ? (dir_ / "data" / "norva.db").string() : FreshServerDatabase();
  }
};

constexpr const char* kEnvia = "click F_eDoc.btnEnvia\nlines F_eDoc.RichProgresso\nclose F_eDoc\n";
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

// The installation's settings name the server database, which gets the demo rows and the demo's
// master database beside it, linked as MASTER for every station; an empty one named on the command
// line gets the schemas and no demo rows; a master file cannot be attached to a server database.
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
    const Ran master = Sql("SELECT SEQUENCIAL_PEDIDO FROM NORVA_VEN.PEDIDO@MASTER ORDER BY 1;");
    EXPECT_EQ(Numbers(master.out), (std::vector<long>{9101, 9102})) << master.out;
    // a second start finds the link and the master's rows as they are
    run = RunHost(call);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Numbers(Sql("SELECT COUNT(*) FROM NORVA_VEN.ITEM_PEDIDO@MASTER;").out), std::vector<long>{3});
  } else {
    EXPECT_THAT(run.err, HasSubstr("norva-host: demo data ")) << run.err;
    EXPECT_EQ(run.err.find(uri_), std::string::npos) << "the URI is named in " << run.err;
  }
  call.args = {"--db", uri_, "--master", "m.db", "--headless", "--script", "s.txt"};
  run = RunHost(call);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err, "norva-host: option --master attaches a database file, which a server database cannot link\n");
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

// Two stations press "Envia" on the same released manifest at once: both pass the selection check
// (they meet at the Manager's numbering question), one takes the manifest, the other is told.
TEST_F(Roads, TwoStationsPressingEnviaOnOneManifestSendItOnce) {
  Office();
  Meeting both(2);
  std::atomic<int> alone{0};
  between_->antes = [&](const httplib::Request& req) {
    if (req.path == "/ManagerAPIWeb/mdfe/modo" && !both.Arrive()) ++alone;
  };
  auto first = std::async(std::launch::async, [&] { return Manager("a", "mdfe:2", kEnvia); });
  auto second = std::async(std::launch::async, [&] { return Manager("b", "mdfe:2", kEnvia); });
  const HostRun runs[] = {first.get(), second.get()};
  EXPECT_EQ(alone, 0) << "the stations did not press Envia at once";
  int told = 0;
  for (const HostRun& r : runs) {
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ((r.out + r.err).find("ORA-"), std::string::npos) << r.out << r.err;
    told += Count(r.out, "Atenção! O MDFe 102 não está mais em Digitação: outra estação já o enviou.");
  }
  EXPECT_EQ(told, 1) << runs[0].out << runs[1].out;
  EXPECT_EQ(Bodies("/ManagerAPIWeb/mdfe/envia").size(), 1u);
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "A");
}

// While a cancellation waits on the Manager, another station edits another manifest in the editor
// and saves it, and tries to put the manifest being cancelled back in typing: neither waits for the
// cancellation (the other stations are let go after a minute, so that a wait fails the test instead
// of hanging it), the second is told why it may not, and the cancellation ends as it would alone.
TEST_F(Roads, ACancellationWaitingOnTheManagerKeepsNoOtherStationWaiting) {
  Office();
  const HostRun sent = Manager("envio", "mdfe:2", kEnvia);
  ASSERT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "A") << sent.out << sent.err;
  const std::vector<std::string> module = {"--module", NORVA_MODULE_LIBRARY};
  const std::string another =
      "dblclick F_MDFe.grdMDFe 0\n"
      "choose F_MDFeDetalhe.pgcPrincipal Observações\n"
      "type F_MDFeDetalhe.mmoInformacaoComplementar Conferido na balança da estação 2\n"
      "click F_MDFeDetalhe.B_Grava\n"
      "close F_MDFe\n";
  const std::string same =
      "dblclick F_MDFe.grdMDFe 1\n"
      "click F_MDFeDetalhe.b_Fechar\n"
      "click F_MDFeDetalhe.B_Sair\n"
      "close F_MDFe\n";
  HostRun edited, refused;
  std::string during;
  bool held = false, waited = false;
  std::future<void> others;
  between_->antes = [&](const httplib::Request& req) {
    if (req.path != "/ManagerAPIWeb/mdfe/cancela") return;
    held = true;
    during = Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2");
    others = std::async(std::launch::async, [&] {
      edited = Station("outra", module, another);
      refused = Station("mesma", module, same);
    });
    waited = others.wait_for(std::chrono::minutes(1)) != std::future_status::ready;
  };
  const HostRun cancel = Manager("cancela", "mdfe:2",
                                 "answer Yes\n"
                                 "click F_eDoc.btnCancela\n"
                                 "type F_eDocCancelamento.MemoJustificativaCancelamento Carga devolvida pelo destinatário\n"
                                 "click F_eDocCancelamento.SpeedButton3\n"
                                 "lines F_eDoc.RichProgresso\n"
                                 "close F_eDoc\n");
  ASSERT_TRUE(held) << cancel.out << cancel.err;
  others.wait();
  EXPECT_FALSE(waited) << "another station waited for the cancellation";
  EXPECT_EQ(during, "P");
  EXPECT_EQ(cancel.status, 0) << cancel.out << cancel.err;
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "C") << cancel.out;
  EXPECT_EQ(edited.status, 0) << edited.out << edited.err;
  EXPECT_EQ(edited.out.find("MESSAGE"), std::string::npos) << edited.out;
  EXPECT_EQ(Scalar("SELECT INFORMACAO_COMPLEMENTAR FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"),
            "Conferido na balança da estação 2");
  EXPECT_EQ(refused.status, 0) << refused.out << refused.err;
  EXPECT_THAT(refused.out, HasSubstr("Atenção! Operação não permitida, o MDFe já foi transmitido!")) << refused.out;
  for (const HostRun* r : {&cancel, static_cast<const HostRun*>(&edited), static_cast<const HostRun*>(&refused)})
    EXPECT_EQ((r->out + r->err).find("ORA-"), std::string::npos) << r->out;
}

// Two stations make the slips of the same invoices at once: one slip a title, and a station that met
// the other's slip in the making says so instead of failing.
TEST_F(Roads, TwoStationsGeneratingTheSlipsOfTheSameInvoicesMakeOneSlipATitle) {
  Office();
  fs::create_directories(dir_ / "tmp");
  auto station = [&](const std::string& name) {
    return Manager(name, "geraboleto:802,804", "",
                   {{"TMPDIR", (dir_ / "tmp").string()}, {"NORVA_SHELL_RECORD", (dir_ / (name + ".log")).string()}});
  };
  auto first = std::async(std::launch::async, station, "a");
  auto second = std::async(std::launch::async, station, "b");
  for (const HostRun& r : {first.get(), second.get()}) {
    const std::string out = r.out + r.err;
    EXPECT_EQ(out.find("ORA-"), std::string::npos) << out;
    EXPECT_EQ(out.find("Falha no Envio dos Boletos!"), std::string::npos) << out;
    EXPECT_TRUE(out.find("Geração dos Boletos Concluída...") != std::string::npos ||
                out.find("está sendo gerado por outra estação") != std::string::npos)
        << out;
  }
  for (const char* title : {"82003", "82005"}) {
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = ") +
                     title),
              "1")
        << title;
    EXPECT_NE(Scalar(std::string("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = ") +
                     title),
              "")
        << title;
  }
}

// Three terminals send their coupons at once (they meet at the Manager's numbering question, so
// that their batch numbers are drawn together): no error, every coupon sent once, authorised,
// each batch with a number of its own.
TEST_F(Roads, ThreeTerminalsSendingAtOnceSendEveryCouponOnce) {
  Office();
  session_->Execute("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'D', DATA_AUTORIZACAO = NULL, NUMERO_PROTOCOLO = NULL, "
                    "DATA_EMISSAO = TRUNC(SYSDATE)");
  Meeting three(3);
  std::atomic<int> alone{0};
  between_->antes = [&](const httplib::Request& req) {
    if (req.path == "/ManagerAPIWeb/nfce/modo" && !three.Arrive()) ++alone;
  };
  const std::vector<std::vector<std::string>> terminals = {{"1", "1001", "1003"}, {"2", "1002", "1005"}, {"3", "1004"}};
  std::vector<std::future<Ran>> running;
  for (const auto& t : terminals) {
    std::string command = Quoted(NORVA_TERMINAL_PROGRAM) + " " + Quoted(uri_);
    for (const std::string& a : t) command += " " + a;
    running.push_back(std::async(std::launch::async, [this, command] {
      return Shell("cd " + Quoted(dir_.string()) + " && " + command);
    }));
  }
  for (size_t t = 0; t < terminals.size(); ++t) {
    const Ran r = running[t].get();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("ORA-"), std::string::npos) << r.out;
    for (size_t c = 1; c < terminals[t].size(); ++c)
      EXPECT_THAT(r.out, HasSubstr("COUPON " + terminals[t][c] + " true A\n"));
  }
  EXPECT_EQ(alone, 0) << "the terminals did not send at once";
  const std::vector<std::string> sent = Bodies("/ManagerAPIWeb/nfce/envia");
  EXPECT_EQ(sent.size(), 5u);
  std::set<std::string> batches;
  for (const std::string& body : sent) {
    const size_t at = body.find("NumLote%3D");
    ASSERT_NE(at, std::string::npos) << body.substr(0, 200);
    batches.insert(body.substr(at + 10, body.find("%0D", at) - at - 10));
  }
  EXPECT_EQ(batches.size(), sent.size());
  for (const char* coupon : {"1001", "1002", "1003", "1004", "1005"}) {
    const std::string key = Scalar(std::string("SELECT CHAVE_ACESSO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = ") + coupon);
    const auto document = manager_->document(key);
    ASSERT_TRUE(document) << coupon;
    EXPECT_EQ(document->situacao, "AUTORIZADA") << coupon;
  }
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

// A station keeps the statements it runs again prepared on the server: another station's change of
// the table they read, a key taken and a Null in place of a value come back as on a first run.
TEST_F(Stations, StatementsKeptPreparedFollowAnotherStationsChangeOfTheirTable) {
  using oracle::Value;
  auto mine = oracle::OpenSession(uri_), other = oracle::OpenSession(uri_);
  mine->Execute("CREATE TABLE NORVA.T_PREPARADA (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(20))");
  const char* insert = "INSERT INTO NORVA.T_PREPARADA (ID, NOME) VALUES (:ID, :NOME)";
  std::vector<oracle::Bind> row{{"ID", Value::FromInteger(0)}, {"NOME", Value::FromText("x")}};
  for (int id = 1; id <= 3; ++id) {
    row[0].value = Value::FromInteger(id);
    mine->Execute(insert, row);
  }
  row[0].value = Value::FromInteger(2);
  mine->StartTransaction();
  try {
    mine->Execute(insert, row);
    ADD_FAILURE() << "a key taken went in";
  } catch (const oracle::Error& e) {
    EXPECT_EQ(e.Code(), 1);
    EXPECT_THAT(std::string(e.what()), HasSubstr("ORA-00001: unique constraint (NORVA."));
  }
  row[0].value = Value::FromInteger(4);
  row[1].value = Value::Null();
  mine->Execute(insert, row);
  mine->Commit();
  const char* select = "SELECT * FROM NORVA.T_PREPARADA WHERE ID = :ID";
  std::vector<oracle::Bind> key{{"ID", Value::FromInteger(1)}};
  for (int run = 0; run < 3; ++run) EXPECT_EQ(mine->Execute(select, key)->Columns().size(), 2u);
  other->Execute("ALTER TABLE NORVA.T_PREPARADA ADD (OBS VARCHAR2(10))");
  other->Execute("UPDATE NORVA.T_PREPARADA SET OBS = 'nova' WHERE ID = 1");
  for (bool inTransaction : {true, false}) {
    if (inTransaction) mine->StartTransaction();
    auto c = mine->Execute(select, key);
    ASSERT_TRUE(c->Next());
    ASSERT_EQ(c->Columns().size(), 3u);
    EXPECT_EQ(c->Get(2).text, "nova");
    c.reset();
    if (inTransaction) mine->Commit();
  }
  key[0].value = Value::FromInteger(4);
  auto c = mine->Execute("SELECT NVL(NOME, '-') FROM NORVA.T_PREPARADA WHERE ID = :ID", key);
  ASSERT_TRUE(c->Next());
  EXPECT_EQ(c->Get(0).text, "-");
  c.reset();
  mine->Execute("DROP TABLE NORVA.T_PREPARADA");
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
