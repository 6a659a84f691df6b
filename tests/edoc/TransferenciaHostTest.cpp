// The expedited-products transfer through norva-host over two databases: the demo database and
// the demo's master database, named with --master; on the server, the database beside the demo's
// one that the host makes with the demo rows and links as MASTER.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/mdfe/HostRun.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestDatabase.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

// Drives the host program as a separate process and judges it by its printed output and by queries
// on the databases it leaves behind. SetUp runs the host once to create the data, `Transferencia`
// runs it again with an origin and a destination order and a script for the screen, and `Sql` then
// reads the tables. Each test works in its own temporary folder, so transfers made by one test do
// not reach another. A line starting with `norva-host:` in the output is taken as an error.
class TransferenciaHost : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-edoc-transferencia");
    // on the server, a database with the schemas only: the host fills it as it fills a new file
    if (oracle::test::OnServer()) {
      // The connection file has to be there before the first run of the host below, because that
      // run fills the database it names.
      std::filesystem::create_directories(dir / "data");
      std::ofstream(dir / "data" / "norva-server.conf") << "db=" << oracle::test::FreshServerDatabase() << "\n";
    }
    const std::string out = RodaHost(dir, "close F_MDFe\n");  // makes the demo database and its master database
    // Stops the test if the data could not be made; the later checks would otherwise fail for
    // unrelated reasons.
    ASSERT_EQ(out.find("norva-host:"), std::string::npos) << out;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // `pedidos` is the origin order, a comma and the destination order, as in `8101,9101`. Against
  // files, both databases are named on the command line. On the server those options are left out
  // and the connection file written in SetUp applies.
  std::string Transferencia(const std::string& pedidos, const std::string& script) {
    return RodaHost(dir, script,
                    "--module '" NORVA_MODULE_TESTE "' --edoc 'transferencia:" + pedidos + "'" +
                        (oracle::test::OnServer() ? "" : " --db data/norva.db --master data/norva-master.db"));
  }
  // norva-sql with the master database as the link MASTER (the server database keeps its link).
  std::string Sql(const std::string& sql) {
    if (oracle::test::OnServer()) return RodaSql(dir, sql);
    // The link file exists only while this query runs. It is removed afterwards, so later host
    // runs get their master from `--master` alone.
    std::ofstream(dir / "data" / "norva-server.conf") << "dblink.MASTER=norva-master.db\n";
    const std::string out = RodaSql(dir, sql);
    std::filesystem::remove(dir / "data" / "norva-server.conf");
    return out;
  }
  std::filesystem::path dir;
};

TEST_F(TransferenciaHost, ACancellationMovesTheLocalBoxesToTheMasterOrder) {
  // The script only lists the grid and closes the screen. The five boxes are already in the
  // destination by then, so the transfer happens on opening, without a click.
  const std::string out = Transferencia("8101,9101", "grid F_ExportacaoProdutosExpedidos.cxGridDestino\n"
                                                     "close F_ExportacaoProdutosExpedidos\n");
  EXPECT_NE(out.find("GRID F_ExportacaoProdutosExpedidos.cxGridDestino 5 rows"), std::string::npos) << out;
  EXPECT_NE(out.find("700001\t00001001 - TRASEIRO BOVINO RESFRIADO CX 20KG"), std::string::npos) << out;
  EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
  // Three results follow: the boxes now under master order 9101, the number left in local order
  // 8101, and the control records for the destination. All five boxes must have left the one side
  // and arrived on the other, with one record each.
  const std::string rows = Sql(
      "SELECT L.NUMERO_CAIXA, L.ID_ITEM_PEDIDO_LOTE FROM NORVA_VEN.ITEM_PEDIDO_LOTE@MASTER L, "
      "NORVA_VEN.ITEM_PEDIDO@MASTER I WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO "
      "AND I.SEQUENCIAL_PEDIDO = 9101 ORDER BY 1;\n"
      "SELECT COUNT(*) LOCAIS FROM NORVA_VEN.ITEM_PEDIDO_LOTE L, NORVA_VEN.ITEM_PEDIDO I "
      "WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = 8101;\n"
      "SELECT COUNT(*) REGISTROS FROM NORVA_VEN.CONTROLE_ETIQUETA WHERE SEQUENCIAL_PEDIDO_DESTINO = 9101;\n");
  // The spaces belong to the column layout of the printed result, so box and item are matched as
  // one row.
  EXPECT_NE(rows.find("700001              800003"), std::string::npos) << rows;
  EXPECT_NE(rows.find("700005              800007"), std::string::npos) << rows;
  EXPECT_NE(rows.find("LOCAIS\n------\n     0"), std::string::npos) << rows;
  EXPECT_NE(rows.find("REGISTROS\n---------\n        5"), std::string::npos) << rows;
}

