// The trip document of a load of 40 deliveries x 3 invoices x 30 items: MontarViagem on the embedded
// database and the request envelope the binding writes, against a plain SQLite read of the same
// rows (the same four query shapes, prepared once, one execution per delivery and per invoice) and
// pugixml writing the same elements, in the same run; "x_puro" is the trip's time over the plain one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "bench/support/PlainSqlite.h"
#include "WSIntegracaoRavex.h"
#include "bench/support/Interleave.h"
#include "host/U_Datamodule_Library.h"
#include "integrations/monitoring/U_IntegracaoMonitoramento.h"
#include "oracle/Database.h"
#include "soap/HTTPRIO.h"
#include "tests/support/DemoFiles.h"
#include "ui/Forms.h"

namespace {

namespace fs = std::filesystem;

// The sizes give 40 x 3 = 120 invoices and 120 x 30 = 3600 items. The keys built in Linhas depend
// on them: an order key leaves one digit for the invoice and an item key two digits for the item,
// so kNotas must stay below 10 and kItens below 100 or keys collide.
constexpr int kEntregas = 40;
constexpr int kNotas = 3;
constexpr int kItens = 30;
// Key of the one load that both sides read. It is bound to the plain queries and passed to
// MontarViagem, so the rows of Linhas must carry the same value.
constexpr int kRomaneio = 95000;

// The rows of the load, for the module's database (Oracle SQL) and for the plain one.
std::vector<std::string> Linhas(bool oracle) {
  // Collects 30 products, 40 clients, 120 orders, 120 invoices and two sets of 3600 items, 7510
  // statements in all. Unit 990 and representative 990 are referred to but not inserted here; the
  // plain database adds its own.
  std::vector<std::string> sql;
  // The plain database keeps the delivery date in a TEXT column, so it takes an ISO string where
  // the module's database takes a TO_DATE call. Both stand for the same moment.
  const std::string data = oracle ? "TO_DATE('21/12/2026 08:00', 'DD/MM/YYYY HH24:MI')" : "'2026-12-21 08:00:00'";
  // The plain tables have no schema, so the prefixes are empty there and one statement text serves
  // both databases.
  const std::string ns = oracle ? "NORVA_VEN." : "", fin = oracle ? "NORVA_FIN." : "", mat = oracle ? "NORVA_MAT." : "";
  for (int p = 1; p <= kItens; ++p)
    sql.push_back("INSERT INTO " + ns + "PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA) VALUES (" +
                  std::to_string(95000 + p) + ", '" + std::to_string(95000 + p) + "', 'PRODUTO " + std::to_string(p) +
                  "', 990)");
  // The delivery number e is also the loading order, by which the deliveries are sorted later.
  for (int e = 1; e <= kEntregas; ++e) {
    const int cliente = 95000 + e;
    // The base for CGC has 14 digits, more than a 32-bit integer holds, hence the LL suffix;
    // delivery 1 gives 10000000000001.
    sql.push_back("INSERT INTO " + fin + "CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, LATITUDE, LONGITUDE) VALUES (" +
                  std::to_string(cliente) + ", 'CLIENTE " + std::to_string(e) + "', '" + std::to_string(10000000000000LL + e) +
                  "', 'RUA " + std::to_string(e) + "', '" + std::to_string(e) + "', 'BAIRRO', 'CIDADE', -23.5, -51.1)");
    for (int n = 1; n <= kNotas; ++n) {
      // Delivery 1, invoice 1 gives 950011 and delivery 40, invoice 3 gives 950403. The same
      // number serves as the order key, the invoice key and the printed invoice number.
      const int pedido = 950000 + e * 10 + n;
      // SEQUENCIAL_LOCAL_ENTREGA is left out and so is NULL, which makes the plain queries take
      // the address and the grouping from the client instead of a delivery place.
      sql.push_back("INSERT INTO " + ns + "PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO, CODIGO_REPRESENTANTE, DATA_ENTREGA) VALUES (" +
                    std::to_string(pedido) + ", 9, " + std::to_string(cliente) + ", " + std::to_string(kRomaneio) + ", " +
                    std::to_string(e) + ", 990, " + data + ")");
      // The plain queries keep only invoices with SITUACAO 'I'; another value here would leave
      // their delivery and invoice lists empty.
      sql.push_back("INSERT INTO " + mat + "NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, CODIGO_CLIENTE, VALOR_TOTAL, PESO_BRUTO, PESO_LIQUIDO, SITUACAO, OBSERVACOES_CORPO) VALUES (" +
                    std::to_string(pedido) + ", " + std::to_string(kRomaneio) + ", " + std::to_string(pedido) + ", " +
                    std::to_string(pedido) + ", '1', 9, " + std::to_string(cliente) + ", 1234.56, 510.25, 500.25, 'I', 'OBS')");
      for (int i = 1; i <= kItens; ++i) {
        // Order 950011 with item 1 gives 95001101. The invoice item and the order item below share
        // this id, each in its own table.
        const std::string id = std::to_string(pedido * 100 + i);
        sql.push_back("INSERT INTO " + ns + "ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO, PESO) VALUES (" +
                      id + ", " + std::to_string(pedido) + ", " + std::to_string(95000 + i) + ", 10, 12.5, 20)");
        // Mode 'B' makes the plain item query take QUANTIDADE_PESO_BRUTO as it stands, so the
        // gross weight comes out as 21 and the packaging sum in the other branch is not used.
        sql.push_back("INSERT INTO " + ns + "ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, MODO_EMBARQUE, QUANTIDADE_PESO, QUANTIDADE_PESO_BRUTO, QUANTIDADE_FATURAR) VALUES (" +
                      id + ", " + std::to_string(pedido) + ", " + std::to_string(95000 + i) + ", 'B', 20, 21, 10)");
      }
    }
  }
  return sql;
}

// The module's side of the comparison: a database file of its own, filled before timing, and the
// global data module attached to it. One instance at a time, since it sets and clears
// DataModule_Library.
struct Ambiente {
  // The process id in the name keeps two runs at the same time from sharing a file.
  fs::path file = fs::temp_directory_path() / ("norva-bench-viagem-" + std::to_string(getpid()) + ".db");
  std::unique_ptr<oracle::Session> session;

