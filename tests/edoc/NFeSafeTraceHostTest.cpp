// End to end: norva-host with the test build of the module opens the manager on demo load 9710, the
// clerk presses Envia, the Manager eDoc stand-in authorises the invoices, and the traceability step
// sends each order's document through the service's library beside the host to the receiver
// stand-in; norva-sql shows the load's and the orders' rows and the failure notices.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "peers/manager_edoc/ManagerServer.h"
#include "peers/safetrace/ReceiverServer.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

class NFeSafeTraceHost : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-edoc-safetrace");
    // Set before the first host run, because child processes inherit the environment as it stands
    // when they start. The final 1 replaces a value already there.
    setenv("NORVA_ROLE_PASSWORD", "HOSTTESTROLEPASSWORD012345678", 1);
    RodaHost(dir, "close F_MDFe\n");  // makes the demo database
    manager_edoc::Options m;
    // No answers by invoice number are given, so both invoices are authorised, which the
    // traceability step needs.
    m.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
    manager = std::make_unique<manager_edoc::ManagerServer>(m);
    const int porta = manager->start();
    safetrace::Options o;
    o.server.accounts = {{"serraazul-rastreio", "demo-safetrace-senha", ""}};
    receptor = safetrace::make_server(o);
    receptor->start();
    // The service address belongs to company 1, the company the manager is opened for.
    RodaSql(dir, "UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(porta) +
                     ";\nUPDATE NORVA_VEN.PARAMETROS SET URL_SAFE_TRACE = '" + receptor->base_url() +
                     "/safetrace/receber' WHERE CODIGO_EMPRESA = 1;\nCOMMIT;\n");
  }
  void TearDown() override {
    receptor.reset();
    manager.reset();
    unsetenv("NORVA_ROLE_PASSWORD");
    std::filesystem::remove_all(dir);
  }
  // Every call is a new host process on the same database. Invoices authorised by an earlier call
  // must be put back to D before they can be sent again.
  std::string Envia() { return RodaGerenciador(dir, "romaneio:9710", "click F_eDoc.btnEnvia\ndump F_eDoc\nclose F_eDoc\n"); }
  std::string Linhas(const std::string& sql) { return RodaSql(dir, sql); }

  std::filesystem::path dir;
  std::unique_ptr<manager_edoc::ManagerServer> manager;
  std::unique_ptr<standin::Server> receptor;
};

TEST_F(NFeSafeTraceHost, AfterTheSendEachOrdersDocumentReachesTheServiceAndTheLoadIsSent) {
  const std::string out = Envia();
  EXPECT_NE(out.find("Iniciando o envio do XML da Safe Trace... Romaneio: 9710"), std::string::npos) << out;
  EXPECT_NE(out.find("Envio do XML Concluído!"), std::string::npos) << out;
  const auto recebidos = receptor->requests();
  // One request per order. The assertion stops the test before the indexes below could run past
  // the end.
  ASSERT_EQ(recebidos.size(), 2u) << out;
  EXPECT_EQ(recebidos[0].body.rfind("<?xml version=\"1.0\"?>\r\n<pedido><tipoProteina>BOVINO</tipoProteina>"
                                    "<numeroPedido>9711</numeroPedido>", 0),
            0u)
      << recebidos[0].body;
  EXPECT_EQ(recebidos[0].answer, "SUCESSO: Pedido 9711 recebido");
  EXPECT_EQ(recebidos[1].answer, "SUCESSO: Pedido 9712 recebido");
  // The fields are joined into one column so that the expected text does not depend on column
  // widths. NVL2 turns the send date into a fixed word, as its value changes with each run.
  const std::string carga = Linhas("SELECT SEQUENCIAL_ROMANEIO || ' ' || SITUACAO || ' ' || ENVIADO_MANUAL || ' ' ||"
                                   " NVL2(DATA_ENVIO, 'enviado', '-') L FROM NORVA_VEN.SAFETRACE;\n");
  EXPECT_NE(carga.find("9710 E 0 enviado"), std::string::npos) << carga;
  // The XML declaration takes 21 characters and its line break 2, so the 8 characters from
  // position 24 are the opening pedido tag.
  const std::string pedidos = Linhas("SELECT SEQUENCIAL_PEDIDO || ' ' || SITUACAO || ' ' || SUBSTR(XML_REMESSA, 24, 8) L"
                                     " FROM NORVA_VEN.SAFETRACE_PEDIDO ORDER BY 1;\n");
  EXPECT_NE(pedidos.find("9711 E <pedido>"), std::string::npos) << pedidos;
  EXPECT_NE(pedidos.find("9712 E <pedido>"), std::string::npos) << pedidos;
}

