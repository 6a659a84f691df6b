#pragma once
// What the TX2 benchmarks share: the demo database in a file of their own with a table of numbers
// to copy its rows by, the manager's screen of company 1 over that file, and the plain SQLite read
// of the baseline.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/PlainSqlite.h"
#include "db/DBDatabase.h"
#include "oracle/Database.h"
#include "ui/Forms.h"
#include "host/U_Datamodule_Library.h"
#include "edoc/U_eDoc.h"
#include "tests/support/DemoFiles.h"

namespace tx2bench {

namespace fs = std::filesystem;

// A new database file "<nome>-<pid>.db" in the temporary folder with the demo rows and
// NORVA.BENCH_N holding the numbers de .. ate.
inline fs::path ArquivoDemo(const std::string& nome) {
  return fs::temp_directory_path() / (nome + "-" + std::to_string(getpid()) + ".db");
}

inline std::unique_ptr<oracle::Session> DemoComNumeros(const fs::path& file, int de, int ate) {
  fs::remove(file);
  auto s = oracle::OpenSession(file.string());
  LoadDemoFiles(*s, NORVA_DEMO_DIR);
  s->Execute("CREATE TABLE NORVA.BENCH_N (N NUMBER(10))");
  for (int i = de; i <= ate; ++i) s->Execute("INSERT INTO NORVA.BENCH_N (N) VALUES (" + std::to_string(i) + ")");
  return s;
}

// The INSERT of copies of `tabela`'s row `onde`, one per row of NORVA.BENCH_N B that passes
// `filtro`, with the replacements of `trocas` (column -> expression over M, the row, and B).
inline std::string Copia(oracle::Session& s, const std::string& tabela, const std::string& onde,
                         const std::vector<std::pair<std::string, std::string>>& trocas, const std::string& filtro) {
  auto cols = s.Execute("SELECT * FROM " + tabela + " WHERE " + onde);
  std::string lista, valores;
  const auto& colunas = cols->Columns();
  for (size_t c = 0; c < colunas.size(); ++c) {
    const std::string n = colunas[c].name;
    std::string v = "M." + n;
    for (const auto& [coluna, expressao] : trocas)
      if (coluna == n) v = expressao;
    lista += (c ? ", " : "") + n;
    valores += (c ? ", " : "") + v;
  }
  return "INSERT INTO " + tabela + " (" + lista + ") SELECT " + valores + " FROM " + tabela +
         " M, NORVA.BENCH_N B WHERE M." + onde + " AND " + filtro;
}

// The manager's screen of company 1, in homologation, on the database `file` (removed with it and
// its journal files).
struct Tela {
  fs::path file;
  std::unique_ptr<oracle::Session> session;
  TF_eDoc* tela = nullptr;
  explicit Tela(fs::path f) : file(std::move(f)) {
    ui::Initialize();
    session = oracle::OpenSession(file.string());
    session->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(session.get());
    tela = TCustomForm::Create<TF_eDoc>(Application);
    tela->Nucleo->Q_Parametros->ParamByName("codigo_empresa")->SetAsInteger(1);
    tela->Nucleo->Q_Parametros->Open();
    tela->lblAmbiente->SetCaption("2 - Homologação");
  }
  ~Tela() {
    tela->Free();
    DataModule_Library->Free();
    session.reset();
    for (const char* resto : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + resto);
  }
};

// A plain program's read of the same rows: a connection to `file` kept open with the session's
// page cache, each statement of `sqls` prepared once; Read steps each to its end, every column of
// every row read as text, and gives the rows read.
class LeituraSqlite {
 public:
  LeituraSqlite(const fs::path& file, std::initializer_list<std::string> sqls) {
    db_ = bench::OpenPlainSqlite(file.string(), SQLITE_OPEN_READONLY);
    sqlite3_exec(db_, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    for (const std::string& sql : sqls) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        erro = sqlite3_errmsg(db_);
      sts_.push_back(st);
    }
  }
  ~LeituraSqlite() {
    for (sqlite3_stmt* st : sts_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
  LeituraSqlite(const LeituraSqlite&) = delete;
  LeituraSqlite& operator=(const LeituraSqlite&) = delete;
  int64_t operator()() {
    int64_t linhas = 0;
    for (sqlite3_stmt* st : sts_) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        ++linhas;
      }
      sqlite3_reset(st);
    }
    return linhas;
  }
  std::string erro;

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> sts_;
};

}  // namespace tx2bench
