// N stations at once (1, 4 and 16 processes of norva-host with the test build of the module),
// each sending its own four released manifests through the Manager eDoc stand-in ("Envia" on the
// manager's MDF-e tab), on the embedded database file and on a PostgreSQL server (a private
// cluster started under the office's folder, commits not waiting for the disk, as the file's
// write-ahead log does not). Before each iteration, untimed, every station gets four new copies of
// the demo's released manifest 2 with all their rows, closed again so that each has its own
// access key.
// "manifests_s" is the manifests authorised per second of the stations' run, "failed" the manifests
// of the run left unauthorised (a station that could not write, say).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/edoc/TX2BenchApoio.h"
#include "bench/support/Command.h"
#include "peers/manager_edoc/ManagerServer.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPorEstacao = 4;
const char* const kFilhas[] = {"MDFE_CIOT",      "MDFE_CONTRATANTE", "MDFE_DOCUMENTO",        "MDFE_LACRE",
                               "MDFE_LOCAL_CARREGAMENTO", "MDFE_MOTORISTA", "MDFE_PAGAMENTO_FRETE", "MDFE_SEGURO",
                               "MDFE_UF_PERCURSO", "MDFE_VALE_PEDAGIO"};

// The office: its folder with the demo database made by the host (the file, or the server its
// settings name), the Manager stand-in the demo companies send to, and a session to make the
// copies with.
struct Office {
  fs::path dir;
  bool server = false;
  std::string error;  // why there is no office
  std::unique_ptr<manager_edoc::ManagerServer> manager;
  std::unique_ptr<oracle::Session> session;
  int next = 1;  // the next copy's number