// The three failures share one database, so the notice count adds up: 1 after the refusal, still 1
// after the empty password, 2 after the missing library.
TEST_F(NFeSafeTraceHost, AFailureAnswerAnEmptyPasswordAndAMissingLibraryEachEndTheLoadWithTheirLine) {
  // the service refuses the first order: its answer, the load pending, one notice
  standin::Script s;
  s.operation = "receber";
  // The refusal is carried by the answer's text, which the manager repeats whole in its line,
  // followed by the order number.
  s.body = "FALHA: Estrutura inválida: caixa sem idCaixa";
  s.content_type = "text/plain";
  receptor->script(s);
  std::string out = Envia();
  EXPECT_NE(out.find("Falha no envio do XML. Erro: FALHA: Estrutura inválida: caixa sem idCaixa Pedido: 9711"),
            std::string::npos)
      << out;
  // A refused order must also keep the closing line from appearing, and the load stays at P
  // instead of E.
  EXPECT_EQ(out.find("Envio do XML Concluído!"), std::string::npos) << out;
  EXPECT_NE(Linhas("SELECT 'situacao ' || SITUACAO L FROM NORVA_VEN.SAFETRACE;\n").find("situacao P"), std::string::npos);
  std::string avisos = Linhas("SELECT COUNT(*) || ' avisos' L FROM NORVA.NOTIFICACAO WHERE TABELA = 'NORVA_VEN.SAFETRACE';\n");
  EXPECT_NE(avisos.find("1 avisos"), std::string::npos) << avisos;

  // an empty password: its message before anything is built or notified
  RodaSql(dir, "UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL IN (9711, 9712);\n"
               "UPDATE NORVA_VEN.PARAMETROS SET SENHA_SAFE_TRACE = NULL WHERE CODIGO_EMPRESA = 1;\nCOMMIT;\n");
  // Clears the first run's requests so that the empty checks here and after the third run speak
  // only of later traffic.
  receptor->clear_requests();
  out = Envia();
  EXPECT_NE(out.find("A Senha do webservice não está parametrizado!"), std::string::npos) << out;
  EXPECT_TRUE(receptor->requests().empty());
  avisos = Linhas("SELECT COUNT(*) || ' avisos' L FROM NORVA.NOTIFICACAO WHERE TABELA = 'NORVA_VEN.SAFETRACE';\n");
  EXPECT_NE(avisos.find("1 avisos"), std::string::npos) << avisos;

  // a host without the library beside it
  RodaSql(dir, "UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL IN (9711, 9712);\n"
               "UPDATE NORVA_VEN.PARAMETROS SET SENHA_SAFE_TRACE = 'demo-safetrace-senha' WHERE CODIGO_EMPRESA = 1;\nCOMMIT;\n");
  // The library is looked for beside the program, so a copy of the host alone in a new folder is
  // enough to hide it.
  const auto pasta = dir / "sem-biblioteca";
  std::filesystem::create_directories(pasta);
  std::filesystem::copy_file(NORVA_HOST_PROGRAM, pasta / "norva-host");
  // The temporary stream closes at the end of the statement, so the script is fully on disk before
  // the host opens it.
  std::ofstream(dir / "roteiro.txt") << "click F_eDoc.btnEnvia\ndump F_eDoc\nclose F_eDoc\n";
  // The command is built by hand because the copied host must run, not the usual one. It changes
  // to the test directory first, where the relative script name is found, and joins error output
  // to normal output so that both are searched.
  const std::string comando = "cd '" + dir.string() + "' && '" + (pasta / "norva-host").string() +
                              "' --module '" NORVA_MODULE_TESTE "' --company 1 --edoc 'romaneio:9710' --headless"
                              " --script roteiro.txt 2>&1";
  out.clear();
  FILE* p = popen(comando.c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  pclose(p);
  EXPECT_NE(out.find("Falha no envio do XML. Erro: DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."),
            std::string::npos)
      << out;
  EXPECT_TRUE(receptor->requests().empty());
  // Unlike the empty password, a missing library does leave a notice.
  avisos = Linhas("SELECT COUNT(*) || ' avisos' L FROM NORVA.NOTIFICACAO WHERE TABELA = 'NORVA_VEN.SAFETRACE';\n");
  EXPECT_NE(avisos.find("2 avisos"), std::string::npos) << avisos;
}

}  // namespace

#endif
