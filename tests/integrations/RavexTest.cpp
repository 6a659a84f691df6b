// The Ravex layout of the trip-monitoring screen against the Ravex stand-in, on the demo rows of
// company 1: master data and orders, the billed trip and its cancellation, the routing return.
#include <gtest/gtest.h>

#include "IntegracoesFixture.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "peers/ravex/RavexServer.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "db/DBDatabase.h"
#include "host/U_Datamodule_Library.h"
#include "ui/Forms.h"
#include "ui/ScriptedUser.h"

namespace {

class RavexTest : public IntegracoesTest {
 protected:
  // Takes the options by value and overwrites the accounts and known ids, so a test's own choice
  // of routes is what survives. The server must be started before its address is written to row
  // 91, and the form is created last, with company 1 set on it.
  void Inicia(ravex::Options o = {}) {
    o.server.accounts = {{"ravex", "demo-ravex-senha", "token-ravex-demo"}};
    // Ids accepted as references although no request of the test created them; an id outside this
    // list and not made in the run, such as PR0 further down, is answered with success false.
    o.conhecidos = {"PR9102", "PR9103", "PRD9102", "VE9102"};
    ravexServer = ravex::make_server(o);
    ravexServer->start();
    Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + ravexServer->base_url() + "/' WHERE ID_INTEGRACAO_API = 91");
    user = std::make_unique<ui::ScriptedUser>(transcript);
    // The pointer is overwritten without freeing an earlier form, so a test that calls Inicia more
    // than once must free the form and clear the pointer in between.
    tela = TCustomForm::Create<TF_IntegracaoMonitoramentoViagens>(nullptr);
    tela->vCodigoEmpresa = 1;
  }
  // The form goes first, while the server and the scripted user it worked with still exist, and
  // the base class cleans up last. The check on tela covers a test that never made a form or
  // already freed it.
  void TearDown() override {
    if (tela) tela->Free();
    ravexServer.reset();
    user.reset();
    IntegracoesTest::TearDown();
  }
  // "METHOD target" of every call the stand-in served, the token's included.
  std::vector<std::string> Chamadas() {
    std::vector<std::string> out;
    for (const auto& r : ravexServer->requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
  std::string Corpo(const std::string& operacao) {
    for (const auto& r : ravexServer->requests())
      if (r.operation == operacao) return r.body;
    return "<none>";
  }
  std::string Texto() { return tela->memoRetorno->Lines()->Text(); }

  // The answer has to be queued before the click that asks the question, because the click runs to
  // its end before the test goes on.
  void Answer(int resultado) { user->QueueAnswer(resultado); }

  // Declared before user, which is built on it, so that it is destroyed after user.
  std::ostringstream transcript;
  std::unique_ptr<ui::ScriptedUser> user;
  std::unique_ptr<standin::Server> ravexServer;
  // A plain pointer because the form is released through Free; it is null before Inicia and after
  // a test has freed the form itself.
  TF_IntegracaoMonitoramentoViagens* tela = nullptr;
};

TEST_F(RavexTest, AnOrderGoesOutWithItsCustomerProductsAndItemsAndTheIdsComeBack) {
  Inicia();
  tela->vPedidoCorrente = 9501;
  tela->vDescricaoTipoCliente = "SUPERMERCADO";
  tela->FormShow(nullptr);
  tela->btnEnviaPedidosClick(nullptr);
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{
                            "POST /token", "POST /api/grupo-referencia", "GET /api/estado/Brasil/PR",
                            "GET /api/estado/UF41/cidade/CURITIBA", "POST /api/ponto-referencia", "POST /api/produto",
                            "POST /api/pedido", "POST /api/pedido/PED1003/item", "POST /api/pedido/PED1003/item"}))
      << Texto();
  // the first product's weight (by code) for gross and net: 3 units x its net weight 10
  EXPECT_EQ(Corpo("enviarPedido"),
            R"({"numero":"9501","estimativaEntrega":"2026-12-19T08:30:00.000Z","dataPedido":"2026-12-15T00:00:00.000Z",)"
            R"("pesoBruto":"30.00","pesoLiquido":"30.00","valorPedido":"1652.25","observacoes":"ENTREGAR PELA DOCA 2",)"
            R"("unidadeId":"UN501","pontoReferenciaId":"PR1001"})");
  // This is the first of the two item posts. Its produtoId is the id just answered to the product
  // post, which is why products have to go out before items.
  EXPECT_EQ(Corpo("enviarItensPedido"), R"({"quantidade":"3","valorUnitario":"189.9","produtoId":"PRD1002"})");
  // One string checks three columns at once: a column left null would show as an empty piece
  // between the slashes.
  EXPECT_EQ(Scalar("SELECT ID_INTEGRACAO_RAVEX || '/' || ID_UF_RAVEX || '/' || ID_CIDADE_RAVEX FROM NORVA_FIN.CLIENTE"
                   " WHERE CODIGO_CLIENTE = 9101"),
            "PR1001/UF41/CID4106902");
  EXPECT_EQ(Scalar("SELECT ID_INTEGRACAO_RAVEX FROM NORVA_FIN.TIPO_CLIENTE WHERE SEQUENCIAL_TIPO_CLIENTE = 9101"), "GR1000");
  EXPECT_EQ(Scalar("SELECT ID_INTEGRACAO_RAVEX FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9501"), "PED1003");
  EXPECT_EQ(Rows("SELECT ID_INTEGRACAO_RAVEX FROM NORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9501 ORDER BY 1"),
            (std::vector<std::string>{"IT1004", "IT1005"}));
  // Rows joins the columns of a row with " | ", and comparing with a one-element vector also
  // proves that the order has a single integration row.
  EXPECT_EQ(Rows("SELECT SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO FROM NORVA_VEN.PEDIDO_INTEGRACAO"
                 " WHERE SEQUENCIAL_PEDIDO = 9501"),
            (std::vector<std::string>{"F | E | API"}));
  EXPECT_NE(Texto().find("Pedido integrado com sucesso..."), std::string::npos) << Texto();
  // The login request carries the password and its answer the token, so logging that exchange as
  // it went over the wire would make this count more than zero.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG WHERE JSON_RETORNO LIKE '%token-ravex-demo%'"
                   " OR JSON_ENVIO LIKE '%demo-ravex-senha%'"),
            "0");
}

