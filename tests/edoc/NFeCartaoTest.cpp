// The card payments around a load's send, from the manager on demo load 9610 against the Manager
// eDoc and checkout stand-ins: the invoices being sent are checked before the batch and one above
// its pre-authorisation is held out of it; after the authorisation the other's transaction is
// captured for the invoice's amount; a refused capture holds its invoice until a resolve captures
// it, and a capture made is never made again.
#include <algorithm>
#include <fstream>

#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"
#include "host/U_Datamodule_Library.h"
#include "peers/checkout/CheckoutServer.h"
#include "peers/manager_edoc/FormFields.h"

namespace {

class NFeCartao : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    // the checkout connection is one of the module's own, from the host's parameters
    ConexaoPelosParametrosDoHost();
    checkout::Options o;
    o.server.accounts = {{"serraazul-checkout", "demo-checkout-senha", ""}};
    o.orders = {{"CK9631", 1144000}, {"CK9632", 1000000}};
    checkout = std::make_unique<checkout::Service>(o);
    checkout->server().start();
    Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + checkout->server().base_url() +
         "/api/public/' WHERE ID_INTEGRACAO_API = 97");
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
  }
  void TearDown() override {
    EdocTest::TearDown();
    checkout.reset();
  }
  // Opens the manager on load 9610, presses `botao` and closes it.
  void Carga(const std::string& botao) {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
    Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 9610)");
    user->QueueAction([this] { tela->gerenciarRomaneio(); }, "gerenciarRomaneio");
    user->Queue("click F_eDoc." + botao);
    user->QueueAction([this] { log_ = Log(); }, "log");
    user->Queue("close F_eDoc");
    user->Run();
  }
  bool Linha(const std::string& linha) const { return std::find(log_.begin(), log_.end(), linha) != log_.end(); }
  std::string Nota(int id) {
    return Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  std::vector<standin::Recorded> Pedidos(const std::string& operacao) {
    std::vector<standin::Recorded> r;
    for (const auto& p : checkout->server().requests())
      if (p.operation == operacao) r.push_back(p);
    return r;
  }
  std::string Historico(int pedido) {
    std::string r;
    for (int i = 1;; ++i) {
      const std::string linha =
          Scalar("SELECT OPERACAO || ' ' || STATUS || ' ' || VALOR FROM (SELECT H.*, ROWNUM N FROM (SELECT * FROM "
                 "NORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = " + std::to_string(pedido) +
                 " ORDER BY ID_HISTORICO_TRANSACAO_CARTAO) H) WHERE N = " + std::to_string(i));
      if (linha.empty()) return r;
      r += (r.empty() ? "" : ", ") + linha;
    }
  }
  size_t Envios() {
    size_t n = 0;
    for (const auto& p : server->requests())
      if (p.target.rfind("/ManagerAPIWeb/nfe/envia", 0) == 0) ++n;
    return n;
  }

  std::unique_ptr<checkout::Service> checkout;
  std::vector<std::string> log_;
};

TEST_F(NFeCartao, TheInvoiceAboveItsPreAuthorisationIsHeldAndTheOtherCapturedForItsAmount) {
  Carga("btnEnvia");
  // both invoices being sent were consulted, with one token
  EXPECT_EQ(Pedidos("pedido").size(), 2u) << testing::PrintToString(log_);
  EXPECT_EQ(checkout->view().tokens_issued, 1);
  EXPECT_TRUE(Linha("black: Integração Vendas Cartão - Consultando Pagamento ...NFE 9631")) << testing::PrintToString(log_);
  // 9632: R$ 10.400,00 against R$ 10.000,00 authorised, held out of the batch
  EXPECT_TRUE(Linha("red+bold: O Valor da Nota Fiscal (10.400,00) ultrapassa o valor Pré Autorizado no Cartão de "
                    "Crédito (10.000,00)"))
      << testing::PrintToString(log_);
  EXPECT_EQ(Nota(9632), "P");
  ASSERT_EQ(Envios(), 1u);
  for (const auto& p : server->requests())
    if (p.target.rfind("/ManagerAPIWeb/nfe/envia", 0) == 0) {
      const std::string lote = manager_edoc::percent_decode(p.body.substr(8));
      EXPECT_NE(lote.find("nNF_B08=9631"), std::string::npos) << lote;
      EXPECT_EQ(lote.find("nNF_B08=9632"), std::string::npos);
    }
  // 9631 authorised, its transaction captured for the invoice's R$ 10.400,00 of R$ 11.440,00
  EXPECT_EQ(Nota(9631), "A");
  const auto capturas = Pedidos("captura");
  ASSERT_EQ(capturas.size(), 1u);
  EXPECT_EQ(capturas[0].target, "/api/public/v2/orders/CK9631/capture?amount=1040000");
  EXPECT_EQ(checkout->view().orders[0].captured, 1040000);
  EXPECT_TRUE(Linha("black: Integração Vendas Cartão - Atualizando valor da transação ...NFE 9631"));
  EXPECT_TRUE(Linha("green+bold: Integração Vendas Cartão - Transação OK"));
  EXPECT_EQ(Historico(9631), "F 7 11440, V 2 10400");
  EXPECT_EQ(Historico(9632), "F 7 10000");
  EXPECT_EQ(Scalar("SELECT CARTAO_SITUACAO FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9631"), "A");
}

