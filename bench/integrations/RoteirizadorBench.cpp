// The routing return of 100 routes of 20 orders each from the Ravex stand-in on loopback (token,
// routes, each route's orders, the checks, a load, an import row and the order links per route,
// the log rows), against a plain program writing the same rows with SQLite, interleaved: a load,
// an import row, 20 order rows and 20 order updates per route, and the log row the routing return
// writes for each order (the request, its route's answer and the answer's first 2000 characters),
// one transaction per route, prepared statements, the module's journal settings. "x_sqlite" is the
// routing return's time over the plain program's; the routing return's time holds its HTTP calls to
// the stand-in on loopback, the plain program's only the writes. "x_sqlite_pedido" is the same over
// a plain program that commits as the routing return must: the route's rows with its first order,
// then each order with its rows and log row in a commit of its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/Interleave.h"
#include "db/DBDatabase.h"
#include "host/U_Datamodule_Library.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "oracle/Database.h"
#include "peers/ravex/RavexServer.h"
#include "tests/support/DemoFiles.h"
#include "ui/Forms.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRotas = 100;
constexpr int kPedidos = 20;
constexpr int kPrimeiroPedido = 100001;

struct Ambiente {
  fs::path file = fs::temp_directory_path() / ("norva-bench-roteirizador-" + std::to_string(getpid()) + ".db");
  std::unique_ptr<oracle::Session> session;
  std::unique_ptr<standin::Server> server;
  TF_IntegracaoMonitoramentoViagens* tela = nullptr;

