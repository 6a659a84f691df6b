// The traceability document of a load of 40 orders of 250 boxes each (the boxes deboned from the
// demo's two quarters), built from the database and written as XML, against a plain SQLite read of
// the same rows (each order's boxes with their product, order and invoice, and its entries with their
// slaughter and property columns, prepared statements) in the same run; "x_sqlite" is the document's
// time over the plain read's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/PlainSqlite.h"
#include "bench/support/Interleave.h"
#include "db/DBDatabase.h"
#include "host/U_Datamodule_Library.h"
#include "integrations/traceability/WSIntegracaoSafeTraceDocumento.h"
#include "oracle/Database.h"
#include "tests/support/DemoFiles.h"
#include "ui/Forms.h"

namespace {

namespace fs = std::filesystem;

// The loops below derive all keys from these two numbers: orders run from 98001 to 98040, and box
// i belongs to order 98001 + i / kCaixas, so there are 40 * 250 = 10000 boxes.
constexpr int kPedidos = 40;
constexpr int kCaixas = 250;
// The INSERT statements in Ambiente spell this load number out as 9800 in their SQL text, so the
// two have to change together.
constexpr int kRomaneio = 9800;

// Holds the database file, its session and the global DataModule_Library for the length of a run.
// Because the data module is a global pointer, two of these must not be alive at once: the second
// would overwrite the first one's module.
struct Ambiente {
  // The process id in the name keeps benchmarks running at the same time off each other's file.
  fs::path file = fs::temp_directory_path() / ("norva-bench-safetrace-" + std::to_string(getpid()) + ".db");
  std::unique_ptr<oracle::Session> session;

