// The dialect layer against raw SQLite on the same statements.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchTable.h"
#include "bench/support/Interleave.h"
#include "oracle/Database.h"
#include "oracle/SqliteSession.h"
#include "oracle/Tokenizer.h"
#include "oracle/Translator.h"

namespace {

constexpr int kRows = 10000;
const char* const kSelect = "SELECT ID, NOME, VALOR, DATA FROM NORVA.T_BENCH WHERE ID = :ID";
const char* const kRawSelect = "SELECT ID, NOME, VALOR, DATA FROM \"NORVA.T_BENCH\" WHERE ID = ?1";

std::unique_ptr<oracle::Session> Filled() {
  auto s = oracle::OpenSession(":memory:");
  bench::FillBenchTable(*s, kRows);
  return s;
}

sqlite3* Raw(oracle::Session& s) { return static_cast<oracle::SqliteSession&>(s).Db(); }

void IndexedSelectRaw(benchmark::State& state) {
  auto s = Filled();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v3(Raw(*s), kRawSelect, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  int id = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, id++ % kRows + 1);
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
      benchmark::DoNotOptimize(sqlite3_column_double(st, 2));
      benchmark::DoNotOptimize(sqlite3_column_blob(st, 3));
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(IndexedSelectRaw);

// The same, reading the row into Values as the session does: what remains between this and the
// session is the dialect layer's own work per execution (cache look-up, binds by name, cursor).
void IndexedSelectRawValues(benchmark::State& state) {
  auto s = Filled();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v3(Raw(*s), kRawSelect, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  std::vector<oracle::Value> row(4);
  int id = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, id++ % kRows + 1);
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int i = 0; i < 4; ++i) oracle::ReadColumn(st, i, row[static_cast<size_t>(i)]);
    benchmark::DoNotOptimize(row[1].text.size());
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(IndexedSelectRawValues);

// Decimal arithmetic over every row: what a list's totals and computed columns cost.
void SumOfNumbersSession(benchmark::State& state) {
  auto s = Filled();
  for (auto _ : state) {
    auto c = s->Execute("SELECT SUM(VALOR), SUM(VALOR * 2 + ID), COUNT(1) FROM NORVA.T_BENCH WHERE VALOR > 0.5");
    c->Next();
    benchmark::DoNotOptimize(c->Get(0).text.size());
  }
}
BENCHMARK(SumOfNumbersSession)->Unit(benchmark::kMillisecond);

// Every NUMBER value of the table read through the session's cursor.
void ReadNumbersSession(benchmark::State& state) {
  auto s = Filled();
  for (auto _ : state) {
    auto c = s->Execute("SELECT ID, VALOR, VALOR / 4 FROM NORVA.T_BENCH");
    size_t n = 0;
    while (c->Next()) n += c->Get(1).text.size() + c->Get(2).text.size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(ReadNumbersSession)->Unit(benchmark::kMillisecond);

void IndexedSelectSession(benchmark::State& state) {
  auto s = Filled();
  std::vector<oracle::Bind> b{{"ID", oracle::Value::FromInteger(1)}};
  int id = 0;
  for (auto _ : state) {
    b[0].value.integer = id++ % kRows + 1;
    auto c = s->Execute(kSelect, b);
    while (c->Next()) benchmark::DoNotOptimize(c->Get(1).text.size());
  }
}
BENCHMARK(IndexedSelectSession);

// Preparation of a statement never seen before: translation and sqlite3_prepare.
const char* const kPrepareSql =
    "SELECT NVL(norva.pkg_norva.get_NO_INSERT,0) NO_INSERT, V.NOME || ' - ' || TO_CHAR(V.DATA,'DD/MM/YYYY') TXT, "
    "DECODE(V.VALOR, 0, 'zero', 'valor') D FROM NORVA.T_BENCH V WHERE V.ID = :ID AND V.DATA >= TRUNC(SYSDATE) - 30";

void PrepareRaw(benchmark::State& state) {
  auto s = Filled();
  const std::string translated = oracle::Translate(oracle::SignificantTokens(kPrepareSql), static_cast<oracle::SqliteSession&>(*s).Names()).sql;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(Raw(*s), translated.c_str(), -1, &st, nullptr);
    sqlite3_finalize(st);
  }
}
BENCHMARK(PrepareRaw);

void PrepareWithDialect(benchmark::State& state) {
  auto s = Filled();
  auto& names = static_cast<oracle::SqliteSession&>(*s).Names();
  for (auto _ : state) {
    const std::string translated = oracle::Translate(oracle::SignificantTokens(kPrepareSql), names).sql;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(Raw(*s), translated.c_str(), -1, &st, nullptr);
    sqlite3_finalize(st);
  }
}
BENCHMARK(PrepareWithDialect);

// The CPU time of this thread: on a loaded machine it counts the work, not the waits for a core.
struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadCpuClock>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec));
  }
};

