// End to end: norva-host with the test build of the module opens the trip-monitoring screen of
// company 1 (layout "X") and a clerk sends an order, a vehicle and the billed load to the Ravex
// stand-in program (on the demo's files) and processes the routing return; norva-sql shows what landed.
#include <gtest/gtest.h>

#include <string>

#include "ProgramaStandIn.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE) && defined(NORVA_RAVEX_STANDIN_PROGRAM)

namespace {

TEST(RavexHostTest, AClerkSendsTheOrderVehicleAndLoadAndProcessesTheRoutes) {
  const auto dir = PastaTemporaria("norva-ravex-host");
  RodaHost(dir, "close F_MDFe\n");  // makes the demo database
  // route 7001 makes a load; 7002's unknown plate is an inconsistency that ends the run
  ProgramaStandIn server(dir, NORVA_RAVEX_STANDIN_PROGRAM, NORVA_RAVEX_DEMO_DIR "/accounts.json",
                         NORVA_RAVEX_DEMO_DIR "/data.json");
  ASSERT_FALSE(server.url().empty());
  RodaSql(dir, "UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + server.url() +
                   "/' WHERE ID_INTEGRACAO_API = 91;\nCOMMIT;\n");

  // each calling screen's flow, then the progress lines the clerk reads before closing the screen
  const std::string tela = "F_IntegracaoMonitoramentoViagens";
  auto roda = [&](const std::string& entrada, const std::string& passos = "") {
    return RodaGerenciador(dir, entrada, passos + "lines " + tela + ".memoRetorno\nclose " + tela + "\n");
  };
  const std::string out = roda("monitoramento-pedido:0,0,9501") + roda("monitoramento-carga:0,9101") +
                          roda("monitoramento:9101", "click " + tela + ".btn_Envia\n") + roda("monitoramento-retorno");
  for (const char* linha : {"Pedido integrado com sucesso...", "Veículo enviado", "Notas Fiscal Concluída",
                            "clRed+bold: Atenção! Veículo não cadastrado, verifique no console de integração",
                            "Roteirização id: 7001 concluída..."})
    EXPECT_NE(out.find(linha), std::string::npos) << linha << "\n" << out;
  EXPECT_EQ(out.find("demo-ravex-senha"), std::string::npos);

  // the ids written back at each level, the load of route 7001 alone, the pointer kept by the run
  // the unknown plate ended, and neither the password nor the token in a log row
  const std::string linhas = RodaSql(
      dir,
      "SELECT 'pedido=' || SUBSTR(ID_INTEGRACAO_RAVEX, 1, 3) FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9501;\n"
      "SELECT 'itens=' || COUNT(ID_INTEGRACAO_RAVEX) FROM NORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9501;\n"
      "SELECT 'veiculo=' || SUBSTR(ID_INTEGRACAO_RAVEX, 1, 2) FROM NORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 9101;\n"
      "SELECT 'viagem=' || SUBSTR(ID_VIAGEM_MONITORAMENTO, 1, 2) FROM NORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9101;\n"
      "SELECT 'entregas=' || COUNT(ID_ENTREGA_MONITORAMENTO) FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = 9101;\n"
      "SELECT 'rotas=' || LISTAGG(ID_INTEGRACAO_RAVEX || '/' || CODIGO_VEICULO, ',') WITHIN GROUP (ORDER BY ID_INTEGRACAO_RAVEX) FROM NORVA_VEN.ROMANEIO"
      " WHERE ID_RETORNO_ROTEIRIZADOR IS NOT NULL;\n"
      "SELECT 'pedidos7001=' || COUNT(*) FROM NORVA_VEN.PEDIDO P JOIN NORVA_VEN.ROMANEIO R"
      " ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO WHERE R.ID_INTEGRACAO_RAVEX = '7001';\n"
      "SELECT 'inconsistencia=' || DESCRICAO_INCONSISTENCIA || PLACA FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS;\n"
      "SELECT 'ponteiro=' || PONTEIRO_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 9119;\n"
      "SELECT 'segredos=' || COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG WHERE JSON_ENVIO LIKE '%demo-ravex-senha%'"
      " OR JSON_RETORNO LIKE '%token-ravex-demo%';\n");
  for (const char* linha : {"pedido=PED", "itens=2", "veiculo=VE", "viagem=VF", "entregas=2", "rotas=7001/9101",
                            "pedidos7001=2", "inconsistencia=Veículo não cadastrado.ZZZ-9Z99",
                            "ponteiro=18/12/2026 00:00:00", "segredos=0"})
    EXPECT_NE(linhas.find(std::string(linha) + "\n"), std::string::npos) << linha << "\n" << linhas;
  std::filesystem::remove_all(dir);
}

}  // namespace

#endif
