// norva-host, headless, with the test build of the module opening the manager on one family's
// documents, the Manager eDoc stand-in on loopback: the shared action buttons of each family tab.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include <cstdlib>
#include <fstream>

#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "ImpressaoNotas.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "shell/Shell.h"
#include "tests/mdfe/HostRun.h"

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
    unsetenv("NORVA_SHELL_RECORD");
    if (tmpdir.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", tmpdir.c_str(), 1);
    server.reset();
    std::filesystem::remove_all(dir);
  }
  // The invoices of the printing tests in the database and at the Manager; the host's shell
  // requests recorded in the folder, and its temporary files kept there.
  void Prepara() {
    RodaSql(dir, impressao_notas::InsercoesSql());
    impressao_notas::GuardaNoManager(*server);
    registro = (dir / "shell.txt").string();
    setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
    if (const char* t = std::getenv("TMPDIR")) tmpdir = t;
    std::filesystem::create_directories(dir / "tmp");
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  }
  // The one file the run opened through the shell: a merged PDF named `nome`…, of one page, that
  // holds `texto` (read with poppler's pdfinfo and pdftotext).
  void AbriuPdf(const std::string& nome, const std::string& texto, const std::string& out) {
    const auto pedidos = shell::ReadRecordFile(registro);
    ASSERT_EQ(pedidos.size(), 1u) << out;
    EXPECT_EQ(pedidos[0].verb, "open");
    const std::string arquivo = pedidos[0].file;
    EXPECT_EQ(std::filesystem::path(arquivo).filename().string().substr(0, nome.size()), nome) << arquivo;
    const std::string saida = (dir / "pdf.txt").string();
    ASSERT_EQ(std::system(("pdfinfo '" + arquivo + "' > '" + saida + "' && pdftotext '" + arquivo + "' - >> '" + saida +
                           "'").c_str()),
              0);
    std::ifstream in(saida);
    const std::string lido((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(std::regex_search(lido, std::regex("Pages:\\s+1\\n"))) << lido;
    if (!texto.empty()) EXPECT_TRUE(Tem(lido, texto)) << lido;
  }
  static bool Tem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }
  // The print requests of a run that ended without an error.
  std::vector<std::string> Impressoes(const std::string& caminho, const std::string& out) {
    EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
    return Pedidos(caminho);
  }
  std::string registro, tmpdir;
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

// Inutiliza opens the voiding dialog of the NF-e side ("close" fails the run unless it shows).
const std::string kInutilizaEFecha = "click F_eDoc.btnInutiliza\nclose F_Inutilizacao_eDoc\nclose F_eDoc\n";

// Reenvia Email, Exporta XML into `pasta` and Cancela with `justificativa`, each confirmed.
std::string ReenviaExportaCancela(const std::string& pasta, const std::string& justificativa) {
  std::filesystem::create_directories(pasta);
  return "answer Yes\nclick F_eDoc.btnReenvia\n"
         "answer Yes\nanswer OK " + pasta + "\nclick F_eDoc.btnExporta\n"
         "answer Yes\nclick F_eDoc.btnCancela\n"
         "type F_eDocCancelamento.MemoJustificativaCancelamento " + justificativa + "\n"
         "click F_eDocCancelamento.SpeedButton3\n";
}

// The invoice tab on one authorised invoice: every shared button reaches the NF-e operations.
TEST_F(HostFacades, NFeTabPressesEveryActionButton) {
  Prepara();
  const std::string chave = impressao_notas::Chave(95001);
  const std::string pasta = (dir / "xml").string();
  const std::string out = RodaGerenciador(dir, "nfe:9501",
                                          "click F_eDoc.CheckUtilizaImpressaoEdoc\n"
                                          "choose F_eDoc.ComboBoxImpressoras Expedição - Térreo\n"
                                          "click F_eDoc.btnImprime\n"
                                          "click F_eDoc.btnPreview\n" +
                                              ReenviaExportaCancela(pasta, "Nota emitida em duplicidade.") +
                                              kInutilizaEFecha);
  // Imprime: a print job on the chosen Manager printer.
  const auto impressoes = Impressoes("/ManagerAPIWeb/nfe/imprime?", out);
  ASSERT_EQ(impressoes.size(), 2u) << out;
  EXPECT_EQ(impressoes[0], "/ManagerAPIWeb/nfe/imprime?ChaveNota=" + chave +
                               "&Impressora=Expedi%C3%A7%C3%A3o+-+T%C3%A9rreo&ModoImpressao=Impressora&quantidade=1&Url=0 ");
  // the box names the printer of the Manager's machine the job went to
  EXPECT_TRUE(Tem(out, "MESSAGE information Informação: Documentos impressos na impressora Expedição - Térreo!\\n"
                       "Enviados ao Manager eDoc em " + server->base_url() + ", impressora \"Expedição - Térreo\"."))
      << out;
  // Preview: the Manager's PDF merged into one file opened through the shell.
  EXPECT_EQ(impressoes[1], "/ManagerAPIWeb/nfe/imprime?ChaveNota=" + chave + "&url=1&ModoImpressao=PDF ");
  AbriuPdf("Danfe", "95001", out);
  // Reenvia Email, Exporta XML, Cancela, Inutiliza.
  EXPECT_TRUE(Tem(out, "MESSAGE confirmation Confirmação: Deseja reenviar o email da nota Fiscal eletrônica?")) << out;
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/email").size(), 1u) << out;
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/xml?ChaveNota=" + chave).size(), 1u) << out;
  EXPECT_FALSE(std::filesystem::is_empty(pasta)) << out;
  EXPECT_TRUE(Tem(out, "MESSAGE confirmation Confirmação: Deseja realmente Cancelar esta(s) NFe(s)?")) << out;
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/cancela").size(), 1u) << out;
  // (the script's "close F_Inutilizacao_eDoc" fails the run unless the dialog shows)
}

// Two service invoices, an authorised one and a typed one: every shared button reaches the NFS-e operations.
TEST_F(HostFacades, NFSeTabPressesEveryActionButton) {
  Prepara();
  const std::string pasta = (dir / "xml").string();
  const std::string out = RodaGerenciador(dir, "nfse:9511,9512",
                                          "click F_eDoc.btnImprime\n"
                                          "tick F_eDoc.cxGridNFSe 0\n"
                                          "click F_eDoc.btnPreview\n"
                                          "close F_Preview\n"
                                          // 95012 unticked; the grid back on 95011, still ticked, for
                                          // the buttons that take the grid's current row
                                          "tick F_eDoc.cxGridNFSe 1\ntick F_eDoc.cxGridNFSe 0\ntick F_eDoc.cxGridNFSe 0\n" +
                                              ReenviaExportaCancela(pasta, "Serviço não prestado ao cliente.") +
                                              kInutilizaEFecha);
  const auto impressoes = Impressoes("/ManagerAPIWeb/nfse/imprime?", out);
  ASSERT_EQ(impressoes.size(), 2u) << out;
  EXPECT_EQ(impressoes[0], "/ManagerAPIWeb/nfse/imprime?NomeCidade=CURITIBA&NumRPS=95011&SerieRPS=1&ChaveNota="
                           "&Impressora=&ModoImpressao=Impressora&quantidade=1&Url=0 ");
  EXPECT_TRUE(Tem(out, "MESSAGE information Informação: Documentos impressos na impressora padrão!")) << out;
  EXPECT_EQ(impressoes[1], "/ManagerAPIWeb/nfse/imprime?NomeCidade=CURITIBA&NumRPS=95011&SerieRPS=1&ChaveNota=&url=1 ");
  AbriuPdf("Danfe", "95011", out);
  // (the typed one shows in the conference report: "close F_Preview" fails the run otherwise)
  EXPECT_TRUE(Tem(out, "MESSAGE confirmation Confirmação: Deseja reenviar o email da NFS-e?")) << out;
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfse/email").size(), 1u) << out;
  EXPECT_FALSE(std::filesystem::is_empty(pasta)) << out;
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfse/cancela").size(), 1u) << out;
  EXPECT_TRUE(Tem(RodaSql(dir, "SELECT 'SIT=' || SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9511;\n"),
                  "SIT=C"))
      << out;
  // (the script's "close F_Inutilizacao_eDoc" fails the run unless the dialog shows)
}

// The CT-e side on an authorised CT-e and a manual one in typing.
TEST_F(HostFacades, CTeTabPressesEveryActionButton) {
  Prepara();
  RodaSql(dir, "UPDATE NORVA_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 1, DOCUMENTO_MANUAL = 1 WHERE ID_CTE = 1004;\n"
               "UPDATE NORVA_FIS.CTE SET FECHADO = 1 WHERE ID_CTE IN (1002, 1004);\nCOMMIT;\n");
  const std::string chave = RodaSql(dir, "SELECT 'K=' || CHAVE_ACESSO FROM NORVA_FIS.CTE WHERE ID_CTE = 1002;\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(chave, m, std::regex("K=([0-9]{44})"))) << chave;
  const std::string k = m[1];
  manager_edoc::Scenario autoriza;
  autoriza.chave = k;
  autoriza.action = manager_edoc::Action::Authorise;
  server->add_scenario(autoriza);
  net::HttpClient http;
  http.SetCustomHeader("Cookie: ManagerAPIWeb=cnpj=44555666000181&grupo=SERRAAZUL&usuario=norva&senha=" +
                       std::string(kSenha) + ";");
  http.Post(server->base_url() + "/ManagerAPIWeb/cte/envia",
            {"arquivo=" + net::FormEncode("incluirenviCTe\r\nidLote=8\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\n"
                                          "incluirCTe\r\nid_3=CTe" + k + "\r\nversao_2=3.00\r\nsalvarCTe")});
  RodaSql(dir, "UPDATE NORVA_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 1002;\nCOMMIT;\n");
  const std::string pasta = (dir / "xml").string();
  const std::string out = RodaGerenciador(dir, "cte:1002,1004",
                                          "click F_eDoc.b_SelecionarTodos\n"
                                          "click F_eDoc.btnImprime\n"
                                          "click F_eDoc.btnPreview\n"
                                          "close F_Preview\n"
                                          "click F_eDoc.b_DesmarcarTodos\n"
                                          "tick F_eDoc.cxGridCTeAvulso 0\n" +
                                              ReenviaExportaCancela(pasta, "Frete contratado em duplicidade.") +
                                          "click F_eDoc.btnInutiliza\n"
                                          "close F_Inutilizacao_CTe\n"
                                          "close F_eDoc\n");
  EXPECT_TRUE(Tem(out, "OS outros Documentos Selecionados foram impressos!")) << out;
  const auto impressoes = Impressoes("/ManagerAPIWeb/cte/imprime?", out);
  ASSERT_EQ(impressoes.size(), 2u) << out;
  EXPECT_EQ(impressoes[0], "/ManagerAPIWeb/cte/imprime?ChaveNota=" + k + "&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1 ");
  EXPECT_EQ(impressoes[1], "/ManagerAPIWeb/cte/imprime?ChaveNota=" + k + "&url=1 ");
  AbriuPdf("Dactes", "", out);
  // (the manual CT-e shows in its conference report: "close F_Preview" fails the run otherwise)
  EXPECT_TRUE(Tem(out, "MESSAGE confirmation Confirmação: Deseja reenviar o email da CTe?")) << out;
  EXPECT_FALSE(std::filesystem::is_empty(pasta)) << out;
  EXPECT_TRUE(Tem(out, "MESSAGE confirmation Confirmação: Deseja realmente Cancelar esta(s) CTe(s)?")) << out;
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/cte/cancela").size(), 1u) << out;
  // (the script's "close F_Inutilizacao_CTe" fails the run unless the dialog shows)
}

}  // namespace

#endif