// The session's work and the same work in raw SQLite, interleaved in every iteration: both CPU
// times and their ratio are reported.
template <class Session, class Raw, class Reset>
void Interleaved(benchmark::State& state, Session session, Raw raw, Reset reset) {
  const auto t = bench::InterleaveWith<ThreadCpuClock>(state, reset, session, raw);
  state.counters["session_ms"] = t.Ms(0);
  state.counters["raw_ms"] = t.Ms(1);
  state.counters["ratio"] = t.Ratio(0, 1);
}

// A one-row query through the session against its SQLite form on the same table.
void QueryAgainstRaw(benchmark::State& state, oracle::Session& s, const char* sql, const char* rawSql) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(Raw(s), rawSql, -1, &raw, nullptr);
  Interleaved(
      state,
      [&] {
        auto c = s.Execute(sql);
        c->Next();
        benchmark::DoNotOptimize(c->Get(0).text.size());
      },
      [&] {
        sqlite3_step(raw);
        benchmark::DoNotOptimize(sqlite3_column_double(raw, 0));
        sqlite3_reset(raw);
      },
      [] {});
  sqlite3_finalize(raw);
}

// A primary-key SELECT through the session against the same statement prepared once in raw
// SQLite, on one open session (the schema build is not timed): 1 000 look-ups a side in every
// iteration. The session's side reads what raw SQLite reads: the integer, the text, the double
// and the date of the row, numbers in their binary form. Each side is a function of its own, so
// that a profiler can count each alone.
[[gnu::noinline]] void SessionLookups(oracle::Session& s, std::vector<oracle::Bind>& b, int& id, bool texts) {
  for (int k = 0; k < 1000; ++k) {
    b[0].value.integer = id++ % kRows + 1;
    auto c = s.Execute(kSelect, b);
    while (c->Next()) {
      if (texts) {
        // every value asked for whole: the texts of the numbers are made
        for (size_t i = 0; i < 4; ++i) benchmark::DoNotOptimize(c->Get(i).text.size());
      } else {
        benchmark::DoNotOptimize(c->GetBinary(0).integer);
        benchmark::DoNotOptimize(c->Get(1).text.size());
        benchmark::DoNotOptimize(c->GetBinary(2).number);
        benchmark::DoNotOptimize(c->GetBinary(3).date);
      }
    }
  }
}

[[gnu::noinline]] void RawLookups(sqlite3_stmt* raw, int& rawId) {
  for (int k = 0; k < 1000; ++k) {
    sqlite3_bind_int64(raw, 1, rawId++ % kRows + 1);
    while (sqlite3_step(raw) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(raw, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(raw, 1));
      benchmark::DoNotOptimize(sqlite3_column_bytes(raw, 1));
      benchmark::DoNotOptimize(sqlite3_column_double(raw, 2));
      benchmark::DoNotOptimize(sqlite3_column_blob(raw, 3));
    }
    sqlite3_reset(raw);
  }
}

