// The Trafegus trip document of a load with 300 deliveries (each its own customer, every tenth
// with an authorised CT-e over its invoice), built by the monitoring screen from its datasets,
// against a plain SQLite read of the same rows from the same database file in the same run (the
// trip, vehicle, driver and origin rows, the deliveries, each delivery's CT-e and each CT-e's
// invoices, prepared statements); "x_sqlite" is the document's time over the plain read's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/PlainSqlite.h"
#include "bench/support/Interleave.h"
#include "db/DBDatabase.h"
#include "host/U_Datamodule_Library.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "oracle/Database.h"
#include "tests/support/DemoFiles.h"
#include "ui/Forms.h"

namespace {

namespace fs = std::filesystem;

// Besides driving the insert loop, this count is what the benchmark checks the finished document
// against.
constexpr int kEntregas = 300;
// The keys run from 700001 to 700300. They need six digits because the inserts cut the last three
// off with substr(3) to vary tax numbers and coordinates.
constexpr int kPrimeiro = 700001;

// Owns the database file, the session, the global data module and the monitoring screen, all ready
// for use once the constructor ends. Puro later opens the same file, so this object must be built
// first and outlive it.
struct Ambiente {
  fs::path file = fs::temp_directory_path() / ("norva-bench-trafegus-" + std::to_string(getpid()) + ".db");
  std::unique_ptr<oracle::Session> session;
  // A plain pointer that the destructor releases through Free.
  TF_IntegracaoMonitoramentoViagens* tela = nullptr;

