// The Ravex layout of the trip-monitoring screen against the Ravex stand-in, on the demo rows of
// company 1: master data and orders, the billed trip and its cancellation, the routing return.
#include <gtest/gtest.h>

#include "IntegracoesFixture.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "peers/ravex/RavexServer.h"
#include <sstream>

#include "ui/Forms.h"
#include "ui/ScriptedUser.h"

namespace {

class RavexTest : public IntegracoesTest {
 protected:
  void Inicia(ravex::Options o = {}) {
    o.server.accounts = {{"ravex", "demo-ravex-senha", "token-ravex-demo"}};
    o.conhecidos = {"PR9102", "PR9103", "PRD9102", "VE9102"};
    ravexServer = ravex::make_server(o);
    ravexServer->start();
    Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + ravexServer->base_url() + "/' WHERE ID_INTEGRACAO_API = 91");
    user = std::make_unique<ui::ScriptedUser>(transcript);
    tela = TCustomForm::Create<TF_IntegracaoMonitoramentoViagens>(nullptr);
    tela->vCodigoEmpresa = 1;
  }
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

  void Answer(int resultado) { user->QueueAnswer(resultado); }

  std::ostringstream transcript;
  std::unique_ptr<ui::ScriptedUser> user;
  std::unique_ptr<standin::Server> ravexServer;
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
  // weights summed over both items, gross apart from net: 3 x 10.5 + 7.6 x 5.25 and 3 x 10 + 7.6 x 5
  EXPECT_EQ(Corpo("enviarPedido"),
            R"({"numero":"9501","estimativaEntrega":"2026-12-19T08:30:00.000Z","dataPedido":"2026-12-15T00:00:00.000Z",)"
            R"("pesoBruto":"71.40","pesoLiquido":"68.00","valorPedido":"1652.25","observacoes":"ENTREGAR PELA DOCA 2",)"
            R"("unidadeId":"UN501","pontoReferenciaId":"PR1001"})");
  EXPECT_EQ(Corpo("enviarItensPedido"), R"({"quantidade":"3","valorUnitario":"189.9","produtoId":"PRD1002"})");
  EXPECT_EQ(Scalar("SELECT ID_INTEGRACAO_RAVEX || '/' || ID_UF_RAVEX || '/' || ID_CIDADE_RAVEX FROM NORVA_FIN.CLIENTE"
                   " WHERE CODIGO_CLIENTE = 9101"),
            "PR1001/UF41/CID4106902");
  EXPECT_EQ(Scalar("SELECT ID_INTEGRACAO_RAVEX FROM NORVA_FIN.TIPO_CLIENTE WHERE SEQUENCIAL_TIPO_CLIENTE = 9101"), "GR1000");
  EXPECT_EQ(Scalar("SELECT ID_INTEGRACAO_RAVEX FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9501"), "PED1003");
  EXPECT_EQ(Rows("SELECT ID_INTEGRACAO_RAVEX FROM NORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9501 ORDER BY 1"),
            (std::vector<std::string>{"IT1004", "IT1005"}));
  EXPECT_EQ(Rows("SELECT SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO FROM NORVA_VEN.PEDIDO_INTEGRACAO"
                 " WHERE SEQUENCIAL_PEDIDO = 9501"),
            (std::vector<std::string>{"F | E | API"}));
  EXPECT_NE(Texto().find("Pedido integrado com sucesso..."), std::string::npos) << Texto();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG WHERE JSON_RETORNO LIKE '%token-ravex-demo%'"
                   " OR JSON_ENVIO LIKE '%demo-ravex-senha%'"),
            "0");
}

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
  EXPECT_EQ(Corpo("enviarVeiculo"),
            R"({"transportadoraId":"","tipoVeiculoId":"TV1000","frota":"F-91","placa":"RVX-9A01","peso":"12.5",)"
            R"("cubagem":"48,5","tara":"7800","eixos":"3","spot":false,"estrangeiro":false})");
  EXPECT_NE(Texto().find("Transportadora não localizada"), std::string::npos);
  EXPECT_EQ(Scalar("SELECT ID_INTEGRACAO_RAVEX FROM NORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 9101"), "VE1001");
}