// The vehicle type goes first because the vehicle's body needs its id. The carrier's document
// holds a slash, which has to travel as %2F: a bare one would split the document into two path
// segments.
TEST_F(RavexTest, TheVehicleGoesOutWithTheCarriersDocumentEncodedInThePath) {
  Inicia();
  tela->vCodigoEquipamento = 9101;
  tela->FormShow(nullptr);
  tela->btnEnviaCargaClick(nullptr);
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"POST /token", "POST /api/tipo-veiculo",
                                                  "GET /api/transportadora/11.222.333%2F0001-81", "POST /api/veiculo"}))
      << Texto();
  EXPECT_EQ(Corpo("enviarTipoVeiculo"),
            R"({"nome":"FRIOTRANS LOGÍSTICA LTDA","peso":"12,5","cubagem":"48,5","tara":"7800","descricao":"","ehCavalo":false})");
  // The carrier is not found, so its id goes out empty and the vehicle is still sent. The weight
  // has a decimal point here (12.5), while the vehicle type above sends the same figure with a
  // comma (12,5); the volume keeps its comma in both.
  EXPECT_EQ(Corpo("enviarVeiculo"),
            R"({"transportadoraId":"","tipoVeiculoId":"TV1000","frota":"F-91","placa":"RVX-9A01","peso":"12.5",)"
            R"("cubagem":"48,5","tara":"7800","eixos":"3","spot":false,"estrangeiro":false})");
  EXPECT_NE(Texto().find("Transportadora não localizada"), std::string::npos);
  // The type took number 1000 and the carrier lookup took none, so the vehicle is 1001.
  EXPECT_EQ(Scalar("SELECT ID_INTEGRACAO_RAVEX FROM NORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 9101"), "VE1001");
}

// Sends load 9101, checks the ids stored at each of the four levels, cancels the trip and checks
// that the same four places are empty again, then cancels once more to see how a refusal is told.
TEST_F(RavexTest, TheBilledTripGoesOutWithDeliveriesInvoicesAndItemsAndItsCancellationClearsThem) {
  Inicia();
  tela->vSequencialRomaneio = 9101;
  tela->FormShow(nullptr);
  tela->btn_EnviaClick(nullptr);
  EXPECT_NE(Texto().find("Notas Fiscal Concluída"), std::string::npos) << Texto();
  // the whole trip at the provider: the manager counts the run as done
  EXPECT_TRUE(tela->vViagemFaturada);
  // The first query reads the trip's id itself; the others count ids, and since COUNT of a column
  // skips nulls they give how many rows have one. The same list serves before and after the
  // cancellation.
  const std::vector<std::string> ids = {
      "SELECT ID_VIAGEM_MONITORAMENTO FROM NORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9101",
      "SELECT COUNT(ID_ENTREGA_MONITORAMENTO) FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = 9101",
      "SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (9111, 9112)",
      "SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM NORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL IN (9111, 9112)"};
  EXPECT_EQ(Scalar(ids[0]), "VF1000");
  EXPECT_EQ(Scalar(ids[1]), "2");
  EXPECT_EQ(Scalar(ids[2]), "2");
  EXPECT_EQ(Scalar(ids[3]), "3");
  // Only the totals at the end of the body are compared; they go out as quoted strings without
  // decimals.
  EXPECT_NE(Corpo("enviarViagemFaturada").find(R"("pesoBrutoTotal":"158","pesoLiquidoTotal":"150","valor":"1500")"),
            std::string::npos)
      << Corpo("enviarViagemFaturada");

  // Emptying the request list and the memo leaves just the cancellation's traces for the checks
  // that follow.
  ravexServer->clear_requests();
  tela->memoRetorno->Lines()->Clear();
  Answer(mrYes);
  tela->btnCancelaClick(nullptr);
  EXPECT_EQ(Corpo("cancelarViagemFaturada"), R"({"motivoId":20020})");
  // Scalar gives an empty string for a null column, so the trip's id is compared with "" here,
  // while the three counts in the loop are compared with "0".
  EXPECT_EQ(Scalar(ids[0]), "");
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(Scalar(ids[i]), "0") << ids[i];

  // a second cancellation is refused: its answer in red, no failure, nothing else changes
  Exec("UPDATE NORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = 'VF1000' WHERE SEQUENCIAL_ROMANEIO = 9101");
  tela->memoRetorno->Lines()->Clear();
  Answer(mrYes);
  // Called directly to see its result. The cancellation has cleared the trip's id, so the id was
  // put back to give this second request something to name. The provider's refusal still returns
  // true: it is an answer to show, not a failed call.
  EXPECT_TRUE(tela->cancelarViagemFaturada(91, "cancelarViagemFaturada"));
  EXPECT_NE(Texto().find(R"({"success":false,"message":"Viagem desconhecida ou já cancelada"})"), std::string::npos)
      << Texto();
  EXPECT_EQ(Texto().find("Atenção! Falha no Cancelamento da Viagem Faturada - "), std::string::npos) << Texto();
  EXPECT_EQ(Texto().find("cancelada com sucesso"), std::string::npos);
  // The id stays, because only an accepted cancellation clears it.
  EXPECT_EQ(Scalar(ids[0]), "VF1000");
}

