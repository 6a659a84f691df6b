// The reclassification webhook of a demo load, and of the other document types, against the stand-in.
#include <gtest/gtest.h>

#include "IntegracoesFixture.h"
#include "integrations/webhooks/Webhooks.API.Conn.h"
#include "integrations/webhooks/Webhooks.API.Reclassificacao.h"

namespace {

// Load 96 of the demo, worked out from its rows: the orders 9601 (10/12/2026) and 9602 (11/12/2026);
// two boxes of 9602 (20.5 + 19.25 kg) and one of 9603 (18 kg) taken from carcasses 9601, all in
// warehouse 1; the whole carcass sold as itself is no reclassification.
constexpr const char* kCorpoRomaneio96 =
    R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":96,"dados":{"codigo_empresa":1,)"
    R"("data":"2026-12-10 00:00:00","documento":"ROM96","itens":[)"
    R"({"codigo_produto_origem":"9602","codigo_almoxarifado_origem":1,"id_endereco_origem":" ",)"
    R"("codigo_produto_destino":"9601","codigo_almoxarifado_destino":1,"id_endereco_destino":" ",)"
    R"("quantidade":2,"peso":39.75},)"
    R"({"codigo_produto_origem":"9603","codigo_almoxarifado_origem":1,"id_endereco_origem":" ",)"
    R"("codigo_produto_destino":"9601","codigo_almoxarifado_destino":1,"id_endereco_destino":" ",)"
    R"("quantidade":1,"peso":18}]}})";

// Fixture for the webhook tests. A test changes rows through the inherited Exec, calls Post, then
// reads what the inherited server received or what Rows and Scalar find in the log. The defaults
// of Post stand for the deletion of an invoiced load, so Post("96") runs operation "D" on type
// "FAT".
class ReclassificacaoTest : public IntegracoesTest {
 protected:
  // Creates the module, runs the post and returns its result text. The raw pointer is freed on
  // both ways out, since an exception would otherwise skip the Free and leave the module alive
  // into the next test.
  std::string Post(const std::string& id, const std::string& operacao = "D", const std::string& tipo = "FAT") {
    TReclassificacao* r = TDataModule::Create<TReclassificacao>(nullptr);
    std::string resultado;
    try {
      resultado = r->Post_Reclassificacao(id, operacao, tipo, "N");
    } catch (...) {
      r->Free();
      throw;
    }
    r->Free();
    // Checked after the Free: a shared connection that outlived its module is reported by the test
    // that left it. It is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(ConexaoWebhooks, nullptr);
    return resultado;
  }
  // Body of the latest request. The placeholder text keeps back() from being called on an empty
  // vector and makes a failed comparison show that no request arrived.
  std::string Enviado() {
    const auto got = server->requests();
    return got.empty() ? std::string("<nothing>") : got.back().body;
  }
};

TEST_F(ReclassificacaoTest, TheDemoLoadIsPostedAndLogged) {
  EXPECT_EQ(Post("96"), "OK");
  const auto got = server->requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].target, "/api/reclassificacao");
  EXPECT_EQ(got[0].body, kCorpoRomaneio96);
  EXPECT_EQ(Rows("SELECT IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO, JSON_ENVIO, JSON_RETORNO"
                 "  FROM NORVA_MAT.INTEGRACAO_LOG"),
            std::vector<std::string>{std::string("EXCLUSÃO | 96 | Integração Concluida | 0 | ") + kCorpoRomaneio96 +
                                     R"( | {"status":"OK","message":"Documento recebido"})"});
}

TEST_F(ReclassificacaoTest, TheOperationLetterNamesTheDocumentWordAndTheLogWordButAlwaysPosts) {
  // "U" gives "update" in the document and ALTERAÇÃO in the log, as "D" gives "delete" and
  // EXCLUSÃO in the test above. The letter changes these words, not the HTTP method.
  EXPECT_EQ(Post("96", "U"), "OK");
  EXPECT_EQ(server->requests().back().method, "POST");
  EXPECT_NE(Enviado().find(R"("operacao":"update")"), std::string::npos);
  EXPECT_EQ(Scalar("SELECT IDENTIFICADOR FROM NORVA_MAT.INTEGRACAO_LOG"), "ALTERAÇÃO");
}

