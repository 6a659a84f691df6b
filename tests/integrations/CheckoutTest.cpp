// The card checkout against its stand-in over loopback HTTP: the payment-link operations, the
// payment consultations with the status words, capture and cancellation with their amounts, the
// expired link, the token's renewal, and the stand-in's refusals.
#include <httplib.h>

#include <memory>

#include "IntegracoesFixture.h"
#include "integrations/checkout/Cielo.API.Checkout.h"
#include "peers/checkout/CheckoutServer.h"
#include "rtl/DateUtils.h"

namespace {

constexpr const char* kUsuario = "serraazul-checkout";
constexpr const char* kSenha = "demo-checkout-senha";

class CheckoutTest : public IntegracoesTest {
 protected:
  void SetUp() override {
    IntegracoesTest::SetUp();
    NovoServico();
    cielo = TDataModule::Create<TCieloCheckout>(nullptr);
  }
  // A stand-in that knows the demo's two checkout orders, authorised, and the first one's link.
  void NovoServico() {
    service.reset();
    checkout::Options o;
    o.server.accounts = {{kUsuario, kSenha, ""}};
    o.orders = {{"CK9631", 1144000}, {"CK9632", 1000000}};
    o.links = {{"lnk9631", "Pedido (PV-9631)", 1144000, {"CK9631"}}};
    service = std::make_unique<checkout::Service>(o);
    service->server().start();
    Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + service->server().base_url() +
         "/api/public/', VALIDADE_TOKEN = NULL WHERE ID_INTEGRACAO_API = 97");
  }
  void TearDown() override {
    if (cielo) cielo->Free();
    service.reset();
    IntegracoesTest::TearDown();
  }
  std::vector<standin::Recorded> Pedidos(const std::string& operacao) {
    std::vector<standin::Recorded> r;
    for (const auto& p : service->server().requests())
      if (p.operation == operacao) r.push_back(p);
    return r;
  }
  void Roteiro(const std::string& operacao, int status, const std::string& corpo) {
    standin::Script s;
    s.operation = operacao;
    s.status = status;
    s.body = corpo;
    service->server().script(s);
  }
  std::string Pedido(const std::string& colunas, int pedido = 9631) {
    return Rows("SELECT " + colunas + " FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + std::to_string(pedido))[0];
  }
  // The order's history, oldest first: operation, status, amount.
  std::vector<std::string> Historico(int pedido = 9631) {
    return Rows("SELECT OPERACAO, STATUS, VALOR FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = " +
                std::to_string(pedido) + " ORDER BY ID_HISTORICO_TRANSACAO_CARTAO");
  }
  // A payment of the order found by its order number (operation 'F'), as the consultation leaves it.
  void PagamentoConsultado(int pedido, double valor) {
    Exec("INSERT INTO NORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO,"
         " DATA, VIGENCIA_AUTORIZACAO, VALOR, STATUS) VALUES (NORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, " +
         std::to_string(pedido) + ", 'F', SYSDATE, SYSDATE + 15, " + FloatToStr(valor) + ", 7)");
  }

  std::unique_ptr<checkout::Service> service;
  TCieloCheckout* cielo = nullptr;
  std::string resposta;
};

TEST_F(CheckoutTest, TheLinkOperationsEachCallTheirResourceAndLeaveTheirRowsOnTheOrder) {
  // the order's description and weight, worked out by hand: 6000 kg of beans at 1.40 and 41.67 bags
  // of 60 kg of maize at 48.00 (2500.2 kg, R$ 2000.16); the pre-authorisation is 10400 + 10 %
  ASSERT_EQ(cielo->CriarLinkPagamento("9631", resposta), "OK") << resposta;
  const auto criar = Pedidos("criarLink");
  ASSERT_EQ(criar.size(), 1u);
  EXPECT_EQ(criar[0].method, "POST");
  EXPECT_EQ(criar[0].target, "/api/public/v1/products");
  const auto corpo = nlohmann::ordered_json::parse(criar[0].body);
  EXPECT_EQ(corpo.dump(),
            R"J({"Type":"Asset","name":"Pedido (PV-9631)","description":"FEIJÃO CARIOCA TIPO  - 6.000,000(KG) - R$8.400,00|)J"
            R"J(MILHO EM GRÃOS SACA  - 2.500,200(KG) - R$2.000,16|","showDescription":"true","price":"1144000",)J"
            R"J("weight":"8500200","shipping":{"type":"Free"},"SoftDescriptor":"PedidoPV-9631"})J");
  const std::string link = Pedido("ID_LINK");
  EXPECT_EQ(link.rfind("lnk", 0), 0u);
  EXPECT_EQ(Pedido("URL_LINK, SITUACAO, CARTAO_SITUACAO"), "https://cielo.link/" + link + " | E | P");
  EXPECT_EQ(Historico(), (std::vector<std::string>{"A | 1 | 11440"}));
  EXPECT_EQ(Scalar("SELECT ROUND((VIGENCIA_AUTORIZACAO - DATA) * 24) FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO"), "360");

  const struct {
    const char* nome;
    std::string (TCieloCheckout::*operacao)(const std::string&, std::string&);
    const char* metodo;
    bool corpo;
    const char* linha;
  } casos[] = {
      {"AtualizarLinkPagamento", &TCieloCheckout::AtualizarLinkPagamento, "PUT", true, "A | 1 | 11440"},
      {"ConsultarLinkPagamento", &TCieloCheckout::ConsultarLinkPagamento, "GET", false, "A | 1 | 11440"},
      {"ExcluirLinkPagamento", &TCieloCheckout::ExcluirLinkPagamento, "DELETE", false, "C | 5 | <null>"},
  };
  // The object is named apart: under -fsanitize=vptr GCC 12 loads `cielo` of `cielo->*p` only on
  // the branch for a virtual member, so a call of a plain member read an unset pointer.
  TCieloCheckout* const checkout = cielo;
  for (const auto& c : casos) {
    service->server().clear_requests();
    EXPECT_EQ((checkout->*c.operacao)("9631", resposta), "OK") << c.nome << resposta;
    const auto pedidos = Pedidos("link");
    ASSERT_EQ(pedidos.size(), 1u) << c.nome;
    EXPECT_EQ(pedidos[0].method, c.metodo);
    EXPECT_EQ(pedidos[0].target, "/api/public/v1/products/" + link);
    EXPECT_EQ(pedidos[0].Header("Content-Type"), "application/json");
    // (the stand-in, as its service, reads no body of a GET)
    if (!c.corpo && std::string(c.metodo) != "GET") EXPECT_EQ(pedidos[0].body, "{}") << c.nome;
    if (c.corpo) EXPECT_EQ(pedidos[0].body.find("showDescription"), std::string::npos);
    EXPECT_EQ(Historico().back(), c.linha) << c.nome;
  }
  EXPECT_EQ(Pedido("ID_LINK, URL_LINK, CARTAO_SITUACAO"), "<null> | <null> | C");
  // one token for all four calls, never in a log row
  EXPECT_EQ(service->view().tokens_issued, 1);
  const std::string token = Scalar("SELECT TOKEN FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 97");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG WHERE INSTR(JSON_RETORNO || MENSAGEM_RETORNO || "
                   "JSON_ENVIO, '" + token + "') > 0"),
            "0");
  EXPECT_EQ(Rows("SELECT IDENTIFICADOR, SITUACAO FROM NORVA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"),
            (std::vector<std::string>{"INCLUSÃO | Integração Concluida", "ALTERAÇÃO | Integração Concluida",
                                      "CONSULTA | Integração Concluida", "EXCLUSÃO | Integração Concluida"}));
  // without a link every operation on it refuses before a request
  service->server().clear_requests();
  EXPECT_EQ(cielo->ConsultarLinkPagamento("9631", resposta), "ID Link Checkout Cielo não localizado, Verifique.");
  EXPECT_TRUE(service->server().requests().empty());
}

