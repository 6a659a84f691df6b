// The TX2 text of a load of 125, 500 and 2 000 invoices with 20 items each (the manager's
// gerarTX2NFe, the texts stored in ARQUIVO_TX2 together as the batch stores them), against a
// plain SQLite read of the same invoice and item rows on a kept connection, interleaved;
// "x_sqlite" is the ratio of the two sums, "us_nota" the text's time per invoice.
#include <memory>
#include <optional>
#include <utility>

#include "TX2BenchApoio.h"
#include "bench/support/Interleave.h"
#include "edoc/U_eDoc_NFe.h"

namespace {

using namespace tx2bench;
constexpr int kNotas = 2000;  // in the database; a load takes the first of them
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

// The baseline, what a plain program that writes these texts reads first: the invoices of the
// load with their emitter, addressee and city, and their items with each material's bar code,
// in two statements over the load's range, prepared once on a connection kept open with the
// session's page cache; every column of every row is read as text (numbers converted as the
// text converts them). It neither writes the lines nor stores the texts.
std::unique_ptr<LeituraSqlite> Leitura(const fs::path& file, int notas) {
  const std::string faixa = " BETWEEN " + std::to_string(kPrimeira) + " AND " + std::to_string(kPrimeira + notas - 1);
  return std::make_unique<LeituraSqlite>(
      file, std::initializer_list<std::string>{
                "SELECT N.*, E.*, D.*, C.* FROM \"NORVA_NFE.NOTA_FISCAL\" N JOIN \"NORVA_VEN.PARAMETROS\" P ON "
                "P.CODIGO_EMPRESA = N.CODIGO_EMPRESA JOIN \"NORVA_VEN.ENTIDADE\" E ON E.ID_ENTIDADE = P.EMITENTE_ID_ENTIDADE "
                "JOIN \"NORVA_VEN.ENTIDADE\" D ON D.ID_ENTIDADE = N.ID_ENTIDADE_DEST LEFT JOIN \"NORVA_FIN.CIDADE\" C ON "
                "C.ID_CIDADE = D.ID_CIDADE WHERE N.ID_NOTA_FISCAL" + faixa + " ORDER BY N.ID_NOTA_FISCAL",
                "SELECT I.*, M.CODIGO_BARRA FROM \"NORVA_NFE.ITEM_NOTA\" I LEFT JOIN \"NORVA_MAT.MATERIAL\" M ON "
                "M.CODIGO_MATERIAL = I.CODIGO_MATERIAL WHERE I.ID_NOTA_FISCAL" + faixa +
                    " ORDER BY I.ID_NOTA_FISCAL, I.NUMERO_ITEM"});
}

// One load of `notas` invoices: the texts built and stored as the send does; gives their lines.
size_t Carga(Ambiente& a, int notas) {
  size_t linhas = 0;
  std::vector<TNFe> lista;
  std::optional<TNucleoEDoc::LoteTX2> lote(std::in_place, *a.tela->Nucleo);  // as the send builds them: one batch
  for (int i = 0; i < notas; ++i) {
    TNFe nfe;
    nfe.id_nota = kPrimeira + i;
    a.tela->NFe->gerarTX2NFe(nfe, false);
    linhas += nfe.NFe.size();
    lista.push_back(std::move(nfe));
  }
  lote.reset();
  a.tela->NFe->gravarTX2NFe(lista);  // as the batch stores them: together
  return linhas;
}

// The screen's session is long-lived: a first load, untimed, fills its statement cache, its page
// cache and the heap before the arms run.
void BM_TX2CargaDeNotas(benchmark::State& state) {
  static Ambiente a;
  const int notas = static_cast<int>(state.range(0));
  auto leitura = Leitura(a.file, notas);
  if (!leitura->erro.empty()) {
    state.SkipWithError(leitura->erro.c_str());
    return;
  }
  size_t linhas = Carga(a, notas);
  (*leitura)();
  const auto t = bench::Interleave(state, [&] { linhas = Carga(a, notas); }, [&] { return (*leitura)(); });
  state.counters["ms_tx2"] = t.Ms(0);
  state.counters["ms_sqlite"] = t.Ms(1);
  state.counters["x_sqlite"] = t.Ratio(0, 1);
  state.counters["us_nota"] = t.Us(0) / notas;
  state.counters["tx2_lines"] = static_cast<double>(linhas);
}
BENCHMARK(BM_TX2CargaDeNotas)->Arg(125)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
