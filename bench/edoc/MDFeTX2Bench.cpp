// The TX2 text of 1 000 manifests with 20 documents each (the manager's gerarTX2MDFe, each text
// also stored in ARQUIVO_TX2), against a plain SQLite read of the same manifest and document rows
// on a kept connection, interleaved; "x_sqlite" is the ratio of the two sums. The texts are
// stored as the send stores them (all in one transaction) and, in the second benchmark, each
// committed by itself.
#include <memory>
#include <optional>
#include <vector>

#include "TX2BenchApoio.h"
#include "bench/support/Interleave.h"
#include "edoc/U_eDoc_MDFe.h"

namespace {

using namespace tx2bench;
constexpr int kManifestos = 1000;
constexpr int kDocumentos = 20;

// The demo database with manifests 1001.. copied from the demo's released manifest 2, each with
// 20 CT-e documents unloaded in two municipalities.
fs::path Database() {
  const fs::path file = ArquivoDemo("norva-bench-tx2");
  auto s = DemoComNumeros(file, 1, kManifestos);
  // the copies: every column of manifest 2 but the id, number and key
  s->Execute(Copia(*s, "NORVA_FIS.MDFE", "ID_MDFE = 2",
                   {{"ID_MDFE", "1000 + B.N"},
                    {"NUMERO_MDFE", "1000 + B.N"},
                    {"CHAVE_ACESSO", "SUBSTR(M.CHAVE_ACESSO, 1, 25) || LPAD(1000 + B.N, 9, '0') || '1' || "
                                     "LPAD(1000 + B.N, 8, '0') || '0'"}},
                   "B.N >= 1"));
  for (int d = 0; d < kDocumentos; ++d)
    s->Execute("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, CHAVE_ACESSO, "
               "NUMERO_DOCUMENTO, SERIE, DATA_EMISSAO, VALOR_TOTAL_CARGA, MUNICIPIO_DESCARREGAMENTO_ID) "
               "SELECT 100000 + B.N * 100 + " + std::to_string(d) + ", 1000 + B.N, 1, '4126124455566600018157001' || "
               "LPAD(B.N * 100 + " + std::to_string(d) + ", 9, '0') || '1' || LPAD(B.N, 8, '0') || '0', B.N, 1, "
               "SYSDATE, 1000, " + std::to_string(d % 2 ? 4 : 5) + " FROM NORVA.BENCH_N B");
  s->Execute("BEGIN NULL; END;");
  return file;
}

struct Ambiente : Tela {
  Ambiente() : Tela(Database()) {}
};

// The manifests and their documents with each unloading city: the rows the texts are made of.
std::unique_ptr<LeituraSqlite> Leitura(const fs::path& file) {
  return std::make_unique<LeituraSqlite>(
      file, std::initializer_list<std::string>{
                "SELECT * FROM \"NORVA_FIS.MDFE\" WHERE ID_MDFE > 1000 ORDER BY ID_MDFE",
                "SELECT D.*, C.CODIGO_MUNICIPIO_IBGE, C.DESCRICAO FROM \"NORVA_FIS.MDFE_DOCUMENTO\" D "
                "JOIN \"NORVA_FIN.CIDADE\" C ON C.ID_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID "
                "WHERE D.ID_MDFE > 1000 ORDER BY D.ID_MDFE, C.CODIGO_MUNICIPIO_IBGE"});
}

// The texts of 1 000 manifests, built and stored as the send does (`juntos`: built as one batch,
// stored all in one transaction once built) or each committed as it is built, as gerarTX2MDFe
// alone does; gives their lines.
size_t Textos(Ambiente& a, bool juntos) {
  size_t linhas = 0;
  std::vector<TMDFe> registros;
  {
    std::optional<TNucleoEDoc::LoteTX2> lote;
    if (juntos) lote.emplace(*a.tela->Nucleo);
    for (int i = 1; i <= kManifestos; ++i) {
      TMDFe rec;
      rec.id_mdfe = 1000 + i;
      a.tela->MDFe->gerarTX2MDFe(rec, 1, !juntos);
      linhas += rec.MDFe.size();
      if (juntos) registros.push_back(std::move(rec));
    }
  }
  a.tela->MDFe->gravarTX2MDFe(registros);
  return linhas;
}

// The texts against the plain read, interleaved, after a first round of each, untimed.
void TX2MilManifestos(benchmark::State& state, bool juntos) {
  static Ambiente a;
  auto leitura = Leitura(a.file);
  size_t linhas = Textos(a, juntos);
  (*leitura)();
  const auto t = bench::Interleave(state, [&] { linhas = Textos(a, juntos); }, [&] { return (*leitura)(); });
  state.counters["ms_tx2"] = t.Ms(0);
  state.counters["ms_sqlite"] = t.Ms(1);
  state.counters["x_sqlite"] = t.Ratio(0, 1);
  state.counters["tx2_lines"] = static_cast<double>(linhas);
}

void BM_TX2MilManifestos(benchmark::State& state) { TX2MilManifestos(state, true); }
BENCHMARK(BM_TX2MilManifestos)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TX2MilManifestosUmAUm(benchmark::State& state) { TX2MilManifestos(state, false); }
BENCHMARK(BM_TX2MilManifestosUmAUm)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