TEST_F(CheckoutTest, ThePaymentStatusWordsOfTheOrderNumberDecideWhatIsWritten) {
  const struct {
    const char* palavra;
    int numero;
    const char* cartao;  // the order's card situation afterwards
    const char* linha;   // the history row written, empty for none
  } casos[] = {
      {"Pending", 1, "P", ""},           {"PENDENTE", 1, "P", ""},        {"Paid", 2, "A", "F | 2 | 11440"},
      {"pago", 2, "A", "F | 2 | 11440"}, {"Denied", 3, "R", "C | 3 | 11440"}, {"Expired", 4, "C", "C | 4 | 11440"},
      {"Canceled", 5, "C", "C | 5 | 11440"}, {"Voided", 5, "C", "C | 5 | 11440"}, {"ANULADO", 5, "C", "C | 5 | 11440"},
      {"Not Finished", 6, "P", ""},      {"Não Finalizado", 6, "P", ""},  {"Authorized", 7, "A", "F | 7 | 11440"},
      {"Chargeback", 8, "C", "C | 8 | 11440"}, {"Estornado", 0, "P", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(TCieloCheckout::RetornaStatusPagamento(c.palavra), c.numero) << c.palavra;
    Exec("UPDATE NORVA_VEN.PEDIDO SET CARTAO_SITUACAO = 'P' WHERE SEQUENCIAL_PEDIDO = 9631");
    Exec("DELETE FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO");
    Roteiro("pedido", 200,
            std::string(R"({"orderNumber":"CK9631","cart":{"items":[{"unitPrice":1144000}]},"payment":{"status":")") +
                c.palavra +
                R"(","createdDate":"2026-12-18T09:30:00.000Z","finishedDate":"2026-12-18T09:31:00Z","brand":"Elo",)"
                R"("authorizationCode":"A1"}})");
    EXPECT_EQ(cielo->ConsultarPagamentoCheckoutOrderNumber("9631", resposta), "OK") << c.palavra << resposta;
    EXPECT_EQ(Pedido("CARTAO_SITUACAO"), c.cartao) << c.palavra;
    EXPECT_EQ(Historico(), std::string(c.linha).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.linha})
        << c.palavra;
  }
  // the payment's dates: the event as answered, the validity 360 hours after it finished
  Roteiro("pedido", 200,
          R"({"cart":{"items":[{"unitPrice":1144000}]},"payment":{"status":"Paid","createdDate":"2026-12-18T09:30:00.000Z",)"
          R"("finishedDate":"2026-12-18T09:31:00Z","brand":"Elo","authorizationCode":"A1"}})");
  ASSERT_EQ(cielo->ConsultarPagamentoCheckoutOrderNumber("9631", resposta), "OK");
  EXPECT_EQ(Scalar("SELECT TO_CHAR(DATA_EVENTO, 'DD/MM/YYYY HH24:MI:SS') || ' ' || TO_CHAR(VIGENCIA_AUTORIZACAO, "
                   "'DD/MM/YYYY HH24:MI:SS') || ' ' || BANDEIRA || ' ' || CODIGO_AUTORIZACAO"
                   " FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO"),
            "18/12/2026 09:30:00 02/01/2027 09:31:00 Elo A1");
  // a species other than the checkout's refuses before anything is sent
  Exec("UPDATE NORVA_FIN.ESPECIE_COBRANCA SET TIPO_INTEGRACAO_API = 2 WHERE ID_ESPECIE_COBRANCA = 9610");
  service->server().clear_requests();
  EXPECT_EQ(cielo->ConsultarPagamentoCheckoutOrderNumber("9631", resposta),
            "Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");
  EXPECT_EQ(cielo->CapturarTransacao("0", resposta), "Pedido não foi encontrado, Verifique.");
  EXPECT_TRUE(service->server().requests().empty());
}