// An origin with a composed product is left to the person: item by item, with the screen open.
TEST_F(TransferenciaHost, AKitOrderIsMovedByItsItemWithTheScreenOpen) {
  const std::string tela = "F_ExportacaoProdutosExpedidos";
  // The script enters item 1003 on both sides and then inserts all its boxes, because this order
  // is not moved on opening. Both 8105 and 8103 are read from the local tables, so the master is
  // not involved.
  const std::string out = Transferencia("8105,8103", "type " + tela + ".Edt_ItemOrigem 1003\ntype " + tela +
                                                         ".Edt_ItemDestino 1003\nclick " + tela +
                                                         ".b_InsereTodos\ngrid " + tela + ".cxGridDestino\nclose " +
                                                         tela + "\n");
  EXPECT_NE(out.find("GRID F_ExportacaoProdutosExpedidos.cxGridDestino 2 rows"), std::string::npos) << out;
  EXPECT_NE(out.find("700012\t00001005 - PICANHA BOVINA RESFRIADA CX 10KG"), std::string::npos) << out;
  EXPECT_EQ(out.find("MESSAGE"), std::string::npos) << out;
  // Counts the boxes in the table as well as in the grid, to show that the two rows on screen were
  // really stored.
  const std::string rows = Sql("SELECT COUNT(*) CAIXAS FROM NORVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO = 81031;\n");
  EXPECT_NE(rows.find("CAIXAS\n------\n     2"), std::string::npos) << rows;
}

// Opened the other way round, from the master order back to the local one: the boxes return and
// their transfer records go.
TEST_F(TransferenciaHost, BoxesMovedBackFromTheMasterRemoveTheirTransferRecords) {
  const std::string fecha = "close F_ExportacaoProdutosExpedidos\n";
  Transferencia("8101,9101", fecha);
  // Confirms that the five records exist before the way back. Without this, the final count of 0
  // would also hold if the first transfer had done nothing.
  ASSERT_NE(Sql("SELECT COUNT(*) REGISTROS FROM NORVA_VEN.CONTROLE_ETIQUETA;\n").find("REGISTROS\n---------\n        5"),
            std::string::npos);
  const std::string out = Transferencia("9101,8101", fecha);
  EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
  // The markers around box and item let the test match the exact pair whatever the column widths.
  // The boxes must be spread over their items again, 700001 under 81011 and 700005 under 81012,
  // and not all put under one.
  const std::string rows = Sql(
      "SELECT COUNT(*) MESTRE FROM NORVA_VEN.ITEM_PEDIDO_LOTE@MASTER L, NORVA_VEN.ITEM_PEDIDO@MASTER I "
      "WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = 9101;\n"
      "SELECT '<<' || L.NUMERO_CAIXA || ':' || L.SEQUENCIAL_ITEM_PEDIDO || '>>' R FROM NORVA_VEN.ITEM_PEDIDO_LOTE L, "
      "NORVA_VEN.ITEM_PEDIDO I "
      "WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = 8101 ORDER BY 1;\n"
      "SELECT COUNT(*) REGISTROS FROM NORVA_VEN.CONTROLE_ETIQUETA;\n");
  EXPECT_NE(rows.find("MESTRE\n------\n     0"), std::string::npos) << rows;
  EXPECT_NE(rows.find("5 rows selected."), std::string::npos) << rows;
  EXPECT_NE(rows.find("<<700001:81011>>"), std::string::npos) << rows;
  EXPECT_NE(rows.find("<<700005:81012>>"), std::string::npos) << rows;
  EXPECT_NE(rows.find("REGISTROS\n---------\n        0"), std::string::npos) << rows;
}

TEST_F(TransferenciaHost, ProductsMissingInTheDestinationStayWithTheMessage) {
  // The transfer is partial: 700001 moves to order 8102, while 700004 and 700005 stay in 8101 and
  // the message names the product that the destination lacks. The `\\n` matches a backslash and an
  // n, the way the host prints a line break inside a message.
  const std::string out = Transferencia("8101,8102", "close F_ExportacaoProdutosExpedidos\n");
  EXPECT_NE(out.find("MESSAGE information Informação: Os seguintes produtos não estão cadastrados no pedido destino e "
                     "não puderam ser transferidos.\\n00001002 - DIANTEIRO BOVINO RESFRIADO CX 20KG"),
            std::string::npos)
      << out;
  const std::string rows = Sql(
      "SELECT L.NUMERO_CAIXA, I.SEQUENCIAL_PEDIDO FROM NORVA_VEN.ITEM_PEDIDO_LOTE L, NORVA_VEN.ITEM_PEDIDO I "
      "WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO IN (8101, 8102) ORDER BY 1;\n"
      "SELECT COUNT(*) REGISTROS FROM NORVA_VEN.CONTROLE_ETIQUETA;\n");
  EXPECT_NE(rows.find("700001              8102"), std::string::npos) << rows;
  EXPECT_NE(rows.find("700004              8101"), std::string::npos) << rows;
  EXPECT_NE(rows.find("700005              8101"), std::string::npos) << rows;
  // Both orders are local, and moving boxes between them leaves no control record, unlike the
  // transfer to the master.
  EXPECT_NE(rows.find("REGISTROS\n---------\n        0"), std::string::npos) << rows;
}

TEST_F(TransferenciaHost, ANamedMasterFileMustExist) {
  SKIP_ON_SERVER("a master file is linked to a database file");
  // The main database exists since SetUp, so the master path is the only thing wrong here. The
  // error repeats the path as it was given.
  const std::string out = RodaHost(dir, "close F_MDFe\n", "--db data/norva.db --master data/outro.db");
  EXPECT_NE(out.find("norva-host: master database file not found: data/outro.db"), std::string::npos) << out;
}

}  // namespace

#endif
