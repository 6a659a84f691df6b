// The TX2 text of 1 000 manifests with 20 documents each (the manager's gerarTX2MDFe, each text
// also stored in ARQUIVO_TX2), against a plain SQLite read of the same manifest and document rows
// from the database file in the same run; "x_sqlite" is the ratio of the two sums. The texts are
// stored as the send stores them (all in one transaction) and, in the second benchmark, each
// committed by itself.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "DBDatabase.h"
#include "Database.h"
#include "Forms.h"
#include "U_Datamodule_Library.h"
#include "U_eDoc.h"

namespace {

namespace fs = std::filesystem;
constexpr int kManifestos = 1000;
constexpr int kDocumentos = 20;

std::string ReadFile(const fs::path& f) {
  std::ifstream in(f);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The demo database with manifests 1001.. copied from the demo's released manifest 2, each with
// 20 CT-e documents unloaded in two municipalities.
fs::path Database() {
  const fs::path file = fs::temp_directory_path() / ("norva-bench-tx2-" + std::to_string(getpid()) + ".db");
  fs::remove(file);
  auto s = oracle::OpenSession(file.string());
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(NORVA_DEMO_DIR))
    if (e.path().extension() == ".sql") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files)
    for (const std::string& st : oracle::SplitScript(ReadFile(f))) s->Execute(st);
  s->Execute("CREATE TABLE NORVA.BENCH_N (N NUMBER(10))");
  for (int i = 1; i <= kManifestos; ++i) s->Execute("INSERT INTO NORVA.BENCH_N (N) VALUES (" + std::to_string(i) + ")");
  // the copies: every column of manifest 2 but the id, number and key
  auto cols = s->Execute("SELECT * FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2");
  std::string lista, valores;
  const auto& colunas = cols->Columns();
  for (size_t c = 0; c < colunas.size(); ++c) {
    const std::string n = colunas[c].name;
    lista += (c ? ", " : "") + n;
    valores += std::string(c ? ", " : "") +
               (n == "ID_MDFE"        ? "1000 + B.N"
                : n == "NUMERO_MDFE"  ? "1000 + B.N"
                : n == "CHAVE_ACESSO" ? "SUBSTR(M.CHAVE_ACESSO, 1, 25) || LPAD(1000 + B.N, 9, '0') || '1' || "
                                        "LPAD(1000 + B.N, 8, '0') || '0'"
                                      : "M." + n);
  }
  s->Execute("INSERT INTO NORVA_FIS.MDFE (" + lista + ") SELECT " + valores +
             " FROM NORVA_FIS.MDFE M, NORVA.BENCH_N B WHERE M.ID_MDFE = 2");
  for (int d = 0; d < kDocumentos; ++d)
    s->Execute("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, CHAVE_ACESSO, "
               "NUMERO_DOCUMENTO, SERIE, DATA_EMISSAO, VALOR_TOTAL_CARGA, MUNICIPIO_DESCARREGAMENTO_ID) "
               "SELECT 100000 + B.N * 100 + " + std::to_string(d) + ", 1000 + B.N, 1, '4126124455566600018157001' || "
               "LPAD(B.N * 100 + " + std::to_string(d) + ", 9, '0') || '1' || LPAD(B.N, 8, '0') || '0', B.N, 1, "
               "SYSDATE, 1000, " + std::to_string(d % 2 ? 4 : 5) + " FROM NORVA.BENCH_N B");
  s->Execute("BEGIN NULL; END;");
  return file;
}

struct Ambiente {
  fs::path file = Database();
  std::unique_ptr<oracle::Session> session;
  TF_eDoc* tela = nullptr;
  Ambiente() {
    ui::Initialize();
    session = oracle::OpenSession(file.string());
    session->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(session.get());
    tela = TCustomForm::Create<TF_eDoc>(Application);
    tela->Q_Parametros->ParamByName("codigo_empresa")->SetAsInteger(1);
    tela->Q_Parametros->Open();
    tela->lblAmbiente->SetCaption("2 - Homologação");
  }
  ~Ambiente() {
    tela->Free();
    DataModule_Library->Free();
    session.reset();
    fs::remove(file);
  }
};

int64_t LeituraSqlite(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  int64_t linhas = 0;
  for (const char* sql : {"SELECT * FROM \"NORVA_FIS.MDFE\" WHERE ID_MDFE > 1000 ORDER BY ID_MDFE",
                          "SELECT D.*, C.CODIGO_MUNICIPIO_IBGE, C.DESCRICAO FROM \"NORVA_FIS.MDFE_DOCUMENTO\" D "
                          "JOIN \"NORVA_FIN.CIDADE\" C ON C.ID_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID "
                          "WHERE D.ID_MDFE > 1000 ORDER BY D.ID_MDFE, C.CODIGO_MUNICIPIO_IBGE"}) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
      ++linhas;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return linhas;
}

// The texts of 1 000 manifests, built and stored as the send does (`juntos`: built as one batch,
// stored all in one transaction once built) or each committed as it is built, as gerarTX2MDFe
// alone does.
void TX2MilManifestos(benchmark::State& state, bool juntos) {
  static Ambiente a;
  double tx2 = 0, sqlite = 0;
  size_t linhas = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<TMDFe> registros;
    {
      std::optional<TF_eDoc::LoteTX2MDFe> lote;
      if (juntos) lote.emplace(*a.tela);
      for (int i = 1; i <= kManifestos; ++i) {
        TMDFe rec;
        rec.id_mdfe = 1000 + i;
        a.tela->gerarTX2MDFe(rec, 1, !juntos);
        linhas += rec.MDFe.size();
        if (juntos) registros.push_back(std::move(rec));
      }
    }
    a.tela->gravarTX2MDFe(registros);
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(LeituraSqlite(a.file));
    auto t2 = std::chrono::steady_clock::now();
    tx2 += std::chrono::duration<double>(t1 - t0).count();
    sqlite += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["x_sqlite"] = tx2 / sqlite;
  state.counters["ms_tx2"] = tx2 * 1000 / state.iterations();
  state.counters["ms_sqlite"] = sqlite * 1000 / state.iterations();
  state.counters["tx2_lines"] = static_cast<double>(linhas) / state.iterations();
}

void BM_TX2MilManifestos(benchmark::State& state) { TX2MilManifestos(state, true); }
BENCHMARK(BM_TX2MilManifestos)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TX2MilManifestosUmAUm(benchmark::State& state) { TX2MilManifestos(state, false); }
BENCHMARK(BM_TX2MilManifestosUmAUm)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
