// The MDF-e list over 100 000 manifests, 20 000 of them of the emitter the list opens on: time
// to the first screen (the form created, shown and its search run), a walk over every grid row,
// and the same rows read by a plain SQLite query of the database file, for the ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "C_PesquisaGlobal5.h"
#include "DBDatabase.h"
#include "Database.h"
#include "Forms.h"
#include "ScriptedUser.h"
#include "U_Datamodule_Library.h"
#include "U_MDFe.h"

namespace {

constexpr int kManifestos = 100000;
constexpr int kDoEmitente = 20000;

double Milissegundos(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::filesystem::path Pasta() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("norva-bench-mdfe-" + std::to_string(getpid()));
  return p;
}

void CarregaDemo(oracle::Session& s) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(NORVA_DEMO_DIR))
    if (e.path().extension() == ".sql") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& st : oracle::SplitScript(text)) s.Execute(st);
  }
}

// The demo rows, 40 more emitters, and 100 000 manifests: the first 20 000 of emitter 1001 of
// company 1, the others spread over the 40 emitters; every situation, all within the period.
void CriaBase(oracle::Session& s) {
  s.StartTransaction();
  CarregaDemo(s);
  s.Execute("DELETE FROM NORVA_FIS.MDFE_DOCUMENTO");
  s.Execute("DELETE FROM NORVA_FIS.MDFE_MOTORISTA");
  s.Execute("DELETE FROM NORVA_FIS.MDFE_UF_PERCURSO");
  s.Execute("DELETE FROM NORVA_FIS.MDFE_VALE_PEDAGIO");
  s.Execute("DELETE FROM NORVA_FIS.MDFE_CIOT");
  s.Execute("DELETE FROM NORVA_FIS.MDFE_CONTRATANTE");
  s.Execute("DELETE FROM NORVA_FIS.MDFE_LACRE");
  s.Execute("DELETE FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO");
  s.Execute("DELETE FROM NORVA_FIS.MDFE_SEGURO");
  s.Execute("DELETE FROM NORVA_FIS.MDFE");
  s.Execute("CREATE TABLE NORVA.BENCH_DIGITO (N NUMBER(1))");
  for (int d = 0; d < 10; ++d) s.Execute("INSERT INTO NORVA.BENCH_DIGITO (N) VALUES (" + std::to_string(d) + ")");
  s.Execute(
      "INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA, CODIGO_ENTIDADE, NOME, CPF_CNPJ, UF, ID_PAIS) "
      "SELECT 5000 + A.N * 10 + B.N, 1, 5000 + A.N * 10 + B.N, 'TRANSPORTADORA ' || (A.N * 10 + B.N), "
      "'11222333000' || LPAD(A.N * 10 + B.N, 3, '0'), 'PR', 1 FROM NORVA.BENCH_DIGITO A, NORVA.BENCH_DIGITO B "
      "WHERE A.N < 4");
  s.Execute(
      "INSERT INTO NORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, ORIGEM, MODELO_CODIGO_DOCUMENTO, SITUACAO_FECHAMENTO, "
      "SITUACAO_MDFE, TIPO_AMBIENTE, TIPO_EMITENTE, SERIE, NUMERO_MDFE, DATA_EMISSAO, DATA_SAIDA, "
      "MODALIDADE_TRANSPORTE, FORMA_EMISSAO, EMITENTE_ID_ENTIDADE, TOTAL_VALOR_MERCADORIA_TRANSP, "
      "TOTAL_PESO_BRUTO_CARGA, VEICULO1_CODIGO, VEICULO2_CODIGO, SEQUENCIAL_CATEGORIA_PEDIDO, TIPO_TRANSPORTADOR, "
      "CEP_INICIAL, CEP_FINAL, TIPO_CARGA, SQ_PRODUTO_PREDOMINANTE, PRODUTO_PREDOMINANTE, ID_CLASSIFICACAO_FISCAL, "
      "EMITENTE_RAZAO_SOCIAL) "
      "SELECT K + 1, 1, 'M', '58', DECODE(MOD(K, 6), 0, 'A', 'F'), DECODE(MOD(K, 6), 0, 'D', 1, 'P', 2, 'A', 3, 'G', "
      "4, 'C', 'E'), 2, 1, '1', K + 1, SYSDATE - MOD(K, 15), SYSDATE - MOD(K, 15), 1, DECODE(MOD(K, 50), 0, 2, 1), "
      "CASE WHEN K < " + std::to_string(kDoEmitente) + " THEN 101 ELSE 5000 + MOD(K, 40) END, 1000 + MOD(K, 997) * 13.25, "
      "MOD(K, 37) * 1000.5, DECODE(MOD(K, 3), 0, 13, 11), DECODE(MOD(K, 3), 0, NULL, 12), 10, 'ETC', '80010-000', "
      "'88301-000', 5, 1, 'SOJA EM GRÃOS A GRANEL', 1, 'TRANSPORTES SERRA AZUL LTDA' "
      "FROM (SELECT A.N * 10000 + B.N * 1000 + C.N * 100 + D.N * 10 + E.N K FROM NORVA.BENCH_DIGITO A, "
      "NORVA.BENCH_DIGITO B, NORVA.BENCH_DIGITO C, NORVA.BENCH_DIGITO D, NORVA.BENCH_DIGITO E)");
  s.Commit();
}