  Ambiente() {
    ui::Initialize();
    fs::remove(file);
    session = oracle::OpenSession(file.string());
    LoadDemoFiles(*session, NORVA_DEMO_DIR);
    // Company 99 is also the one written into the rows below and set on the screen.
    session->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(99); END;");
    // load 9901 with 300 orders of 300 customers instead of its two
    session->Execute("DELETE FROM NORVA_FIS.CTE_VIAGEM_PEDIDO WHERE ID_CTE_VIAGEM = 9851");
    // Rows that refer to others go first: CT-e links, then invoices, then orders. Demo deliveries
    // left on load 9901 would upset the count of locations checked before timing.
    session->Execute("DELETE FROM NORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_ROMANEIO = 9901");
    session->Execute("DELETE FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = 9901");
    session->Execute("BEGIN NULL; END;");
    for (int i = 0; i < kEntregas; ++i) {
      // The same number becomes the key of the customer, order, fiscal note, outgoing invoice and,
      // for every tenth delivery, the CT-e, so related rows join on equal values. For i = 0 it is
      // 700001, whose substr(3) is 001, giving latitude -25.4001 and longitude -49.2001.
      const std::string n = std::to_string(kPrimeiro + i);
      session->Execute("INSERT INTO NORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTASIA, CGC, ENDERECO, NUMERO,"
                       " BAIRRO, CEP, CIDADE, UF, ID_CIDADE, LATITUDE, LONGITUDE) VALUES (" + n +
                       ", 'CLIENTE " + n + " LTDA', 'MERCADO SÃO JOÃO " + n + "', '12.345." + n.substr(3) +
                       "/0001-81', 'RUA DAS ARAUCÁRIAS NÚMERO " + n + "', '" + std::to_string(10 + i) +
                       "', 'CENTRO', '80010-010', 'CURITIBA', 'PR', 1, -25.4" + n.substr(3) + ", -49.2" + n.substr(3) + ")");
      // The loading position runs from 1 to 300, and the plain read sorts its deliveries by it.
      session->Execute("INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO,"
                       " SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO) VALUES (" + n + ", 99, " + n + ", 'F', 9901, " +
                       std::to_string(i + 1) + ")");
      // The fiscal note is inserted ahead of the outgoing invoice, which refers to it through
      // ID_NOTA_FISCAL.
      session->Execute("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO,"
                       " VALOR_TOTAL) VALUES (" + n + ", 99, " + n + ", '1', 'A', 1000.5)");
      session->Execute("INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO,"
                       " SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, VALOR_TOTAL, UF, UF_DEST) VALUES (" + n + ", " +
                       n + ", 9901, " + n + ", 99, " + n + ", 1000.5, 'PR', 'PR')");
      // True for i = 0, 10, up to 290, which makes 30 CT-es, numbered 700001, 700011 and so on to
      // 700291.
      if (i % 10 == 0) {
        session->Execute("INSERT INTO NORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, SITUACAO, SERIE, NUMERO_DOCUMENTO,"
                         " VALOR_PRESTACAO_SERVICO_TOTAL) VALUES (" + n + ", 99, 'A', 1, " + n + ", 150.25)");
        // Joins the CT-e to its invoice and order under trip 9851, the trip whose demo links were
        // deleted above. Both CT-e queries of Puro go through this table.
        session->Execute("INSERT INTO NORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE,"
                         " SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (" + n + ", 9851, " + n + ", " + n + ", " + n + ")");
      }
    }
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(session.get());
    tela = TCustomForm::Create<TF_IntegracaoMonitoramentoViagens>(nullptr);
    // Company and load are set before FormShow is called by hand, so its handler runs with them
    // already in place.
    tela->vCodigoEmpresa = 99;
    tela->vSequencialRomaneio = 9901;
    tela->FormShow(nullptr);
  }
  // Teardown runs against the order of construction: the screen, then the module that holds the
  // raw session pointer, then the session, and the files once nothing has them open.
  ~Ambiente() {
    tela->Free();
    DataModule_Library->Free();
    DataModule_Library = nullptr;
    session.reset();
    for (const char* sufixo : {"", "-wal", "-shm"}) fs::remove(file.string() + sufixo);
  }
};

// The same rows through the SQLite C interface on the module's database file.
class Puro {
 public:
  // The read-only flag means this connection can't alter the rows the screen works from.
  explicit Puro(const fs::path& file) {
    db_ = bench::OpenPlainSqlite(file.string(), SQLITE_OPEN_READONLY);
    // Each statement is also stored in stmts_, which the destructor walks to finalize them. The
    // named pointers are just for use in Le, so a new query made through this helper needs no
    // cleanup of its own.
    auto prepara = [this](const std::string& sql) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
      stmts_.push_back(s);
      return s;
    };
    // The quotes make schema and table a single identifier with a dot in its name; unquoted,
    // SQLite would look for an attached database called NORVA_VEN. The inner joins drop the trip
    // row if its carrier, vehicle, driver or company is absent. The subquery totals the load's
    // invoices, here 300 * 1000.5 = 300150.
    viagem_ = prepara(
        "SELECT R.SEQUENCIAL_ROMANEIO, PA.CODIGO_PGR_PADRAO, ET.CPF_CNPJ, ET.NOME, R.POLYLINE_ROTEIRIZADOR,"
        " (SELECT SUM(X.VALOR_TOTAL) FROM \"NORVA_MAT.NOTA_SAIDA\" X WHERE X.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO),"
        " E.NUMERO_PLACA PLACA, EM.CPF_CNPJ, EMP.NOME_FANTASIA, EMP.ENDERECO, EMP.CEP, EMP.NUMERO, EMP.BAIRRO, EMP.CIDADE, EMP.UF"
        " FROM \"NORVA_VEN.ROMANEIO\" R JOIN \"NORVA_VEN.ENTIDADE\" ET ON ET.ID_ENTIDADE = R.SEQUENCIAL_TRANSPORTADORA"
        " JOIN \"NORVA_VEN.PARAMETROS\" PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
        " JOIN \"NORVA_FRO.EQUIPAMENTO\" E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO"
        " JOIN \"NORVA_RH.FUNCIONARIO\" F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA"
        " JOIN \"NORVA_VEN.ENTIDADE\" EM ON EM.ID_ENTIDADE = F.ID_ENTIDADE"
        " JOIN \"NORVA_FIS.EMPRESA\" EMP ON EMP.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
        " WHERE R.SEQUENCIAL_ROMANEIO = 9901");
    // A delivery place's address takes precedence over the customer's. The orders inserted above
    // name no such place, so the LEFT JOIN keeps them and COALESCE falls back to the customer. Le
    // takes the customer code from column 0.
    entregas_ = prepara(
        "SELECT C.CODIGO_CLIENTE, C.NOME_FANTASIA, COALESCE(L.ENDERECO, C.ENDERECO), COALESCE(L.NUMERO, C.NUMERO),"
        " COALESCE(L.CIDADE, C.CIDADE), COALESCE(L.BAIRRO, C.BAIRRO), COALESCE(L.UF, C.UF), COALESCE(L.CEP, C.CEP),"
        " COALESCE(L.LATITUDE, C.LATITUDE), COALESCE(L.LONGITUDE, C.LONGITUDE), C.CGC, CI.CODIGO_MUNICIPIO_IBGE"
        " FROM \"NORVA_VEN.PEDIDO\" P JOIN \"NORVA_FIN.CLIENTE\" C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
        " LEFT JOIN \"NORVA_FIN.LOCAL_ENTREGA\" L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA"
        " LEFT JOIN \"NORVA_FIN.CIDADE\" CI ON CI.ID_CIDADE = C.ID_CIDADE"
        " WHERE P.SEQUENCIAL_ROMANEIO = 9901 ORDER BY P.ORDEM_CARREGAMENTO");
    // Looks up authorised CT-es by customer, which finds one for every tenth delivery and none for
    // the others. ID_CTE has to stay at column 2, where Le reads it.
    ctes_ = prepara(
        "SELECT CT.NUMERO_DOCUMENTO, CT.VALOR_PRESTACAO_SERVICO_TOTAL, CT.ID_CTE FROM \"NORVA_FIS.CTE\" CT"
        " JOIN \"NORVA_FIS.CTE_VIAGEM_PEDIDO\" VP ON VP.ID_CTE = CT.ID_CTE"
        " JOIN \"NORVA_MAT.NOTA_SAIDA\" S ON S.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA"
        " WHERE CT.SITUACAO = 'A' AND S.SEQUENCIAL_ROMANEIO = 9901 AND S.CODIGO_CLIENTE = ?");
    // Goes from a CT-e over the link table to its invoices and their fiscal notes, one row per
    // CT-e with this data.
    notas_ = prepara(
        "SELECT NF.NUMERO_DOCUMENTO, S.SEQUENCIAL_PEDIDO, NF.VALOR_TOTAL FROM \"NORVA_MAT.NOTA_SAIDA\" S"
        " JOIN \"NORVA_FIS.CTE_VIAGEM_PEDIDO\" VP ON VP.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA"
        " JOIN \"NORVA_NFE.NOTA_FISCAL\" NF ON NF.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL WHERE VP.ID_CTE = ?");
  }
  // The file itself is left alone, as Ambiente removes it.
  ~Puro() {
    for (sqlite3_stmt* s : stmts_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  // Every column of every row read as text; the number of bytes read.
  size_t Le() {
    size_t bytes = 0;
    bytes += Linhas(viagem_);
    // The three nested levels use separate statements, so resetting an inner one doesn't disturb
    // the row its outer loop stands on. A pass reads 300 deliveries, 30 CT-es and 30 invoices
    // besides the trip row.
    sqlite3_reset(entregas_);
    while (sqlite3_step(entregas_) == SQLITE_ROW) {
      bytes += Colunas(entregas_);
      sqlite3_reset(ctes_);
      sqlite3_bind_int64(ctes_, 1, sqlite3_column_int64(entregas_, 0));
      while (sqlite3_step(ctes_) == SQLITE_ROW) {
        bytes += Colunas(ctes_);
        sqlite3_reset(notas_);
        sqlite3_bind_int64(notas_, 1, sqlite3_column_int64(ctes_, 2));
        bytes += Linhas(notas_);
      }
    }
    return bytes;
  }

 private:
  static size_t Colunas(sqlite3_stmt* s) {
    size_t bytes = 0;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const unsigned char* t = sqlite3_column_text(s, i);
      // SQLite hands back a null pointer for a NULL column, and that counts as zero bytes.
      bytes += t ? std::char_traits<char>::length(reinterpret_cast<const char*>(t)) : 0;
    }
    return bytes;
  }
  static size_t Linhas(sqlite3_stmt* s) {
    // Resetting here keeps the parameter bound just before by Le, because sqlite3_reset rewinds a
    // statement without clearing its bindings.
    sqlite3_reset(s);
    size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW) bytes += Colunas(s);
    return bytes;
  }
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> stmts_;
  sqlite3_stmt *viagem_ = nullptr, *entregas_ = nullptr, *ctes_ = nullptr, *notas_ = nullptr;
};

