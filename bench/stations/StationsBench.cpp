// The session on a PostgreSQL server against raw libpq in the same run: a primary-key SELECT,
// 1 000 look-ups a side in every iteration, on one kept connection each. The server is the one
// NORVA_TEST_DB names (a database of its own is made there and dropped at the end), else a
// private cluster started under a temporary folder and stopped at the end. "x_libpq" is the
// session's time over libpq sending the same statement with its parameter (PQexecParams),
// "x_prepared" over libpq running it prepared once.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchTable.h"
#include "bench/support/Command.h"
#include "bench/support/Interleave.h"
#include "oracle/Database.h"

namespace {

constexpr int kRows = 10000;
const char* const kSelect = "SELECT ID, NOME, VALOR, DATA FROM NORVA.T_BENCH WHERE ID = :ID";
const char* const kRawSelect = "SELECT id, nome, valor, data FROM norva.t_bench WHERE id = $1";

// The command's output without its line end.
std::string Output(const std::string& command) {
  std::string out = bench::CommandOutput(command);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The server of this run and a database of the bench's own on it; dropped (and a private cluster
// stopped) when the program ends.
class Server {
 public:
  static Server& Get() {
    static Server server;
    return server;
  }
  const std::string& Uri() const { return uri_; }
  const std::string& Error() const { return error_; }

  ~Server() {
    if (admin_) {
      PQclear(PQexec(admin_, ("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)").c_str()));
      PQfinish(admin_);
    }
    if (!cluster_.empty()) {
      Output("'" NORVA_PG_CLUSTER "' remove '" + cluster_ + "' 2>&1");
    }
  }

 private:
  Server() {
    std::string admin;
    if (const char* env = std::getenv("NORVA_TEST_DB"); env && *env) {
      admin = env;
    } else {
      cluster_ = (std::filesystem::temp_directory_path() / ("norva-bench-pg-" + std::to_string(getpid()))).string();
      std::filesystem::remove_all(cluster_);
      const std::string started =
          Output("PG_CLUSTER_SETTINGS='-c fsync=off -c synchronous_commit=off' '" NORVA_PG_CLUSTER "' start '" +
                 cluster_ + "' 2>/dev/null");
      if (started.rfind("postgresql://", 0) != 0) {
        error_ = "no PostgreSQL server (set NORVA_TEST_DB or install postgresql and postgresql-15-orafce)";
        return;
      }
      admin = started;
    }
    admin_ = PQconnectdb(admin.c_str());
    if (PQstatus(admin_) != CONNECTION_OK) {
      error_ = PQerrorMessage(admin_);
      return;
    }
    PQsetNoticeProcessor(admin_, [](void*, const char*) {}, nullptr);
    name_ = "norva_bench_" + std::to_string(getpid());
    PQclear(PQexec(admin_, ("CREATE DATABASE " + name_).c_str()));
    const size_t slash = admin.find('/', admin.find("://") + 3);
    const size_t query = admin.find('?');
    uri_ = admin.substr(0, std::min(slash, query)) + "/" + name_ + (query == std::string::npos ? "" : admin.substr(query));
  }

  PGconn* admin_ = nullptr;
  std::string cluster_, name_, uri_, error_;
};

std::unique_ptr<oracle::Session> Filled(const std::string& uri) {
  auto s = oracle::OpenSession(uri);
  bench::FillBenchTable(*s, kRows);
  return s;
}

[[gnu::noinline]] void SessionLookups(oracle::Session& s, std::vector<oracle::Bind>& b, int& id) {
  for (int k = 0; k < 1000; ++k) {
    b[0].value = oracle::Value::FromInteger(id++ % kRows + 1);
    auto c = s.Execute(kSelect, b);
    while (c->Next()) {
      benchmark::DoNotOptimize(c->GetBinary(0).integer);
      benchmark::DoNotOptimize(c->Get(1).text.size());
      benchmark::DoNotOptimize(c->GetBinary(2).number);
      benchmark::DoNotOptimize(c->GetBinary(3).date);
    }
  }
}

// What a plain libpq program reads of the row: the integer and the number converted, the text,
// the date's fields.
void ReadRow(PGresult* r) {
  for (int row = 0; row < PQntuples(r); ++row) {
    benchmark::DoNotOptimize(std::strtoll(PQgetvalue(r, row, 0), nullptr, 10));
    benchmark::DoNotOptimize(PQgetlength(r, row, 1));
    benchmark::DoNotOptimize(std::strtod(PQgetvalue(r, row, 2), nullptr));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    benchmark::DoNotOptimize(std::sscanf(PQgetvalue(r, row, 3), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec));
  }
  PQclear(r);
}

[[gnu::noinline]] void RawLookups(PGconn* c, int& id) {
  for (int k = 0; k < 1000; ++k) {
    const std::string v = std::to_string(id++ % kRows + 1);
    const char* values[] = {v.c_str()};
    ReadRow(PQexecParams(c, kRawSelect, 1, nullptr, values, nullptr, nullptr, 0));
  }
}

[[gnu::noinline]] void PreparedLookups(PGconn* c, int& id) {
  for (int k = 0; k < 1000; ++k) {
    const std::string v = std::to_string(id++ % kRows + 1);
    const char* values[] = {v.c_str()};
    ReadRow(PQexecPrepared(c, "pk", 1, values, nullptr, nullptr, 0));
  }
}

void ServerPrimaryKeySelect(benchmark::State& state) {
  Server& server = Server::Get();
  if (server.Uri().empty()) {
    // a machine without a server measures nothing here: the run says why and shows no figures
    state.SetLabel(server.Error());
    for (auto _ : state) {
    }
    return;
  }
  auto s = Filled(server.Uri());
  PGconn* raw = PQconnectdb(server.Uri().c_str());
  PQclear(PQexec(raw, "SET search_path = norva, public"));
  PQclear(PQprepare(raw, "pk", kRawSelect, 1, nullptr));
  std::vector<oracle::Bind> b{{"ID", oracle::Value::FromInteger(1)}};
  int id = 0, rawId = 0, preparedId = 0;
  const auto t = bench::Interleave(
      state, [&] { SessionLookups(*s, b, id); }, [&] { RawLookups(raw, rawId); },
      [&] { PreparedLookups(raw, preparedId); });
  state.counters["session_ms"] = t.Ms(0);
  state.counters["libpq_ms"] = t.Ms(1);
  state.counters["prepared_ms"] = t.Ms(2);
  state.counters["x_libpq"] = t.Ratio(0, 1);
  state.counters["x_prepared"] = t.Ratio(0, 2);
  PQfinish(raw);
  s->Execute("DROP TABLE NORVA.T_BENCH");
}
BENCHMARK(ServerPrimaryKeySelect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
