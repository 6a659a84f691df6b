// The CT-e road as a person takes it: norva-host with the test build of the module opens the
// manager on a trip or on CT-e of the demo database, the Manager eDoc stand-in answers on loopback,
// and norva-sql shows what landed.
#include <gtest/gtest.h>

#include <string>

#include "peers/manager_edoc/FormFields.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

class CTeHost : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-edoc-cte");
    RodaHost(dir, "close F_MDFe\n");  // makes the demo database
  }
  // The stand-in with the demo's two accounts and their CT-e options.
  void Servidor(int rejeicao = 0, int paralisacao = 0) {
    manager_edoc::Options o;
    for (const char* cnpj : {"44555666000181", "77888999000181"}) {
      manager_edoc::Account a{cnpj, "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""};
      a.rejeicao_cte = rejeicao;
      a.paralisacao_cte = paralisacao;
      o.accounts.push_back(a);
    }
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    RodaSql(dir, "UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(server->start()) + ";\nCOMMIT;\n");
  }
  void TearDown() override {
    server.reset();
    std::filesystem::remove_all(dir);
  }
  std::vector<std::string> Envios() const {
    std::vector<std::string> r;
    // Requests to other targets are skipped. The eight characters of "arquivo=" are cut before
    // decoding, so what returns is the plain TX2 text.
    for (const auto& q : server->requests())
      if (q.target == "/ManagerAPIWeb/cte/envia")
        r.push_back(manager_edoc::percent_decode(q.body.substr(std::string("arquivo=").size())));
    return r;
  }
  // The condition goes into the WHERE as it stands, so a test can put its whole expectation there
  // and check just the number of rows selected.
  std::string Cte(const std::string& onde) {
    return RodaSql(dir,
                   "SELECT NUMERO_DOCUMENTO, SITUACAO, LENGTH(NUMERO_PROTOCOLO) PROTOCOLO, INSTR(ARQUIVO_CTE, '</cteProc>') XML,\n"
                   "       SUBSTR(ARQUIVO_TX2, 1, 10) TX2 FROM NORVA_FIS.CTE WHERE " + onde + " ORDER BY NUMERO_DOCUMENTO;\n");
  }
  std::filesystem::path dir;
  std::unique_ptr<manager_edoc::ManagerServer> server;
};

// The dump has to come before the close: it puts the form's log into the output that the tests
// search.
const char* const kEnvia = "click F_eDoc.btnEnvia\ndump F_eDoc\nclose F_eDoc\n";

TEST_F(CTeHost, ATripOfThreeInOneBatch) {
  Servidor();
  const std::string out = RodaGerenciador(dir, "viagem:512", kEnvia);
  const auto envios = Envios();
  ASSERT_EQ(envios.size(), 1u) << out;
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(envios[0].rfind("incluirenviCTe\r\nidLote=", 0), 0u) << envios[0];
  EXPECT_NE(envios[0].find("\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\n"), std::string::npos);
  for (const char* n : {"301", "302", "303"}) {
    EXPECT_NE(out.find(std::string("CTe ") + n + " adicionado ao lote."), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("CTe: ") + n + " : Resultado: 100  Autorizado o uso do CT-e"), std::string::npos)
        << out;
  }
  // All the conditions sit in the WHERE: three rows means that 1201, 1202 and 1203 each meet every
  // one of them.
  const std::string linhas = Cte("ID_CTE BETWEEN 1201 AND 1203 AND SITUACAO = 'A' AND LENGTH(NUMERO_PROTOCOLO) = 15 "
                                 "AND INSTR(ARQUIVO_CTE, '</cteProc>') > 0 AND SUBSTR(ARQUIVO_TX2, 1, 10) = 'incluirCTe'");
  EXPECT_NE(linhas.find("3 rows selected."), std::string::npos) << linhas;
}

TEST_F(CTeHost, LayoutFourSendsThreeRequestsInTheGridsOrder) {
  Servidor();
  // kEnvia is wrapped in std::string because a literal and a char pointer cannot be joined with +.
  const std::string out = RodaGerenciador(dir, "viagem:511", "grid F_eDoc.cxGridViagem\n" + std::string(kEnvia));
  const auto envios = Envios();
  ASSERT_EQ(envios.size(), 3u) << out;
  const char* numeros[] = {"201", "202", "203"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(envios[i].rfind("Formato=tx2\r\nincluirCTe\r\n", 0), 0u) << envios[i];
    EXPECT_NE(envios[i].find(std::string("\r\nNCT_12=") + numeros[i] + "\r\n"), std::string::npos) << i;
  }
  EXPECT_NE(out.find("CTe 201 enviado a SEFAZ."), std::string::npos) << out;
  EXPECT_NE(out.find("CTe: 203 : Resultado: 100  Autorizado o uso do CT-e"), std::string::npos) << out;
  EXPECT_NE(Cte("ID_CTE BETWEEN 1101 AND 1103 AND SITUACAO = 'A'").find("3 rows selected."), std::string::npos);
}

TEST_F(CTeHost, RejectedAndParalysedAnswers) {
  Servidor(539, 0);
  std::string out = RodaGerenciador(dir, "viagem:512", kEnvia);
  EXPECT_NE(out.find("CTe: 301 : Resultado: 539  Rejeição: Falha no Schema XML"), std::string::npos) << out;
  EXPECT_NE(Cte("ID_CTE BETWEEN 1201 AND 1203 AND SITUACAO = 'P'").find("3 rows selected."), std::string::npos);

  server.reset();
  RodaSql(dir, "UPDATE NORVA_FIS.CTE SET SITUACAO = 'D' WHERE ID_CTE BETWEEN 1201 AND 1203;\nCOMMIT;\n");
  Servidor(0, 109);
  RodaGerenciador(dir, "viagem:512", kEnvia);
  // The first run sends under the paralysis and the second resolves; the message is looked for in
  // the second run's output, and the rows must end at D.
  out = RodaGerenciador(dir, "viagem:512", "click F_eDoc.btnResolve\ndump F_eDoc\nclose F_eDoc\n");
  EXPECT_NE(out.find("SEFAZ: Serviço paralizado sem Previsão"), std::string::npos) << out;
  EXPECT_NE(Cte("ID_CTE BETWEEN 1201 AND 1203 AND SITUACAO = 'D'").find("3 rows selected."), std::string::npos);
}

TEST_F(CTeHost, ACTeNotInTypingIsRefused) {
  Servidor();
  const std::string out = RodaGerenciador(dir, "cte:1105", "tick F_eDoc.cxGridCTeAvulso 0\n" + std::string(kEnvia));
  // The dump writes a line break as a backslash and an n, hence the doubled backslash.
  EXPECT_NE(out.find("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\\nUtilize o botão resolver caso "
                     "tenha CTe em Processamento."),
            std::string::npos)
      << out;
  EXPECT_TRUE(Envios().empty());
}

}  // namespace

#endif