struct Ambiente {
  std::unique_ptr<oracle::Session> sessao;
  std::ostringstream saida;
  std::unique_ptr<ui::ScriptedUser> user;

  Ambiente() {
    std::filesystem::remove_all(Pasta());
    std::filesystem::create_directories(Pasta());
    ui::Initialize();
    sessao = oracle::OpenSession((Pasta() / "norva.db").string());
    CriaBase(*sessao);
    sessao->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(sessao.get());
    F_PesquisaGlobal5 = TCustomForm::Create<TF_PesquisaGlobal5>(nullptr);
    user = std::make_unique<ui::ScriptedUser>(saida);
  }
  ~Ambiente() {
    user.reset();
    F_PesquisaGlobal5->Free();
    DataModule_Library->Free();
    sessao.reset();
    std::filesystem::remove_all(Pasta());
  }
};

Ambiente& Base() {
  static Ambiente a;
  return a;
}

// What the first screen shows: the rows that fit in the window, every column's text and colour.
void PintaPrimeiraTela(TF_MDFe* tela, benchmark::State& state) {
  auto* view = tela->grdMDFeDBTableView1;
  const int linhas = std::min(view->RowCount(), 30);
  for (int r = 0; r < linhas; ++r)
    for (int c = 0; c < view->VisibleColumnCount(); ++c) {
      benchmark::DoNotOptimize(view->UserDisplayText(r, c));
      benchmark::DoNotOptimize(view->CellLook(r, view->VisibleColumns(c)).fontColor);
    }
  if (view->RowCount() != kDoEmitente) state.SkipWithError("the list does not hold the emitter's manifests");
}

double MsSQLitePuro();

