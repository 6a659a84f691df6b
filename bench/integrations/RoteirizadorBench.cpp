// The routing return of 100 routes of 20 orders each from the Ravex stand-in on loopback (token,
// routes, each route's orders, the checks, a load, an import row and the order links per route,
// the log rows), against a plain program doing the same work, interleaved: with plain libcurl (one
// reused handle, the token it already holds) it asks the same stand-in for the routes and for each
// route's orders and reads the answers with nlohmann-json, then writes with SQLite a load, an import
// row, 20 order rows and 20 order updates per route, and the log row the routing return writes for
// each order (the request, its route's answer and the answer's first 2000 characters), prepared
// statements, the module's journal settings. The routing return commits each assigned order with
// its rows (a rejected order then rolls back only what is still open), so a plain program doing its
// work commits order by order too: "x_sqlite_pedido" is the routing return's time over that one,
// the route's rows committed with its first order and each later order in a commit of its own.
// "x_sqlite" is the same over a plain program that commits once per route, for information.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/PlainSqlite.h"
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

// The stand-in's answers through plain libcurl: one handle kept, the bearer the program holds.
class Http {
 public:
  Http(std::string base, const std::string& token) : base_(std::move(base)), curl_(curl_easy_init()) {
    headers_ = curl_slist_append(headers_, ("Authorization: Bearer " + token).c_str());
    headers_ = curl_slist_append(headers_, "Accept: application/json");
  }
  ~Http() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  // The answer of a GET to the resource path, empty on a refusal.
  const std::string& Get(const std::string& caminho) {
    corpo_.clear();
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl_, CURLOPT_URL, (base_ + caminho).c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Junta);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &corpo_);
    long status = 0;
    if (curl_easy_perform(curl_) != CURLE_OK || curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
        status != 200)
      corpo_.clear();
    return corpo_;
  }

 private:
  static size_t Junta(char* p, size_t size, size_t n, void* destino) {
    static_cast<std::string*>(destino)->append(p, size * n);
    return size * n;
  }
  std::string base_;
  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string corpo_;
};

// The routes and their orders asked of the stand-in, and the same rows through the SQLite C
// interface on a database file of its own, beside the module's, each order's log row with them.
class Puro {
 public:
  // porPedido: a commit per order, as the routing return commits
  Puro(const std::string& base, const std::string& token, bool porPedido)
      : porPedido_(porPedido), http_(base, token) {
    file_ += porPedido ? "-pedido.db" : ".db";
    fs::remove(file_);
    db_ = bench::OpenPlainSqlite(file_);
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
    sqlite3_prepare_v2(db_, "INSERT INTO RETORNO_PEDIDO VALUES (?, ?, ?, ?, ?)", -1, &pedido_, nullptr);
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
  // The rows written, 0 when an answer did not come.
  int Importa() {
    using json = nlohmann::json;
    const std::string& respostaRotas =
        http_.Get("api/rota?pDataInicial=2026-12-18T00%3A00%3A00&pDataFinal=2026-12-19T00%3A00%3A00");
    if (respostaRotas.empty()) return 0;
    const json rotas = json::parse(respostaRotas).at("data");
    int linhas = 0, r = 0;
    for (const json& rota : rotas) {
      const std::string id = std::to_string(rota.at("id").get<long long>());
      const double km = rota.at("distanciaAjustadaemMetros").get<double>() / 1000;
      const std::string placa = rota.at("veiculo").at("Placa").get<std::string>();
      const std::string& resposta = http_.Get("api/rota/" + id + "/pedidos");
      if (resposta.empty()) return 0;
      const json itens = json::parse(resposta).at("data");
      const std::string chave = std::to_string(itens.at(0).at("pedido").at("id").get<long long>());
      sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
      Passo(retorno_, {r + 1});
      sqlite3_reset(romaneio_);
      sqlite3_bind_int(romaneio_, 1, 9100 + r);
      sqlite3_bind_text(romaneio_, 2, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(romaneio_, 3, r + 1);
      sqlite3_bind_double(romaneio_, 4, km);
      sqlite3_step(romaneio_);
      int p = 0;
      for (const json& item : itens) {
        if (porPedido_ && p > 0) sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        const json& pedido = item.at("pedido");
        const int numero = static_cast<int>(pedido.at("numero").get<double>());
        const json& ordem = pedido.at("ordemCarregamento");
        sqlite3_reset(pedido_);
        sqlite3_bind_int(pedido_, 1, r * kPedidos + p + 1);
        sqlite3_bind_int(pedido_, 2, r + 1);
        sqlite3_bind_text(pedido_, 3, placa.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(pedido_, 4, ordem.is_null() ? 0 : ordem.get<int>());
        sqlite3_bind_int(pedido_, 5, numero);
        sqlite3_step(pedido_);
        Passo(vincula_, {9100 + r, numero});
        linhas += 2;
        sqlite3_reset(log_stmt_);
        sqlite3_bind_text(log_stmt_, 1, chave.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(log_stmt_, 2, resposta.data(), static_cast<int>(resposta.size()), SQLITE_STATIC);
        sqlite3_bind_text(log_stmt_, 3, resposta.data(), static_cast<int>(std::min<size_t>(resposta.size(), 2000)),
                          SQLITE_STATIC);
        sqlite3_step(log_stmt_);
        ++linhas;
        if (porPedido_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        ++p;
      }
      if (!porPedido_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
      linhas += 2;
      ++r;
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
  Http http_;
  std::string file_ = (fs::temp_directory_path() / ("norva-bench-roteirizador-puro-" + std::to_string(getpid()))).string();
  sqlite3* db_ = nullptr;
  sqlite3_stmt *retorno_ = nullptr, *romaneio_ = nullptr, *pedido_ = nullptr, *vincula_ = nullptr, *log_stmt_ = nullptr;
};

void BM_RetornoRoteirizador100x20(benchmark::State& state) {
  Ambiente ambiente;
  ambiente.tela->btnProcessaRetornoClick(nullptr);
  // the token the routing return obtained and keeps, which the plain program holds as well
  auto token = ambiente.session->Execute("SELECT TOKEN FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 91");
  const std::string bearer = token->Next() ? token->Get(0).text : std::string();
  const std::string base = ambiente.server->base_url() + "/";
  Puro puro(base, bearer, false), porPedido(base, bearer, true);
  auto ligados = ambiente.session->Execute("SELECT COUNT(*) FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO");
  if (!ligados->Next() || ligados->Get(0).text != std::to_string(kRotas * kPedidos)) {
    state.SkipWithError(("the routing return did not link every order: " + ambiente.tela->memoRetorno->Lines()->Text()).c_str());
    return;
  }
  // each route's load and import row, and each order's row, update and log row
  constexpr int kLinhas = kRotas * (2 + 3 * kPedidos);
  if (puro.Importa() != kLinhas || porPedido.Importa() != kLinhas) {
    state.SkipWithError("the plain program did not get the routes from the stand-in");
    return;
  }
  ambiente.Desfaz();
  puro.Desfaz();
  porPedido.Desfaz();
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