TEST_F(NFeCartao, AnExpiredOrRefusedPreAuthorisationIsHeldWithItsLine) {
  const struct {
    const char* status;   // the payment's status at the checkout
    int anterior;         // the status of a payment row found before, 0 for none
    const char* linha;
  } casos[] = {
      // a denied payment leaves no payment row: nothing is pre-authorised
      {"Denied", 0, "red+bold: A Pré Autorização do Cartão de Crédito do Pedido 9631 expirou!"},
      {"Pending", 1, "red+bold: A Pré Autorização do Cartão de Crédito do Pedido 9631 está com status (Pendente)"},
      {"Pending", 8, "red+bold: A Pré Autorização do Cartão de Crédito do Pedido 9631 está com status (Chargeback)"},
  };
  for (const auto& c : casos) {
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL IN (9631, 9632)");
    Exec("DELETE FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO");
    if (c.anterior)
      Exec("INSERT INTO NORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA,"
           " VIGENCIA_AUTORIZACAO, VALOR, STATUS) VALUES (1, 9631, 'F', SYSDATE, SYSDATE + 10, 11440, " +
           std::to_string(c.anterior) + ")");
    checkout->server().clear_requests();
    server->clear_requests();
    standin::Script s;
    s.operation = "pedido";
    s.body = std::string(R"({"cart":{"items":[{"unitPrice":1144000}]},"payment":{"status":")") + c.status +
             R"(","createdDate":"2026-12-18T09:30:00Z","finishedDate":"2026-12-18T09:30:00Z"}})";
    checkout->server().script(s);
    Carga("btnEnvia");
    EXPECT_TRUE(Linha(c.linha)) << c.status << testing::PrintToString(log_);
    EXPECT_EQ(Nota(9631), "P") << c.status;
    EXPECT_EQ(Nota(9632), "P") << c.status << " (above its pre-authorisation)";
    EXPECT_EQ(Envios(), 0u) << "every invoice held: no batch";
    EXPECT_TRUE(Pedidos("captura").empty());
  }
}

TEST_F(NFeCartao, ARefusedCaptureHoldsItsInvoiceAndAResolveCapturesItOnce) {
  standin::Script s;
  s.operation = "captura";
  s.status = 400;
  s.body = R"({"message":"Transação não autorizada para captura"})";
  checkout->server().script(s);
  Carga("btnEnvia");
  EXPECT_EQ(Nota(9631), "P");
  EXPECT_TRUE(Linha(R"(red+bold: {"errorCode":"404","status":"Erro","message":"Erro ao executar {\"message\":\"Transação não autorizada para captura\"}"})"))
      << testing::PrintToString(log_);
  EXPECT_EQ(Historico(9631), "F 7 11440");

  // the resolve finds 9631 authorised at the Manager and captures it
  Carga("btnResolve");
  EXPECT_EQ(Nota(9631), "A") << testing::PrintToString(log_) << testing::PrintToString(Messages());
  EXPECT_EQ(Pedidos("captura").size(), 2u);
  EXPECT_EQ(checkout->view().orders[0].captured, 1040000);
  EXPECT_EQ(Historico(9631), "F 7 11440, V 2 10400");
  // a later resolve (of both: only invoices in processing are resolved) leaves the capture made alone
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL IN (9631, 9632)");
  Carga("btnResolve");
  EXPECT_EQ(Nota(9631), "A");
  EXPECT_EQ(Pedidos("captura").size(), 2u);
  EXPECT_FALSE(Linha("black: Integração Vendas Cartão - Atualizando valor da transação ...NFE 9631"));
  EXPECT_EQ(Historico(9631), "F 7 11440, V 2 10400");
}

}  // namespace