TEST_F(ReclassificacaoTest, NothingToPostIsOK) {
  struct Caso {
    const char* nome;
    const char* sql;
    const char* id;
  };
  // The cases share one database and nothing is restored between them, so a change stays for the
  // cases after it. The two that need intact data, with a null sql, therefore come first.
  const Caso casos[] = {
      {"a load without a qualifying order", nullptr, "82"},
      {"an id that is not a number", nullptr, "abc"},
      {"no resource Reclassificacao", "UPDATE NORVA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'Outro'", "96"},
      {"the API's url null", "UPDATE NORVA_MAT.INTEGRACAO_API SET URL = NULL", "96"},
      {"no API VendraliWebhooks", "UPDATE NORVA_MAT.INTEGRACAO_API SET NOME = 'OutraApi'", "96"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    if (c.sql) Exec(c.sql);
    // The result "OK" alone would not tell a skipped post from a sent one, so the two checks below
    // also ask for no request and no log row.
    EXPECT_EQ(Post(c.id), "OK");
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG"), "0");
  }
}

TEST_F(ReclassificacaoTest, ALoadWhoseItemsAllKeepTheirCodeHasNoItem) {
  // Without these three lots the load keeps its qualifying orders, but what is left was sold under
  // its own code. That differs from a load without a qualifying order: the result is a message
  // naming the load instead of "OK".
  Exec("DELETE FROM NORVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE IN (9601, 9602, 9603)");
  EXPECT_EQ(Post("96"), "Não foi encontrado o item para a Reclassificacao informada: 96");
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(ReclassificacaoTest, AFailureIsTheResultNeverRaised) {
  // HTTP 200 is not enough for success: the status inside the JSON decides, and its message
  // becomes the result.
  Script(200, R"({"status":"Erro","message":"Produto 9602 sem cadastro"})");
  EXPECT_EQ(Post("96"), "Produto 9602 sem cadastro");
  // With the server stopped the connection is refused. The exception is turned into the result
  // text, whose two lines are joined by CR LF.
  server->stop();
  EXPECT_EQ(Post("96"), "Socket Error # 10061\r\nConnection refused.");
}

TEST_F(ReclassificacaoTest, AProductionTableOfReclassification) {
  // The creation time 08:30 is set on purpose: it must reach the "data" field whole, not cut to
  // the day.
  Exec("INSERT INTO NORVA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, DATA_CRIACAO, OPERACAO)"
       " VALUES (501, 1, TO_DATE('05/12/2026 08:30:00', 'DD/MM/YYYY HH24:MI:SS'), 'C')");
  // The product of the production order, 9601, is the origin of the reclassification, and the
  // table's item and entry lots, 9602, are the destination.
  Exec("INSERT INTO NORVA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, SEQUENCIAL_PRODUTO) VALUES (5011, 501, 9601)");
  Exec("INSERT INTO NORVA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO) VALUES (5012, 501, 9602)");
  Exec("INSERT INTO NORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, PESO)"
       " VALUES (5013, 501, 9602, 2, 21.5)");
  // The second lot of the same product and warehouse must merge with the first into one item: 2
  // lots give quantity 2, and 21.5 + 20 gives weight 41.5. The warehouse 2 of the lots serves as
  // both origin and destination.
  Exec("INSERT INTO NORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, PESO)"
       " VALUES (5014, 501, 9602, 2, 20)");
  EXPECT_EQ(Post("501", "I", "OP"), "OK");
  EXPECT_EQ(Enviado(),
            R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":501,"dados":{"codigo_empresa":1,)"
            R"("data":"2026-12-05 08:30:00","documento":"OP501","itens":[{"codigo_produto_origem":"9601",)"
            R"("codigo_almoxarifado_origem":2,"id_endereco_origem":" ","codigo_produto_destino":"9602",)"
            R"("codigo_almoxarifado_destino":2,"id_endereco_destino":" ","quantidade":2,"peso":41.5}]}})");
  // a table of another operation is no reclassification
  server->clear_requests();
  // Just the operation changes, from 'C' to 'P', so the missing request can come from nothing
  // else. The requests were cleared first because the post above had already left one.
  Exec("UPDATE NORVA_PCP.TABELA_PCP SET OPERACAO = 'P' WHERE ID_TABELA_PCP = 501");
  EXPECT_EQ(Post("501", "I", "OP"), "OK");
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(ReclassificacaoTest, ADeboningProductionTable) {
  // Makes 9603 a component of 9601. The deboning document then runs from the cut to the carcass:
  // origin 9603, destination 9601.
  Exec("INSERT INTO NORVA_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPOSICAO, QUANTIDADE) VALUES (9601, 9603, 1)");
  Exec("INSERT INTO NORVA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, DATA_CRIACAO, OPERACAO)"
       " VALUES (601, 1, TO_DATE('06/12/2026', 'DD/MM/YYYY'), 'D')");
  Exec("INSERT INTO NORVA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, SEQUENCIAL_PRODUTO) VALUES (6011, 601, 9601)");
  Exec("INSERT INTO NORVA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, PESO) VALUES (6012, 6011, 30)");
  Exec("INSERT INTO NORVA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, PESO) VALUES (6013, 6011, 31.25)");
  // The classification 'R' is what lets a movement count. Type 2, classified 'V', is there for a
  // row that must be left out.
  Exec("INSERT INTO NORVA_VEN.TIPO_MOVIMENTO_PRODUTO (ID_TIPO_MOVIMENTO, DESCRICAO, CLASSIFICACAO) VALUES (1, 'RECLASSIFICAÇÃO', 'R')");
  Exec("INSERT INTO NORVA_VEN.TIPO_MOVIMENTO_PRODUTO (ID_TIPO_MOVIMENTO, DESCRICAO, CLASSIFICACAO) VALUES (2, 'VENDA', 'V')");
  const char* movimento =
      "INSERT INTO NORVA_VEN.CONTA_CORRENTE_PRODUTO (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO,"
      " ENTRADA_SAIDA, QUANTIDADE, PESO, ID_TIPO_MOVIMENTO, ID_TABELA_PCP, ID_PESAGEM_DESOSSA) VALUES ";
  // The two rows that count, one per weighing: quantity 1 + 1 = 2 and weight 30 + 31.25 = 61.25.
  // With the two rows after them the weight would be 161.25 and the quantity 3.
  Exec(std::string(movimento) + "(6014, 9603, 3, 'S', 1, 30, 1, 601, 6012)");
  Exec(std::string(movimento) + "(6015, 9603, 3, 'S', 1, 31.25, 1, 601, 6013)");
  Exec(std::string(movimento) + "(6016, 9603, 3, 'S', 1, 50, 2, 601, 6013)");  // not a reclassification
  Exec(std::string(movimento) + "(6017, 9603, 3, 'S', 0, 50, 1, 601, 6013)");  // no quantity
  EXPECT_EQ(Post("601", "I", "EP"), "OK");
  EXPECT_EQ(Enviado(),
            R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":601,"dados":{"codigo_empresa":1,)"
            R"("data":"2026-12-06 00:00:00","documento":"EP601","itens":[{"codigo_produto_origem":"9603",)"
            R"("codigo_almoxarifado_origem":3,"id_endereco_origem":" ","codigo_produto_destino":"9601",)"
            R"("codigo_almoxarifado_destino":3,"id_endereco_destino":" ","quantidade":2,"peso":61.25}]}})");
}

TEST_F(ReclassificacaoTest, AnIncomingInvoiceOfReclassifiedProducts) {
  // the carcass 9601 is bought; its cut 9602 is received as a part of it
  Exec("INSERT INTO NORVA_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPOSICAO, QUANTIDADE) VALUES (9601, 9602, 2)");
  Exec("INSERT INTO NORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NUMERO_NOTA, SERIE_NOTA,"
       " ID_ENTIDADE_FORNECEDOR, DATA_ENTRADA) VALUES (701, 1, 4455, '1', 9, TO_DATE('07/12/2026', 'DD/MM/YYYY'))");
  Exec("INSERT INTO NORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE)"
       " VALUES (7011, 701, 9601, 1)");
  // The reception holds no id of the invoice. What the two rows share is company 1, number 4455,
  // series '1' and supplier 9, so these values must stay equal in both. The warehouse 4 of the
  // document comes from here.
  Exec("INSERT INTO NORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA, SERIE_NOTA,"
       " ID_ENTIDADE_FORNECEDOR, CODIGO_ALMOXARIFADO) VALUES (7012, 1, 4455, '1', 9, 4)");
  Exec("INSERT INTO NORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO,"
       " QUANTIDADE, PESO) VALUES (7013, 7012, 9602, 5, 22)");
  // Second item of the same product: the weights add up to 22 + 23.5 = 45.5 in one item of the
  // document.
  Exec("INSERT INTO NORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO,"
       " QUANTIDADE, PESO) VALUES (7014, 7012, 9602, 5, 23.5)");
  // each item counts 1 (the product's expedited quantity is not counted), then its quantity
  EXPECT_EQ(Post("701", "I", "NF"), "OK");
  // Expected body up to the quantity's value, so that the two comparisons below differ in the
  // quantity alone. The type "NF" gives the document the prefix "NE", not its own letters.
  const std::string antes =
      R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":701,"dados":{"codigo_empresa":1,)"
      R"("data":"2026-12-07 00:00:00","documento":"NE701","itens":[{"codigo_produto_origem":"9601",)"
      R"("codigo_almoxarifado_origem":4,"id_endereco_origem":" ","codigo_produto_destino":"9602",)"
      R"("codigo_almoxarifado_destino":4,"id_endereco_destino":" ","quantidade":)";
  EXPECT_EQ(Enviado(), antes + R"(2,"peso":45.5}]}})");
  // With the flag set on the product the quantities of the two items are added, 5 + 5 = 10, where
  // before each item counted 1 and gave 2. The weight stays 45.5.
  Exec("UPDATE NORVA_VEN.PRODUTO SET APURACAO_QUANTIDADE_EXPEDIDA = 1 WHERE SEQUENCIAL_PRODUTO = 9602");
  EXPECT_EQ(Post("701", "I", "NF"), "OK");
  EXPECT_EQ(Enviado(), antes + R"(10,"peso":45.5}]}})");
}

}  // namespace
