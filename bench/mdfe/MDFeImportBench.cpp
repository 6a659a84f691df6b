// Importing a load of 2 000 invoices into a manifest through the editor (each line posted through
// its checks, all written in one transaction), against plain SQLite inserts of the same rows
// into the database file in the same run, for the ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "bench/support/PlainSqlite.h"
#include "AmbienteTelaBench.h"
#include "mdfe/U_MDFeDetalhe.h"

namespace {

constexpr int kNotas = 2000;
constexpr int kRomaneio = 9000;

std::filesystem::path PastaImportacao() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("norva-bench-importacao-" + std::to_string(getpid()));
  return p;
}

// A load of 2 000 authorised invoices to Itajaí, without a driver.
void CriaCarga(oracle::Session& s) {
  s.StartTransaction();
  CarregaDemoBench(s);
  s.Execute("CREATE TABLE NORVA.BENCH_NUMERO (N NUMBER(5))");
  for (int i = 0; i < kNotas; ++i) s.Execute("INSERT INTO NORVA.BENCH_NUMERO (N) VALUES (" + std::to_string(i) + ")");
  s.Execute("INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, DATA, PLACA_VEICULO) VALUES (" +
            std::to_string(kRomaneio) + ", SYSDATE, 'BEN0C00')");
  s.Execute(
      "INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, CHAVE_ACESSO, SITUACAO, SERIE, "
      "DATA_EMISSAO, TIPO_DOCUMENTO, NOME_DEST, CODIGO_MUNICIPIO_DEST, MUNICIPIO_DEST, VALOR_TOTAL, PESO_BRUTO) "
      "SELECT 100000 + N, 1, 100000 + N, '4126032233445500018655001' || LPAD(N, 19, '0'), 'A', 1, SYSDATE, 1, "
      "'PORTO SECO', 4208203, 'Itajaí', 100 + N, 10 + N FROM NORVA.BENCH_NUMERO");
  s.Execute(
      "INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO) "
      "SELECT 100000 + N, 100000 + N, " + std::to_string(kRomaneio) + ", N FROM NORVA.BENCH_NUMERO");
  s.Commit();
}

AmbienteTelaBench& BaseImportacao() {
  static AmbienteTelaBench a(PastaImportacao(), CriaCarga);
  return a;
}

double MsDe(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The same 2 000 lines inserted with SQLite's own C interface in one transaction.
void InsereSQLite(std::string& erro) {
  static sqlite3* db = [] {
    sqlite3* d = bench::OpenPlainSqlite((PastaImportacao() / "norva.db").string(), SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(d, 5000);
    return d;
  }();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO \"NORVA_FIS.MDFE_DOCUMENTO\" (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, CHAVE_ACESSO, "
                         "NUMERO_DOCUMENTO, SERIE, VALOR_TOTAL_CARGA, PESO_TOTAL_CARGA, MUNICIPIO_DESCARREGAMENTO_ID, "
                         "MUNICIPIO_DESCARREGAMENTO_COD, MUNICIPIO_DESCARREGAMENTO_NOM, INFORMAR_CTE_NFE, ID_NOTA_FISCAL, "
                         "SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO) VALUES (?, 1, 3, ?, ?, 1, ?, ?, 4, 4208203, 'ITAJAÍ', 1, ?, ?, ?)",
                         -1, &st, nullptr) != SQLITE_OK) {
    erro = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return;
  }
  for (int i = 0; i < kNotas; ++i) {
    const std::string chave = "4126032233445500018655001" + std::string(19 - std::to_string(i).size(), '0') + std::to_string(i);
    sqlite3_bind_int(st, 1, 900000 + i);
    sqlite3_bind_text(st, 2, chave.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, 100000 + i);
    sqlite3_bind_double(st, 4, 100 + i);
    sqlite3_bind_double(st, 5, 10 + i);
    sqlite3_bind_int(st, 6, 100000 + i);
    sqlite3_bind_int(st, 7, kRomaneio);
    sqlite3_bind_int(st, 8, i);
    if (sqlite3_step(st) != SQLITE_DONE) erro = sqlite3_errmsg(db);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void Limpa(oracle::Session& s) {
  s.Execute("DELETE FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE = 1 AND MODELO_TIPO = 3");
}

// Also prints, as "x_sqlite", how many times the plain SQLite inserts of the same rows it takes:
// both arms in every iteration, the first of them turning, each on a table cleared before it
// with the timing paused.
void BM_ImportaRomaneio(benchmark::State& state) {
  AmbienteTelaBench& a = BaseImportacao();
  std::chrono::steady_clock::duration tempos[2]{};
  std::string erro;
  TQuery* lista = F_MDFe->MainTable;
  if (!lista->Locate("ID_MDFE", 1)) state.SkipWithError("manifest 1 is not listed");
  lista->Edit();
  F_MDFeDetalhe->MainTable = lista;
  F_MDFeDetalhe->Show();
  F_MDFeDetalhe->tbcDocumentos->SetTabIndex(2);
  F_MDFeDetalhe->tbcDocumentosChange(F_MDFeDetalhe->tbcDocumentos);
  int primeiro = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const int braco = (primeiro + k) % 2;
      state.PauseTiming();
      Limpa(*a.sessao);
      state.ResumeTiming();
      const auto inicio = std::chrono::steady_clock::now();
      if (braco == 0)
        F_MDFeDetalhe->IncluiRomaneioViagem(kRomaneio);
      else
        InsereSQLite(erro);
      tempos[braco] += std::chrono::steady_clock::now() - inicio;
      if (braco == 0 && F_MDFeDetalhe->Q_Documentos->RecordCount() < kNotas) state.SkipWithError("the load was not imported");
    }
    primeiro = 1 - primeiro;
  }
  F_MDFeDetalhe->Hide();
  lista->Cancel();
  if (!erro.empty()) state.SkipWithError(erro.c_str());
  state.counters["ms_sqlite"] = MsDe(tempos[1]) / static_cast<double>(state.iterations());
  state.counters["x_sqlite"] = MsDe(tempos[0]) / MsDe(tempos[1]);
}
BENCHMARK(BM_ImportaRomaneio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
