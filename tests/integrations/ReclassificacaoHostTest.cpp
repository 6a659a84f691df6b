// End to end: norva-host with the test build of the module runs the reclassification of demo load 96
// against the webhooks stand-in; norva-sql shows the log rows with the JSON sent and received.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/mdfe/HostRun.h"
#include "peers/webhooks/WebhooksServer.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

TEST(ReclassificacaoHostTest, TheTestEntryPostsTheDemoLoadAndTheLogShowsIt) {
  const auto dir = PastaTemporaria("norva-reclassificacao-host");
  setenv("NORVA_ROLE_PASSWORD", "HOSTTESTROLEPASSWORD012345678", 1);
  RodaHost(dir, "close F_MDFe\n");  // makes the demo database
  webhooks::Options o;
  o.server.accounts = {{"vendrali", "demo-webhooks-senha", ""}};
  auto server = webhooks::make_server(o);
  server->start();
  RodaSql(dir, "UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + server->base_url() +
                   "/api/' WHERE ID_INTEGRACAO_API = 96;\nCOMMIT;\n");

  const std::string out = RodaGerenciador(dir, "reclassificacao:96", "");
  EXPECT_NE(out.find("Reclassificação do romaneio 96 enviada: OK"), std::string::npos) << out;
  ASSERT_EQ(server->requests().size(), 1u) << out;
  EXPECT_NE(server->requests()[0].body.find(R"("documento":"ROM96")"), std::string::npos);

  const std::string log = RodaSql(dir,
                                  "SELECT IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO"
                                  " FROM NORVA_MAT.INTEGRACAO_LOG;\n");
  EXPECT_NE(log.find("EXCLUSÃO"), std::string::npos) << log;
  EXPECT_NE(log.find("Integração Concluida"), std::string::npos) << log;
  EXPECT_NE(log.find(R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":96,)"), std::string::npos) << log;
  EXPECT_NE(log.find(R"({"status":"OK","message":"Documento recebido"})"), std::string::npos) << log;
  EXPECT_EQ(log.find("demo-webhooks-senha"), std::string::npos);

  // with the stand-in down the entry shows the manager's error and the log the refused connection
  server->stop();
  const std::string down = RodaGerenciador(dir, "reclassificacao:96", "");
  EXPECT_NE(down.find("Erro ao comunicar com o WebHooks"), std::string::npos) << down;
  EXPECT_NE(down.find("Connection refused."), std::string::npos) << down;
  EXPECT_NE(RodaSql(dir, "SELECT SITUACAO FROM NORVA_MAT.INTEGRACAO_LOG WHERE SITUACAO LIKE 'Conex%';\n")
                .find("Conexão Recusada (Servidor não está online)"),
            std::string::npos);
  unsetenv("NORVA_ROLE_PASSWORD");
  std::filesystem::remove_all(dir);
}

}  // namespace

#endif
