// The NFC-e text of a coupon of 200 items (the point of sale's GerarTX2NFCe and GravarTX2NFCe on
// the point-of-sale connection), against a plain SQLite read of the same coupon, item, product
// and payment rows on a kept connection, interleaved; "x_sqlite" is the ratio of the two sums.
#include <memory>
#include <utility>

#include "TX2BenchApoio.h"
#include "bench/support/Interleave.h"
#include "db/FDConnection.h"
#include "db/PDVConexao.h"
#include "edoc/U_eDoc_NFCe.h"

namespace {

using namespace tx2bench;
constexpr int kItens = 200;
constexpr int kCupom = 2001;

// The demo database with coupon 2001, a copy of coupon 1001 with 200 items copied from its first
// and its two payments.
fs::path Database() {
  const fs::path file = ArquivoDemo("norva-bench-nfce");
  auto s = DemoComNumeros(file, 0, kItens - 1);
  s->Execute(Copia(*s, "NORVA_PDV.CUPOM", "ID_CUPOM = 1001", {{"ID_CUPOM", std::to_string(kCupom)}}, "B.N = 0"));
  s->Execute(Copia(*s, "NORVA_PDV.CUPOM_ITEM", "ID_CUPOM_ITEM = 10011",
                   {{"ID_CUPOM_ITEM", "500000 + B.N"}, {"ID_CUPOM", std::to_string(kCupom)}, {"SEQUENCIAL_INS", "1 + B.N"}},
                   "B.N >= 0"));
  s->Execute(Copia(*s, "NORVA_PDV.CUPOM_RECEBIMENTO", "ID_CUPOM_RECEBIMENTO = 20011",
                   {{"ID_CUPOM_RECEBIMENTO", "600000"}, {"ID_CUPOM", std::to_string(kCupom)}}, "B.N = 0"));
  s->Execute(Copia(*s, "NORVA_PDV.CUPOM_RECEBIMENTO", "ID_CUPOM_RECEBIMENTO = 20012",
                   {{"ID_CUPOM_RECEBIMENTO", "600001"}, {"ID_CUPOM", std::to_string(kCupom)}}, "B.N = 0"));
  s->Execute("INSERT INTO NORVA_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TIPO) VALUES (700000, 600001, 'CRT')");
  return file;
}

struct Ambiente : Tela {
  TFDConnection conexao{nullptr};
  Ambiente() : Tela(Database()) {
    conexao.Params().Add("DriverID=Ora");
    conexao.Params().Add("Database=" + file.string());
    DBXConnection = &conexao;
    tela->NFCe->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
  }
  ~Ambiente() { DBXConnection = nullptr; }
};

// The coupon with its company and parameters, its items with product and fiscal class, and its
// payments: the rows the text is made of.
std::unique_ptr<LeituraSqlite> Leitura(const fs::path& file) {
  const std::string cupom = std::to_string(kCupom);
  return std::make_unique<LeituraSqlite>(
      file, std::initializer_list<std::string>{"SELECT C.*, E.*, P.* FROM \"NORVA_PDV.CUPOM\" C JOIN \"NORVA_PDV.EMPRESA\" E ON E.CODIGO_EMPRESA = "
       "C.CODIGO_EMPRESA JOIN \"NORVA_PDV.PARAMETROS\" P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA WHERE C.ID_CUPOM = " + cupom,
       "SELECT I.*, PR.*, CF.* FROM \"NORVA_PDV.CUPOM_ITEM\" I LEFT JOIN \"NORVA_PDV.PRODUTO\" PR ON PR.CODIGO_PRODUTO = "
       "I.CODIGO_PRODUTO LEFT JOIN \"NORVA_PDV.CLASSIFICACAO_FISCAL\" CF ON CF.SEQUENCIAL_CLASSIFICACAO_FISCAL = "
       "PR.SEQUENCIAL_CLASSIFICACAO_FISCAL WHERE I.ID_CUPOM = " + cupom + " ORDER BY I.SEQUENCIAL_INS",
       "SELECT R.*, F.* FROM \"NORVA_PDV.CUPOM_RECEBIMENTO\" R LEFT JOIN \"NORVA_PDV.FORMA_PAGAMENTO\" F ON "
       "F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO WHERE R.ID_CUPOM = " + cupom});
}

// One coupon: the text built and stored as the send does; gives its lines.
size_t Cupom(Ambiente& a) {
  TNFCe r;
  r.id_NFCe = kCupom;
  a.tela->NFCe->GerarTX2NFCe(r, nullptr);
  a.tela->NFCe->GravarTX2NFCe(r);
  return r.NFCe.size();
}

// The text against the plain read, interleaved, after a first round of each (which fills the
// sessions' caches), untimed.
void BM_TX2CupomDe200Itens(benchmark::State& state) {
  static Ambiente a;
  auto leitura = Leitura(a.file);
  size_t linhas = Cupom(a);
  (*leitura)();
  const auto t = bench::Interleave(state, [&] { linhas = Cupom(a); }, [&] { return (*leitura)(); });
  state.counters["ms_tx2"] = t.Ms(0);
  state.counters["ms_sqlite"] = t.Ms(1);
  state.counters["x_sqlite"] = t.Ratio(0, 1);
  state.counters["tx2_lines"] = static_cast<double>(linhas);
}
BENCHMARK(BM_TX2CupomDe200Itens)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