ravex::Route Rota(const std::string& id, const std::string& dia, const std::string& placa,
                  std::vector<ravex::RouteOrder> pedidos, const std::string& veiculoId = {}) {
  ravex::Route r;
  r.id = id;
  r.dia = dia;
  r.placa = placa;
  r.distanciaMetros = 152350;
  r.pedidos = std::move(pedidos);
  r.veiculoId = veiculoId;
  return r;
}

// Two routes in one run: the first has a known plate and becomes a load with two orders, the
// second has an unknown plate, which is recorded as an inconsistency and ends the run.
TEST_F(RavexTest, TheRoutingReturnMakesLoadsFromRoutesAndRecordsAnUnknownPlate) {
  ravex::Options o;
  // Order 9504 has no loading position, which must arrive as null and not as zero. The vehicle id
  // 555 differs from the route's 7001, so a mix-up of the two would show in the load.
  o.routes = {Rota("7001", "2026-12-18", "RVX-9A01", {{9503, 1}, {9504, std::nullopt}}, "555"),
              Rota("7002", "2026-12-18", "ZZZ-9Z99", {{9504, 1}})};
  Inicia(o);
  tela->FormShow(nullptr);
  tela->btnProcessaRetornoClick(nullptr);
  // Index 0 is the token request. The window asked is one day long, and its colons are encoded as
  // %3A inside the query string.
  EXPECT_EQ(Chamadas()[1], "GET /api/rota?pDataInicial=2026-12-18T00%3A00%3A00.000Z&pDataFinal=2026-12-19T00%3A00%3A00.000Z");
  // the route's own id, not its vehicle's; the distance in km; the plate's vehicle
  EXPECT_EQ(Rows("SELECT ID_INTEGRACAO_RAVEX, KM_FINAL, CODIGO_VEICULO, TIPO_TRANSPORTE, FRETE, CODIGO_MODALIDADE_FRETE"
                 " FROM NORVA_VEN.ROMANEIO WHERE ID_RETORNO_ROTEIRIZADOR IS NOT NULL"),
            (std::vector<std::string>{"7001 | 152.35 | 9101 | PR | E | 0"}));
  EXPECT_EQ(Rows("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO, PLACA FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO ORDER BY 1"),
            (std::vector<std::string>{"9503 | 1 | RVX-9A01", "9504 | <null> | RVX-9A01"}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.PEDIDO P JOIN NORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO ="
                   " P.SEQUENCIAL_ROMANEIO WHERE R.ID_INTEGRACAO_RAVEX = '7001'"),
            "2");
  // The inconsistency belongs to the route as a whole, so its order number is 0.
  EXPECT_EQ(Rows("SELECT DESCRICAO_INCONSISTENCIA, PLACA, SEQUENCIAL_PEDIDO FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS"),
            (std::vector<std::string>{"Veículo não cadastrado. | ZZZ-9Z99 | 0"}));
  EXPECT_NE(Texto().find("Atenção! Veículo não cadastrado, verifique no console de integração"), std::string::npos);
  // The pointer still stands at the start of the window that was asked, because the run did not
  // finish.
  EXPECT_EQ(Scalar("SELECT PONTEIRO_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 9119"),
            "18/12/2026 00:00:00");
}