  explicit Office(bool onServer) : server(onServer) {
    dir = fs::temp_directory_path() / ("norva-bench-send-" + std::string(server ? "pg-" : "") + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::string db = (dir / "data" / "norva.db").string();
    if (server) {
      db = bench::CommandOutput("PG_CLUSTER_SETTINGS='-c synchronous_commit=off' '" NORVA_PG_CLUSTER "' start '" +
                                (dir / "pg").string() + "' 2>/dev/null");
      while (!db.empty() && (db.back() == '\n' || db.back() == ' ')) db.pop_back();
      if (db.rfind("postgresql://", 0) != 0) {
        error = "no PostgreSQL server (install postgresql and postgresql-15-orafce)";
        return;
      }
      std::ofstream(dir / "data" / "norva-server.conf") << "db=" << db << "\n";
    }
    std::ofstream(dir / "c.txt") << "close F_MDFe\n";
    std::ofstream(dir / "e.txt") << "click F_eDoc.btnEnvia\nlines F_eDoc.RichProgresso\nclose F_eDoc\n";
    bench::CommandOutput("cd '" + dir.string() + "' && '" NORVA_HOST_PROGRAM "' --headless --script c.txt 2>&1");
    manager_edoc::Options o;
    o.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
    manager = std::make_unique<manager_edoc::ManagerServer>(o);
    const int port = manager->start();
    session = oracle::OpenSession(db);
    session->Execute("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(port));
    session->Execute("CREATE TABLE NORVA.BENCH_N (N NUMBER(10))");
  }
  ~Office() {
    session.reset();
    manager.reset();
    if (server) bench::CommandOutput("'" NORVA_PG_CLUSTER "' remove '" + (dir / "pg").string() + "' 2>&1");
    fs::remove_all(dir);
  }

  // Copies `count` manifests from number `next` on: manifest 2 and its rows, new ids, numbers and keys.
  void Copies(int count) {
    session->StartTransaction();
    session->Execute("DELETE FROM NORVA.BENCH_N");
    for (int i = next; i < next + count; ++i)
      session->Execute("INSERT INTO NORVA.BENCH_N (N) VALUES (" + std::to_string(i) + ")");
    session->Execute(tx2bench::Copia(
        *session, "NORVA_FIS.MDFE", "ID_MDFE = 2",
        {{"ID_MDFE", "1000 + B.N"}, {"NUMERO_MDFE", "1000 + B.N"}, {"SITUACAO_FECHAMENTO", "'A'"}, {"CHAVE_ACESSO", "NULL"}},
        "B.N >= 1"));
    for (const char* filha : kFilhas) {
      const std::string tabela = std::string("NORVA_FIS.") + filha;
      const std::string chave = std::string("ID_") + filha;
      session->Execute(tx2bench::Copia(*session, tabela, "ID_MDFE = 2",
                                       {{"ID_MDFE", "1000 + B.N"}, {chave, "M." + chave + " + 100000 * B.N"}},
                                       "B.N >= 1"));
    }
    session->Commit();
    // closed as a clerk closes them: each gets its access key
    for (int i = next; i < next + count; ++i)
      session->Execute("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(" + std::to_string(1000 + i) + "); END;");
    next += count;
  }

  int Authorised(int from, int count) {
    auto c = session->Execute("SELECT COUNT(*) FROM NORVA_FIS.MDFE WHERE ID_MDFE BETWEEN " + std::to_string(1000 + from) +
                              " AND " + std::to_string(999 + from + count) + " AND SITUACAO_MDFE = 'A'");
    c->Next();
    return static_cast<int>(c->Get(0).integer);
  }
};

void Sending(benchmark::State& state, Office& office) {
  if (!office.error.empty()) {
    // a machine without a server measures nothing here: the run says why and shows no figures
    state.SetLabel(office.error);
    for (auto _ : state) {
    }
    return;
  }
  const int stations = static_cast<int>(state.range(0));
  double seconds = 0;
  int64_t authorised = 0, failed = 0;
  std::string firstFailure;
  for (auto _ : state) {
    state.PauseTiming();
    const int from = office.next;
    office.Copies(stations * kPorEstacao);
    std::vector<std::string> commands;
    for (int s = 0; s < stations; ++s) {
      std::string ids;
      for (int k = 0; k < kPorEstacao; ++k)
        ids += (k ? "," : "") + std::to_string(1000 + from + s * kPorEstacao + k);
      commands.push_back("cd '" + office.dir.string() + "' && '" NORVA_HOST_PROGRAM "' --module '" NORVA_MODULE_TESTE
                         "' --edoc mdfe:" + ids + " --headless --script e.txt 2>&1");
    }
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<FILE*> running;
    for (const std::string& c : commands) running.push_back(popen(c.c_str(), "r"));
    std::vector<std::string> outs(running.size());
    for (size_t s = 0; s < running.size(); ++s) {
      char buffer[4096];
      while (size_t n = fread(buffer, 1, sizeof buffer, running[s])) outs[s].append(buffer, n);
      pclose(running[s]);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    const int ok = office.Authorised(from, stations * kPorEstacao);
    authorised += ok;
    failed += stations * kPorEstacao - ok;
    if (ok < stations * kPorEstacao && firstFailure.empty())
      for (const std::string& out : outs)
        for (const char* said : {"norva-host:", "clRed+bold: "})  // the host's error, or the manager's red line
          if (firstFailure.empty() && out.find(said) != std::string::npos) firstFailure = out.substr(out.find(said), 200);
    state.ResumeTiming();
  }
  state.counters["manifests_s"] = seconds > 0 ? authorised / seconds : 0;
  state.counters["failed"] = static_cast<double>(failed);
  if (!firstFailure.empty()) state.SetLabel(firstFailure);
}
void StationsSending(benchmark::State& state) {
  static Office office(false);
  Sending(state, office);
}
void StationsSendingOnServer(benchmark::State& state) {
  static Office office(true);
  Sending(state, office);
}
BENCHMARK(StationsSending)->Arg(1)->Arg(4)->Arg(16)->ArgName("stations")->Iterations(3)->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(StationsSendingOnServer)->Arg(1)->Arg(4)->Arg(16)->ArgName("stations")->Iterations(3)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