TEST_F(CheckoutTest, ACaptureNamesTheInvoicesAmountWhenItDiffersFromWhatWasSent) {
  const struct {
    double enviado;     // the latest history amount
    double titulo;      // the invoice's title
    const char* alvo;   // the request, empty for none
    long long capturado;  // what the stand-in took: the amount named, else all it authorised
    const char* resultado;
  } casos[] = {
      {11440, 10400, "/api/public/v2/orders/CK9631/capture?amount=1040000", 1040000, "OK"},
      {10400, 10400, "/api/public/v2/orders/CK9631/capture", 1144000, "OK"},
      {10000, 10400, "", 0,
       "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique."},
  };
  for (const auto& c : casos) {
    Exec("DELETE FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO");
    Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET VALOR = " + FloatToStr(c.titulo) + " WHERE SEQUENCIAL_TITULO_RECEBER = 96311");
    PagamentoConsultado(9631, c.enviado);
    service->server().clear_requests();
    EXPECT_EQ(cielo->CapturarTransacao("9631", resposta), c.resultado) << c.alvo;
    const auto capturas = Pedidos("captura");
    if (std::string(c.alvo).empty()) {
      EXPECT_TRUE(capturas.empty());
      EXPECT_EQ(Historico().size(), 1u);
      continue;
    }
    ASSERT_EQ(capturas.size(), 1u) << c.alvo;
    EXPECT_EQ(capturas[0].method, "PUT");
    EXPECT_EQ(capturas[0].target, c.alvo);
    EXPECT_EQ(Historico().back(), "V | 2 | " + FloatToStr(c.titulo));
    EXPECT_EQ(Pedido("CARTAO_SITUACAO"), "A");
    // the stand-in took the invoice's amount; the next case captures an order authorised anew
    EXPECT_EQ(service->view().orders[0].captured, c.capturado);
    NovoServico();
  }
}