  Ambiente() {
    ui::Initialize();
    fs::remove(file);
    session = oracle::OpenSession(file.string());
    LoadDemoFiles(*session, NORVA_DEMO_DIR);
    session->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    ravex::Options o;
    o.server.accounts = {{"ravex", "demo-ravex-senha", "token-bench"}};
    o.server.record_capacity = 16;
    for (int r = 0; r < kRotas; ++r) {
      ravex::Route rota;
      rota.id = std::to_string(80000 + r);
      rota.dia = "2026-12-18";
      rota.placa = "RVX-9A01";
      rota.distanciaMetros = 100000 + r;
      for (int p = 0; p < kPedidos; ++p) rota.pedidos.push_back({double(kPrimeiroPedido + r * kPedidos + p), p + 1});
      o.routes.push_back(rota);
    }
    server = ravex::make_server(o);
    server->start();
    for (int i = 0; i < kRotas * kPedidos; ++i)
      session->Execute("INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO) VALUES (" +
                       std::to_string(kPrimeiroPedido + i) + ", 1, 'A')");
    session->Execute("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + server->base_url() + "/' WHERE ID_INTEGRACAO_API = 91");
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(session.get());
    tela = TCustomForm::Create<TF_IntegracaoMonitoramentoViagens>(nullptr);
    tela->vCodigoEmpresa = 1;
    tela->FormShow(nullptr);
    Desfaz();
  }
  ~Ambiente() {
    tela->Free();
    DataModule_Library->Free();
    DataModule_Library = nullptr;
    server.reset();
    session.reset();
    fs::remove(file);
  }
  // What a run made, undone: the next run imports the same routes again.
  void Desfaz() {
    session->Execute("UPDATE NORVA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO >= " +
                     std::to_string(kPrimeiroPedido));
    session->Execute("DELETE FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO");
    session->Execute("DELETE FROM NORVA_VEN.ROMANEIO WHERE ID_RETORNO_ROTEIRIZADOR IS NOT NULL");
    session->Execute("DELETE FROM NORVA_VEN.RETORNO_ROTEIRIZADOR");
    session->Execute("DELETE FROM NORVA_MAT.INTEGRACAO_LOG");
    session->Execute("UPDATE NORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '18/12/2026 00:00:00'"
                     " WHERE ID_INTEGRACAO_RECURSO = 9119");
    server->clear_requests();
  }
};

// What the stand-in answers for a route's orders, as text.
std::string RespostaItens(int r) {
  using json = nlohmann::ordered_json;
  json data = json::array();
  for (int p = 0; p < kPedidos; ++p)
    data.push_back(json{{"pedido", json{{"id", (80000LL + r) * 100 + p},
                                        {"numero", double(kPrimeiroPedido + r * kPedidos + p)},
                                        {"ordemCarregamento", p + 1}}}});
  return json{{"success", true}, {"data", data}}.dump();
}

// The same rows through the SQLite C interface on a database file of its own, beside the module's,
// each order's log row with them.
class Puro {
 public:
  // porPedido: a commit per order, as the routing return commits
  explicit Puro(bool porPedido = false) : porPedido_(porPedido) {
    file_ += porPedido ? "-pedido.db" : ".db";
    fs::remove(file_);
    for (int r = 0; r < kRotas; ++r) respostas_.push_back(RespostaItens(r));
    sqlite3_open(file_.c_str(), &db_);
    // the module's session's own settings: the write-ahead log, commits synced at checkpoints
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db_,
                 "CREATE TABLE ROMANEIO (SEQUENCIAL_ROMANEIO INTEGER PRIMARY KEY, CODIGO_EMPRESA INTEGER, ROTA TEXT,"
                 " ID_RETORNO INTEGER, KM_FINAL REAL, CODIGO_VEICULO INTEGER, DATA TEXT);"
                 "CREATE TABLE RETORNO (ID INTEGER PRIMARY KEY, CODIGO_EMPRESA INTEGER, DATA TEXT, NOME TEXT);"
                 "CREATE TABLE RETORNO_PEDIDO (ID INTEGER PRIMARY KEY, ID_RETORNO INTEGER, PLACA TEXT, ORDEM INTEGER,"
                 " PEDIDO INTEGER);"
                 "CREATE TABLE PEDIDO (SEQUENCIAL_PEDIDO INTEGER PRIMARY KEY, SEQUENCIAL_ROMANEIO INTEGER, USUARIO TEXT,"
                 " DATA TEXT);"
                 "CREATE TABLE LOG (ID INTEGER PRIMARY KEY, RECURSO INTEGER, MOMENTO TEXT, IDENTIFICADOR TEXT, CHAVE TEXT,"
                 " SITUACAO TEXT, ENVIO TEXT, RETORNO TEXT, MENSAGEM TEXT, RESOLVE INTEGER);",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRotas * kPedidos; ++i)
      sqlite3_exec(db_, ("INSERT INTO PEDIDO (SEQUENCIAL_PEDIDO) VALUES (" + std::to_string(kPrimeiroPedido + i) + ")").c_str(),
                   nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "INSERT INTO RETORNO VALUES (?, 1, datetime('now'), 'Retorno Integração RAVEX')", -1, &retorno_, nullptr);
    sqlite3_prepare_v2(db_, "INSERT INTO ROMANEIO VALUES (?, 1, ?, ?, ?, 9101, datetime('now'))", -1, &romaneio_, nullptr);
    sqlite3_prepare_v2(db_, "INSERT INTO RETORNO_PEDIDO VALUES (?, ?, 'RVX-9A01', ?, ?)", -1, &pedido_, nullptr);
    sqlite3_prepare_v2(db_, "UPDATE PEDIDO SET SEQUENCIAL_ROMANEIO = ?, USUARIO = 'NORVA', DATA = datetime('now')"
                            " WHERE SEQUENCIAL_PEDIDO = ?", -1, &vincula_, nullptr);
    sqlite3_prepare_v2(db_, "INSERT INTO LOG VALUES (NULL, 9120, datetime('now'),"
                            " 'Atualização de Ítens Rotas Concluído INCLUSÃO', ?, 'Integração Concluida', '{}', ?, ?, 0)",
                       -1, &log_stmt_, nullptr);
  }
  ~Puro() {
    for (sqlite3_stmt* s : {retorno_, romaneio_, pedido_, vincula_, log_stmt_}) sqlite3_finalize(s);
    sqlite3_close(db_);
    for (const char* sufixo : {"", "-wal", "-shm"}) fs::remove(file_ + sufixo);
  }
  int Importa() {
    int linhas = 0;
    for (int r = 0; r < kRotas; ++r) {
      sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
      Passo(retorno_, {r + 1});
      sqlite3_reset(romaneio_);
      sqlite3_bind_int(romaneio_, 1, 9100 + r);
      sqlite3_bind_text(romaneio_, 2, std::to_string(80000 + r).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(romaneio_, 3, r + 1);
      sqlite3_bind_double(romaneio_, 4, (100000 + r) / 1000.0);
      sqlite3_step(romaneio_);
      for (int p = 0; p < kPedidos; ++p) {
        if (porPedido_ && p > 0) sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        const int pedido = kPrimeiroPedido + r * kPedidos + p;
        Passo(pedido_, {r * kPedidos + p + 1, r + 1, p + 1, pedido});
        Passo(vincula_, {9100 + r, pedido});
        linhas += 2;
        const std::string& resposta = respostas_[r];
        sqlite3_reset(log_stmt_);
        sqlite3_bind_text(log_stmt_, 1, std::to_string((80000 + r) * 100).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(log_stmt_, 2, resposta.data(), static_cast<int>(resposta.size()), SQLITE_STATIC);
        sqlite3_bind_text(log_stmt_, 3, resposta.data(), static_cast<int>(std::min<size_t>(resposta.size(), 2000)),
                          SQLITE_STATIC);
        sqlite3_step(log_stmt_);
        ++linhas;
        if (porPedido_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
      }
      if (!porPedido_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
      linhas += 2;
    }
    return linhas;
  }
  void Desfaz() {
    sqlite3_exec(db_, "DELETE FROM ROMANEIO; DELETE FROM RETORNO; DELETE FROM RETORNO_PEDIDO; DELETE FROM LOG;"
                      " UPDATE PEDIDO SET SEQUENCIAL_ROMANEIO = NULL;", nullptr, nullptr, nullptr);
  }

 private:
  static void Passo(sqlite3_stmt* s, std::initializer_list<int> valores) {
    sqlite3_reset(s);
    int i = 1;
    for (int v : valores) sqlite3_bind_int(s, i++, v);
    sqlite3_step(s);
  }
  bool porPedido_;
  std::vector<std::string> respostas_;
  std::string file_ = (fs::temp_directory_path() / ("norva-bench-roteirizador-puro-" + std::to_string(getpid()))).string();
  sqlite3* db_ = nullptr;
  sqlite3_stmt *retorno_ = nullptr, *romaneio_ = nullptr, *pedido_ = nullptr, *vincula_ = nullptr, *log_stmt_ = nullptr;
};

void BM_RetornoRoteirizador100x20(benchmark::State& state) {
  Ambiente ambiente;
  Puro puro, porPedido(true);
  ambiente.tela->btnProcessaRetornoClick(nullptr);
  auto ligados = ambiente.session->Execute("SELECT COUNT(*) FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO");
  if (!ligados->Next() || ligados->Get(0).text != std::to_string(kRotas * kPedidos)) {
    state.SkipWithError(("the routing return did not link every order: " + ambiente.tela->memoRetorno->Lines()->Text()).c_str());
    return;
  }
  ambiente.Desfaz();
  const auto totais = bench::InterleaveWith(
      state,
      [&] {
        ambiente.Desfaz();
        puro.Desfaz();
        porPedido.Desfaz();
      },
      [&] {
        ambiente.tela->btnProcessaRetornoClick(nullptr);
        return ambiente.tela->vSequencialRomaneio;
      },
      [&] { return puro.Importa(); }, [&] { return porPedido.Importa(); });
  state.counters["retorno_ms"] = totais.Ms(0);
  state.counters["sqlite_ms"] = totais.Ms(1);
  state.counters["x_sqlite"] = totais.Ratio(0, 1);
  state.counters["sqlite_pedido_ms"] = totais.Ms(2);
  state.counters["x_sqlite_pedido"] = totais.Ratio(0, 2);
}
BENCHMARK(BM_RetornoRoteirizador100x20)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