TEST_F(RavexTest, TheBilledTripGoesOutWithDeliveriesInvoicesAndItemsAndItsCancellationClearsThem) {
  Inicia();
  tela->vSequencialRomaneio = 9101;
  tela->FormShow(nullptr);
  tela->btn_EnviaClick(nullptr);
  EXPECT_NE(Texto().find("Notas Fiscal Concluída"), std::string::npos) << Texto();
  const std::vector<std::string> ids = {
      "SELECT ID_VIAGEM_MONITORAMENTO FROM NORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9101",
      "SELECT COUNT(ID_ENTREGA_MONITORAMENTO) FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = 9101",
      "SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (9111, 9112)",
      "SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM NORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL IN (9111, 9112)"};
  EXPECT_EQ(Scalar(ids[0]), "VF1000");
  EXPECT_EQ(Scalar(ids[1]), "2");
  EXPECT_EQ(Scalar(ids[2]), "2");
  EXPECT_EQ(Scalar(ids[3]), "3");
  EXPECT_NE(Corpo("enviarViagemFaturada").find(R"("pesoBrutoTotal":"158","pesoLiquidoTotal":"150","valor":"1500")"),
            std::string::npos)
      << Corpo("enviarViagemFaturada");

  ravexServer->clear_requests();
  tela->memoRetorno->Lines()->Clear();
  Answer(mrYes);
  tela->btnCancelaClick(nullptr);
  EXPECT_EQ(Corpo("cancelarViagemFaturada"), R"({"motivoId":20020})");
  EXPECT_EQ(Scalar(ids[0]), "");
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(Scalar(ids[i]), "0") << ids[i];

  // a second cancellation is refused: a red line, a failure, nothing else changes
  Exec("UPDATE NORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = 'VF1000' WHERE SEQUENCIAL_ROMANEIO = 9101");
  tela->memoRetorno->Lines()->Clear();
  Answer(mrYes);
  tela->btnCancelaClick(nullptr);
  EXPECT_NE(Texto().find("Atenção! Falha no Cancelamento da Viagem Faturada - "), std::string::npos) << Texto();
  EXPECT_EQ(Texto().find("cancelada com sucesso"), std::string::npos);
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

TEST_F(RavexTest, TheRoutingReturnMakesLoadsFromRoutesAndRecordsAnUnknownPlate) {
  ravex::Options o;
  o.routes = {Rota("7001", "2026-12-18", "RVX-9A01", {{9503, 1}, {9504, std::nullopt}}, "555"),
              Rota("7002", "2026-12-18", "ZZZ-9Z99", {{9504, 1}})};
  Inicia(o);
  tela->FormShow(nullptr);
  tela->btnProcessaRetornoClick(nullptr);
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
  EXPECT_EQ(Rows("SELECT DESCRICAO_INCONSISTENCIA, PLACA, SEQUENCIAL_PEDIDO FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS"),
            (std::vector<std::string>{"Veículo não cadastrado. | ZZZ-9Z99 | 0"}));
  EXPECT_NE(Texto().find("Atenção! Veículo não cadastrado, verifique no console de integração"), std::string::npos);
  EXPECT_EQ(Scalar("SELECT PONTEIRO_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 9119"),
            "18/12/2026 00:00:00");
}

TEST_F(RavexTest, ARouteWithAnOrderOfAnotherCompanyIsLeftOutWhole) {
  ravex::Options o;
  o.routes = {Rota("7003", "2026-12-18", "RVX-9A01", {{9503, 1}, {9505, 2}})};
  Inicia(o);
  tela->FormShow(nullptr);
  tela->btnProcessaRetornoClick(nullptr);
  EXPECT_NE(Texto().find("Pedido não é da empresa corrente"), std::string::npos) << Texto();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX IS NOT NULL"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_VEN.RETORNO_ROTEIRIZADOR"), "0");
  EXPECT_EQ(Scalar("SELECT SEQUENCIAL_ROMANEIO FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9503"), "");
}

TEST_F(RavexTest, ACompleteRunMovesThePointerToTheEndOfTheWindowAsked) {
  ravex::Options o;
  o.routes = {Rota("7004", "2026-12-18", "RVX 9A02", {{9503, 1}})};
  Inicia(o);
  tela->FormShow(nullptr);
  tela->btnProcessaRetornoClick(nullptr);
  EXPECT_NE(Texto().find("Roteirização id: 7004 concluída..."), std::string::npos) << Texto();
  EXPECT_EQ(Scalar("SELECT PONTEIRO_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 9119"),
            "19/12/2026 00:00:00");
}

}  // namespace
