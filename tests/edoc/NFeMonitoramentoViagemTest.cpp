// The trip-monitoring step after an NF-e send: a load of a company that monitors its trips over a
// REST layout goes to the monitoring stand-in once its invoices are authorised, and the manager's
// log shows the screen's lines and the result.
#include <algorithm>

#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"
#include "peers/monitoramento/MonitoramentoServer.h"

namespace {

class NFeMonitoramentoViagem : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
    monitoramento::Options o;
    o.server.accounts = {{"pathfind", "demo-pathfind-chave", "token-pathfind-demo"}};
    o.rotas = {{"RT-801", {"POI-801"}}};
    monitoria = monitoramento::make_server(o);
    monitoria->start();
    // company 1 monitors its trips with Pathfind; load 801 takes vehicle 9801 and its orders the route
    Exec("UPDATE NORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'P',"
         " ID_API_CARGA_PATHFIND = 981 WHERE CODIGO_EMPRESA = 1");
    Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + monitoria->base_url() + "/pathfind/' WHERE ID_INTEGRACAO_API = 981");
    Exec("UPDATE NORVA_VEN.ROMANEIO SET CODIGO_VEICULO = 9801, CODIGO_MOTORISTA = 9801 WHERE SEQUENCIAL_ROMANEIO = 801");
    Exec("UPDATE NORVA_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = 'RT-801', ROTA_MONITORAMENTO_POI = 'POI-801'"
         " WHERE SEQUENCIAL_ROMANEIO = 801");
  }
  void TearDown() override {
    monitoria.reset();
    EdocTest::TearDown();
  }
  // Opens the manager on load 801, sends it and closes it; the log as it stood.
  std::vector<std::string> Envia() {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
    Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 801)");
    std::vector<std::string> log;
    user->QueueAction([this] { tela->gerenciarRomaneio(); }, "gerenciarRomaneio");
    user->Queue("click F_eDoc.btnEnvia");
    user->QueueAction([&] { log = Log(); }, "log");
    user->Queue("close F_eDoc");
    user->Run();
    return log;
  }
  static bool Tem(const std::vector<std::string>& log, const std::string& linha) {
    return std::find(log.begin(), log.end(), linha) != log.end();
  }
  std::unique_ptr<standin::Server> monitoria;
};

TEST_F(NFeMonitoramentoViagem, TheSentLoadGoesToTheProviderAndTheManagerLogsItsLines) {
  const auto log = Envia();
  ASSERT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (8001, 8002, 8003) AND SITUACAO = 'A'"),
            "3")
      << testing::PrintToString(log);
  std::vector<std::string> chamadas;
  for (const auto& r : monitoria->requests()) chamadas.push_back(r.method + " " + r.target);
  EXPECT_EQ(chamadas, (std::vector<std::string>{"POST /pathfind/auth/login", "POST /pathfind/routes/confirm-loading",
                                                "POST /pathfind/routes/RT-801/release"}));
  EXPECT_EQ(Scalar("SELECT STATUS_MONITORAMENTO FROM NORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 801"), "2");
  // the screen's lines went to the manager's log, then the result
  EXPECT_TRUE(Tem(log, "black: Iniciando Integração Trafegus")) << testing::PrintToString(log);
  EXPECT_TRUE(Tem(log, "green+bold: Carregamento de Pedidos confirmado")) << testing::PrintToString(log);
  EXPECT_TRUE(Tem(log, "green+bold: Envio da Integração da Viagem Concluída!")) << testing::PrintToString(log);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG L, NORVA_MAT.INTEGRACAO_RECURSO R"
                   " WHERE R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO AND R.ID_INTEGRACAO_API = 981"),
            "3");
}

TEST_F(NFeMonitoramentoViagem, ARefusedStepIsLoggedAsAnErrorAndTheSendStands) {
  // the route is unknown to the provider: the confirmation is refused
  Exec("UPDATE NORVA_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = 'RT-000' WHERE SEQUENCIAL_ROMANEIO = 801");
  const auto log = Envia();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (8001, 8002, 8003) AND SITUACAO = 'A'"),
            "3");
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("red+bold: Atenção! Falha na Confirmação do Carregamento de Pedidos - ", 0) == 0;
  })) << testing::PrintToString(log);
  EXPECT_TRUE(Tem(log, "red+bold: Erro: ")) << testing::PrintToString(log);
  EXPECT_EQ(Scalar("SELECT NVL(STATUS_MONITORAMENTO, 'vazio') FROM NORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 801"),
            "vazio");
}

TEST_F(NFeMonitoramentoViagem, OnlyACompanyMonitoringOverRestRunsTheStep) {
  // monitoring off; the SOAP layout, whose trip import is a step of its own
  for (const char* parametros : {"UTILIZA_MONITORAMENTO_VIAGEM = 0", "LAYOUT_INTEGRACAO = 'R'"}) {
    Exec(std::string("UPDATE NORVA_VEN.PARAMETROS SET ") + parametros + " WHERE CODIGO_EMPRESA = 1");
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL IN (8001, 8002, 8003)");
    Envia();
    EXPECT_TRUE(monitoria->requests().empty()) << parametros;
  }
}

}  // namespace