TEST_F(RavexTest, EachAssignedOrderIsCommittedAndARejectedOneRollsBackOnlyWhatIsOpen) {
  // the order assigned before the rejection stays with the route's load; the run ends there
  ravex::Options o;
  // Order 9503 is accepted first and 9505, of another company, is rejected second. The position of
  // the rejected order decides what survives, as the next test shows with the two swapped.
  o.routes = {Rota("7003", "2026-12-18", "RVX-9A01", {{9503, 1}, {9505, 2}})};
  Inicia(o);
  tela->FormShow(nullptr);
  tela->btnProcessaRetornoClick(nullptr);
  EXPECT_NE(Texto().find("Pedido não é da empresa corrente"), std::string::npos) << Texto();
  // The load and its import row were committed along with order 9503, so the rollback after 9505
  // no longer reaches them.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX = '7003'"), "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.RETORNO_ROTEIRIZADOR"), "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.PEDIDO P JOIN NORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO ="
                   " P.SEQUENCIAL_ROMANEIO WHERE R.ID_INTEGRACAO_RAVEX = '7003' AND P.SEQUENCIAL_PEDIDO = 9503"),
            "1");
  // The route kept its load but is not reported as concluded, and the pointer does not move.
  EXPECT_EQ(Texto().find("Roteirização id: 7003 concluída..."), std::string::npos) << Texto();
  EXPECT_EQ(Scalar("SELECT PONTEIRO_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 9119"),
            "18/12/2026 00:00:00");
}

TEST_F(RavexTest, ARouteWhoseFirstOrderIsRejectedIsLeftOutWhole) {
  ravex::Options o;
  // With the rejected order in front, nothing of the route has been committed yet when the
  // rollback comes, so the load, the import row and the order links all go.
  o.routes = {Rota("7003", "2026-12-18", "RVX-9A01", {{9505, 1}, {9503, 2}})};
  Inicia(o);
  tela->FormShow(nullptr);
  tela->btnProcessaRetornoClick(nullptr);
  EXPECT_NE(Texto().find("Pedido não é da empresa corrente"), std::string::npos) << Texto();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX IS NOT NULL"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.RETORNO_ROTEIRIZADOR"), "0");
  // the order after the rejection is not linked to the load that was rolled back
  EXPECT_EQ(Scalar("SELECT SEQUENCIAL_ROMANEIO FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9503"), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"), "0");
}

// An order's link, its update and its log row are written and committed together: when its
// log row cannot be written, the failure rolls the order back with the route's rows still open.
TEST_F(RavexTest, AnOrderWhoseLogRowFailsIsNotLeftAssigned) {
  // A single order, so no earlier commit could keep the route's rows alive when its log row fails.
  ravex::Options o;
  o.routes = {Rota("7004", "2026-12-18", "RVX-9A01", {{9503, 1}})};
  Inicia(o);
  tela->FormShow(nullptr);
  // the token's log row takes the next number, the order's the one after: that one is taken
  const long n = std::stol(Scalar("SELECT NORVA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL FROM DUAL"));
  // A worked case: if NEXTVAL gave 500, the token's log row takes 501 and the order's would take
  // 502. The row inserted here already holds 502, so the order's log insert fails on a duplicate
  // key.
  Exec("INSERT INTO NORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO) VALUES (" +
       std::to_string(n + 2) + ", 9119)");
  tela->btnProcessaRetornoClick(nullptr);
  EXPECT_NE(Texto().find("Atenção! Falha na Atualização de Ítens Rotas"), std::string::npos) << Texto();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"), "0");
  EXPECT_EQ(Scalar("SELECT SEQUENCIAL_ROMANEIO FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9503"), "");
  // The load was still uncommitted when the order failed, so it disappears with it.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX = '7004'"), "0");
}

