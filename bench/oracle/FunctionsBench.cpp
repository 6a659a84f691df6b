// Oracle functions in a select over every row (number formats, REPLACE, DECODE, SUBSTR, NVL, LPAD,
// TRIM as a document text's fields use them) against the nearest work SQLite's own functions do
// on the same rows, one after the other in each iteration; "ratio" is the quotient of the two, and
// "x_plain" the session's time against a plain read of the same columns without any function.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "oracle/Database.h"
#include "oracle/SqliteSession.h"

namespace {

// Rows in the table. The largest ID has five digits, so LPAD to six pads each one: 20000 becomes
// 020000.
constexpr int kRows = 20000;

// Builds a fresh in-memory table whose nulls, blanks and codes make each function do real work.
// All rows go in under one transaction, so the load doesn't pay for a commit per row.
std::unique_ptr<oracle::Session> Filled() {
  auto s = oracle::OpenSession(":memory:");
  s->Execute("CREATE TABLE NORVA.T_FUNC (ID NUMBER(10) PRIMARY KEY, CST VARCHAR2(3), NOME VARCHAR2(60), "
             "QTD NUMBER(15,4), VALOR NUMBER(15,2), UNITARIO NUMBER(21,10), OBS VARCHAR2(20))");
  s->StartTransaction();
  // The last two digits decide the DECODE: 00, 10, 51 and 90 give 1, while 40 and 60 fall to the
  // default 0, so both outcomes occur.
  const char* const csts[] = {"000", "010", "040", "051", "060", "090"};
  for (int i = 1; i <= kRows; ++i) {
    // Row 1234 gets CST 060, QTD 35.4, VALOR 1234.34, UNITARIO 301.125 and OBS 'obs 1234'. VALOR
    // is null when i is a multiple of 7 and OBS when it is a multiple of 3, so NVL meets both
    // cases; the blanks around NOME are there for TRIM.
    std::vector<oracle::Bind> b{
        {"ID", oracle::Value::FromInteger(i)},
        {"CST", oracle::Value::FromText(csts[i % 6])},
        {"NOME", oracle::Value::FromText("  Produto " + std::to_string(i) + "  ")},
        {"QTD", oracle::Value::FromDecimal(std::to_string(i % 50 + 1) + "." + std::to_string(i % 10))},
        {"VALOR", i % 7 ? oracle::Value::FromDecimal(std::to_string(i % 9973) + "." + std::to_string(i % 100))
                        : oracle::Value::Null()},
        {"UNITARIO", oracle::Value::FromDecimal(std::to_string(i % 311) + ".125")},
        {"OBS", i % 3 ? oracle::Value::FromText("obs " + std::to_string(i)) : oracle::Value::Null()}};
    // With no column list, the placeholders must stay in the order of the CREATE TABLE.
    s->Execute("INSERT INTO NORVA.T_FUNC VALUES (:ID, :CST, :NOME, :QTD, :VALOR, :UNITARIO, :OBS)", b);
  }
  s->Commit();
  return s;
}

// The unchecked cast holds only for a session that is a SqliteSession. The raw statements need
// this same connection, as a separate ":memory:" one would not see the table.
sqlite3* Raw(oracle::Session& s) { return static_cast<oracle::SqliteSession&>(s).Db(); }

// Seven result columns, as in the two statements below; the reading loops have that 7 written in,
// so a column added here must be added there too.
const char* const kSelect =
    "SELECT REPLACE(TO_CHAR(NVL(QTD, 0), 'FM999999999990.0000'), ',', '.'),"
    " REPLACE(TO_CHAR(NVL(VALOR, 0), 'FM999999999990.00'), ',', '.'),"
    " REPLACE(TO_CHAR(NVL(UNITARIO, 0), 'FM999999999990.0000000000'), ',', '.'),"
    " DECODE(SUBSTR(CST, 2, 2), '00', 1, '10', 1, '20', 1, '51', 1, '70', 1, '90', 1, 0),"
    " NVL(OBS, 'SEM OBS'), LPAD(ID, 6, '0'), TRIM(NOME)"
    " FROM NORVA.T_FUNC";

// SQLite's nearest functions: printf for the formats, its own REPLACE, CASE, SUBSTR, IFNULL, TRIM.
const char* const kRawSelect =
    "SELECT replace(printf('%.4f', IFNULL(QTD, 0)), ',', '.'),"
    " replace(printf('%.2f', IFNULL(VALOR, 0)), ',', '.'),"
    " replace(printf('%.10f', IFNULL(UNITARIO, 0)), ',', '.'),"
    " CASE substr(CST, 2, 2) WHEN '00' THEN 1 WHEN '10' THEN 1 WHEN '20' THEN 1 WHEN '51' THEN 1"
    " WHEN '70' THEN 1 WHEN '90' THEN 1 ELSE 0 END,"
    " IFNULL(OBS, 'SEM OBS'), substr('000000' || ID, -6, 6), trim(NOME)"
    " FROM \"NORVA.T_FUNC\"";
const char* const kPlainSelect = "SELECT QTD, VALOR, UNITARIO, CST, OBS, ID, NOME FROM \"NORVA.T_FUNC\"";

// Asks for every column as text, so numbers are converted here as well, and the final reset lets
// the next iteration run the statement again.
void ReadAll(sqlite3_stmt* st) {
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < 7; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
  sqlite3_reset(st);
}

void FunctionsInSelect(benchmark::State& state) {
  auto s = Filled();
  sqlite3_stmt* raw = nullptr;
  sqlite3_stmt* plain = nullptr;
  // Both raw statements are prepared once, outside the timing, whereas the session's Execute is
  // timed whole in each iteration.
  sqlite3_prepare_v2(Raw(*s), kRawSelect, -1, &raw, nullptr);
  sqlite3_prepare_v2(Raw(*s), kPlainSelect, -1, &plain, nullptr);
  using Clock = std::chrono::steady_clock;
  double sessionSeconds = 0, rawSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto c = s->Execute(kSelect);
    size_t bytes = 0;
    while (c->Next())
      for (int k = 0; k < 7; ++k) bytes += c->Get(k).text.size();
    benchmark::DoNotOptimize(bytes);
    const auto t1 = Clock::now();
    ReadAll(raw);
    const auto t2 = Clock::now();
    ReadAll(plain);
    const auto t3 = Clock::now();
    sessionSeconds += std::chrono::duration<double>(t1 - t0).count();
    rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    plainSeconds += std::chrono::duration<double>(t3 - t2).count();
  }
  // Statements must be finalized before the session that holds their connection is destroyed at
  // the end of the function.
  sqlite3_finalize(raw);
  sqlite3_finalize(plain);
  const auto n = static_cast<double>(state.iterations());
  state.counters["session_ms"] = sessionSeconds / n * 1e3;
  state.counters["raw_ms"] = rawSeconds / n * 1e3;
  state.counters["plain_ms"] = plainSeconds / n * 1e3;
  // Session total over raw total: 0.6 s against 0.2 s gives 3. A zero divisor reports 0.
  state.counters["ratio"] = rawSeconds > 0 ? sessionSeconds / rawSeconds : 0;
  state.counters["x_plain"] = plainSeconds > 0 ? sessionSeconds / plainSeconds : 0;
}
BENCHMARK(FunctionsInSelect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