  Ambiente() {
    // The interface is set up just when no Application exists yet, so a process that already has
    // one keeps it.
    if (!Application) ui::Initialize();
    // A file left by an earlier process with the same id would already hold these fixed keys and
    // make the inserts collide.
    fs::remove(file);
    session = oracle::OpenSession(file.string(), oracle::OpenOptions{});
    // The demo files come first because the rows added below refer to customer 9710, products 9711
    // and 9712, table 9701 and production order 97011, none of which is inserted here.
    LoadDemoFiles(*session, NORVA_DEMO_DIR);
    session->Execute("INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (9800, 1)");
    for (int p = 0; p < kPedidos; ++p) {
      // One number serves as the key of the order, of its outgoing invoice and of its single item,
      // and as the invoice number too. The box loop relies on this when it computes an item key
      // from an order position.
      const std::string pedido = std::to_string(98001 + p);
      session->Execute("INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE)"
                       " VALUES (" + pedido + ", 1, 9800, 9710)");
      session->Execute("INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO,"
                       " NOTA_SAIDA, CODIGO_CLIENTE) VALUES (" + pedido + ", 9800, " + pedido + ", " + pedido + ", 9710)");
      // Even positions take product 9711 and odd ones 9712; the box loop repeats the same parity
      // test so that a box carries its order item's product.
      session->Execute("INSERT INTO NORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO)"
                       " VALUES (" + pedido + ", " + pedido + ", " + (p % 2 ? "9712" : "9711") + ")");
    }
    // For example i = 250 is the first box of the second order: lot 1000250, item 98001 + 250 /
    // 250 = 98002, and product 9712 because 1 is odd.
    for (int i = 0; i < kPedidos * kCaixas; ++i) {
      const std::string lote = std::to_string(1000000 + i);
      const std::string item = std::to_string(98001 + i / kCaixas);
      session->Execute("INSERT INTO NORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, CODIGO_SIF, ID_TABELA_PCP,"
                       " SEQUENCIAL_PRODUTO, PESO, ID_ORDEM_PRODUCAO, DATA_PRODUCAO, DATA_ABATE, ID_PALETE_EXPEDICAO)"
                       " VALUES (" + lote + ", " + lote + ", '4321', 9701, " + ((i / kCaixas) % 2 ? "9712" : "9711") +
                       ", 18.45, 97011, TO_DATE('12/12/2026 10:00:00', 'DD/MM/YYYY HH24:MI:SS'),"
                       " TO_DATE('10/12/2026', 'DD/MM/YYYY'), 55)");
      // This row ties the box to its order; the lot number doubles as the key of the link.
      session->Execute("INSERT INTO NORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO)"
                       " VALUES (" + lote + ", " + item + ", " + lote + ", 18.45)");
    }
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    // The module gets a raw pointer while the unique_ptr keeps ownership, so the session has to
    // stay alive as long as the handle is set.
    DataModule_Library->Database1->SetHandle(session.get());
  }
  ~Ambiente() {
    // The handle is taken away before the module is freed, and the session closes after that, so
    // the module is never left pointing at a closed session. The files go last, once the
    // connection is gone.
    DataModule_Library->Database1->SetHandle(nullptr);
    DataModule_Library->Free();
    DataModule_Library = nullptr;
    session.reset();
    // The empty suffix is the database itself, the other two are SQLite's write-ahead log and its
    // shared-memory index. Removing a file that isn't there is no error for fs::remove.
    for (const char* sufixo : {"", "-wal", "-shm"}) fs::remove(file.string() + sufixo);
  }
  // Covers both halves of the work, building the document and writing it as XML. Returning the
  // text's length gives the caller a result that depends on the whole output.
  size_t Documento() {
    auto documento = WSIntegracaoSafeTrace::GerarRomaneioSafeTrace(0, kRomaneio);
    return WSIntegracaoSafeTrace::GerarXMLSafeTrace(*documento, "").size();
  }
};

// The same rows in plain tables of a database file of its own, read per order with prepared statements.
class Puro {
 public:
  Puro() {
    fs::remove(file_);
    db_ = bench::OpenPlainSqlite(file_.string());
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    // Slaughter, property and owner columns sit directly in ENTRADA, so an entry is read without a
    // join. The two indexes serve the per-order lookup of boxes and the per-table lookup of
    // entries; without them each lookup would scan its table.
    sqlite3_exec(db_,
                 "CREATE TABLE PEDIDO (ID INTEGER PRIMARY KEY, NOTA INTEGER, CNPJ TEXT);"
                 "CREATE TABLE PRODUTO (ID INTEGER PRIMARY KEY, DESCRICAO TEXT, EAN TEXT);"
                 "CREATE TABLE CAIXA (ID INTEGER PRIMARY KEY, PEDIDO INTEGER, PRODUTO INTEGER, TABELA INTEGER, PESO REAL,"
                 " NUMERO TEXT, PRODUCAO TEXT, ABATE TEXT, SIF TEXT, PALETE INTEGER);"
                 "CREATE INDEX IX_CAIXA_PEDIDO ON CAIXA (PEDIDO);"
                 "CREATE TABLE ENTRADA (ID INTEGER PRIMARY KEY, TABELA INTEGER, ABATE TEXT, LOTE INTEGER, SEQUENCIAL INTEGER,"
                 " SEXO TEXT, BANDA INTEGER, DENTES INTEGER, ACABAMENTO TEXT, PESO REAL, DESOSSA TEXT, QUARTO TEXT,"
                 " FRIGORIFICO TEXT, CNPJ_FRIGORIFICO TEXT, PROPRIEDADE TEXT, DONO TEXT, CPF TEXT, MUNICIPIO TEXT, UF TEXT,"
                 " LATITUDE TEXT, LONGITUDE TEXT, CAR TEXT, NF INTEGER, GTA INTEGER);"
                 "CREATE INDEX IX_ENTRADA_TABELA ON ENTRADA (TABELA);"
                 "INSERT INTO PRODUTO VALUES (9711, 'PICANHA BOVINA RESFRIADA EMBALADA A VACUO', '7891234567895');"
                 "INSERT INTO PRODUTO VALUES (9712, 'CONTRAFILÉ BOVINO RESFRIADO', '7890000097124');"
                 "INSERT INTO ENTRADA VALUES (97011, 9701, '2026-12-10 06:30:00', 12, 101, 'M', 1, 4, 'MEDIANA', 128.4,"
                 " '2026-12-12 08:00:00', 'TRASEIRO', 'TRANSPORTES SERRA AZUL LTDA', '44555666000181', 'FAZENDA SANTA LUZIA',"
                 " 'JOÃO CARLOS DA SILVA', '12345678909', 'PONTA GROSSA', 'PR', '-25.0945', '-50.1633', 'PR-4119905-A1B2C3D4',"
                 " 1502, 880012);"
                 "INSERT INTO ENTRADA VALUES (97012, 9701, '2026-12-10 06:30:00', 12, 102, 'F', 2, 0, 'UNIFORME', 109.5,"
                 " '2026-12-12 09:15:00', 'TRASEIRO', 'TRANSPORTES SERRA AZUL LTDA', '44555666000181', 'FAZENDA SANTA LUZIA',"
                 " 'JOÃO CARLOS DA SILVA', '12345678909', 'PONTA GROSSA', 'PR', '-25.0945', '-50.1633', 'PR-4119905-A1B2C3D4',"
                 " 1502, 880012);",
                 nullptr, nullptr, nullptr);
    // One transaction spans the 10040 inserts that follow; otherwise SQLite would commit each one
    // separately.
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (int p = 0; p < kPedidos; ++p)
      sqlite3_exec(db_, ("INSERT INTO PEDIDO VALUES (" + std::to_string(98001 + p) + ", " + std::to_string(98001 + p) +
                         ", '33444555000181')").c_str(),
                   nullptr, nullptr, nullptr);
    // Keys, product parity and weight follow the same formulas as the boxes in Ambiente, which
    // keeps the two data sets comparable.
    for (int i = 0; i < kPedidos * kCaixas; ++i)
      sqlite3_exec(db_, ("INSERT INTO CAIXA VALUES (" + std::to_string(1000000 + i) + ", " + std::to_string(98001 + i / kCaixas) +
                         ", " + ((i / kCaixas) % 2 ? "9712" : "9711") + ", 9701, 18.45, '" + std::to_string(1000000 + i) +
                         "', '2026-12-12 10:00:00', '2026-12-10', '4321', 55)").c_str(),
                   nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "SELECT ID FROM PEDIDO ORDER BY ID", -1, &pedidos_, nullptr);
    // Le reads TABELA by its position, column 1, so the order of the first columns matters.
    sqlite3_prepare_v2(db_,
                       "SELECT C.ID, C.TABELA, C.PESO, C.NUMERO, C.PRODUCAO, C.ABATE, C.SIF, C.PALETE, P.DESCRICAO, P.EAN,"
                       " O.NOTA, O.CNPJ FROM CAIXA C JOIN PRODUTO P ON P.ID = C.PRODUTO JOIN PEDIDO O ON O.ID = C.PEDIDO"
                       " WHERE C.PEDIDO = ? ORDER BY C.ID",
                       -1, &caixas_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT * FROM ENTRADA WHERE TABELA = ? ORDER BY ID", -1, &entradas_, nullptr);
  }
  // Statements are finalized before the close, since sqlite3_close refuses a connection that still
  // has open ones.
  ~Puro() {
    for (sqlite3_stmt* s : {pedidos_, caixas_, entradas_}) sqlite3_finalize(s);
    sqlite3_close(db_);
    for (const char* sufixo : {"", "-wal", "-shm"}) fs::remove(file_.string() + sufixo);
  }
  // Every column of every row read as text, its bytes counted.
  size_t Le() {
    size_t bytes = 0;
    sqlite3_reset(pedidos_);
    while (sqlite3_step(pedidos_) == SQLITE_ROW) {
      const int pedido = sqlite3_column_int(pedidos_, 0);
      // A statement that has been stepped must be reset before it accepts a new binding.
      sqlite3_reset(caixas_);
      sqlite3_bind_int(caixas_, 1, pedido);
      int tabela = 0;
      while (sqlite3_step(caixas_) == SQLITE_ROW) {
        bytes += Linha(caixas_);
        // The last box's table wins, which is enough as all boxes here carry 9701. An order
        // without boxes would leave 0 and match no entry.
        tabela = sqlite3_column_int(caixas_, 1);
      }
      // Entries are read once per order and not per box, so a pass covers 40 * (250 + 2) = 10080
      // box and entry rows.
      sqlite3_reset(entradas_);
      sqlite3_bind_int(entradas_, 1, tabela);
      while (sqlite3_step(entradas_) == SQLITE_ROW) bytes += Linha(entradas_);
    }
    return bytes;
  }

 private:
  // Asking for text makes SQLite convert the numeric columns as well. A NULL column yields a null
  // pointer and adds nothing.
  static size_t Linha(sqlite3_stmt* s) {
    size_t bytes = 0;
    for (int c = 0; c < sqlite3_column_count(s); ++c)
      if (const unsigned char* t = sqlite3_column_text(s, c)) bytes += std::char_traits<char>::length(reinterpret_cast<const char*>(t));
    return bytes;
  }
  fs::path file_ = fs::temp_directory_path() / ("norva-bench-safetrace-puro-" + std::to_string(getpid()) + ".db");
  sqlite3* db_ = nullptr;
  sqlite3_stmt *pedidos_ = nullptr, *caixas_ = nullptr, *entradas_ = nullptr;
};

void BM_DocumentoSafeTrace40x250(benchmark::State& state) {
  Ambiente ambiente;
  Puro puro;
  // An untimed trial document is checked first: 40 orders, each with 250 boxes and the 2 entries
  // of table 9701. The loop stops at the first order that falls short, so an incomplete document
  // is never timed.
  auto documento = WSIntegracaoSafeTrace::GerarRomaneioSafeTrace(0, kRomaneio);
  bool completo = documento->pedidos().size() == kPedidos;
  for (size_t p = 0; completo && p < documento->pedidos().size(); ++p)
    completo = documento->pedidos()[p]->caixas().size() == kCaixas && documento->pedidos()[p]->entradas().size() == 2;
  if (!completo) {
    // SkipWithError only marks the run as failed; the return is what keeps the measurement from
    // starting.
    state.SkipWithError("the load's document does not hold every order, box and entry");
    return;
  }
  // The position of the two callables sets the index used below: 0 is the document, 1 the plain
  // read.
  const auto totais = bench::InterleaveWith(state, bench::NothingBetween{}, [&] { return ambiente.Documento(); },
                                            [&] { return puro.Le(); });
  state.counters["documento_ms"] = totais.Ms(0);
  state.counters["sqlite_ms"] = totais.Ms(1);
  state.counters["x_sqlite"] = totais.Ratio(0, 1);
}
// The fixed count replaces the library's own search for a number of iterations.
BENCHMARK(BM_DocumentoSafeTrace40x250)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
