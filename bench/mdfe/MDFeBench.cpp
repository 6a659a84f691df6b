// The MDF-e list over 10 000, 100 000 and 1 000 000 manifests, a fifth of them of the emitter the
// list opens on. BM_ListFirstScreen times the first screen (the form created, shown, its search
// run and the rows of the window painted) against a plain SQLite read of the first rows of the
// same listed manifests on a kept connection, interleaved: "x_sqlite" against the rows the screen
// reads (what its dataset fetches when it opens), "x_shown" against the rows it paints. Then, once,
// the grid's count of every listed row ("ms_count", a statement of its own) and the memory each
// row fetched after the first screen adds, heap and resident peak, beside the size of a manifest
// row in the SQLite file. BM_HostPeak runs norva-host on the same database and prints its peak
// memory; BM_FunctionsPerRow times the server functions the list calls once a row;
// BM_ListFirstScreenLargeAgainstSmall sets the first screen of the largest list against that of
// the smallest, interleaved.
//
// The databases are built once a day and kept in the temporary folder (norva-bench-mdfe/), named by
// the manifest count, a hash of the schema files (names and texts) and the demo rows, and the day
// they were built (their emission dates lie in the 15 days before it, the screen's period is the
// 20 days up to today); delete the folder to build them again.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "bench/support/PlainSqlite.h"
#include "bench/mdfe/ManifestosBench.h"
#include "bench/support/Interleave.h"
#include "framework/C_PesquisaGlobal5.h"
#include "db/DBDatabase.h"
#include "oracle/Database.h"
#include "oracle/DateTime.h"
#include "ui/Forms.h"
#include "ui/ScriptedUser.h"
#include "host/U_Datamodule_Library.h"
#include "mdfe/U_MDFe.h"
#include "bench/support/Heap.h"