void PrimaryKeySelect(benchmark::State& state) {
  auto s = Filled();
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v3(Raw(*s), kRawSelect, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  std::vector<oracle::Bind> b{{"ID", oracle::Value::FromInteger(1)}};
  int id = 0, rawId = 0;
  const bool texts = state.range(0) != 0;
  // with `open`, a cursor of the same statement stays open meanwhile (a list that has not read all
  // its rows, a loop over a query that runs it again): each run takes a kept twin of the statement
  std::unique_ptr<oracle::Cursor> open;
  if (state.range(1) != 0) open = s->Execute(kSelect, b);
  Interleaved(
      state, [&] { SessionLookups(*s, b, id, texts); }, [&] { RawLookups(raw, rawId); }, [] {});
  sqlite3_finalize(raw);
}
BENCHMARK(PrimaryKeySelect)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->ArgNames({"texts", "open"})
    ->Unit(benchmark::kMillisecond);

// 100 000 INSERTs in one transaction through the session against the same in raw SQLite, into
// two tables of the same DDL on one open session (the schema build is not timed); both emptied
// between iterations, untimed. Both sides build each row's values alike, as the `Value`s a caller
// of the session holds (the texts of the numbers included); raw SQLite binds their fields, the
// text by reference as the session does for a statement that runs to its end at once.
void Insert100k(benchmark::State& state) {
  auto s = oracle::OpenSession(":memory:");
  s->Execute("CREATE TABLE NORVA.T_INS (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), VALOR NUMBER(15,2))");
  s->Execute("CREATE TABLE NORVA.T_INS_RAW (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), VALOR NUMBER(15,2))");
  sqlite3* db = Raw(*s);
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO \"NORVA.T_INS_RAW\" (ID, NOME, VALOR) VALUES (?1, ?2, ?3)", -1, &raw, nullptr);
  std::vector<oracle::Bind> b{{"ID", {}}, {"NOME", {}}, {"VALOR", {}}};
  std::vector<oracle::Value> v(3);
  Interleaved(
      state,
      [&] {
        s->StartTransaction();
        for (int i = 1; i <= 100000; ++i) {
          b[0].value = oracle::Value::FromInteger(i);
          b[1].value = oracle::Value::FromText("Nome " + std::to_string(i));
          b[2].value = oracle::Value::FromNumber(i + 0.25);
          s->Execute("INSERT INTO NORVA.T_INS (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)", b);
        }
        s->Commit();
      },
      [&] {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 1; i <= 100000; ++i) {
          v[0] = oracle::Value::FromInteger(i);
          v[1] = oracle::Value::FromText("Nome " + std::to_string(i));
          v[2] = oracle::Value::FromNumber(i + 0.25);
          sqlite3_bind_int64(raw, 1, v[0].integer);
          sqlite3_bind_text(raw, 2, v[1].text.data(), static_cast<int>(v[1].text.size()), SQLITE_STATIC);
          sqlite3_bind_double(raw, 3, v[2].number);
          sqlite3_step(raw);
          sqlite3_reset(raw);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      },
      [&] {
        sqlite3_exec(db, "DELETE FROM \"NORVA.T_INS\"", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DELETE FROM \"NORVA.T_INS_RAW\"", nullptr, nullptr, nullptr);
      });
  sqlite3_finalize(raw);
}
BENCHMARK(Insert100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// SUM(a / b) over 100 000 rows: exact decimal division and sum against SQLite's binary ones.
void SumOfQuotients(benchmark::State& state) {
  auto s = oracle::OpenSession(":memory:");
  s->Execute("CREATE TABLE NORVA.T_DIV (ID NUMBER(10), A NUMBER(15,2), B NUMBER(10))");
  s->StartTransaction();
  std::vector<oracle::Bind> b{{"ID", {}}, {"A", {}}, {"B", {}}};
  for (int i = 1; i <= 100000; ++i) {
    b[0].value = oracle::Value::FromInteger(i);
    b[1].value = oracle::Value::FromDecimal(std::to_string(i % 9973) + "." + std::to_string(i % 100));
    b[2].value = oracle::Value::FromInteger(i % 97 + 1);
    s->Execute("INSERT INTO NORVA.T_DIV (ID, A, B) VALUES (:ID, :A, :B)", b);
  }
  s->Commit();
  QueryAgainstRaw(state, *s, "SELECT SUM(A / B) FROM NORVA.T_DIV", "SELECT SUM(A / B) FROM \"NORVA.T_DIV\"");
}
BENCHMARK(SumOfQuotients)->Unit(benchmark::kMillisecond);

// Arithmetic and SUM over 100 000 ordinary NUMBER(15,2) values: numbers that fit a double stay
// SQLite numbers, whatever the exact form of long numbers costs elsewhere.
void SumOfOrdinaryNumbers(benchmark::State& state) {
  auto s = oracle::OpenSession(":memory:");
  s->Execute("CREATE TABLE NORVA.T_ORD (ID NUMBER(10), VALOR NUMBER(15,2))");
  s->StartTransaction();
  std::vector<oracle::Bind> b{{"ID", {}}, {"VALOR", {}}};
  for (int i = 1; i <= 100000; ++i) {
    b[0].value = oracle::Value::FromInteger(i);
    b[1].value = oracle::Value::FromDecimal(std::to_string(i % 99991) + "." + std::to_string(i % 100));
    s->Execute("INSERT INTO NORVA.T_ORD (ID, VALOR) VALUES (:ID, :VALOR)", b);
  }
  s->Commit();
  QueryAgainstRaw(state, *s, "SELECT SUM(VALOR), SUM(VALOR * 2 + ID), SUM(VALOR - 0.01) FROM NORVA.T_ORD WHERE VALOR > 0.5",
                  "SELECT SUM(VALOR), SUM(VALOR * 2 + ID), SUM(VALOR - 0.01) FROM \"NORVA.T_ORD\" WHERE VALOR > 0.5");
}
BENCHMARK(SumOfOrdinaryNumbers)->Unit(benchmark::kMillisecond);

// A cursor FOR loop over 10 000 rows, each copied by an INSERT, against a plain SQLite loop doing
// the same in one transaction.
void CursorLoop(benchmark::State& state) {
  auto s = Filled();
  s->Execute("CREATE TABLE NORVA.T_COPIA (ID NUMBER(10), VALOR NUMBER(15,2))");
  sqlite3* db = Raw(*s);
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "SELECT ID, VALOR FROM \"NORVA.T_BENCH\"", -1, &select, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO \"NORVA.T_COPIA\" (ID, VALOR) VALUES (?1, ?2)", -1, &insert, nullptr);
  Interleaved(
      state,
      [&] {
        s->Execute("BEGIN FOR r IN (SELECT ID, VALOR FROM NORVA.T_BENCH) LOOP "
                   "INSERT INTO NORVA.T_COPIA (ID, VALOR) VALUES (r.ID, r.VALOR); END LOOP; END;");
      },
      [&] {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) {
          sqlite3_bind_value(insert, 1, sqlite3_column_value(select, 0));
          sqlite3_bind_value(insert, 2, sqlite3_column_value(select, 1));
          sqlite3_step(insert);
          sqlite3_reset(insert);
        }
        sqlite3_reset(select);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      },
      [&] { sqlite3_exec(db, "DELETE FROM \"NORVA.T_COPIA\"", nullptr, nullptr, nullptr); });
  sqlite3_finalize(select);
  sqlite3_finalize(insert);
}
BENCHMARK(CursorLoop)->Unit(benchmark::kMillisecond);

