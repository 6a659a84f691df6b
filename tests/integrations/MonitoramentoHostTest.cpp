// End to end: norva-host with the test build of the module opens the trip-monitoring screen on a
// company and load, and a clerk sends, resolves and cancels the demo loads of companies 98
// (Pathfind) and 99 (Trafegus) against the monitoring stand-in program on the demo's files;
// norva-sql shows the monitoring state and the log rows after each step.
#include <gtest/gtest.h>

#include <string>

#include "ProgramaStandIn.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE) && defined(NORVA_MONITORAMENTO_STANDIN_PROGRAM)

namespace {

const std::string kTela = "F_IntegracaoMonitoramentoViagens";

class MonitoramentoHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-monitoramento-host");
    RodaHost(dir, "close F_MDFe\n");  // makes the demo database
    programa = std::make_unique<ProgramaStandIn>(dir, NORVA_MONITORAMENTO_STANDIN_PROGRAM,
                                                 NORVA_MONITORAMENTO_DEMO_DIR "/accounts.json",
                                                 NORVA_MONITORAMENTO_DEMO_DIR "/data.json");
    ASSERT_FALSE(programa->url().empty());
    RodaSql(dir, "UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + programa->url() +
                     "/pathfind/' WHERE ID_INTEGRACAO_API = 981;\nUPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" +
                     programa->url() + "/trafegus/' WHERE ID_INTEGRACAO_API = 982;\nCOMMIT;\n");
  }
  void TearDown() override {
    programa.reset();
    std::filesystem::remove_all(dir);
  }
  // The screen opened on the company's load, `passos` played, the progress lines read.
  std::string Tela(int empresa, int romaneio, const std::string& passos) {
    return RodaHost(dir, passos + "lines " + kTela + ".memoRetorno\nclose " + kTela + "\n",
                    "--company " + std::to_string(empresa) + " --module '" NORVA_MODULE_TESTE "' --edoc 'monitoramento:" +
                        std::to_string(romaneio) + "'");
  }
  std::string Sql(const std::string& sql) { return RodaSql(dir, sql); }
  std::string Estado(int romaneio) {
    return Sql("SELECT 'estado=' || NVL(STATUS_MONITORAMENTO, '-') FROM NORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " +
               std::to_string(romaneio) + ";\n");
  }
  // The identifiers of the API's log rows, in order, one a line.
  std::string Log(int api) {
    return Sql("SELECT 'log=' || L.IDENTIFICADOR FROM NORVA_MAT.INTEGRACAO_LOG L JOIN NORVA_MAT.INTEGRACAO_RECURSO R"
               " ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO WHERE R.ID_INTEGRACAO_API = " +
               std::to_string(api) + " ORDER BY L.ID_INTEGRACAO_LOG;\n");
  }
  static void Contem(const std::string& texto, std::initializer_list<const char*> linhas) {
    size_t desde = 0;
    for (const char* l : linhas) {
      const size_t p = texto.find(l, desde);
      EXPECT_NE(p, std::string::npos) << l << "\n" << texto;
      if (p != std::string::npos) desde = p;
    }
  }

  std::filesystem::path dir;
  std::unique_ptr<ProgramaStandIn> programa;
};

TEST_F(MonitoramentoHostTest, APathfindLoadIsSentReleasedAndReverted) {
  Contem(Tela(98, 9801, "click " + kTela + ".btn_Envia\n"),
         {"Carregamento de Pedidos confirmado", "Liberação de Viagem enviada"});
  Contem(Estado(9801), {"estado=2"});
  Contem(Tela(98, 9801, "click " + kTela + ".btnCorrige\n"), {"Processo de Liberação de Viagem Concluído"});
  Contem(Estado(9801), {"estado=3"});
  Contem(Tela(98, 9801, "click " + kTela + ".btnCancela\nanswer Yes\n"), {"Liberação de Viagem Cancelada"});
  Contem(Estado(9801), {"estado=0"});
  Contem(Log(981), {"log=Atualização Token INCLUSÃO", "log=Confirmação de Careregamento Concluído INCLUSÃO",
                    "log=Liberação de Viagem Concluído INCLUSÃO", "log=Processo de Liberação de Viagem Concluído INCLUSÃO",
                    "log=Processo de Cancelamento da Liberação de Viagem Concluído INCLUSÃO"});
  // a load whose order has no route is refused before any request
  Contem(Tela(98, 9802, "click " + kTela + ".btn_Envia\n"),
         {"Atenção, pedido 9803 não possui id de monitoramento informado"});
  Contem(Estado(9802), {"estado=-"});
  // without its resource row the confirmation stops with its message
  Sql("DELETE FROM NORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO = 9812;\n"
      "DELETE FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 9812;\nCOMMIT;\n");
  Contem(Tela(98, 9801, "click " + kTela + ".btn_Envia\n"),
         {"Atenção, recurso confirmarCarregamento não parametrizado na API 981, verifique no console de Integração.",
          "Operation aborted"});
  Contem(Estado(9801), {"estado=0"});
}

TEST_F(MonitoramentoHostTest, ATrafegusLoadGoesOutWithItsPartiesAndIsCancelled) {
  Contem(Tela(99, 9901, "click " + kTela + ".btn_Envia\n"),
         {"Veículo não encontrado, iniciando inclusão do veículo", "Veículo enviado com sucesso!",
          "Motorista encontrado", "Ajudante enviado com sucesso!", "Transportador enviado com sucesso!",
          "Viagem enviado com sucesso!", "Viagem Efetivada com sucesso!"});
  Contem(Estado(9901), {"estado=2"});
  Contem(Sql("SELECT 'viagem=' || ID_VIAGEM_TRAFEGUS FROM NORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9901;\n"
             "SELECT 'motorista=' || ID_MOTORISTA_TRAFEGUS FROM NORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = 9901;\n"),
         {"viagem=5", "motorista=MOT-77"});
  Contem(Log(982), {"log=BuscarVeiculo Placa: TRF2B22 CONSULTA", "log=EnviarVeiculo Placa: TRF2B22 INCLUSÃO",
                    "log=BuscarMotorista Romaneio: 9901 CONSULTA", "log=EnviarAjudante Romaneio: 9901 INCLUSÃO",
                    "log=EnviarTransportador Romaneio: 9901 INCLUSÃO", "log=InserirViagem Romaneio: 9901 INCLUSÃO",
                    "log=Efetivando viagem INCLUSÃO"});
  // sent: a second Envia is refused by the checks
  Contem(Tela(99, 9901, "click " + kTela + ".btn_Envia\n"), {"Atenção Viagem Enviada!"});
  Contem(Tela(99, 9901, "click " + kTela + ".btnCancela\nanswer Yes\n"), {"Viagem Cancelada com sucesso!"});
  Contem(Estado(9901), {"estado=3"});
  Contem(Log(982), {"log=Cancelamento viagem INCLUSÃO"});
}

}  // namespace

#endif