namespace {

namespace fs = std::filesystem;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::vector<fs::path> DemoFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(NORVA_DEMO_DIR))
    if (e.path().extension() == ".sql") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadFile(const fs::path& f) {
  std::ifstream in(f);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void LoadDemo(oracle::Session& s) {
  for (const auto& f : DemoFiles())
    for (const std::string& st : oracle::SplitScript(ReadFile(f))) s.Execute(st);
}

// The demo rows without their manifests, 40 more emitters (entities and codes 90000 to 90039,
// which the demo does not use), and `manifests` manifests: the first fifth of emitter 1001 of
// company 1, the others spread over the 40 emitters; every situation, all within the period.
void BuildDatabase(oracle::Session& s, int manifests) {
  s.StartTransaction();
  LoadDemo(s);
  InsereManifestosBench(s, manifests);
  s.Commit();
}

// The database of `manifests` manifests, built when the folder does not hold it yet.
fs::path Database(int manifests) {
  std::string identity = oracle::BuiltSchemaIdentity();
  for (const auto& f : DemoFiles()) identity += ReadFile(f);
  const fs::path folder = fs::temp_directory_path() / "norva-bench-mdfe";
  const std::string prefix = "mdfe-" + std::to_string(manifests) + "-";
  const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()).time_since_epoch().count();
  const fs::path file =
      folder / (prefix + std::to_string(std::hash<std::string>()(identity)) + "-" + std::to_string(day) + ".db");
  if (fs::exists(file)) return file;
  fs::create_directories(folder);
  // the same count built another day or from other schema files: its dates or rows no longer hold
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.find(".new-") == std::string::npos) fs::remove(e.path());
  }
  // a draft of this process's own: two runs building the same database at once must not write one file
  const fs::path draft = file.string() + ".new-" + std::to_string(getpid());
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(draft.string() + suffix);
  {
    auto s = oracle::OpenSession(draft.string());
    BuildDatabase(*s, manifests);
    s->Execute("BEGIN NULL; END;");
    s->Close();
  }
  {
    // the journal folded into the file, so that it moves alone
    sqlite3* db = nullptr;
    sqlite3_open(draft.string().c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  fs::rename(draft, file);
  return file;
}

// The screens of the module over one database at a time.
struct Screens {
  int manifests = 0;
  fs::path file;
  oracle::Session* session = nullptr;
  std::map<int, std::unique_ptr<oracle::Session>> sessions;  // kept open, by manifest count
  std::ostringstream output;
  std::unique_ptr<ui::ScriptedUser> user;

  Screens() {
    ui::Initialize();
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    F_PesquisaGlobal5 = TCustomForm::Create<TF_PesquisaGlobal5>(nullptr);
    user = std::make_unique<ui::ScriptedUser>(output);
  }
  ~Screens() {
    user.reset();
    F_PesquisaGlobal5->Free();
    DataModule_Library->Free();
    sessions.clear();
  }
  void Use(int count) {
    if (count == manifests) return;
    file = Database(count);
    DataModule_Library->Database1->SetHandle(nullptr);
    auto& s = sessions[count];
    if (!s) {
      s = oracle::OpenSession(file.string());
      s->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    }
    session = s.get();
    DataModule_Library->Database1->SetHandle(session);
    manifests = count;
  }
};

Screens& Module(int manifests) {
  static Screens s;
  s.Use(manifests);
  return s;
}

// The grid's row count (every listed row), in milliseconds.
double CountMs(TF_MDFe* screen, int& rows) {
  const auto t0 = std::chrono::steady_clock::now();
  rows = screen->grdMDFeDBTableView1->RowCount();
  return Ms(std::chrono::steady_clock::now() - t0);
}

// A plain program's read of what the first screen holds: the same manifests and columns straight
// from the database file with SQLite's own C interface, on a connection kept open with the
// session's page cache and the statement prepared once, its first `rows` rows read (the dataset
// fetches 100 when it opens), every column as text. It picks its rows as the screen's filter
// does: company, emitter, a number, the five situation boxes (all ticked, bound as flags) and the
// emission period the screen opens on (the last 20 days up to today, as stored dates). Of the
// columns it reads the twelve the grid shows (the situation and the emission mode as their codes,
// which a plain program turns into their words as it paints) and six the first screen does not
// show (the first two vehicles, the first one's owner, the fiscal class and the product).
class PlainRead {
 public:
  explicit PlainRead(const fs::path& file) {
    db_ = bench::OpenPlainSqlite(file.string(), SQLITE_OPEN_READONLY);
    sqlite3_exec(db_, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    const char* sql =
        "SELECT 0, M.ID_MDFE, M.MODELO_CODIGO_DOCUMENTO, 'MDF', M.SERIE, M.NUMERO_MDFE, M.SITUACAO_MDFE, "
        "M.FORMA_EMISSAO, M.DATA_EMISSAO, M.EMITENTE_RAZAO_SOCIAL, M.TOTAL_VALOR_MERCADORIA_TRANSP, "
        "M.TOTAL_PESO_BRUTO_CARGA, substr(E1.DESCRICAO || ' - ' || E1.NUMERO_PLACA, 1, 30), E1.RENAVAM, P1.DESCRICAO, "
        "substr(E2.DESCRICAO || ' - ' || E2.NUMERO_PLACA, 1, 30), CF.CODIGO_NCM, PR.CODIGO_PRODUTO "
        "FROM \"NORVA_FIS.MDFE\" M JOIN \"NORVA_VEN.ENTIDADE\" ETD ON ETD.ID_ENTIDADE = M.EMITENTE_ID_ENTIDADE "
        "LEFT JOIN \"NORVA_FRO.EQUIPAMENTO\" E1 ON E1.CODIGO_EQUIPAMENTO = M.VEICULO1_CODIGO "
        "LEFT JOIN \"NORVA_FRO.PROPRIETARIO\" P1 ON P1.CODIGO_PROPRIETARIO = E1.CODIGO_PROPRIETARIO "
        "LEFT JOIN \"NORVA_FRO.EQUIPAMENTO\" E2 ON E2.CODIGO_EQUIPAMENTO = M.VEICULO2_CODIGO "
        "LEFT JOIN \"NORVA_FIS.CLASSIFICACAO_FISCAL\" CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL "
        "LEFT JOIN \"NORVA_VEN.PRODUTO\" PR ON PR.SEQUENCIAL_PRODUTO = M.SQ_PRODUTO_PREDOMINANTE "
        "WHERE M.CODIGO_EMPRESA = 1 AND ETD.CODIGO_ENTIDADE = 1001 AND M.NUMERO_MDFE IS NOT NULL "
        "AND ((?1 = 1 AND IFNULL(M.SITUACAO_MDFE, 'D') IN ('D', 'P')) OR (?2 = 1 AND M.SITUACAO_MDFE = 'A') "
        "OR (?3 = 1 AND M.SITUACAO_MDFE = 'G') OR (?4 = 1 AND M.SITUACAO_MDFE = 'C') "
        "OR (?5 = 1 AND M.SITUACAO_MDFE = 'E')) "
        "AND M.DATA_EMISSAO >= ?6 AND M.DATA_EMISSAO < ?7 "
        "ORDER BY M.SERIE, M.NUMERO_MDFE";
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return;
    }
    for (int box = 1; box <= 5; ++box) sqlite3_bind_int(st_, box, 1);
    first_ = oracle::dt::Encode(Date() - 20);
    end_ = oracle::dt::Encode(Date() + 1);
    sqlite3_bind_blob(st_, 6, first_.data(), static_cast<int>(first_.size()), SQLITE_STATIC);
    sqlite3_bind_blob(st_, 7, end_.data(), static_cast<int>(end_.size()), SQLITE_STATIC);
  }
  ~PlainRead() {
    sqlite3_finalize(st_);
    sqlite3_close(db_);
  }
  // The rows read (at most `rows`).
  int64_t Read(int64_t rows) {
    int64_t n = 0;
    while (n < rows && sqlite3_step(st_) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st_); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st_, c));
      ++n;
    }
    sqlite3_reset(st_);
    return n;
  }
  std::string error;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
  std::string first_, end_;  // the period's first day and the day after its last
};

