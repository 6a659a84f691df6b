// End to end: norva-host with the test build of the module opens the manager on demo load 9610,
// the clerk presses Envia, the Manager eDoc and checkout stand-ins answer on loopback, and norva-sql
// shows the card history and the orders' card situation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "peers/checkout/CheckoutServer.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

TEST(NFeCartaoHost, TheDemoLoadsCardOrdersAreCheckedBeforeTheSendAndCapturedAfter) {
  const auto dir = PastaTemporaria("norva-edoc-cartao");
  // Set before the first host run so that the program started inherits it; the last argument, 1,
  // replaces a value already in the environment.
  setenv("NORVA_ROLE_PASSWORD", "HOSTTESTROLEPASSWORD012345678", 1);
  RodaHost(dir, "close F_MDFe\n");  // makes the demo database
  manager_edoc::Options m;
  m.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
  manager_edoc::ManagerServer manager(m);
  const int porta = manager.start();
  checkout::Options o;
  o.server.accounts = standin::read_accounts(NORVA_SOURCE_DIR "/peers/checkout/demo/accounts.json");
  checkout::read_data(NORVA_SOURCE_DIR "/peers/checkout/demo/data.json", o);
  // Built once o holds both the accounts and the orders; it must be started before its base_url
  // goes into the SQL below.
  checkout::Service servico(o);
  servico.server().start();
  // the token stored last is past its validity: the first call renews it, once
  RodaSql(dir, "UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(porta) +
                   ";\nUPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + servico.server().base_url() +
                   "/api/public/', TOKEN = 'vencido', VALIDADE_TOKEN = SYSDATE - 1 WHERE ID_INTEGRACAO_API = 97;\nCOMMIT;\n");

  const std::string out = RodaGerenciador(dir, "romaneio:9610", "click F_eDoc.btnEnvia\ndump F_eDoc\nclose F_eDoc\n");
  EXPECT_NE(out.find("O Valor da Nota Fiscal (10.400,00) ultrapassa o valor Pré Autorizado no Cartão de Crédito "
                     "(10.000,00)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Integração Vendas Cartão - Transação OK"), std::string::npos) << out;
  EXPECT_EQ(servico.view().tokens_issued, 1);
  // The checkout counts in cents: 1040000 is the invoice's 10.400,00, not the 11.440,00
  // pre-authorised.
  EXPECT_EQ(servico.view().orders[0].captured, 1040000);

  const std::string notas = RodaSql(dir, "SELECT ID_NOTA_FISCAL || ' ' || SITUACAO L FROM NORVA_NFE.NOTA_FISCAL"
                                         " WHERE ID_NOTA_FISCAL IN (9631, 9632) ORDER BY 1;\n");
  // 9631 ends authorised (A); 9632, held out of the batch, stays in processing (P).
  EXPECT_NE(notas.find("9631 A"), std::string::npos) << notas;
  EXPECT_NE(notas.find("9632 P"), std::string::npos) << notas;
  const std::string historico = RodaSql(dir,
                                        "SELECT SEQUENCIAL_PEDIDO || ' ' || OPERACAO || ' ' || STATUS || ' ' || VALOR L FROM"
                                        " NORVA_VEN.HISTORICO_TRANSACAO_CARTAO ORDER BY ID_HISTORICO_TRANSACAO_CARTAO;\n");
  // The F rows come from the check before the send and carry the pre-authorised amount; the V row
  // is the capture. So 9631 has 11440 and then 10400, and 9632 has its 10000.
  EXPECT_NE(historico.find("9631 F 7 11440"), std::string::npos) << historico;
  EXPECT_NE(historico.find("9632 F 7 10000"), std::string::npos) << historico;
  EXPECT_NE(historico.find("9631 V 2 10400"), std::string::npos) << historico;
  const std::string pedidos = RodaSql(dir, "SELECT SEQUENCIAL_PEDIDO || ' ' || CARTAO_SITUACAO L FROM NORVA_VEN.PEDIDO"
                                           " WHERE SEQUENCIAL_PEDIDO IN (9631, 9632) ORDER BY 1;\n");
  EXPECT_NE(pedidos.find("9631 A"), std::string::npos) << pedidos;
  const std::string api = RodaSql(dir, "SELECT TOKEN FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 97;\n");
  // The renewed token must have been written over the expired one in the table, not just used for
  // the calls.
  EXPECT_EQ(api.find("vencido"), std::string::npos) << api;
  unsetenv("NORVA_ROLE_PASSWORD");
  std::filesystem::remove_all(dir);
}

}  // namespace

#endif