TEST_F(CheckoutTest, ACaptureAnsweredWithAStatusOtherThanPaidWritesNothing) {
  const struct {
    int status;
    const char* texto;
  } casos[] = {{1, "Transação em processamento"}, {3, "Transação não autorizada"},  {4, "Transação expirada"},
               {5, "Transação cancelada pelo logista"}, {6, "Transação em processamento"},
               {8, "Transação cancelada pelo cliente"}};
  PagamentoConsultado(9631, 10400);
  for (const auto& c : casos) {
    Roteiro("captura", 200, R"({"success":false,"status":)" + std::to_string(c.status) + "}");
    EXPECT_EQ(cielo->CapturarTransacao("9631", resposta), std::string("Erro ao capturar a transação: ") + c.texto);
    EXPECT_EQ(Historico(), (std::vector<std::string>{"F | 7 | 10400"}));
  }
  // the stand-in's own refusal of an amount above what was authorised comes back as the error JSON
  Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET VALOR = 11500 WHERE SEQUENCIAL_TITULO_RECEBER = 96311");
  Exec("UPDATE NORVA_VEN.HISTORICO_TRANSACAO_CARTAO SET VALOR = 12000");
  const std::string recusa = cielo->CapturarTransacao("9631", resposta);
  EXPECT_EQ(recusa, R"({"errorCode":"404","status":"Erro","message":"Erro ao executar {\"message\":\"Valor de captura acima do autorizado\"}"})");
  EXPECT_EQ(resposta, R"({"message":"Valor de captura acima do autorizado"})");
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG = "
                   "(SELECT MAX(ID_INTEGRACAO_LOG) FROM NORVA_MAT.INTEGRACAO_LOG)"),
            "Integração Pendente (Cliente)");
  // a cancellation of what was captured: the void with its amount
  Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET VALOR = 10400 WHERE SEQUENCIAL_TITULO_RECEBER = 96311");
  Exec("UPDATE NORVA_VEN.HISTORICO_TRANSACAO_CARTAO SET VALOR = 11440");
  EXPECT_EQ(cielo->CancelarTransacao("9631", resposta), "OK") << resposta;
  EXPECT_EQ(Pedidos("cancelamento").at(0).target, "/api/public/v2/orders/CK9631/void?amount=1040000");
  EXPECT_EQ(Historico().back(), "C | 5 | 10400");
  EXPECT_EQ(cielo->CancelarTransacao("9631", resposta), "A Transação já está cancelado no sistema Cielo, Verifique.");
}

