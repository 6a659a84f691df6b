// The MDF-e list's first screen on a PostgreSQL server database (the form created and shown, its
// search run, the window's 30 rows painted, the form freed) over 10 000 manifests, a fifth of them
// of the emitter the list opens on, against raw libpq in the same run, interleaved. The server is a
// private cluster started under a temporary folder for the run and removed at its end; its
// database is filled once, from the demo rows, and its statistics gathered. "x_libpq" is the
// screen's time over a plain libpq program's read of the rows the screen reads.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "bench/mdfe/AmbienteTelaBench.h"
#include "bench/mdfe/ManifestosBench.h"
#include "bench/support/Command.h"
#include "bench/support/Interleave.h"

namespace {

namespace fs = std::filesystem;
constexpr int kManifests = 10000;
constexpr int kFirstRows = 100;  // the rows a dataset fetches when it opens

std::string Output(const std::string& command) {
  std::string out = bench::CommandOutput(command);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The demo rows and the list's manifests.
void Manifests(oracle::Session& s) {
  CarregaDemoBench(s);
  s.StartTransaction();
  InsereManifestosBench(s, kManifests);
  s.Commit();
}

// A plain libpq program's read of what the first screen holds, on a connection kept open with the
// statement prepared once: the first 100 rows (what the dataset fetches when it opens) of the same
// manifests, picked as the screen's filter picks them (company, emitter, a number, the five
// situation boxes all ticked and bound as flags, the 20 days up to today), with the twelve columns
// the grid shows (situation and emission mode as codes) and six it does not (the first two
// vehicles, the first one's owner, the fiscal class and the product), every column as text.
class PlainRead {
 public:
  explicit PlainRead(const std::string& uri) : c_(PQconnectdb(uri.c_str())) {
    const char* sql =
        "SELECT 0, m.id_mdfe, m.modelo_codigo_documento, 'MDF', m.serie, m.numero_mdfe, m.situacao_mdfe, "
        "m.forma_emissao, m.data_emissao, m.emitente_razao_social, m.total_valor_mercadoria_transp, "
        "m.total_peso_bruto_carga, substr(e1.descricao || ' - ' || e1.numero_placa, 1, 30), e1.renavam, p1.descricao, "
        "substr(e2.descricao || ' - ' || e2.numero_placa, 1, 30), cf.codigo_ncm, pr.codigo_produto "
        "FROM norva_fis.mdfe m JOIN norva_ven.entidade etd ON etd.id_entidade = m.emitente_id_entidade "
        "LEFT JOIN norva_fro.equipamento e1 ON e1.codigo_equipamento = m.veiculo1_codigo "
        "LEFT JOIN norva_fro.proprietario p1 ON p1.codigo_proprietario = e1.codigo_proprietario "
        "LEFT JOIN norva_fro.equipamento e2 ON e2.codigo_equipamento = m.veiculo2_codigo "
        "LEFT JOIN norva_fis.classificacao_fiscal cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal "
        "LEFT JOIN norva_ven.produto pr ON pr.sequencial_produto = m.sq_produto_predominante "
        "WHERE m.codigo_empresa = 1 AND etd.codigo_entidade = 1001 AND m.numero_mdfe IS NOT NULL "
        "AND (($1 = 1 AND COALESCE(m.situacao_mdfe, 'D') IN ('D', 'P')) OR ($2 = 1 AND m.situacao_mdfe = 'A') "
        "OR ($3 = 1 AND m.situacao_mdfe = 'G') OR ($4 = 1 AND m.situacao_mdfe = 'C') "
        "OR ($5 = 1 AND m.situacao_mdfe = 'E')) "
        "AND m.data_emissao >= current_date - 20 AND m.data_emissao < current_date + 1 "
        "ORDER BY m.serie, m.numero_mdfe LIMIT $6";
    PGresult* r = PQprepare(c_, "lista", sql, 6, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) error = PQresultErrorMessage(r);
    PQclear(r);
  }
  ~PlainRead() { PQfinish(c_); }
  // The tables' statistics, as the server's autovacuum gathers them within a minute of the load:
  // both arms are planned on them.
  void Analyze() { PQclear(PQexec(c_, "ANALYZE")); }
  // The rows read (at most `rows`).
  int Read(int rows) {
    const std::string limit = std::to_string(rows);
    const char* values[] = {"1", "1", "1", "1", "1", limit.c_str()};
    PGresult* r = PQexecPrepared(c_, "lista", 6, values, nullptr, nullptr, 0);
    const int n = PQntuples(r);
    for (int row = 0; row < n; ++row)
      for (int col = 0; col < PQnfields(r); ++col) benchmark::DoNotOptimize(PQgetvalue(r, row, col));
    PQclear(r);
    return n;
  }
  std::string error;

 private:
  PGconn* c_;
};

void FirstScreen() {
  F_MDFe = TCustomForm::Create<TF_MDFe>(Application);
  F_MDFe->Show();
  PaintFirstScreen(F_MDFe);
  TF_MDFe* t = F_MDFe;
  F_MDFe = nullptr;
  t->Free();
}

void ServerListFirstScreen(benchmark::State& state) {
  const std::string cluster = (fs::temp_directory_path() / ("norva-bench-lista-pg-" + std::to_string(getpid()))).string();
  fs::remove_all(cluster);
  const std::string uri = Output("PG_CLUSTER_SETTINGS='-c fsync=off -c synchronous_commit=off' '" NORVA_PG_CLUSTER
                                 "' start '" + cluster + "' 2>/dev/null");
  if (uri.rfind("postgresql://", 0) != 0) {
    // a machine without a server measures nothing here: the run says why and shows no figures
    state.SetLabel("no PostgreSQL server (install postgresql and postgresql-15-orafce)");
    for (auto _ : state) {
    }
    return;
  }
  {
    // the module's screens on a session on the server, filled once
    auto session = oracle::OpenSession(uri);
    Manifests(*session);
    session->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    ui::Initialize();
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(session.get());
    F_PesquisaGlobal5 = TCustomForm::Create<TF_PesquisaGlobal5>(nullptr);
    std::ostringstream said;
    auto user = std::make_unique<ui::ScriptedUser>(said);
    PlainRead plain(uri);
    plain.Analyze();
    if (!plain.error.empty()) state.SkipWithError(("plain read: " + plain.error).c_str());
    // each arm once before timing, as the plain statement is prepared before it
    FirstScreen();
    bool ok = plain.Read(kFirstRows) == kFirstRows;
    const auto t = bench::Interleave(
        state, [&] { FirstScreen(); }, [&] { ok = plain.Read(kFirstRows) == kFirstRows && ok; });
    if (!ok) state.SkipWithError("the plain read found fewer rows than a first screen");
    state.counters["screen_ms"] = t.Ms(0);
    state.counters["libpq_ms"] = t.Ms(1);
    state.counters["x_libpq"] = t.Ratio(0, 1);
    user.reset();
    F_PesquisaGlobal5->Free();
    DataModule_Library->Free();
  }
  Output("'" NORVA_PG_CLUSTER "' remove '" + cluster + "' 2>&1");
}
BENCHMARK(ServerListFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