void BM_DocumentoViagemTrafegus300Entregas(benchmark::State& state) {
  // Declared ahead of puro so that it is destroyed after it: the plain connection closes before
  // the file is deleted.
  Ambiente ambiente;
  Puro puro(ambiente.file);
  const std::string documento = ambiente.tela->DocumentoViagemTrafegus();
  // Counts locations by how often their description key occurs in the text. Searching on from p +
  // 1 moves past the match just found, and a full document gives 300 + 2 = 302.
  const size_t locais = [&] {
    size_t n = 0;
    for (size_t p = documento.find("\"vloc_descricao\""); p != std::string::npos; p = documento.find("\"vloc_descricao\"", p + 1))
      ++n;
    return n;
  }();
  // the origin, every delivery and the destination
  if (locais != kEntregas + 2 || puro.Le() == 0) {
    // The message carries the count found, which shows how many locations were missing or extra.
    state.SkipWithError(("the document does not carry every delivery: " + std::to_string(locais)).c_str());
    return;
  }
  // Each timed call has the already opened screen build the document again; creating the screen
  // and loading the rows stay outside the measurement. The callables' order fixes indexes 0 and 1
  // for the counters.
  const auto totais = bench::InterleaveWith(
      state, bench::NothingBetween{}, [&] { return ambiente.tela->DocumentoViagemTrafegus().size(); },
      [&] { return puro.Le(); });
  state.counters["documento_ms"] = totais.Ms(0);
  state.counters["sqlite_ms"] = totais.Ms(1);
  state.counters["x_sqlite"] = totais.Ratio(0, 1);
}
BENCHMARK(BM_DocumentoViagemTrafegus300Entregas)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