// An empty 404 of the link's payments means its validity has passed only while the link is out of it,
// and only for that resource.
TEST_F(CheckoutTest, AnEmptyNotFoundIsAnExpiredLinkOnlyForTheLinkPaymentsOutOfTheirValidity) {
  auto linkEmitido = [this](const std::string& vigencia) {
    Exec("DELETE FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO");
    Exec("UPDATE NORVA_VEN.PEDIDO SET SITUACAO = 'E', CARTAO_SITUACAO = 'P'");
    Exec("INSERT INTO NORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO,"
         " DATA, VIGENCIA_AUTORIZACAO, VALOR, STATUS) VALUES (NORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, 9631, 'A',"
         " SYSDATE - 20, " + vigencia + ", 11440, 1)");
  };
  // out of its validity: the expired answer, applied as status 4
  linkEmitido("SYSDATE - 1");
  Roteiro("pagamentosLink", 404, "");
  EXPECT_EQ(cielo->ConsultarPagamentoIDLink("9631", resposta), "OK");
  const auto expirado = nlohmann::json::parse(resposta);
  EXPECT_EQ(expirado["orders"][0]["payment"]["status"], "EXPIRED");
  EXPECT_EQ(expirado["orders"][0]["payment"]["price"], "0");
  EXPECT_EQ(Pedido("SITUACAO, CARTAO_SITUACAO, ORDER_NUMBER_LINK"), "C | C | CK9631");
  EXPECT_EQ(Historico().back(), "C | 4 | 0");
  EXPECT_EQ(Rows("SELECT SITUACAO, SUBSTR(MENSAGEM_RETORNO, 1, 46) FROM NORVA_MAT.INTEGRACAO_LOG"),
            (std::vector<std::string>{"Integração Pendente (Cliente) | Resposta 404 vazia com o link fora da vigência"}));
  // still in its validity: a failure, the order untouched
  linkEmitido("SYSDATE + 1");
  Roteiro("pagamentosLink", 404, "");
  EXPECT_EQ(cielo->ConsultarPagamentoIDLink("9631", resposta),
            R"({"errorCode":"404","status":"Erro","message":"Erro ao executar "})");
  EXPECT_EQ(Pedido("SITUACAO, CARTAO_SITUACAO"), "E | P");
  // any other resource's empty 404 is a failure, whatever its caller asks
  std::unique_ptr<TVendraliCheckoutConn, void (*)(TVendraliCheckoutConn*)> conexao(
      TDataModule::Create<TVendraliCheckoutConn>(nullptr), [](TVendraliCheckoutConn* c) { c->Free(); });
  Roteiro("pedido", 404, "");
  int status = 0;
  cielo->ValidarTokenCheckout(*conexao, "97");
  EXPECT_EQ(conexao->RequestJson("97", "G", "v2/orders", "ConsultarPagamentoCheckoutOrderNumber", "9631",
                                 nlohmann::ordered_json::object(), "CK9631", status, resposta, "G",
                                 TAutenticacao::OAUTH2, true, false),
            R"({"errorCode":"404","status":"Erro","message":"Erro ao executar "})");
  EXPECT_EQ(status, 404);
  // the link's payment found: the order paid, its checkout number kept
  linkEmitido("SYSDATE + 1");
  EXPECT_EQ(cielo->ConsultarPagamentoIDLink("9631", resposta), "OK") << resposta;
  EXPECT_EQ(Pedido("SITUACAO, CARTAO_SITUACAO, ORDER_NUMBER_LINK"), "A | A | CK9631");
  EXPECT_EQ(Historico().back(), "P | 7 | 11440");
}

TEST_F(CheckoutTest, OnlyARenewedTokenMovesItsValidity) {
  auto validade = [this] { return Scalar("SELECT TO_CHAR(VALIDADE_TOKEN, 'YYYYMMDDHH24MISS') FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 97"); };
  PagamentoConsultado(9631, 11440);
  // a token still valid: no token request
  Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET TOKEN = 'velho', VALIDADE_TOKEN = SYSDATE + 1 WHERE ID_INTEGRACAO_API = 97");
  EXPECT_NE(cielo->ConsultarPagamentoCheckoutOrderNumber("9631", resposta), "OK");  // the stand-in knows no 'velho'
  EXPECT_TRUE(Pedidos("token").empty());
  EXPECT_EQ(Pedidos("pedido").at(0).status, 401);
  // expired: one request, the new token stored before the operation's own request
  Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET VALIDADE_TOKEN = SYSDATE - 1 / 86400 WHERE ID_INTEGRACAO_API = 97");
  const std::string antes = validade();
  EXPECT_EQ(cielo->ConsultarPagamentoCheckoutOrderNumber("9631", resposta), "OK") << resposta;
  ASSERT_EQ(Pedidos("token").size(), 1u);
  EXPECT_EQ(Pedidos("token")[0].Header("Authorization"), "Basic ***");  // masked in the stand-in's record
  EXPECT_GT(validade(), antes);
  EXPECT_NE(Scalar("SELECT TOKEN FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 97"), "velho");
  // a renewal refused: the validity and token stay, the operation fails with its message
  Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET VALIDADE_TOKEN = SYSDATE - 1 WHERE ID_INTEGRACAO_API = 97");
  const std::string vencida = validade();
  const std::string token = Scalar("SELECT TOKEN FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 97");
  Roteiro("token", 500, R"({"error":"server_error"})");
  EXPECT_EQ(cielo->ConsultarPagamentoCheckoutOrderNumber("9631", resposta), "Falha ao gerar novo token.");
  EXPECT_EQ(validade(), vencida);
  EXPECT_EQ(Scalar("SELECT TOKEN FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 97"), token);
  // the token request is never logged, nor any token
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG L, NORVA_MAT.INTEGRACAO_RECURSO R"
                   " WHERE R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO AND R.NOME_RECURSO = 'Token'"),
            "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG WHERE INSTR(JSON_RETORNO || MENSAGEM_RETORNO, '" +
                   token + "') > 0"),
            "0");
}

