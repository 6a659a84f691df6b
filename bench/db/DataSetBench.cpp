// Datasets against raw SQLite on the same database file: opening and walking a 100 000-row
// query, Locate on it, and applying 10 000 cached updates. The raw arms are what a plain program
// would do on the same file: one connection kept open with the session's settings (64 MB page
// cache, synchronous NORMAL on the write-ahead log), each statement prepared once, the same
// values read into the same C++ types. Each arm pair runs interleaved, the first arm turning
// (bench/support/Interleave.h), and prints the ratio as "x_sqlite".
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "bench/support/PlainSqlite.h"
#include "bench/support/Interleave.h"
#include "oracle/Database.h"
#include "oracle/DateTime.h"
#include "oracle/Translator.h"
#include "db/DBTables.h"
#include "bench/support/Heap.h"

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
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  }
};

BenchDb& Db() {
  static BenchDb db;
  return db;
}

std::string SqliteTable() { return oracle::SqliteTableName("NORVA.DB_BENCH"); }

// A plain program's connection to the file: opened once, with the settings the session uses.
struct RawDb {
  sqlite3* db = nullptr;
  explicit RawDb(const std::string& path) {
    db = bench::OpenPlainSqlite(path, SQLITE_OPEN_READWRITE);
    if (sqlite3_errcode(db) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536;", nullptr, nullptr, nullptr);
  }
  ~RawDb() { sqlite3_close(db); }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
    return st;
  }
};

RawDb& Raw() {
  static RawDb raw(Db().path);
  return raw;
}

// The raw twin of opening and walking: every column of every row read once into what the
// dataset arm reads (the id and the value as doubles, the name's text, the date decoded from
// its stored form into days).
void RawWalk(sqlite3_stmt* st) {
  double sum = 0;
  size_t chars = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    sum += static_cast<double>(sqlite3_column_int64(st, 0));
    const unsigned char* nome = sqlite3_column_text(st, 1);
    chars += nome ? static_cast<size_t>(sqlite3_column_bytes(st, 1)) : 0;
    sum += sqlite3_column_double(st, 2);
    const void* data = sqlite3_column_blob(st, 3);
    const int size = sqlite3_column_bytes(st, 3);
    if (oracle::dt::IsEncoded(data, size)) sum += oracle::dt::Decode(data);
  }
  sqlite3_reset(st);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(chars);
}

using bench::HeapInUse;

// Walks the query through a dataset; gives the heap bytes the open dataset held once every row
// was fetched.
size_t DataSetWalk() {
  const size_t before = HeapInUse();
  TQuery q(nullptr);
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText("select id, nome, valor, data from norva.db_bench order by id");
  q.Open();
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
  const size_t held = HeapInUse() - before;
  q.EnableControls();
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(chars);
  return held;
}

// Bytes a row of the table takes in the SQLite file (its pages over its rows).
double SqliteBytesPerRow() {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(Raw().db,
                     ("SELECT SUM(pgsize) * 1.0 / " + std::to_string(kRows) + " FROM dbstat WHERE name = 'NORVA.DB_BENCH'").c_str(),
                     -1, &st, nullptr);
  double bytes = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
  sqlite3_finalize(st);
  return bytes;
}

void BM_OpenAndWalk(benchmark::State& state) {
  Db();
  sqlite3_stmt* st = Raw().Prepare("SELECT ID, NOME, VALOR, DATA FROM " + SqliteTable() + " ORDER BY ID");
  size_t held = 0;
  // both read every page once before the timing
  DataSetWalk();
  RawWalk(st);
  const auto t = bench::Interleave(state, [&] { held = DataSetWalk(); }, [&] { RawWalk(st); });
  sqlite3_finalize(st);
  bench::CountersUs(state, t, "dataset_us", "sqlite_us", "x_sqlite");
  state.counters["rows"] = kRows;
  state.counters["B_row"] = static_cast<double>(held) / kRows;
  state.counters["sqlite_B_row"] = SqliteBytesPerRow();
}
BENCHMARK(BM_OpenAndWalk)->Unit(benchmark::kMillisecond)->Iterations(6);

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

// The raw twin: the same rows read (id and name), each row's new name made and kept, then the
// updates by key in one transaction on the kept connection, statements prepared once.
struct RawApply {
  sqlite3_stmt* select = Raw().Prepare("SELECT ID, NOME FROM " + SqliteTable() + " WHERE ID <= ?1 ORDER BY ID");
  sqlite3_stmt* update = Raw().Prepare("UPDATE " + SqliteTable() + " SET NOME = ?1 WHERE ID = ?2");
  std::vector<std::pair<int64_t, std::string>> rows;
  ~RawApply() {
    sqlite3_finalize(select);
    sqlite3_finalize(update);
  }
  void operator()(int round) {
    rows.clear();
    sqlite3_bind_int(select, 1, kUpdates);
    while (sqlite3_step(select) == SQLITE_ROW) {
      const unsigned char* old = sqlite3_column_text(select, 1);
      benchmark::DoNotOptimize(old);
      rows.emplace_back(sqlite3_column_int64(select, 0), "Nome " + std::to_string(round));
    }
    sqlite3_reset(select);
    sqlite3_exec(Raw().db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& [id, text] : rows) {
      sqlite3_bind_text(update, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
      sqlite3_bind_int64(update, 2, id);
      if (sqlite3_step(update) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(Raw().db));
      sqlite3_reset(update);
    }
    sqlite3_exec(Raw().db, "COMMIT", nullptr, nullptr, nullptr);
  }
};

void BM_ApplyCachedUpdates(benchmark::State& state) {
  Db();
  RawApply raw;
  int round = 0;
  DataSetApply(++round);
  raw(++round);
  const auto t = bench::Interleave(state, [&] { DataSetApply(++round); }, [&] { raw(++round); });
  bench::CountersUs(state, t, "dataset_us", "sqlite_us", "x_sqlite");
  state.counters["updates"] = kUpdates;
}
BENCHMARK(BM_ApplyCachedUpdates)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
