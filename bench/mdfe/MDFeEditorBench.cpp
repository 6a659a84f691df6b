// The manifest record editor opened on a manifest with 500 documents, 10 drivers and 50 seals:
// the list shown, the editor shown on the manifest (its lookups and child rows read), then the
// tabs Transporte (vehicle slots, payments) and Totais (totals over the stored documents); and
// the same rows read by plain SQLite queries of the database file in the same run, interleaved,
// for the ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "bench/support/PlainSqlite.h"
#include "AmbienteTelaBench.h"
#include "bench/support/Interleave.h"
#include "mdfe/U_MDFeDetalhe.h"

namespace {

constexpr int kDocumentos = 500;
constexpr int kMotoristas = 10;
constexpr int kLacres = 50;

std::filesystem::path PastaEditor() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("norva-bench-editor-" + std::to_string(getpid()));
  return p;
}

// Manifest 1 of the demo with 500 document lines, 10 drivers (active employees) and 50 seals.
void CriaManifesto(oracle::Session& s) {
  s.StartTransaction();
  CarregaDemoBench(s);
  s.Execute("DELETE FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE = 1");
  s.Execute("DELETE FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 1");
  s.Execute("CREATE TABLE NORVA.BENCH_NUMERO (N NUMBER(4))");
  for (int i = 0; i < kDocumentos; ++i)
    s.Execute("INSERT INTO NORVA.BENCH_NUMERO (N) VALUES (" + std::to_string(i) + ")");
  s.Execute(
      "INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, NUMERO_DOCUMENTO, SERIE, "
      "VALOR_TOTAL_CARGA, PESO_TOTAL_CARGA, MUNICIPIO_DESCARREGAMENTO_ID) "
      "SELECT 1000 + N, 1, MOD(N, 4) + 1, 5000 + N, 1, 100 + N * 1.5, 10 + N, 4 FROM NORVA.BENCH_NUMERO");
  s.Execute(
      "INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA, CODIGO_ENTIDADE, NOME, CPF_CNPJ) "
      "SELECT 7000 + N, 1, 7000 + N, 'MOTORISTA ' || N, LPAD(N, 11, '0') FROM NORVA.BENCH_NUMERO WHERE N < " +
      std::to_string(kMotoristas));
  s.Execute(
      "INSERT INTO NORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, ID_ENTIDADE, CODIGO_FUNCAO) "
      "SELECT 700 + N, 'MOT' || N, 7000 + N, 7 FROM NORVA.BENCH_NUMERO WHERE N < " + std::to_string(kMotoristas));
  s.Execute(
      "INSERT INTO NORVA_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF) "
      "SELECT 700 + N, 1, 7000 + N, 'MOTORISTA ' || N, LPAD(N, 11, '0') FROM NORVA.BENCH_NUMERO WHERE N < " +
      std::to_string(kMotoristas));
  s.Execute(
      "INSERT INTO NORVA_FIS.MDFE_LACRE (ID_MDFE_LACRE, ID_MDFE, LACRE) "
      "SELECT 700 + N, 1, 'LACRE-' || N FROM NORVA.BENCH_NUMERO WHERE N < " + std::to_string(kLacres));
  s.Commit();
}

AmbienteTelaBench& BaseEditor() {
  static AmbienteTelaBench a(PastaEditor(), CriaManifesto);
  return a;
}