// A plain program's side of a many-row query: the statement prepared once on the same open
// database, stepped to its end, every column read in its own type.
[[gnu::noinline]] size_t RawRows(sqlite3_stmt* st) {
  size_t n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(st); ++c)
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
        default: benchmark::DoNotOptimize(sqlite3_column_text(st, c)); benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
      }
    ++n;
  }
  sqlite3_reset(st);
  return n;
}

// The session's side: the same rows through its cursor, numbers in their binary form.
[[gnu::noinline]] size_t SessionRows(oracle::Session& s, const char* sql) {
  auto c = s.Execute(sql);
  size_t n = 0;
  while (c->Next()) {
    for (size_t i = 0; i < c->Columns().size(); ++i) benchmark::DoNotOptimize(c->GetBinary(i).integer);
    ++n;
  }
  return n;
}

// Orders, their items and the items' products: 2 000 clients, 20 000 orders, 100 000 items of
// 500 products, the values NUMBER(15,2).
std::unique_ptr<oracle::Session> Orders() {
  auto s = oracle::OpenSession(":memory:");
  s->Execute("CREATE TABLE NORVA.T_PROD (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), GRUPO NUMBER(4))");
  s->Execute("CREATE TABLE NORVA.T_PED (ID NUMBER(10) PRIMARY KEY, CLIENTE NUMBER(10), DATA DATE)");
  s->Execute("CREATE TABLE NORVA.T_ITEM (ID NUMBER(10) PRIMARY KEY, PEDIDO NUMBER(10), PRODUTO NUMBER(10), "
             "QUANTIDADE NUMBER(10), VALOR NUMBER(15,2))");
  s->Execute("CREATE INDEX NORVA.IX_T_ITEM_PEDIDO ON NORVA.T_ITEM (PEDIDO)");
  s->StartTransaction();
  std::vector<oracle::Bind> b{{"ID", {}}, {"A", {}}, {"B", {}}};
  for (int i = 1; i <= 500; ++i) {
    b[0].value = oracle::Value::FromInteger(i);
    b[1].value = oracle::Value::FromText("Produto " + std::to_string(i));
    b[2].value = oracle::Value::FromInteger(i % 20);
    s->Execute("INSERT INTO NORVA.T_PROD (ID, NOME, GRUPO) VALUES (:ID, :A, :B)", b);
  }
  for (int i = 1; i <= 20000; ++i) {
    b[0].value = oracle::Value::FromInteger(i);
    b[1].value = oracle::Value::FromInteger(i % 2000 + 1);
    b[2].value = oracle::Value::FromDate(45000 + i % 365);
    s->Execute("INSERT INTO NORVA.T_PED (ID, CLIENTE, DATA) VALUES (:ID, :A, :B)", b);
  }
  std::vector<oracle::Bind> item{{"ID", {}}, {"P", {}}, {"R", {}}, {"Q", {}}, {"V", {}}};
  for (int i = 1; i <= 100000; ++i) {
    item[0].value = oracle::Value::FromInteger(i);
    item[1].value = oracle::Value::FromInteger((i - 1) / 5 + 1);
    item[2].value = oracle::Value::FromInteger(i % 500 + 1);
    item[3].value = oracle::Value::FromInteger(i % 7 + 1);
    item[4].value = oracle::Value::FromDecimal(std::to_string(i % 997) + "." + std::to_string(10 + i % 90));
    s->Execute("INSERT INTO NORVA.T_ITEM (ID, PEDIDO, PRODUTO, QUANTIDADE, VALOR) VALUES (:ID, :P, :R, :Q, :V)", item);
  }
  s->Commit();
  return s;
}

