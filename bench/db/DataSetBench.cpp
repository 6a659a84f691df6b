// Datasets against raw SQLite on the same database file: opening and walking a 100 000-row
// query, Locate on it, and applying 10 000 cached updates. Each dataset benchmark also times the
// same work through the SQLite API and reports the ratio as "x_sqlite" (opening and walking runs
// the two one after the other in every iteration, and prints the bytes the open dataset holds per
// row beside the bytes a row takes in the SQLite file).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <unistd.h>

#include "oracle/Database.h"
#include "oracle/Translator.h"
#include "db/DBTables.h"

namespace {

constexpr int kRows = 100000;
constexpr int kUpdates = 10000;

struct BenchDb {
  std::string path;
  std::unique_ptr<oracle::Session> session;
  std::unique_ptr<TDatabase> db;

  BenchDb() {
    path = (std::filesystem::temp_directory_path() / ("norva_db_bench_" + std::to_string(getpid()) + ".db")).string();
    std::filesystem::remove(path);
    session = oracle::OpenSession(path);
    session->Execute("CREATE TABLE NORVA.DB_BENCH (ID NUMBER(10) NOT NULL, NOME VARCHAR2(60), VALOR NUMBER(15,2), "
                     "DATA DATE, CONSTRAINT PK_DB_BENCH PRIMARY KEY (ID))");
    session->StartTransaction();
    std::vector<oracle::Bind> binds(4);
    binds[0].name = "ID";
    binds[1].name = "NOME";
    binds[2].name = "VALOR";
    binds[3].name = "DATA";
    for (int i = 1; i <= kRows; ++i) {
      binds[0].value = oracle::Value::FromInteger(i);
      binds[1].value = oracle::Value::FromText("Cliente " + std::to_string(i));
      binds[2].value = oracle::Value::FromDecimal(std::to_string(i % 1000) + ".25");
      binds[3].value = oracle::Value::FromDate(45000 + i % 365);
      session->Execute("INSERT INTO NORVA.DB_BENCH (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)", binds);
    }
    session->Commit();
    db = std::make_unique<TDatabase>(nullptr);
    db->SetDatabaseName("Data_Base");
    db->SetHandle(session.get());
  }
  ~BenchDb() {
    db.reset();
    session.reset();
    std::filesystem::remove(path);
  }
};

BenchDb& Db() {
  static BenchDb db;
  return db;
}

std::string SqliteTable() { return oracle::SqliteTableName("NORVA.DB_BENCH"); }

// Seconds one run of f takes (the best of three).
double Time(const std::function<void()>& f) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

struct RawDb {
  sqlite3* db = nullptr;
  explicit RawDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
  }
  ~RawDb() { sqlite3_close(db); }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    return st;
  }
};

// The raw twin of opening and walking: every column of every row read once.
void RawWalk() {
  RawDb raw(Db().path);
  sqlite3_stmt* st = raw.Prepare("SELECT ID, NOME, VALOR, DATA FROM " + SqliteTable() + " ORDER BY ID");
  double sum = 0;
  size_t chars = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    sum += sqlite3_column_double(st, 0);
    chars += static_cast<size_t>(sqlite3_column_bytes(st, 1));
    const unsigned char* v = sqlite3_column_text(st, 2);
    chars += v ? 1 : 0;
    sum += sqlite3_column_double(st, 3);
  }
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(chars);
}

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Walks the query through a dataset; gives the heap bytes the open dataset held.
size_t DataSetWalk() {
  const size_t before = HeapInUse();
  TQuery q(nullptr);
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText("select id, nome, valor, data from norva.db_bench order by id");
  q.Open();
  const size_t held = HeapInUse() - before;
  TField* id = q.FieldByName("ID");
  TField* nome = q.FieldByName("NOME");
  TField* valor = q.FieldByName("VALOR");
  TField* data = q.FieldByName("DATA");
  double sum = 0;
  size_t chars = 0;
  q.DisableControls();
  while (!q.Eof()) {
    sum += id->AsFloat();
    chars += nome->Cell().text.size();
    sum += valor->AsFloat();
    sum += data->AsDateTime();
    q.Next();
  }
  q.EnableControls();
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(chars);
  return held;
}

// Bytes a row of the table takes in the SQLite file (its pages over its rows).
double SqliteBytesPerRow() {
  RawDb raw(Db().path);
  sqlite3_stmt* st = raw.Prepare("SELECT SUM(pgsize) * 1.0 / " + std::to_string(kRows) +
                                 " FROM dbstat WHERE name = 'NORVA.DB_BENCH'");
  double bytes = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
  sqlite3_finalize(st);
  return bytes;
}

void BM_OpenAndWalk(benchmark::State& state) {
  Db();
  double dataset = 0, raw = 0;
  size_t held = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    held = DataSetWalk();
    auto t1 = std::chrono::steady_clock::now();
    RawWalk();
    auto t2 = std::chrono::steady_clock::now();
    dataset += std::chrono::duration<double>(t1 - t0).count();
    raw += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["x_sqlite"] = dataset / raw;
  state.counters["rows"] = kRows;
  state.counters["B_row"] = static_cast<double>(held) / kRows;
  state.counters["sqlite_B_row"] = SqliteBytesPerRow();
}
BENCHMARK(BM_OpenAndWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawSqliteWalk(benchmark::State& state) {
  Db();
  for (auto _ : state) RawWalk();
}
BENCHMARK(BM_RawSqliteWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Locate(benchmark::State& state) {
  Db();
  TQuery q(nullptr);
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText("select id, nome, valor, data from norva.db_bench order by id");
  q.Open();
  int key = kRows;
  for (auto _ : state) {
    bool found = q.Locate("ID", Variant(key));
    benchmark::DoNotOptimize(found);
    found = q.Locate("NOME", Variant("cliente 99999"), {loCaseInsensitive});
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_Locate)->Unit(benchmark::kMillisecond);

// Edits 10 000 rows in the cache and applies them in one transaction.
void DataSetApply(int round) {
  TUpdateSQL upd(nullptr);
  upd.ModifySQL().SetText("update norva.db_bench set nome = :NOME where id = :OLD_ID");
  TQuery q(nullptr);
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText("select id, nome from norva.db_bench where id <= :n order by id");
  q.ParamByName("n")->SetAsInteger(kUpdates);
  q.SetCachedUpdates(true);
  q.SetUpdateObject(&upd);
  q.Open();
  TField* nome = q.FieldByName("NOME");
  q.DisableControls();
  while (!q.Eof()) {
    q.Edit();
    nome->SetAsString("Nome " + std::to_string(round));
    q.Post();
    q.Next();
  }
  TDatabase* db = Db().db.get();
  db->StartTransaction();
  q.ApplyUpdates();
  db->Commit();
  q.CommitUpdates();
  q.EnableControls();
}

void RawApply(int round) {
  RawDb raw(Db().path);
  sqlite3_exec(raw.db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = raw.Prepare("UPDATE " + SqliteTable() + " SET NOME = ?1 WHERE ID = ?2");
  std::string text = "Nome " + std::to_string(round);
  for (int i = 1; i <= kUpdates; ++i) {
    sqlite3_bind_text(st, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, i);
    if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(raw.db));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_ApplyCachedUpdates(benchmark::State& state) {
  Db();
  int round = 0;
  double raw = Time([&] { RawApply(++round); });
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    DataSetApply(++round);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["x_sqlite"] = total / static_cast<double>(state.iterations()) / raw;
  state.counters["updates"] = kUpdates;
}
BENCHMARK(BM_ApplyCachedUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