TEST_F(RavexTest, EachAssignedOrderIsLoggedWithItsRoutesAnswerAndTheGetsCarryTheirEmptyObject) {
  // two routes of 40 orders each: an answer longer than the 2000 characters of the message
  ravex::Options o;
  for (int r = 0; r < 2; ++r) {
    std::vector<ravex::RouteOrder> pedidos;
    for (int p = 0; p < 40; ++p) {
      // The first route gets orders 300001 to 300040 and the second 300041 to 300080, so no order
      // is in both.
      const int numero = 300001 + r * 40 + p;
      // The orders need rows of company 1, otherwise the run would reject the first one and stop.
      Exec("INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO) VALUES (" +
           std::to_string(numero) + ", 1, 'A')");
      // The cast is needed because braces do not allow an int variable to narrow into a double.
      // Loading positions run from 1 to 40.
      pedidos.push_back({double(numero), p + 1});
    }
    o.routes.push_back(Rota(std::to_string(7101 + r), "2026-12-18", "RVX-9A01", pedidos));
  }
  Inicia(o);
  tela->FormShow(nullptr);
  tela->btnProcessaRetornoClick(nullptr);
  // Route 7102 is the last one, so its line shows that both were processed; the row checks below
  // mean nothing without it, hence ASSERT.
  ASSERT_NE(Texto().find("Roteirização id: 7102 concluída..."), std::string::npos) << Texto();
  std::vector<std::string> respostas;
  for (const auto& r : ravexServer->requests()) {
    if (r.method == "GET") {
      EXPECT_EQ(r.body, "{}") << r.target;
    }
    // Requests are kept in the order they were served, so the first answer collected is route
    // 7101's and the second 7102's.
    if (r.operation == "obterItensRota") respostas.push_back(r.answer);
  }
  ASSERT_EQ(respostas.size(), 2u);
  // Guards the test itself: with a shorter answer, the cut at 2000 characters checked below would
  // prove nothing.
  ASSERT_GT(respostas[1].size(), 2000u);
  // each order's row: the request, its route's whole answer, the answer's first 2000 characters,
  // and the answer's first id (the route's number times 100 for its first order)
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    // For route 7101 the key is '710100', quotes included, ready to be placed in the SQL.
    const std::string rota = "'" + std::to_string(7101 + r) + "00'";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = " + rota +
                     " AND IDENTIFICADOR = 'Atualização de Ítens Rotas Concluído INCLUSÃO' AND JSON_ENVIO = '{}'"),
              "40");
    // DISTINCT reduces the 40 rows to one only if every row holds the same answer, so this also
    // catches a row logged with the other route's answer.
    EXPECT_EQ(Rows("SELECT DISTINCT JSON_RETORNO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = " + rota),
              (std::vector<std::string>{respostas[r]}));
    EXPECT_EQ(Rows("SELECT DISTINCT MENSAGEM_RETORNO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = " + rota),
              (std::vector<std::string>{respostas[r].substr(0, 2000)}));
  }
}

// Speaks HTTP over a bare socket, because the point is how the server reads consecutive requests
// from one connection. If it left a GET's body unread, the two characters {} would be taken for
// the start of the next request.
TEST_F(RavexTest, GetsWithTheirBodiesKeepTheirConnection) {
  Inicia();
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(ravexServer->port()));
  ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // two requests in one write: the second starts right after the first one's body
  std::string pedidos;
  // The token is the one of the account set in Inicia, so no login request is needed.
  // Content-Length 2 is the length of the body {}.
  for (const char* rota : {"1", "2"})
    pedidos += std::string("GET /api/rota/") + rota +
               "/pedidos HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer token-ravex-demo\r\n"
               "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
  ASSERT_EQ(::send(s, pedidos.data(), pedidos.size(), 0), static_cast<ssize_t>(pedidos.size()));
  std::string respostas;
  char buffer[4096];
  // The connection is meant to stay open, so waiting for its end would not work. The loop counts
  // closing braces instead: each answer is a flat JSON object, so two braces mean that both have
  // arrived.
  for (int n = 0; std::count(respostas.begin(), respostas.end(), '}') < 2;) {
    timeval limite{10, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
    // Zero means the server closed the connection, a negative value an error or ten seconds
    // without data; either way the loop ends and the checks below report what was received.
    if ((n = static_cast<int>(::recv(s, buffer, sizeof buffer, 0))) <= 0) break;
    respostas.append(buffer, static_cast<size_t>(n));
  }
  ::close(s);
  EXPECT_EQ(respostas.rfind("HTTP/1.1 200", 0), 0u) << respostas;
  // Searching from position 1 skips the status line at the start, so a match has to be the second
  // answer's. Routes 1 and 2 do not exist, but such a refusal still has status 200.
  EXPECT_NE(respostas.find("HTTP/1.1 200", 1), std::string::npos) << respostas;
  EXPECT_EQ(respostas.find("Connection: close"), std::string::npos) << respostas;
  const auto feitos = ravexServer->requests();
  ASSERT_EQ(feitos.size(), 2u);
  for (const auto& r : feitos) EXPECT_EQ(r.body, "{}");
}

TEST_F(RavexTest, ACompleteRunMovesThePointerToNow) {
  ravex::Options o;
  // One route with a known vehicle and an acceptable order, so nothing stops the run before its
  // end.
  o.routes = {Rota("7004", "2026-12-18", "RVX 9A02", {{9503, 1}})};
  Inicia(o);
  tela->FormShow(nullptr);
  tela->btnProcessaRetornoClick(nullptr);
  EXPECT_NE(Texto().find("Roteirização id: 7004 concluída..."), std::string::npos) << Texto();
  // the log of the run moves it to the moment it was written, not to the end of the window asked
  const std::string ponteiro =
      Scalar("SELECT PONTEIRO_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 9119");
  // Only the day is compared, since the time within it depends on when the test runs.
  EXPECT_EQ(ponteiro.substr(0, 10), FormatDateTime("dd/mm/yyyy", Now())) << ponteiro;
}

}  // namespace