  Ambiente() {
    ui::Initialize();
    // A file left by an earlier process with the same id would already hold these rows, and the
    // inserts would meet their own keys again.
    fs::remove(file);
    session = oracle::OpenSession(file.string());
    LoadDemoFiles(*session, NORVA_DEMO_DIR);
    session->Execute("INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, PLACA_VEICULO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, "
                     "CODIGO_MOTORISTA, POSSUI_ROMANEIO_TRANSBORDO, SEQUENCIAL_REGIAO_VENDA, ID_PESAGEM) VALUES (" +
                     std::to_string(kRomaneio) + ", 'BEN9C01', 9, 991, 9951, 0, 990, 990)");
    for (const std::string& s : Linhas(true)) session->Execute(s);
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    // The data module gets a raw pointer while the unique_ptr here keeps ownership, so the session
    // has to outlive the module.
    DataModule_Library->Database1->SetHandle(session.get());
    WSIntegracaoRavex::Initialization();
  }
  // Takes things down in the reverse order: first the data module that holds the session's handle,
  // then the session, and the files last, when nothing has them open. The global pointer is
  // cleared so that it does not dangle.
  ~Ambiente() {
    DataModule_Library->Free();
    DataModule_Library = nullptr;
    session.reset();
    for (const char* sufixo : {"", "-wal", "-shm"}) fs::remove(file.string() + sufixo);
  }
  // One round of the measured work: fills the trip object from the database, then builds the
  // request envelope from it and returns its size. MontarViagem is given no connection, only the
  // load's key, so the constructor's set-up must have run.
  std::size_t Viagem() {
    WSIntegracaoRavex::Viagem viagem;
    MontarViagem(viagem, kRomaneio);
    std::string login = "bench", senha = "senha";
    // The parameters hold addresses of the locals above, not their values, so viagem, login and
    // senha must stay alive until BuildRequest returns.
    std::vector<soap::TParam> params{
        {"Login", soap::TKind::String, nullptr, soap::TParamDir::In, &login},
        {"Senha", soap::TKind::String, nullptr, soap::TParamDir::In, &senha},
        {"Viagem", soap::TKind::Object, &WSIntegracaoRavex::Viagem::TypeInfo_, soap::TParamDir::In, &viagem}};
    // Being static, the port is looked up on the first call only and later rounds reuse the
    // pointer, so the search does not weigh on each of them.
    static const soap::TInterfaceEntry* porta =
        soap::InvRegistry().Find(WSIntegracaoRavex::SiviraFullWebServiceSoap::Info());
    return soap::THTTPRIO::BuildRequest(*porta, "ImportarViagem", params).size();
  }
};

// The same rows and query shapes through the SQLite C interface, the same elements with pugixml.
class Puro {
 public:
  // Creates the schema, loads the rows and prepares the three statements, so that a timed round
  // only binds, steps and writes.
  Puro() {
    fs::remove(file_);
    db_ = bench::OpenPlainSqlite(file_.string());
    // The delivery place, packaging and lot tables get no rows: they are there so that the joins
    // have the same shape, and each LEFT JOIN to them yields NULLs. The indexes cover the columns
    // by which orders, invoices, items and lots are looked up.
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                      "CREATE TABLE PRODUTO (SEQUENCIAL_PRODUTO INTEGER PRIMARY KEY, CODIGO_PRODUTO TEXT, DESCRICAO TEXT, CODIGO_UNIDADE_MEDIDA INTEGER, ID_EMBALAGEM INTEGER, TIPO_CLASSIFICACAO TEXT, EMBALAGEM_INDIVIDUAL REAL, EMBALAGEM_COLETIVA REAL, QUANTIDADE_EMBALAGEM REAL, TARA_PRODUCAO REAL);"
                      "CREATE TABLE UNIDADE (CODIGO INTEGER PRIMARY KEY, DESCRICAO TEXT); INSERT INTO UNIDADE VALUES (990, 'CX');"
                      "CREATE TABLE CLIENTE (CODIGO_CLIENTE INTEGER PRIMARY KEY, RAZAO_SOCIAL TEXT, CGC TEXT, ENDERECO TEXT, NUMERO TEXT, BAIRRO TEXT, CIDADE TEXT, LATITUDE REAL, LONGITUDE REAL);"
                      "CREATE TABLE PEDIDO (SEQUENCIAL_PEDIDO INTEGER PRIMARY KEY, CODIGO_EMPRESA INTEGER, CODIGO_CLIENTE INTEGER, SEQUENCIAL_ROMANEIO INTEGER, ORDEM_CARREGAMENTO INTEGER, CODIGO_REPRESENTANTE INTEGER, DATA_ENTREGA TEXT, SEQUENCIAL_LOCAL_ENTREGA INTEGER);"
                      "CREATE INDEX IX_PEDIDO_ROMANEIO ON PEDIDO (SEQUENCIAL_ROMANEIO);"
                      "CREATE TABLE NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA INTEGER PRIMARY KEY, SEQUENCIAL_ROMANEIO INTEGER, SEQUENCIAL_PEDIDO INTEGER, NOTA_SAIDA INTEGER, SERIE TEXT, CODIGO_EMPRESA INTEGER, CODIGO_CLIENTE INTEGER, VALOR_TOTAL REAL, PESO_BRUTO REAL, PESO_LIQUIDO REAL, SITUACAO TEXT, OBSERVACOES_CORPO TEXT);"
                      "CREATE INDEX IX_NOTA_ROMANEIO ON NOTA_SAIDA (SEQUENCIAL_ROMANEIO);"
                      "CREATE TABLE ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO INTEGER PRIMARY KEY, SEQUENCIAL_NOTA_SAIDA INTEGER, SEQUENCIAL_PRODUTO INTEGER, QUANTIDADE REAL, VALOR_UNITARIO REAL, PESO REAL);"
                      "CREATE INDEX IX_ITEM_NOTA ON ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA);"
                      "CREATE TABLE ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO INTEGER PRIMARY KEY, SEQUENCIAL_PEDIDO INTEGER, SEQUENCIAL_PRODUTO INTEGER, MODO_EMBARQUE TEXT, QUANTIDADE_PESO REAL, QUANTIDADE_PESO_BRUTO REAL, QUANTIDADE_FATURAR REAL);"
                      "CREATE INDEX IX_ITEM_PEDIDO ON ITEM_PEDIDO (SEQUENCIAL_PEDIDO);"
                      "CREATE TABLE LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA INTEGER PRIMARY KEY, CODIGO_LOCAL TEXT, ENDERECO TEXT, NUMERO TEXT, BAIRRO TEXT, CIDADE TEXT, LATITUDE REAL, LONGITUDE REAL);"
                      "CREATE TABLE REPRESENTANTE (CODIGO_REPRESENTANTE INTEGER PRIMARY KEY, RAZAO_SOCIAL TEXT, FONE TEXT, E_MAIL TEXT);"
                      "INSERT INTO REPRESENTANTE VALUES (990, 'ANA PAULA REPRESENTAÇÕES', '(43) 3322-1100', 'ana@representacoes.com.br');"
                      "CREATE TABLE EMBALAGEM (ID_EMBALAGEM INTEGER PRIMARY KEY, PESO REAL);"
                      "CREATE TABLE ITEM_PEDIDO_LOTE (ID INTEGER PRIMARY KEY, SEQUENCIAL_ITEM_PEDIDO INTEGER, ID_LOTE INTEGER, PESO REAL);"
                      "CREATE INDEX IX_LOTE_ITEM ON ITEM_PEDIDO_LOTE (SEQUENCIAL_ITEM_PEDIDO);"
                      "CREATE TABLE LOTE_ENTRADA (ID_LOTE_ENTRADA INTEGER PRIMARY KEY, QUANTIDADE REAL, TARA_TOTAL REAL, DATA_PRODUCAO TEXT, DATA_VALIDADE TEXT);",
                 nullptr, nullptr, nullptr);
    // One transaction around the 7510 inserts; outside it SQLite would commit after each
    // statement, and the set-up would take far longer.
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const std::string& s : Linhas(false)) sqlite3_exec(db_, s.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
// Picks a column from the client when the order has no delivery place, and from the place
// otherwise. The argument is a string literal that the compiler joins to its neighbours:
// LOCAL("CIDADE") becomes CASE WHEN ... THEN CL.CIDADE ELSE LE.CIDADE END.
#define LOCAL(c) "CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL." c " ELSE LE." c " END"
    // One row per delivery: the three invoices of a client fall into one group and MAX reduces
    // their equal values to one. The 'C' before the client's code keeps it from matching a place
    // with the same number. ORDER BY 1 is the loading order. Columns are read by position
    // (kColunaEntrega, and 8 and 9 for the next query), so a new one belongs at the end.
    sqlite3_prepare_v2(db_, "SELECT MAX(PD.ORDEM_CARREGAMENTO), MAX(CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.CGC ELSE LE.CODIGO_LOCAL END),"
                            " MAX(CL.RAZAO_SOCIAL), MAX(IFNULL(" LOCAL("LATITUDE") ", 0)), MAX(IFNULL(" LOCAL("LONGITUDE") ", 0)),"
                            " MAX(" LOCAL("ENDERECO") " || ' ' || " LOCAL("NUMERO") "), MAX(" LOCAL("BAIRRO") "), MAX(" LOCAL("CIDADE") "),"
                            " MAX(PD.CODIGO_CLIENTE), MAX(IFNULL(PD.SEQUENCIAL_LOCAL_ENTREGA, 0)), MAX(PD.DATA_ENTREGA)"
                            " FROM NOTA_SAIDA NS JOIN PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
                            " JOIN CLIENTE CL ON CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE"
                            " LEFT JOIN LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = PD.SEQUENCIAL_LOCAL_ENTREGA"
                            " WHERE NS.SITUACAO = 'I' AND PD.SEQUENCIAL_ROMANEIO = ?"
                            " GROUP BY CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN 'C' || PD.CODIGO_CLIENTE"
                            " ELSE PD.SEQUENCIAL_LOCAL_ENTREGA END ORDER BY 1",
                       -1, &entregas_, nullptr);
#undef LOCAL
    // The bare ? is parameter 1, the load; ?2 is the delivery place and ?3 the client. A place of
    // 0 means none, and then the client decides: for delivery 1 the values 95000, 0 and 95001
    // select invoices 950011 to 950013.
    sqlite3_prepare_v2(db_, "SELECT PD.ORDEM_CARREGAMENTO, NS.NOTA_SAIDA, NS.SERIE, CL.RAZAO_SOCIAL, NS.PESO_BRUTO, NS.PESO_LIQUIDO,"
                            " NS.VALOR_TOTAL, NS.OBSERVACOES_CORPO, PD.CODIGO_REPRESENTANTE, RP.RAZAO_SOCIAL, RP.FONE, RP.E_MAIL,"
                            " NS.SEQUENCIAL_NOTA_SAIDA, NS.SEQUENCIAL_PEDIDO, PD.DATA_ENTREGA"
                            " FROM NOTA_SAIDA NS JOIN PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
                            " JOIN CLIENTE CL ON CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE"
                            " LEFT JOIN REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = PD.CODIGO_REPRESENTANTE"
                            " WHERE NS.SITUACAO = 'I' AND NS.SEQUENCIAL_ROMANEIO = ?"
                            " AND (IFNULL(PD.SEQUENCIAL_LOCAL_ENTREGA, -1) = ?2"
                            " OR (?2 = 0 AND PD.CODIGO_CLIENTE = ?3 AND IFNULL(PD.SEQUENCIAL_LOCAL_ENTREGA, 0) = 0))"
                            " ORDER BY NS.SEQUENCIAL_NOTA_SAIDA",
                       -1, &notas_, nullptr);
    // The subquery sums the order's items and lots by product, so the join adds at most one row to
    // an invoice item and cannot multiply it. Its parameter comes first in the text: 1 is the
    // order and 2 the invoice. Without lots the dates are NULL and the lot weight is 0.
    sqlite3_prepare_v2(db_, "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO, I.QUANTIDADE, I.VALOR_UNITARIO, I.PESO,"
                            " L.DATA_PRODUCAO, L.DATA_VALIDADE, L.PESO_LOTE, L.BRUTO, L.TARA_LOTE, L.TARA_ESTIMADA"
                            " FROM ITEM_SAIDA_PRODUTO I JOIN PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                            " JOIN UNIDADE U ON U.CODIGO = P.CODIGO_UNIDADE_MEDIDA"
                            " LEFT JOIN (SELECT IP.SEQUENCIAL_PRODUTO, MIN(LE.DATA_PRODUCAO) DATA_PRODUCAO, MIN(LE.DATA_VALIDADE) DATA_VALIDADE,"
                            " SUM(IFNULL(IPL.PESO, 0)) PESO_LOTE, SUM(CASE WHEN IP.MODO_EMBARQUE = 'B' THEN IP.QUANTIDADE_PESO_BRUTO"
                            " ELSE IFNULL(IP.QUANTIDADE_PESO, 0) + CASE WHEN PR.TIPO_CLASSIFICACAO = 'CCO' THEN 0"
                            " ELSE (IFNULL(PR.EMBALAGEM_INDIVIDUAL, 0) * IFNULL(PR.QUANTIDADE_EMBALAGEM, 0) + IFNULL(EM.PESO, 0)"
                            " + IFNULL(PR.TARA_PRODUCAO, 0)) * IFNULL(IP.QUANTIDADE_FATURAR, 0) END END) BRUTO,"
                            " SUM(LE.TARA_TOTAL) TARA_LOTE, SUM(IFNULL(LE.QUANTIDADE, 0) * IFNULL(PR.EMBALAGEM_INDIVIDUAL, 0)"
                            " + IFNULL(EM.PESO, 0) + IFNULL(PR.EMBALAGEM_COLETIVA, 0)) TARA_ESTIMADA"
                            " FROM ITEM_PEDIDO IP JOIN PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO"
                            " LEFT JOIN EMBALAGEM EM ON EM.ID_EMBALAGEM = PR.ID_EMBALAGEM"
                            " LEFT JOIN ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
                            " LEFT JOIN LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE"
                            " WHERE IP.SEQUENCIAL_PEDIDO = ? GROUP BY IP.SEQUENCIAL_PRODUTO) L"
                            " ON L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                            " WHERE I.SEQUENCIAL_NOTA_SAIDA = ? ORDER BY I.ID_ITEM_SAIDA_PRODUTO",
                       -1, &itens_, nullptr);
  }
  ~Puro() {
    // Statements go before the connection, because sqlite3_close refuses to close while one is
    // still open. Finalizing a null statement does nothing.
    for (sqlite3_stmt* s : {entregas_, notas_, itens_}) sqlite3_finalize(s);
    sqlite3_close(db_);
    for (const char* sufixo : {"", "-wal", "-shm"}) fs::remove(file_.string() + sufixo);
  }
  // The plain counterpart of Ambiente::Viagem: three nested loops, each writing its elements as
  // the rows arrive. A round runs the statements 1 + 40 + 120 = 161 times and returns the
  // document's size in bytes.
  std::size_t Viagem() {
    pugi::xml_document doc;
    // Each append_child returns the new node, so op is the innermost element and the rest goes
    // inside it.
    pugi::xml_node op = doc.append_child("soap:Envelope").append_child("soap:Body").append_child("ImportarViagem");
    op.append_attribute("xmlns") = "http://www.ravex.com.br/sivirafull/Service.asmx";
    op.append_child("Login").text().set("bench");
    op.append_child("Senha").text().set("senha");
    pugi::xml_node viagem = op.append_child("Viagem");
    // These 25 elements and the other fixed ones below get a constant "0": they cost the writing
    // of an element but no column read. The bound must match the length of kViagem.
    for (int c = 0; c < 25; ++c) viagem.append_child(kViagem[c]).text().set("0");
    pugi::xml_node lista = viagem.append_child("Entregas");
    // A statement that has been stepped must be reset before it takes new values; the bind would
    // fail otherwise. The same holds for the two inner statements, which run again for each outer
    // row.
    sqlite3_reset(entregas_);
    sqlite3_bind_int(entregas_, 1, kRomaneio);
    while (sqlite3_step(entregas_) == SQLITE_ROW) {
      pugi::xml_node e = lista.append_child("Entrega");
      for (int c = 0; c < 13; ++c) Texto(e, kEntrega[c], entregas_, kColunaEntrega[c]);
      pugi::xml_node notas = e.append_child("NotasFiscais");
      sqlite3_reset(notas_);
      sqlite3_bind_int(notas_, 1, kRomaneio);
      // Columns 9 and 8 are the delivery place (0 when there is none) and the client. The outer
      // statement stays on its row while the inner one steps, as they are separate statements.
      sqlite3_bind_int(notas_, 2, sqlite3_column_int(entregas_, 9));
      sqlite3_bind_int(notas_, 3, sqlite3_column_int(entregas_, 8));
      while (sqlite3_step(notas_) == SQLITE_ROW) {
        pugi::xml_node n = notas.append_child("NotaFiscal");
        for (int c = 0; c < 30; ++c) Texto(n, kNota[c], notas_, kColunaNota[c]);
        pugi::xml_node itens = n.append_child("Itens");
        sqlite3_reset(itens_);
        // Crosses over on purpose: column 13 is the order, wanted by the subquery, and column 12
        // the invoice, wanted by the outer WHERE.
        sqlite3_bind_int(itens_, 1, sqlite3_column_int(notas_, 13));
        sqlite3_bind_int(itens_, 2, sqlite3_column_int(notas_, 12));
        // Starts again for each invoice, so its items are numbered 1 to 30.
        int seq = 0;
        while (sqlite3_step(itens_) == SQLITE_ROW) {
          pugi::xml_node i = itens.append_child("Item");
          i.append_child("Sequencia").text().set(++seq);
          for (int c = 0; c < 14; ++c) Texto(i, kItem[c], itens_, kColunaItem[c]);
        }
        // Appended after the items, since pugixml writes children in the order they were added.
        for (const char* f : {"DivisaoEmpresarial", "QtdCaixas", "OrdemEspecial", "NumeroPedido"}) n.append_child(f).text().set("0");
      }
      for (const char* f : {"QtdCaixas", "TempoEntrega"}) e.append_child(f).text().set("0");
    }
    for (const char* f : {"QtdCaixas", "PossuiOrdemEspecial", "InicioCarregamento", "FimCarregamento", "InicioPreFrio"})
      viagem.append_child(f).text().set("0");
    // format_raw leaves out indentation and line breaks, so neither adds to the size or the time.
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str().size();
  }

