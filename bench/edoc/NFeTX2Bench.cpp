// The TX2 text of a load of 500 invoices with 20 items each (the manager's gerarTX2NFe, the texts
// stored in ARQUIVO_TX2 together as the batch stores them), against a plain SQLite read of the
// same invoice and item rows from the database file in the same run; "x_sqlite" is the ratio of
// the two sums.
#include <chrono>
#include <optional>
#include <utility>

#include "TX2BenchApoio.h"
#include "edoc/U_eDoc_NFe.h"

namespace {

using namespace tx2bench;
constexpr int kNotas = 500;
constexpr int kItens = 20;
constexpr int kPrimeira = 100001;

// The demo database with invoices 100001.. copied from the load's invoice 8001 (load 900), each
// with 20 items copied from its first item.
fs::path Database() {
  const fs::path file = ArquivoDemo("norva-bench-nfe");
  auto s = DemoComNumeros(file, 0, kNotas * kItens - 1);
  s->Execute(Copia(*s, "NORVA_NFE.NOTA_FISCAL", "ID_NOTA_FISCAL = 8001",
                   {{"ID_NOTA_FISCAL", std::to_string(kPrimeira) + " + B.N"},
                    {"NUMERO_DOCUMENTO", "50000 + B.N"},
                    {"SEQUENCIAL_NOTA", std::to_string(kPrimeira) + " + B.N"}},
                   "B.N < " + std::to_string(kNotas)));
  s->Execute(Copia(*s, "NORVA_NFE.ITEM_NOTA", "ID_ITEM_NOTA = 80011",
                   {{"ID_ITEM_NOTA", "1000000 + B.N"},
                    {"ID_NOTA_FISCAL", std::to_string(kPrimeira) + " + TRUNC(B.N / " + std::to_string(kItens) + ")"},
                    {"NUMERO_ITEM", "1 + MOD(B.N, " + std::to_string(kItens) + ")"}},
                   "B.N >= 0"));
  s->Execute("INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (900, 1)");
  s->Execute("INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) "
             "SELECT ID_NOTA_FISCAL, ID_NOTA_FISCAL, 900 FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL >= " +
             std::to_string(kPrimeira));
  return file;
}

struct Ambiente : Tela {
  Ambiente() : Tela(Database()) { tela->NFe->vCodigoEmpresa = 1; }
};

int64_t LeituraSqlite(const fs::path& file) {
  const std::string primeira = std::to_string(kPrimeira);
  return tx2bench::LeituraSqlite(
      file,
      {"SELECT N.*, E.*, D.*, C.* FROM \"NORVA_NFE.NOTA_FISCAL\" N JOIN \"NORVA_VEN.PARAMETROS\" P ON "
       "P.CODIGO_EMPRESA = N.CODIGO_EMPRESA JOIN \"NORVA_VEN.ENTIDADE\" E ON E.ID_ENTIDADE = P.EMITENTE_ID_ENTIDADE "
       "JOIN \"NORVA_VEN.ENTIDADE\" D ON D.ID_ENTIDADE = N.ID_ENTIDADE_DEST LEFT JOIN \"NORVA_FIN.CIDADE\" C ON "
       "C.ID_CIDADE = D.ID_CIDADE WHERE N.ID_NOTA_FISCAL >= " + primeira + " ORDER BY N.ID_NOTA_FISCAL",
       "SELECT I.*, M.CODIGO_BARRA FROM \"NORVA_NFE.ITEM_NOTA\" I LEFT JOIN \"NORVA_MAT.MATERIAL\" M ON "
       "M.CODIGO_MATERIAL = I.CODIGO_MATERIAL WHERE I.ID_NOTA_FISCAL >= " + primeira +
           " ORDER BY I.ID_NOTA_FISCAL, I.NUMERO_ITEM"});
}

// One load: the texts built and stored as the send does, then the plain read; the two times.
std::pair<double, double> Carga(Ambiente& a, size_t& linhas) {
  auto t0 = std::chrono::steady_clock::now();
  std::vector<TNFe> notas;
  std::optional<TNucleoEDoc::LoteTX2> lote(std::in_place, *a.tela->Nucleo);  // as the send builds them: one batch
  for (int i = 0; i < kNotas; ++i) {
    TNFe nfe;
    nfe.id_nota = kPrimeira + i;
    a.tela->NFe->gerarTX2NFe(nfe, false);
    linhas += nfe.NFe.size();
    notas.push_back(std::move(nfe));
  }
  lote.reset();
  a.tela->NFe->gravarTX2NFe(notas);  // as the batch stores them: together
  auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(LeituraSqlite(a.file));
  auto t2 = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count()};
}

// The screen's session is long-lived: the process's first load (which also fills the session's
// page cache and heap for the first time) is reported apart, as x_sqlite_first; x_sqlite is the
// loads after it.
void BM_TX2CargaDe500Notas(benchmark::State& state) {
  static Ambiente a;
  static std::optional<std::pair<double, double>> primeira;
  size_t linhas = 0;
  if (!primeira) primeira = Carga(a, linhas);
  linhas = 0;
  double tx2 = 0, sqlite = 0;
  for (auto _ : state) {
    const auto [t, s] = Carga(a, linhas);
    tx2 += t;
    sqlite += s;
  }
  state.counters["x_sqlite"] = tx2 / sqlite;
  state.counters["x_sqlite_first"] = primeira->first / primeira->second;
  state.counters["ms_tx2"] = tx2 * 1000 / state.iterations();
  state.counters["ms_sqlite"] = sqlite * 1000 / state.iterations();
  state.counters["tx2_lines"] = static_cast<double>(linhas) / state.iterations();
}
BENCHMARK(BM_TX2CargaDe500Notas)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