TEST_F(CheckoutTest, TheStandInRefusesWhatTheServiceRefuses) {
  httplib::Client http("127.0.0.1", service->server().port());
  const auto token = http.Post("/api/public/v2/token", httplib::Headers{httplib::make_basic_authentication_header(kUsuario, kSenha)},
                               "{}", "application/json");
  ASSERT_TRUE(token);
  ASSERT_EQ(token->status, 201) << token->body;
  const nlohmann::json t = nlohmann::json::parse(token->body);
  EXPECT_EQ(t["token_type"], "Bearer");
  EXPECT_EQ(t["expires_in"], 1200);
  const std::string bearer = "Bearer " + t["access_token"].get<std::string>();
  const auto wrong = http.Post("/api/public/v2/token", httplib::Headers{httplib::make_basic_authentication_header(kUsuario, "x")},
                               "{}", "application/json");
  EXPECT_EQ(wrong->status, 401);

  struct Caso {
    const char* metodo;
    const char* alvo;
    std::string autorizacao;
    std::string corpo;
    const char* tipo;
    int status;
  };
  const Caso casos[] = {
      {"GET", "/api/public/v2/orders/CK9631", "", "{}", "application/json", 401},
      {"GET", "/api/public/v2/orders/CK9631", "Bearer desconhecido", "{}", "application/json", 401},
      {"GET", "/api/public/v2/orders/CK0000", bearer, "{}", "application/json", 404},
      {"GET", "/api/public/v1/products/lnk0000/payments", bearer, "{}", "application/json", 404},
      {"POST", "/api/public/v1/products", bearer, "{\"Type\":", "application/json", 400},
      {"POST", "/api/public/v1/products", bearer, R"({"Type":"Asset","name":"x"})", "application/json", 400},
      {"POST", "/api/public/v1/products", bearer, R"({"Type":"Asset","name":"x","price":"10"})", "text/plain", 415},
      {"PUT", "/api/public/v2/orders/CK9631/capture?amount=1144001", bearer, "{}", "application/json", 400},
      {"PUT", "/api/public/v2/orders/CK9631/capture?amount=1144000", bearer, "{}", "application/json", 200},
      {"PUT", "/api/public/v2/orders/CK9631/capture", bearer, "{}", "application/json", 400},  // no longer authorised
      {"GET", "/api/public/v2/orders/CK9632", bearer, "{}", "application/json", 200},
  };
  for (const Caso& c : casos) {
    httplib::Headers h;
    if (!c.autorizacao.empty()) h.emplace("Authorization", c.autorizacao);
    httplib::Result r = std::string(c.metodo) == "GET"  ? http.Get(c.alvo, h)
                        : std::string(c.metodo) == "PUT" ? http.Put(c.alvo, h, c.corpo, c.tipo)
                                                         : http.Post(c.alvo, h, c.corpo, c.tipo);
    ASSERT_TRUE(r) << c.alvo;
    EXPECT_EQ(r->status, c.status) << c.metodo << " " << c.alvo << " " << r->body;
  }
  // a bearer past its validity
  service->expire_tokens();
  EXPECT_EQ(http.Get("/api/public/v2/orders/CK9632", httplib::Headers{{"Authorization", bearer}})->status, 401);
  EXPECT_EQ(service->view().orders[0].captured, 1144000);
}

}  // namespace