// Also prints, as "x_sqlite", how many times the plain SQLite read of the same rows it takes.
void BM_ListaPrimeiraTela(benchmark::State& state) {
  Base();
  std::chrono::steady_clock::duration total{};
  for (auto _ : state) {
    const auto inicio = std::chrono::steady_clock::now();
    F_MDFe = TCustomForm::Create<TF_MDFe>(Application);
    F_MDFe->Show();
    PintaPrimeiraTela(F_MDFe, state);
    total += std::chrono::steady_clock::now() - inicio;
    state.PauseTiming();
    TF_MDFe* t = F_MDFe;
    F_MDFe = nullptr;
    t->Free();
    state.ResumeTiming();
  }
  state.counters["linhas"] = kDoEmitente;
  state.counters["x_sqlite"] = Milissegundos(total) / static_cast<double>(state.iterations()) / MsSQLitePuro();
}
BENCHMARK(BM_ListaPrimeiraTela)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListaPercorreGrade(benchmark::State& state) {
  Base();
  F_MDFe = TCustomForm::Create<TF_MDFe>(Application);
  F_MDFe->Show();
  auto* view = F_MDFe->grdMDFeDBTableView1;
  for (auto _ : state) {
    for (int r = 0; r < view->RowCount(); ++r) {
      for (int c = 0; c < view->VisibleColumnCount(); ++c) benchmark::DoNotOptimize(view->UserDisplayText(r, c));
      benchmark::DoNotOptimize(view->CellLook(r, F_MDFe->DBTVSituacao).fontColor);
    }
  }
  state.counters["linhas"] = view->RowCount();
  TF_MDFe* t = F_MDFe;
  F_MDFe = nullptr;
  t->Free();
}
BENCHMARK(BM_ListaPercorreGrade)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows and columns straight from the database file, with SQLite's own C interface:
// reads them `vezes` times and gives the rows of one read.
int64_t LeSQLitePuro(int vezes, std::string& erro) {
  sqlite3* db = nullptr;
  sqlite3_open_v2((Pasta() / "norva.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const char* sql =
      "SELECT 0, M.ID_MDFE, M.MODELO_CODIGO_DOCUMENTO, 'MDF', M.SERIE, M.NUMERO_MDFE, M.SITUACAO_MDFE, "
      "M.FORMA_EMISSAO, M.DATA_EMISSAO, M.EMITENTE_RAZAO_SOCIAL, M.TOTAL_VALOR_MERCADORIA_TRANSP, "
      "M.TOTAL_PESO_BRUTO_CARGA, substr(E1.DESCRICAO || ' - ' || E1.PLACA, 1, 30), E1.RENAVAM, P1.DESCRICAO, "
      "substr(E2.DESCRICAO || ' - ' || E2.PLACA, 1, 30), CF.CODIGO_NCM, PR.CODIGO_PRODUTO "
      "FROM \"NORVA_FIS.MDFE\" M JOIN \"NORVA_VEN.ENTIDADE\" ETD ON ETD.ID_ENTIDADE = M.EMITENTE_ID_ENTIDADE "
      "LEFT JOIN \"NORVA_FRO.EQUIPAMENTO\" E1 ON E1.CODIGO_EQUIPAMENTO = M.VEICULO1_CODIGO "
      "LEFT JOIN \"NORVA_FRO.PROPRIETARIO\" P1 ON P1.CODIGO_PROPRIETARIO = E1.CODIGO_PROPRIETARIO "
      "LEFT JOIN \"NORVA_FRO.EQUIPAMENTO\" E2 ON E2.CODIGO_EQUIPAMENTO = M.VEICULO2_CODIGO "
      "LEFT JOIN \"NORVA_FIS.CLASSIFICACAO_FISCAL\" CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL "
      "LEFT JOIN \"NORVA_VEN.PRODUTO\" PR ON PR.SEQUENCIAL_PRODUTO = M.SQ_PRODUTO_PREDOMINANTE "
      "WHERE M.CODIGO_EMPRESA = 1 AND ETD.CODIGO_ENTIDADE = 1001 AND M.NUMERO_MDFE IS NOT NULL "
      "ORDER BY M.SERIE, M.NUMERO_MDFE";
  int64_t linhas = 0;
  for (int i = 0; i < vezes; ++i) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      erro = sqlite3_errmsg(db);
      break;
    }
    linhas = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
      ++linhas;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return linhas;
}

void BM_SQLitePuro(benchmark::State& state) {
  Base();
  std::string erro;
  int64_t linhas = 0;
  for (auto _ : state) linhas = LeSQLitePuro(1, erro);
  if (!erro.empty()) state.SkipWithError(erro.c_str());
  state.counters["linhas"] = static_cast<double>(linhas);
}
BENCHMARK(BM_SQLitePuro)->Unit(benchmark::kMillisecond);

double MsSQLitePuro() {
  std::string erro;
  const auto inicio = std::chrono::steady_clock::now();
  LeSQLitePuro(5, erro);
  return Milissegundos(std::chrono::steady_clock::now() - inicio) / 5;
}

}  // namespace