 private:
  // The elements of each level and the column each takes (-1: a constant).
  static constexpr const char* kViagem[] = {"Identificador", "EstimativaInicio", "EstimativaFim", "IdCliente", "IdEmbarcador",
      "IdUnidade", "CNPJUnidade", "IdCooperativa", "IdTransportadora", "CodigoOrigem", "Origem", "CodigoDestino", "Destino",
      "TemperaturaMinima", "TemperaturaMaxima", "Produto", "Observacoes", "Motorista", "Placa", "FoneMotorista", "Tipo",
      "Peso", "Valor", "Cubagem", "ViagemPrioritaria"};
  static constexpr const char* kEntrega[] = {"Sequencia", "Codigo", "Referencia", "Latitude", "Longitude",
      "EstimativaInicio", "EstimativaFim", "Peso", "Cubagem", "Valor", "Endereco", "Bairro", "Cidade"};
  // Runs parallel to kEntrega, 13 entries each, with positions in the delivery query. Column 10,
  // the delivery date, fills both EstimativaInicio and EstimativaFim.
  static constexpr int kColunaEntrega[] = {0, 1, 2, 3, 4, 10, 10, -1, -1, -1, 5, 6, 7};
  static constexpr const char* kNota[] = {"Sequencia", "Numero", "Serie", "TipoOperacao", "Referencia", "EstimativaInicio",
      "EstimativaFim", "Peso", "PesoLiquido", "Cubagem", "Valor", "Observacoes", "CodigoVendedor", "CodigoPromotor",
      "CodigoSupervisor", "CodigoGerente", "NomeVendedor", "FoneVendedor", "EmailVendedor", "NomeSupervisor",
      "FoneSupervisor", "EmailSupervisor", "NomePromotor", "FonePromotor", "EmailPromotor", "NomeGerente", "FoneGerente",
      "EmailGerente", "Identificador", "Tipo"};
  // Runs parallel to kNota, 30 entries each, with positions in the invoice query. Columns 12 and
  // 13 are not written; they only feed the item query.
  static constexpr int kColunaNota[] = {0, 1, 2, -1, 3, 14, 14, 4, 5, -1, 6, 7, 8, -1, -1, -1, 9, 10, 11,
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static constexpr const char* kItem[] = {"Codigo", "Descricao", "Unidade", "Quantidade", "ValorUnitario", "PesoUnitario",
      "PesoTotalBruto", "PesoTotalLiquido", "PesoLiquidoUnitario", "CubagemUnitaria", "Lote", "ValidoAte", "FabricadoEm",
      "DiasValidade"};
  // Runs parallel to kItem, 14 entries each. Column 5 fills both PesoUnitario and
  // PesoTotalLiquido, column 9 is the gross weight from the subquery, and 7 comes before 6 because
  // ValidoAte precedes FabricadoEm.
  static constexpr int kColunaItem[] = {0, 1, 2, 3, 4, 5, 9, 5, -1, -1, -1, 7, 6, -1};
  // Appends one element with a column's text. A negative column gives a single space, and a NULL,
  // such as the dates of an item without lots, gives an empty text. SQLite's pointer lasts only
  // until the statement moves on, which is enough because pugixml copies the text at once.
  static void Texto(pugi::xml_node pai, const char* nome, sqlite3_stmt* s, int coluna) {
    const unsigned char* t = coluna < 0 ? reinterpret_cast<const unsigned char*>(" ") : sqlite3_column_text(s, coluna);
    pai.append_child(nome).text().set(t ? reinterpret_cast<const char*>(t) : "");
  }
  fs::path file_ = fs::temp_directory_path() / ("norva-bench-viagem-puro-" + std::to_string(getpid()) + ".db");
  // Null until the constructor fills them; closing or finalizing a null handle is harmless in
  // SQLite.
  sqlite3* db_ = nullptr;
  sqlite3_stmt *entregas_ = nullptr, *notas_ = nullptr, *itens_ = nullptr;
};

// Both databases are built before the rounds start and removed when the function returns, so
// neither loading nor clean-up is timed. The order of the two callables fixes the indexes used
// below: 0 is the trip and 1 the plain version.
void BM_ViagemSoap40x3x30(benchmark::State& state) {
  Ambiente ambiente;
  Puro puro;
  const auto totais = bench::Interleave(state, [&] { return ambiente.Viagem(); }, [&] { return puro.Viagem(); });
  state.counters["viagem_ms"] = totais.Ms(0);
  state.counters["puro_ms"] = totais.Ms(1);
  state.counters["x_puro"] = totais.Ratio(0, 1);
}
BENCHMARK(BM_ViagemSoap40x3x30)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
