// norva-host, headless, with the test build of the module opening the manager on one family's
// documents, the Manager eDoc stand-in on loopback: the shared action buttons of each family tab.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "FormEncoding.h"
#include "HttpClient.h"
#include "ManagerServer.h"
#include "../mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

const char* const kSenha = "demo-serra-azul";

class HostFacades : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-edoc-facades-" +
                          std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    RodaHost(dir, "close F_MDFe\n");  // makes the demo database
    manager_edoc::Options o;
    o.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", kSenha, "|", "2", ""});
    o.printers = {"PDF", "Expedição - Térreo"};
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    RodaSql(dir, "UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(server->start()) + ";\nCOMMIT;\n");
  }
  void TearDown() override {
    server.reset();
    std::filesystem::remove_all(dir);
  }
  std::string ChaveMDFe(int id) {
    const std::string out = RodaSql(dir, "SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id) + ";\n");
    std::smatch m;
    return std::regex_search(out, m, std::regex("[0-9]{44}")) ? m.str() : std::string();
  }
  // The manifest as the send handed it to the Manager, which authorised it.
  void EnviaMDFe(int id) {
    net::HttpClient http;
    http.SetCustomHeader("Cookie: ManagerAPIWeb=cnpj=44555666000181&grupo=SERRAAZUL&usuario=norva&senha=" +
                         std::string(kSenha) + ";");
    const std::string tx2 = "Formato=tx2\r\nincluirenviMDFe\r\nidLote=7\r\nversao=3.00\r\nid_3=MDFe" + ChaveMDFe(id) +
                            "\r\nsalvarenviMDFe";
    http.Post(server->base_url() + "/ManagerAPIWeb/mdfe/envia", {"arquivo=" + net::FormEncode(tx2)});
  }
  std::vector<std::string> Pedidos(const std::string& caminho) {
    std::vector<std::string> r;
    for (const auto& p : server->requests())
      if (p.target.rfind(caminho, 0) == 0) r.push_back(p.target + " " + p.body);
    return r;
  }
  std::filesystem::path dir;
  std::unique_ptr<manager_edoc::ManagerServer> server;
};

TEST_F(HostFacades, MDFeTabPrintsOnTheChosenManagerPrinterAndResendsTheEmail) {
  EnviaMDFe(4);
  EnviaMDFe(9);
  // 104 authorised, 108 authorised in contingency, 102 in typing: refused.
  const std::string out = RodaGerenciador(dir, "mdfe:2,4,9",
                                          "click F_eDoc.CheckUtilizaImpressaoEdoc\n"
                                          "choose F_eDoc.ComboBoxImpressoras Expedição - Térreo\n"
                                          "click F_eDoc.btnImprime\n"
                                          "click F_eDoc.b_DesmarcarTodos\n"
                                          "tick F_eDoc.cxGridMDFe 1\n"
                                          "answer Yes\n"
                                          "click F_eDoc.btnReenvia\n"
                                          "close F_eDoc\n");
  EXPECT_NE(out.find("MESSAGE warning Aviso: Os Documentos 102 não serão impressos pois não se encontram Autorizados, "
                     "Cancelados ou Denegados!\\nOS outros Documentos Selecionados foram impressos!"),
            std::string::npos)
      << out;
  const auto impressoes = Pedidos("/ManagerAPIWeb/mdfe/imprime?");
  ASSERT_EQ(impressoes.size(), 2u) << out;
  for (const std::string& p : impressoes)
    EXPECT_NE(p.find("&Impressora=Expedi%C3%A7%C3%A3o+-+T%C3%A9rreo&ModoImpressao=Impressora&quantidade=1&Url=0"),
              std::string::npos)
        << p;
  for (int id : {4, 9}) EXPECT_EQ(server->events(ChaveMDFe(id)).front().detalhe, "Impressora=Expedição - Térreo;Quantidade=1");
  EXPECT_NE(out.find("MESSAGE confirmation Confirmação: Deseja reenviar o email da MDFe?"), std::string::npos) << out;
  const auto emails = Pedidos("/ManagerAPIWeb/mdfe/email");
  ASSERT_FALSE(emails.empty()) << out;
  EXPECT_NE(emails[0].find("ChaveNota=" + ChaveMDFe(4)), std::string::npos) << emails[0];
  EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
}

}  // namespace

#endif
