// A 20-item coupon sent as NFC-e by the point of sale (EnviarNFCe: the emission date refreshed, the
// Manager's numbering asked, the text built and stored, the send and the consult against the
// Manager eDoc stand-in on loopback, the answer and its XML applied and the log stored), interleaved
// with the same three HTTP exchanges made with plain libcurl (the body encoded by libcurl) plus a
// plain SQLite write of the same coupon columns and of the log as many times as the module stored
// it; "x_plano" is the send's time over the plain one.
#include <curl/curl.h>

#include "bench/support/PlainSqlite.h"
#include "TX2BenchApoio.h"
#include "bench/support/Interleave.h"
#include "db/FDConnection.h"
#include "db/FDQuery.h"
#include "db/PDVConexao.h"
#include "edoc/U_eDoc_NFCe.h"
#include "oracle/Database.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "peers/manager_edoc/ServerState.h"
#include "ui/ComCtrls.h"

namespace {

using namespace tx2bench;
constexpr int kItens = 20;
constexpr int kCupom = 2001;
constexpr int kPlano = 2002;
const char* const kChave = "41261244555666000181650010000010011000010018";
const char* const kCookie =
    "Cookie: ManagerAPIWeb=cnpj=44555666000181&grupo=SERRAAZUL&usuario=norva&senha=demo-serra-azul;";

manager_edoc::ManagerServer& Servidor() {
  static std::unique_ptr<manager_edoc::ManagerServer> s = [] {
    manager_edoc::Options o;
    o.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
    o.log_capacity = 16;
    auto server = std::make_unique<manager_edoc::ManagerServer>(o);
    server->start();
    return server;
  }();
  return *s;
}

// The demo database with coupon 2001, coupon 1001 with 20 items, pointing at the stand-in.
fs::path Database() {
  const fs::path file = ArquivoDemo("norva-bench-nfce-envio");
  auto s = DemoComNumeros(file, 0, kItens - 1);
  s->Execute(Copia(*s, "NORVA_PDV.CUPOM", "ID_CUPOM = 1001", {{"ID_CUPOM", std::to_string(kCupom)}}, "B.N = 0"));
  // the plain arm writes its own copy, so that the module's coupon is left in typing
  s->Execute(Copia(*s, "NORVA_PDV.CUPOM", "ID_CUPOM = 1001", {{"ID_CUPOM", std::to_string(kPlano)}}, "B.N = 0"));
  s->Execute("DELETE FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001");
  s->Execute(Copia(*s, "NORVA_PDV.CUPOM_ITEM", "ID_CUPOM_ITEM = 10011",
                   {{"ID_CUPOM_ITEM", "500000 + B.N"}, {"ID_CUPOM", std::to_string(kCupom)}, {"SEQUENCIAL_INS", "1 + B.N"}},
                   "B.N >= 0"));
  s->Execute("UPDATE NORVA_PDV.CUPOM_RECEBIMENTO SET ID_CUPOM = " + std::to_string(kCupom) + " WHERE ID_CUPOM = 1001");
  s->Execute("UPDATE NORVA_PDV.PARAMETROS SET EDOC_PORTA = '" + std::to_string(Servidor().port()) + "'");
  return file;
}

size_t Junta(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

struct Ambiente : Tela {
  TFDConnection conexao{nullptr};
  TRichEdit* fita = nullptr;
  TFormaEmissao normal;
  Ambiente() : Tela(Database()) {
    conexao.Params().Add("DriverID=Ora");
    conexao.Params().Add("Database=" + file.string());
    DBXConnection = &conexao;
    tela->NFCe->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
    fita = new TRichEdit(tela);
    normal.descricao = "Normal";
  }
  ~Ambiente() { DBXConnection = nullptr; }
  void Descarta() {
    auto& st = Servidor().state();
    if (auto d = st.store.by_key("SERRAAZUL", manager_edoc::Kind::NFCe, kChave)) st.store.remove(d->handle);
  }
  void Digitando() {
    conexao.Execute("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'D', DATA_AUTORIZACAO = NULL, LOG_OPERACAO_VENDA = NULL "
                    "WHERE ID_CUPOM = " + std::to_string(kCupom));
    fita->Lines()->Clear();
  }
};

// The same exchanges and writes without the module: libcurl on one handle, sqlite3 on the file.
class Plano {
 public:
  Plano(const fs::path& file, std::string texto, std::string log, std::string xml)
      : curl_(curl_easy_init()), log_(std::move(log)), xml_(std::move(xml)) {
    headers_ = curl_slist_append(headers_, kCookie);
    curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Junta);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &corpo_);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    db_ = bench::OpenPlainSqlite(file);
    // the settings the module's database runs with
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    texto0_ = texto;
  }
  ~Plano() {
    sqlite3_close(db_);
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  void operator()(int gravacoesDeLog) {
    const std::string base = Servidor().base_url() + "/ManagerAPIWeb/nfce/";
    Escreve("UPDATE \"NORVA_PDV.CUPOM\" SET DATA_EMISSAO = julianday('now') - 2415018.5 WHERE ID_CUPOM = ?", {});
    Get(base + "modo?GetConfig=1");
    Escreve("UPDATE \"NORVA_PDV.CUPOM\" SET SITUACAO = 'P' WHERE ID_CUPOM = ?", {});
    Escreve("UPDATE \"NORVA_PDV.CUPOM\" SET TXT2 = ? WHERE ID_CUPOM = ?", {texto0_});
    char* corpo = curl_easy_escape(curl_, texto0_.data(), static_cast<int>(texto0_.size()));
    Post(base + "envia", std::string("arquivo=") + corpo);
    curl_free(corpo);
    const std::string consulta =
        Get(base + "consulta?&Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
                   "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFCe&Filtro=chave=" + std::string(kChave) +
                   "&Ordem=handle%20desc");
    Escreve("UPDATE \"NORVA_PDV.CUPOM\" SET XML_SEFAZ = ?, RETORNO_SEFAZ = ? WHERE ID_CUPOM = ?", {xml_, consulta});
    Escreve("UPDATE \"NORVA_PDV.CUPOM\" SET SITUACAO = 'A', NUMERO_PROTOCOLO = '1', CHAVE_ACESSO = ? WHERE ID_CUPOM = ?",
            {kChave});
    for (int i = 0; i < gravacoesDeLog; ++i)
      Escreve("UPDATE \"NORVA_PDV.CUPOM\" SET LOG_OPERACAO_VENDA = ? WHERE ID_CUPOM = ?", {log_});
  }

 private:
  const std::string& Get(const std::string& url) {
    corpo_.clear();
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    curl_easy_perform(curl_);
    return corpo_;
  }
  void Post(const std::string& url, const std::string& corpo) {
    corpo_.clear();
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, corpo.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    curl_easy_perform(curl_);
  }
  // One statement with its texts and the coupon id as its last parameter.
  void Escreve(const char* sql, std::initializer_list<std::string> textos) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    int i = 1;
    for (const std::string& t : textos) sqlite3_bind_text(st, i++, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, i, kPlano);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string corpo_, texto0_, log_, xml_;
  sqlite3* db_ = nullptr;
};

void BM_EnvioCupomDe20Itens(benchmark::State& state) {
  static Ambiente a;
  a.Descarta();
  a.Digitando();
  // the plain arm writes the log as many times as the module stores it
  int gravacoes = 0;
  auto& sessao = dynamic_cast<oracle::Session&>(a.conexao.Session());
  sessao.SetTrace([&gravacoes](const std::string& sql) {
    gravacoes += sql.rfind("UPDATE NORVA_PDV.CUPOM SET LOG_OPERACAO_VENDA", 0) == 0 ? 1 : 0;
  });
  const bool autorizado0 = a.tela->NFCe->EnviarNFCe(kCupom, a.fita, a.normal, teNFCE);
  sessao.SetTrace(nullptr);
  if (!autorizado0) {
    state.SkipWithError("the coupon was not authorised");
    return;
  }
  // and sends the text the module sent
  std::string texto, log, xml;
  {
    TFDQuery q(nullptr);
    q.SetConnection(&a.conexao);
    q.SQL().SetText("SELECT TXT2, LOG_OPERACAO_VENDA, XML_SEFAZ FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = " +
                    std::to_string(kCupom));
    q.Open();
    texto = q.Fields(0)->AsString();
    log = q.Fields(1)->AsString();
    xml = q.Fields(2)->AsString();
  }
  Plano plano(a.file, texto, log, xml);
  a.Descarta();
  a.Digitando();
  bool autorizado = true;
  const auto t = bench::InterleaveWith(
      state, [&] { a.Digitando(); },
      [&] {
        autorizado = a.tela->NFCe->EnviarNFCe(kCupom, a.fita, a.normal, teNFCE) && autorizado;
        a.Descarta();
      },
      [&] {
        plano(gravacoes);
        a.Descarta();
      });
  if (!autorizado) state.SkipWithError("a coupon was not authorised");
  state.counters["envio_ms"] = t.Ms(0);
  state.counters["plano_ms"] = t.Ms(1);
  state.counters["x_plano"] = t.Ratio(0, 1);
  state.counters["gravacoes_log"] = gravacoes;
}
BENCHMARK(BM_EnvioCupomDe20Itens)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