namespace {

// ---- the mended rules, one by one ------------------------------------------------------------

TEST_F(RavexTest, ACityNameGoesIntoThePathEncodedAndItsIdToTheDeliveryPlace) {
  Inicia();
  // The step that looks up the state is not run here, so its result is put on the delivery place
  // by hand; the city request needs it in its path.
  Exec("UPDATE NORVA_FIN.LOCAL_ENTREGA SET ID_UF_RAVEX = 'UF35' WHERE SEQUENCIAL_LOCAL_ENTREGA = 9101");
  tela->vPedidoCorrente = 9503;
  tela->FormShow(nullptr);
  // The steps are called one at a time instead of through a button, in the order they depend on
  // each other: the token for the request, then the queries that supply the order's data.
  ASSERT_TRUE(tela->Autenticacao(91, "Authenticate"));
  tela->openQuerys("EnviaPedidoRavex");
  EXPECT_TRUE(tela->ObterCidade(91, "obterCidade"));
  // In UTF-8 the letter Ã is the two bytes C3 83, so SÃO PAULO becomes S%C3%83O%20PAULO, with %20
  // and not a plus sign for the space.
  EXPECT_EQ(Chamadas().back(), "GET /api/estado/UF35/cidade/S%C3%83O%20PAULO");
  EXPECT_EQ(Scalar("SELECT ID_CIDADE_RAVEX FROM NORVA_FIN.LOCAL_ENTREGA WHERE SEQUENCIAL_LOCAL_ENTREGA = 9101"), "CID3550308");
  // The order has its own delivery place, so the city's id belongs there and the customer's row
  // must stay as it was.
  EXPECT_EQ(Scalar("SELECT ID_CIDADE_RAVEX FROM NORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 9102"), "");
}

// Works on the queries alone, with no request to the provider. The first opening shows that load
// 9101 is found while active, so the empty results afterwards come from the changed status and not
// from a wrong key.
TEST_F(RavexTest, ACancelledLoadIsNoBilledTrip) {
  Inicia();
  tela->vSequencialRomaneio = 9101;
  tela->openQuerys("MonitoramentoRavex");
  EXPECT_FALSE(tela->Q_ViagemFaturada->IsEmpty());
  Exec("UPDATE NORVA_VEN.ROMANEIO SET SITUACAO = 'C' WHERE SEQUENCIAL_ROMANEIO = 9101");
  // The queries have to be opened again, as the rows already read do not follow the update.
  tela->openQuerys("MonitoramentoRavex");
  EXPECT_TRUE(tela->Q_ViagemFaturada->IsEmpty());
  EXPECT_TRUE(tela->Q_Entregas->IsEmpty());
  EXPECT_TRUE(tela->Q_NotasFiscais->IsEmpty());
}

TEST_F(RavexTest, APendingCheckStopsATripOperationBeforeItsRequest) {
  Inicia();
  // Removes the setup row of the operation that looks the trip up, the first one needed after the
  // login.
  Exec("DELETE FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 9112");
  tela->vSequencialRomaneio = 9101;
  tela->FormShow(nullptr);
  tela->btn_EnviaClick(nullptr);
  // without its row the resource is told missing, not its login
  EXPECT_NE(Texto().find("Atenção, recurso localizarViagemFaturadaIdentificador não parametrizado na API 91, verifique "
                         "no console de Integração."),
            std::string::npos)
      << Texto();
  EXPECT_EQ(Texto().find("recurso login"), std::string::npos);
  // The token is fetched before the missing resource is noticed, so the login is the only call
  // that goes out.
  EXPECT_EQ(Chamadas(), std::vector<std::string>{"POST /token"});
  EXPECT_EQ(Scalar("SELECT ID_VIAGEM_MONITORAMENTO FROM NORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9101"), "");
}

TEST_F(RavexTest, AnInvoiceItemTheProviderRefusesIsARedLineAndTheNextItemStillGoes) {
  Inicia();
  standin::Script recusa;
  recusa.operation = "enviarItensNotasFiscais";
  recusa.body = R"({"success":false,"message":"Item recusado"})";
  ravexServer->script(recusa);
  tela->vSequencialRomaneio = 9101;
  tela->FormShow(nullptr);
  tela->btn_EnviaClick(nullptr);
  EXPECT_NE(Texto().find("{\"success\":false,\"message\":\"Item recusado\"}"), std::string::npos) << Texto();
  // A refusal that arrives as a regular answer is shown as it came; the failure text is kept for
  // calls that break off.
  EXPECT_EQ(Texto().find("Atenção! Falha no Envio de Itens da Nota Fiscal - "), std::string::npos) << Texto();
  // the refused item stays without its id; the items after it still go
  EXPECT_EQ(Rows("SELECT ID_ITEM_NOTA, DECODE(ID_INTEGRACAO_MONITORAMENTO, NULL, '-', 'id') FROM NORVA_NFE.ITEM_NOTA"
                 " WHERE ID_NOTA_FISCAL IN (9111, 9112) ORDER BY 1"),
            (std::vector<std::string>{"9111 | -", "9112 | id", "9113 | id"}));
}

TEST_F(RavexTest, ARouteCancellationCancelsItsOrdersAndIsLoggedUnderTheImport) {
  Inicia();
  // The import's id is what both cancel requests carry in their path and what both log rows have
  // as their key.
  tela->vidRetornoRoteirizador = 5;
  tela->FormShow(nullptr);
  tela->btnCancelaRotaClick(nullptr);
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"POST /token", "PUT /api/roteirizacao/5/cancelar",
                                                  "PUT /api/roteirizacao/5/pedidos/cancelar"}));
  EXPECT_NE(Texto().find("Roteirização Cancelada com sucesso..."), std::string::npos) << Texto();
  // The log rows come in the opposite order to the requests: the route is cancelled at the
  // provider first, but the row for its orders is written before the route's own.
  EXPECT_EQ(Rows("SELECT R.NOME_RECURSO, L.CHAVE FROM NORVA_MAT.INTEGRACAO_LOG L, NORVA_MAT.INTEGRACAO_RECURSO R"
                 " WHERE R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO AND R.NOME_RECURSO LIKE 'cancelar%'"
                 " ORDER BY L.ID_INTEGRACAO_LOG"),
            (std::vector<std::string>{"cancelarPedido | 5", "cancelarRota | 5"}));
  // twice: the provider refuses, the red line and the failure row
  tela->memoRetorno->Lines()->Clear();
  tela->btnCancelaRotaClick(nullptr);
  EXPECT_NE(Texto().find("Atenção! Falha no Cancelamento da Roteirização - "), std::string::npos) << Texto();
  EXPECT_NE(Texto().find("Operation aborted"), std::string::npos);
}