// A query of many rows through the session against its SQLite form on the same open database,
// interleaved; CPU time of the thread.
void RowsAgainstRaw(benchmark::State& state, const char* sql, const char* rawSql) {
  static auto s = Orders();
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v3(Raw(*s), rawSql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  size_t rows = 0, rawRows = 0;
  Interleaved(
      state, [&] { rows = SessionRows(*s, sql); }, [&] { rawRows = RawRows(raw); }, [] {});
  sqlite3_finalize(raw);
  if (rows != rawRows || rows == 0) state.SkipWithError("the two sides read different rows");
  state.counters["rows"] = static_cast<double>(rows);
}

// The items of 2 000 orders with their order and product, 10 000 rows.
void ThreeTableJoin(benchmark::State& state) {
  RowsAgainstRaw(state,
                 "SELECT P.ID, P.CLIENTE, P.DATA, I.QUANTIDADE, I.VALOR, R.NOME FROM NORVA.T_PED P, NORVA.T_ITEM I, "
                 "NORVA.T_PROD R WHERE I.PEDIDO = P.ID AND R.ID = I.PRODUTO AND P.ID BETWEEN 5001 AND 7000 "
                 "ORDER BY P.ID, I.ID",
                 "SELECT P.ID, P.CLIENTE, P.DATA, I.QUANTIDADE, I.VALOR, R.NOME FROM \"NORVA.T_PED\" P, "
                 "\"NORVA.T_ITEM\" I, \"NORVA.T_PROD\" R WHERE I.PEDIDO = P.ID AND R.ID = I.PRODUTO AND "
                 "P.ID BETWEEN 5001 AND 7000 ORDER BY P.ID, I.ID");
}
BENCHMARK(ThreeTableJoin)->Unit(benchmark::kMillisecond);

// The sum of the values and quantities of the 100 000 items by product group, 20 rows.
void GroupBySum(benchmark::State& state) {
  RowsAgainstRaw(state,
                 "SELECT R.GRUPO, SUM(I.VALOR), SUM(I.QUANTIDADE), COUNT(*) FROM NORVA.T_ITEM I, NORVA.T_PROD R "
                 "WHERE R.ID = I.PRODUTO GROUP BY R.GRUPO ORDER BY R.GRUPO",
                 "SELECT R.GRUPO, SUM(I.VALOR), SUM(I.QUANTIDADE), COUNT(*) FROM \"NORVA.T_ITEM\" I, "
                 "\"NORVA.T_PROD\" R WHERE R.ID = I.PRODUTO GROUP BY R.GRUPO ORDER BY R.GRUPO");
}
BENCHMARK(GroupBySum)->Unit(benchmark::kMillisecond);

}  // namespace