// Bytes a manifest row takes in the SQLite file (its table's pages over its rows).
double SqliteBytesPerManifest(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  double bytes = 0;
  if (sqlite3_prepare_v2(db,
                         "SELECT (SELECT SUM(pgsize) FROM dbstat WHERE name = 'NORVA_FIS.MDFE') * 1.0 / "
                         "(SELECT COUNT(*) FROM \"NORVA_FIS.MDFE\")",
                         -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    bytes = sqlite3_column_double(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return bytes;
}

using bench::HeapInUse;
using bench::TrimHeap;

// A size line of /proc/self/status ("VmRSS:", "VmHWM:"), in bytes.
size_t StatusBytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stoull(line.substr(key.size())) * 1024;
  return 0;
}
size_t Resident() { return StatusBytes("VmRSS:"); }
size_t ResidentPeak() { return StatusBytes("VmHWM:"); }  // since ResetPeak
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// norva-host on the database: the list shown headless and closed. Prints the host's peak memory.
// It runs before the other benchmarks: a child's peak counts the memory its parent held when it
// started, which is little at that point (and brought down to what this process uses now).
void BM_HostPeak(benchmark::State& state) {
  const int manifests = static_cast<int>(state.range(0));
  const fs::path file = Database(manifests);
  const fs::path script = fs::temp_directory_path() / ("norva-bench-mdfe-" + std::to_string(getpid()) + ".txt");
  std::ofstream(script) << "close F_MDFe\n";
  long peakKb = 0;
  TrimHeap();
  ResetPeak();
  for (auto _ : state) {
    const std::string db = file.string(), sc = script.string();
    std::vector<std::string> args{NORVA_HOST_PROGRAM, "--db", db, "--headless", "--script", sc};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) state.SkipWithError("no norva-host");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("norva-host failed");
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  fs::remove(script);
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_HostPeak)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The rows a dataset fetches when it opens.
constexpr int kFirstRows = 100;

// The first screen: the form created and shown, its search run, the window's rows painted.
TF_MDFe* OpenFirstScreen() {
  F_MDFe = TCustomForm::Create<TF_MDFe>(Application);
  F_MDFe->Show();
  PaintFirstScreen(F_MDFe);
  return F_MDFe;
}

void CloseScreen() {
  TF_MDFe* t = F_MDFe;
  F_MDFe = nullptr;
  t->Free();
}

// The first screen against the plain read of the rows it reads from the database, interleaved
// ("x_sqlite"), and against a plain read of only the rows its window paints ("x_shown"). Then,
// untimed, once: the grid's count of every listed row ("ms_count"), and the memory each further
// row holds when the list is walked to its end: the heap grown ("held_B_row") and the resident
// peak grown ("peak_B_row") over the rows fetched after the first screen.
void BM_ListFirstScreen(benchmark::State& state) {
  const int manifests = static_cast<int>(state.range(0));
  const int listed = manifests / 5;
  Screens& m = Module(manifests);
  PlainRead plain(m.file);
  if (!plain.error.empty()) {
    state.SkipWithError(("plain read: " + plain.error).c_str());
    return;
  }
  // each arm once before timing, as the plain read's statement is prepared before it: the first
  // screen of the process also fills the session's caches of the list's statements
  OpenFirstScreen();
  CloseScreen();
  bool ok = plain.Read(kFirstRows) == kFirstRows;
  const auto t = bench::Interleave(
      state, [&] {
        OpenFirstScreen();
        CloseScreen();
      },
      [&] { ok = plain.Read(kFirstRows) == kFirstRows && ok; },
      [&] { ok = plain.Read(kShownRows) == kShownRows && ok; });
  if (!ok) state.SkipWithError("the plain read found fewer rows than a first screen");
  state.counters["screen_us"] = t.Us(0);
  state.counters["sqlite_us"] = t.Us(1);
  state.counters["x_sqlite"] = t.Ratio(0, 1);
  state.counters["shown_us"] = t.Us(2);
  state.counters["x_shown"] = t.Ratio(0, 2);

  TrimHeap();
  OpenFirstScreen();
  int rows = 0;
  state.counters["ms_count"] = CountMs(F_MDFe, rows);
  if (rows != listed) state.SkipWithError("the list does not hold the emitter's manifests");
  TrimHeap();
  const size_t heapBefore = HeapInUse();
  const size_t residentBefore = Resident();
  ResetPeak();
  TQuery* list = F_MDFe->MainTable;
  list->DisableControls();
  list->Last();
  list->EnableControls();
  const double further = std::max(1, listed - kFirstRows);
  state.counters["held_B_row"] = static_cast<double>(HeapInUse() - std::min(HeapInUse(), heapBefore)) / further;
  state.counters["peak_B_row"] = static_cast<double>(ResidentPeak() - std::min(ResidentPeak(), residentBefore)) / further;
  CloseScreen();
  state.counters["listed"] = listed;
  state.counters["sqlite_B_row"] = SqliteBytesPerManifest(m.file);
}
BENCHMARK(BM_ListFirstScreen)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(30);

// The list's first screen (form shown, its search run, the window's rows painted) over 1 000 000
// manifests with 200 000 listed, against the same over 10 000 manifests with 2 000 listed, one
// after the other in every iteration on sessions kept open; "x_small" is the ratio of the two
// sums. The grid's count of every row is asked after the timing, to check the list.
// One first screen over the database of `manifests`; gives the grid's count of its rows, asked
// after it.
int FirstScreen(Screens& m, int manifests, bool count) {
  m.Use(manifests);
  OpenFirstScreen();
  const int rows = count ? F_MDFe->grdMDFeDBTableView1->RowCount() : 0;
  CloseScreen();
  return rows;
}

void BM_ListFirstScreenLargeAgainstSmall(benchmark::State& state) {
  Screens& m = Module(10000);
  Module(1000000);
  // both databases' pages read once before timing, and the lists checked
  if (FirstScreen(m, 1000000, true) != 200000 || FirstScreen(m, 10000, true) != 2000) {
    state.SkipWithError("a list does not hold the emitter's manifests");
    return;
  }
  const auto t = bench::Interleave(
      state, [&] { FirstScreen(m, 1000000, false); }, [&] { FirstScreen(m, 10000, false); });
  state.counters["ms_large"] = t.Ms(0);
  state.counters["ms_small"] = t.Ms(1);
  state.counters["x_small"] = t.Ratio(0, 1);
}
BENCHMARK(BM_ListFirstScreenLargeAgainstSmall)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_ListWalkGrid(benchmark::State& state) {
  Module(100000);
  F_MDFe = TCustomForm::Create<TF_MDFe>(Application);
  F_MDFe->Show();
  auto* view = F_MDFe->grdMDFeDBTableView1;
  for (auto _ : state) {
    for (int r = 0; r < view->RowCount(); ++r) {
      for (int c = 0; c < view->VisibleColumnCount(); ++c) benchmark::DoNotOptimize(view->UserDisplayText(r, c));
      benchmark::DoNotOptimize(view->CellLook(r, F_MDFe->DBTVSituacao).fontColor);
    }
  }
  state.counters["rows"] = view->RowCount();
  TF_MDFe* t = F_MDFe;
  F_MDFe = nullptr;
  t->Free();
}
BENCHMARK(BM_ListWalkGrid)->Unit(benchmark::kMillisecond)->Iterations(3);


// Reads every row of a query through the module's session; gives the milliseconds.
double SessionRead(oracle::Session& s, const std::string& sql) {
  const auto t0 = std::chrono::steady_clock::now();
  auto rows = s.Execute(sql);
  while (rows->Next()) benchmark::DoNotOptimize(rows->Get(0));
  return Ms(std::chrono::steady_clock::now() - t0);
}

// The server functions a list calls once a row, over the 100 000 manifests, against the same
// query without them; "x_subquery" sets the equipment description against the same lookup as a
// correlated subquery. Prints microseconds a call.
void BM_FunctionsPerRow(benchmark::State& state) {
  Screens& m = Module(100000);
  oracle::Session& s = *m.session;
  const std::string codes = "SELECT M.VEICULO1_CODIGO FROM NORVA_FIS.MDFE M";
  const std::string names = "SELECT M.EMITENTE_RAZAO_SOCIAL FROM NORVA_FIS.MDFE M";
  const std::string equipment = "SELECT NORVA_FRO.DESCRICAO_EQUIPAMENTO(M.VEICULO1_CODIGO) FROM NORVA_FIS.MDFE M";
  const std::string subquery =
      "SELECT (SELECT E.DESCRICAO || ' - ' || E.NUMERO_PLACA FROM NORVA_FRO.EQUIPAMENTO E "
      "WHERE E.CODIGO_EQUIPAMENTO = M.VEICULO1_CODIGO) FROM NORVA_FIS.MDFE M";
  const std::string substr = "SELECT SUBSTR(M.EMITENTE_RAZAO_SOCIAL, 1, 30) FROM NORVA_FIS.MDFE M";
  double code = 0, function = 0, lookup = 0, name = 0, cut = 0;
  for (auto _ : state) {
    code += SessionRead(s, codes);
    function += SessionRead(s, equipment);
    lookup += SessionRead(s, subquery);
    name += SessionRead(s, names);
    cut += SessionRead(s, substr);
  }
  const double calls = 100000.0 * static_cast<double>(state.iterations());
  state.counters["us_equipment"] = (function - code) * 1000 / calls;
  state.counters["us_substr"] = (cut - name) * 1000 / calls;
  state.counters["x_subquery"] = (function - code) / (lookup - code);
}
BENCHMARK(BM_FunctionsPerRow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