// ---- the stand-in refuses what the provider refuses ------------------------------------------

TEST_F(RavexTest, TheStandInRefusesAsTheProviderDoes) {
  Inicia();
  // One request and the answer expected for it. The excerpt is needed besides the status, because
  // refusals about the content come back with status 200 and only the body tells them from a
  // success.
  struct Caso {
    const char* nome;
    TRESTRequestMethod metodo;
    const char* caminho;
    const char* corpo;
    bool bearer;
    int status;
    const char* trecho;
  };
  const Caso casos[] = {
      {"no bearer", TRESTRequestMethod::rmPOST, "/api/produto", R"({"codigo":"1"})", false, 401, "denied"},
      {"a body that is not JSON", TRESTRequestMethod::rmPOST, "/api/produto", "codigo=1", true, 400, "JSON inválido"},
      {"a placeholder left in the path", TRESTRequestMethod::rmPOST, "/api/pedido/:id_pedido/item",
       R"({"valorUnitario":"1.5","produtoId":"PRD9102"})", true, 404, "não encontrado"},
      {"a comma in a point-marked value", TRESTRequestMethod::rmPOST, "/api/pedido/PED1/item",
       R"({"valorUnitario":"1,5","produtoId":"PRD9102"})", true, 400, "vírgula"},
      {"a literal of the wrong type", TRESTRequestMethod::rmPUT, "/api/viagem-faturada/VF1/cancelar",
       R"({"motivoId":"20020"})", true, 400, "tipo errado"},
      {"an unknown reference id", TRESTRequestMethod::rmPOST, "/api/pedido",
       R"({"pesoBruto":"1.00","pesoLiquido":"1.00","valorPedido":"1","pontoReferenciaId":"PR0"})", true, 200,
       R"("success":false)"},
      {"an unknown route", TRESTRequestMethod::rmGET, "/api/rota/1/pedidos", "{}", true, 200, R"("success":false)"},
      {"a GET whose body is not JSON", TRESTRequestMethod::rmGET, "/api/rota/1/pedidos", "codigo=1", true, 400,
       "JSON inválido"},
      {"an unknown trip to cancel", TRESTRequestMethod::rmPUT, "/api/viagem-faturada/VF1/cancelar",
       R"({"motivoId":20020})", true, 200, R"("success":false)"},
  };
  // Lives outside the loop because each client keeps a pointer to it. The token is set directly,
  // so the cases do not depend on a login.
  TOAuth2Authenticator bearer;
  bearer.AccessToken = "token-ravex-demo";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A new client for each case, so an authenticator set for one case cannot carry over to the
    // one that must go without.
    TRESTClient client(ravexServer->base_url() + c.caminho);
    if (c.bearer) client.Authenticator = &bearer;
    TRESTRequest request(&client);
    request.Method = c.metodo;
    request.AddBody(c.corpo, "application/json");
    request.Execute();
    // Execute returns normally for 400, 401 and 404 as well, so the status can be checked
    // afterwards.
    EXPECT_EQ(request.GetResponse().StatusCode(), c.status);
    EXPECT_NE(request.GetResponse().Content().find(c.trecho), std::string::npos) << request.GetResponse().Content();
  }
  // a wrong grant
  TRESTClient client(ravexServer->base_url() + "/token");
  TRESTRequest request(&client);
  request.Method = TRESTRequestMethod::rmPOST;
  request.AddParameter("username", "ravex");
  // The user exists but the password is not the one set in Inicia, so it is the grant that gets
  // refused and not an unknown account.
  request.AddParameter("password", "outra");
  request.AddParameter("grant_type", "password");
  request.Execute();
  EXPECT_EQ(request.GetResponse().StatusCode(), 400);
  EXPECT_NE(request.GetResponse().Content().find("invalid_grant"), std::string::npos);
}

}  // namespace