// The manifest row, its drivers, seals, route, CIOT, contracting parties, toll vouchers and
// payments, and its 500 documents, straight from the file with SQLite's own C interface.
// The connection is opened once, as the editor's session is.
int64_t LeFilhosSQLite(std::string& erro) {
  static sqlite3* db = [] {
    return bench::OpenPlainSqlite((PastaEditor() / "norva.db").string(), SQLITE_OPEN_READONLY);
  }();
  const char* const consultas[] = {
      "SELECT * FROM \"NORVA_FIS.MDFE\" WHERE ID_MDFE = 1",
      "SELECT M.*, F.CODIGO_FUNCIONARIO FROM \"NORVA_FIS.MDFE_MOTORISTA\" M JOIN \"NORVA_RH.FUNCIONARIO\" F "
      "ON F.ID_ENTIDADE = M.ID_ENTIDADE WHERE M.ID_MDFE = 1 ORDER BY M.ID_MDFE_MOTORISTA",
      "SELECT * FROM \"NORVA_FIS.MDFE_LACRE\" WHERE ID_MDFE = 1 ORDER BY ID_MDFE_LACRE",
      "SELECT * FROM \"NORVA_FIS.MDFE_UF_PERCURSO\" WHERE ID_MDFE = 1",
      "SELECT * FROM \"NORVA_FIS.MDFE_CIOT\" WHERE ID_MDFE = 1",
      "SELECT * FROM \"NORVA_FIS.MDFE_CONTRATANTE\" WHERE ID_MDFE = 1",
      "SELECT * FROM \"NORVA_FIS.MDFE_VALE_PEDAGIO\" WHERE ID_MDFE = 1",
      "SELECT * FROM \"NORVA_FIS.MDFE_PAGAMENTO_FRETE\" WHERE ID_MDFE = 1",
      "SELECT MODELO_TIPO, VALOR_TOTAL_CARGA, PESO_TOTAL_CARGA FROM \"NORVA_FIS.MDFE_DOCUMENTO\" WHERE ID_MDFE = 1",
  };
  int64_t linhas = 0;
  for (const char* sql : consultas) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      erro = sqlite3_errmsg(db);
      break;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
      ++linhas;
    }
    sqlite3_finalize(st);
  }
  return linhas;
}

// Shows the editor on manifest 1 and walks into Transporte and Totais, as the person does.
void AbreEditor(benchmark::State& state) {
  TQuery* lista = F_MDFe->MainTable;
  if (!lista->Locate("ID_MDFE", 1)) state.SkipWithError("manifest 1 is not listed");
  lista->Edit();
  F_MDFeDetalhe->MainTable = lista;
  F_MDFeDetalhe->Show();
  F_MDFeDetalhe->pgcPrincipal->UserSelectPage(F_MDFeDetalhe->tabTransporte);
  F_MDFeDetalhe->pgcPrincipal->UserSelectPage(F_MDFeDetalhe->tabTotais);
  if (F_MDFeDetalhe->Q_Motorista->RecordCount() != kMotoristas || F_MDFeDetalhe->Q_Lacre->RecordCount() != kLacres ||
      lista->FieldByName("TOTAL_QUANTIDADE_CTE")->AsInteger() != kDocumentos / 4)
    state.SkipWithError("the editor does not show the manifest's rows");
}

void FechaEditor() {
  F_MDFeDetalhe->Hide();
  F_MDFe->MainTable->Cancel();
}

// Also prints, as "x_sqlite", how many times the plain SQLite reads of the same rows it takes:
// both arms in every iteration, the first of them turning; the editor closed between iterations.
void BM_EditorAbre(benchmark::State& state) {
  BaseEditor();
  std::string erro;
  const auto t = bench::InterleaveWith(
      state, [] { FechaEditor(); }, [&] { AbreEditor(state); }, [&] { return LeFilhosSQLite(erro); });
  if (!erro.empty()) state.SkipWithError(erro.c_str());
  state.counters["ms_sqlite"] = t.Ms(1);
  state.counters["x_sqlite"] = t.Ratio(0, 1);
}
BENCHMARK(BM_EditorAbre)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EditorSQLitePuro(benchmark::State& state) {
  BaseEditor();
  std::string erro;
  int64_t linhas = 0;
  for (auto _ : state) linhas = LeFilhosSQLite(erro);
  if (!erro.empty()) state.SkipWithError(erro.c_str());
  state.counters["linhas"] = static_cast<double>(linhas);
}
BENCHMARK(BM_EditorSQLitePuro)->Unit(benchmark::kMillisecond);

}  // namespace