namespace {

// An invoice post answered "success" without the id it made, or with an object there: one post
// each, a failure line, the invoice left without an id; never the same invoice again and again.
TEST_F(RavexTest, ASuccessWithoutItsIdIsAFailureAfterOnePost) {
  // Three ways to claim success without a usable id: no data at all, an object where the plain id
  // belongs, and a null.
  for (const char* resposta : {R"({"success":true})", R"({"success":true,"data":{"id":"NF1"}})",
                               R"({"success":true,"data":null})"}) {
    SCOPED_TRACE(resposta);
    // Starts a fresh server, user and form for each answer, so requests and memo lines of one pass
    // do not count in the next.
    Inicia();
    standin::Script sem;
    sem.operation = "enviarNotasFiscais";
    sem.body = resposta;
    sem.times = -1;
    ravexServer->script(sem);
    tela->vSequencialRomaneio = 9101;
    tela->FormShow(nullptr);
    tela->btn_EnviaClick(nullptr);
    const auto feitos = Chamadas();
    // The load has two invoices, 9111 and 9112, yet one post is expected: the run stops at the
    // first invoice that fails and neither repeats it nor goes on to the second.
    EXPECT_EQ(std::count_if(feitos.begin(), feitos.end(),
                            [](const std::string& c) { return c.find("/nota-fiscal") != std::string::npos; }),
              1)
        << testing::PrintToString(feitos);
    EXPECT_NE(Texto().find("Atenção! Falha no Envio de Notas Fiscais - "), std::string::npos) << Texto();
    EXPECT_EQ(Scalar("SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (9111, 9112)"),
              "0");
    // Freed here because the next Inicia would overwrite the pointer; set to null so that TearDown
    // does not free it again after the last pass.
    tela->Free();
    tela = nullptr;
    // The trip and its deliveries were stored before the invoice failed. Clearing their ids makes
    // the next pass start again from the trip.
    Exec("UPDATE NORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = NULL WHERE SEQUENCIAL_ROMANEIO = 9101");
    Exec("UPDATE NORVA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = NULL WHERE SEQUENCIAL_ROMANEIO = 9101");
  }
}

// While the provider takes its time over a route's orders, the host connection holds no
// transaction: another station's writes are not kept waiting by it.
TEST_F(RavexTest, NoTransactionIsOpenWhileTheRoutesOrdersAreAsked) {
  ravex::Options o;
  o.routes = {Rota("7004", "2026-12-18", "RVX 9A02", {{9503, 1}})};
  Inicia(o);
  standin::Script lento;
  // The script gives the same order the route holds, only 800 ms late, so the run can still finish
  // normally.
  lento.operation = "obterItensRota";
  lento.delay_ms = 800;
  lento.body = R"({"success":true,"data":[{"pedido":{"numero":9503,"ordemCarregamento":1}}]})";
  ravexServer->script(lento);
  // The route's own writes open a transaction after the answer, for a moment; one held across the
  // slow answer would stay open for its whole delay.
  std::atomic<bool> fim{false}, aberta{false};
  // Samples the connection every 20 ms from a second thread while the click keeps this one busy. A
  // transaction opened before the request would be seen early in the 800 ms wait and pass the 500
  // ms mark well before the answer; the short ones around the writes stay below it.
  std::thread vigia([&] {
    std::chrono::steady_clock::time_point desde{};
    bool emTransacao = false;
    while (!fim) {
      const auto agora = std::chrono::steady_clock::now();
      if (DataModule_Library->Database1->InTransaction()) {
        // The start is noted only when a transaction is first seen, and the else branch resets it,
        // so several short transactions are not added up into a long one.
        if (!emTransacao) desde = agora;
        emTransacao = true;
        if (agora - desde >= std::chrono::milliseconds(500)) aberta = true;
      } else {
        emTransacao = false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  tela->FormShow(nullptr);
  const auto inicio = std::chrono::steady_clock::now();
  tela->btnProcessaRetornoClick(nullptr);
  // Has to be set before join, or the watching thread would never leave its loop.
  fim = true;
  vigia.join();
  // Shows that the slow answer was really waited for; without that delay, finding no long
  // transaction would prove nothing.
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(800));
  EXPECT_FALSE(aberta);
  EXPECT_NE(Texto().find("Roteirização id: 7004 concluída..."), std::string::npos) << Texto();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.PEDIDO P JOIN NORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO ="
                   " P.SEQUENCIAL_ROMANEIO WHERE R.ID_INTEGRACAO_RAVEX = '7004'"),
            "1");
}

}  // namespace
