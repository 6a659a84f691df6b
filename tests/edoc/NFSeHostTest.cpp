// NFS-e end to end: norva-host opens the manager's test entry on service invoices of the demo
// database and the scripted user sends, resolves and types a key, against the Manager eDoc
// stand-in whose store is the installation's data source "EdocNFSe"; norva-sql shows what landed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/mdfe/HostRun.h"
#include "peers/manager_edoc/FormFields.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "NFSeFixture.h"
#include "rtl/SysUtils.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

// Common start of the consultation requests, which Pedidos matches character for character. It
// ends in & so that a case can add its own view and filter; the field order also fixes the order
// of the answer's columns, nprotocolo first and idintegracao second.
const char* const kCampos =
    "/ManagerAPIWeb/nfse/consulta?Campos=nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,"
    "dtAutorizacao,nrps,serie,nprotcanc&";

class NFSeHost : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-nfse-host");
    RodaHost(dir, "close F_MDFe\n");  // makes the demo database
    manager_edoc::Options o;
    o.database = (dir / "manager-edoc.db").string();
    for (const char* cnpj : {"44555666000181", "66887799000198"})
      o.accounts.push_back({cnpj, "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    const int port = server->start();
    std::string sql = "UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(port) + ";\n";
    for (const char* e : kEmailsCliente) sql += std::string(e) + ";\n";
    RodaSql(dir, sql + "COMMIT;\n");
    // beside what the settings hold already (on a server database, its URI)
    std::ofstream(dir / "data" / "norva-server.conf", std::ios::app) << "datasource.EdocNFSe=" << o.database << "\n";
  }
  void TearDown() override {
    // The server goes first because its store file lies in the folder being removed.
    server.reset();
    std::filesystem::remove_all(dir);
  }
  // Copies the logged requests whose target begins with the prefix, in the order logged. rfind
  // from position 0 can match only at the start, so the same text further on in a target does not
  // count.
  std::vector<manager_edoc::LoggedRequest> Pedidos(const std::string& prefixo) const {
    std::vector<manager_edoc::LoggedRequest> r;
    for (const auto& p : server->requests())
      if (p.target.rfind(prefixo, 0) == 0) r.push_back(p);
    return r;
  }
  // The batch text of the latest send, taken from its form field; empty when nothing was sent, so
  // that back() is not called on an empty list and the case fails on its text checks.
  std::string Lote() const {
    const auto envios = Pedidos("/ManagerAPIWeb/nfse/envia");
    return envios.empty() ? "" : manager_edoc::parse_body(envios.back().body).get("arquivo");
  }
  // Returns the raw norva-sql output, hence the SIT= marker: a case looks for SIT=A; anywhere in
  // it, and the protocol follows the semicolon.
  std::string Situacao(int id) {
    return RodaSql(dir, "SELECT 'SIT=' || SITUACAO || ';' || NUMERO_PROTOCOLO FROM NORVA_NFE.NOTA_FISCAL WHERE "
                        "ID_NOTA_FISCAL = " + std::to_string(id) + ";\n");
  }
  std::filesystem::path dir;
  std::unique_ptr<manager_edoc::ManagerServer> server;
};

// Dismisses the key dialog after a send, for the cases that type no key; it must come before the
// line that closes F_eDoc.
const char* const kCancelaChave = "click F_eDocSetaChaveNFSe.B_Cancela\n";

TEST_F(NFSeHost, AStandardCompanyAndABiriguiCompanySendTheirOwnLayouts) {
  std::string out = RodaGerenciador(dir, "nfse:7201", std::string("click F_eDoc.btnEnvia\n") + kCancelaChave +
                                                          "close F_eDoc\n");
  std::string lote = Lote();
  EXPECT_EQ(lote.rfind("formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=CURITIBA\r\nINCLUIRRPS\r\n", 0), 0u)
      << lote << out;
  EXPECT_NE(Situacao(7201).find("SIT=A;"), std::string::npos) << out;

  out = RodaGerenciador(dir, "nfse:7211", std::string("click F_eDoc.btnEnvia\n") + kCancelaChave + "close F_eDoc\n");
  lote = Lote();
  EXPECT_EQ(lote.rfind("formato=tx2\r\nnomecidade=BIRIGUI\r\nINCLUIRRPS\r\nNumerort=201\r\n", 0), 0u) << lote << out;
  EXPECT_EQ(lote.find("padrao="), std::string::npos);
  // In the Birigui layout the RPS is saved before the invoice block opens, and that block is saved
  // before the first service opens; comparing positions checks this order.
  const size_t salva = lote.find("SALVARRPS\r\n");
  ASSERT_NE(salva, std::string::npos);
  EXPECT_LT(salva, lote.find("INCLUIRFATURA\r\n"));
  EXPECT_LT(lote.find("SALVARFATURA\r\n"), lote.find("INCLUIRSERVICO\r\n"));
  EXPECT_NE(Situacao(7211).find("SIT=A;"), std::string::npos) << out;
}

TEST_F(NFSeHost, AnRpsTheManagerAlreadyHoldsIsConsultedByCnpjNumberAndSeries) {
  RodaGerenciador(dir, "nfse:7201", std::string("click F_eDoc.btnEnvia\n") + kCancelaChave + "close F_eDoc\n");
  RodaSql(dir, "UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 7201;\nCOMMIT;\n");
  const std::string out = RodaGerenciador(dir, "nfse:7201", "click F_eDoc.btnEnvia\nclose F_eDoc\n");
  const auto envios = Pedidos("/ManagerAPIWeb/nfse/envia");
  ASSERT_EQ(envios.size(), 2u) << out;
  EXPECT_NE(envios[1].answer.find("EspdManNFSeJaExisteException"), std::string::npos) << envios[1].answer;
  EXPECT_NE(envios[1].answer.find("rps(101) série(1)"), std::string::npos) << envios[1].answer;
  EXPECT_EQ(Pedidos(std::string(kCampos) + "Visao=TspdNFSe&Filtro=cnpj=44555666000181+and+nrps=101+and+serie=1").size(),
            1u)
      << out;
  EXPECT_NE(Situacao(7201).find("SIT=A;"), std::string::npos) << out;
}

// Nothing is sent here, so the new store has no row for 7203. The resolve must ask once by
// idintegracao and once by company, RPS 103 and series 1; with both lookups empty the invoice ends
// in D.
TEST_F(NFSeHost, AResolveThatFindsTheNFSeNeitherWayPutsItBackInTyping) {
  const std::string out = RodaGerenciador(dir, "nfse:7203", "click F_eDoc.btnResolve\ndump F_eDoc\nclose F_eDoc\n");
  EXPECT_EQ(Pedidos(std::string(kCampos) + "visao=TspdNFSe&Filtro=idintegracao=7203").size(), 1u) << out;
  EXPECT_EQ(Pedidos(std::string(kCampos) + "Visao=TspdNFSe&Filtro=cnpj=44555666000181+and+nrps=103+and+serie=1").size(),
            1u);
  EXPECT_NE(out.find("  NFSe não localizada, envie-a novamente..."), std::string::npos) << out;
  EXPECT_NE(Situacao(7203).find("SIT=D;"), std::string::npos) << out;
}

TEST_F(NFSeHost, AKeyTypedInTheDialogShowsInTheNextConsultation) {
  manager_edoc::Scenario rejeita;
  rejeita.action = manager_edoc::Action::Reject;
  rejeita.cnpj = "44555666000181";
  rejeita.text = "Rejeição: a prefeitura não retornou a chave";
  server->add_scenario(rejeita);
  const std::string out = RodaGerenciador(dir, "nfse:7201",
                                          "click F_eDoc.btnEnvia\n"
                                          "type F_eDocSetaChaveNFSe.edChave ABCD-XYZW\n"
                                          "click F_eDocSetaChaveNFSe.B_OK\n"
                                          "close F_eDoc\n");
  EXPECT_NE(out.find("MESSAGE none NORVA: Ok, chave aplicada!"), std::string::npos) << out;
  // The typed text grows into a longer protocol, with today's date at midnight and two more parts
  // joined by underscores. Typed on 18/12/2026, ABCD-XYZW becomes ABCD-XYZW_18/12/2026
  // 00:00:00_1_2705101.
  const std::string chave = "ABCD-XYZW_" + FormatDateTime("dd/mm/yyyy", Date()) + " 00:00:00_1_2705101";
  const auto porHandle = Pedidos(std::string(kCampos) + "visao=TspdNFSe&Filtro=handle=");
  ASSERT_EQ(porHandle.size(), 1u) << out;
  EXPECT_EQ(porHandle[0].answer.rfind(chave + "|7201|", 0), 0u) << porHandle[0].answer;
  EXPECT_NE(Situacao(7201).find("SIT=A;" + chave), std::string::npos) << out;
  const auto resolves = Pedidos("/ManagerAPIWeb/nfse/resolve");
  ASSERT_EQ(resolves.size(), 1u);
  EXPECT_EQ(manager_edoc::parse_body(resolves[0].body).get("NomeCidade"), "CURITIBA");
}

TEST_F(NFSeHost, TheEmailOfAnAuthorisedNFSeGoesToEachBillingAddress) {
  RodaGerenciador(dir, "nfse:7201", std::string("click F_eDoc.btnEnvia\n") + kCancelaChave + "close F_eDoc\n");
  // The row is ticked first, and the answer stands in the script before the click that raises its
  // question.
  const std::string out = RodaGerenciador(dir, "nfse:7201",
                                          "tick F_eDoc.cxGridNFSe 0\n"
                                          "answer Yes\n"
                                          "click F_eDoc.btnReenvia\n"
                                          "close F_eDoc\n");
  EXPECT_NE(out.find("Deseja reenviar o email da NFS-e?"), std::string::npos) << out;
  const auto emails = Pedidos("/ManagerAPIWeb/nfse/email");
  // Without this stop an empty list would pass the loop below with nothing checked.
  ASSERT_FALSE(emails.empty()) << out;
  for (const auto& e : emails) {
    const manager_edoc::FormFields f = manager_edoc::parse_body(e.body);
    EXPECT_NE(f.get("EmailTomador").find('@'), std::string::npos) << e.body;
    EXPECT_EQ(f.get("NomeCidade"), "CURITIBA");
    EXPECT_EQ(f.get("Assunto"), "Envio de Nota de Serviço Eletronica - 101");
    EXPECT_EQ(e.answer, "OK,E-mail enviado com sucesso") << e.answer;
  }
}

// Cancel through the button, the question and the dialog, then export the cancelled NFS-e's XML
// into a folder: the Manager's consultation confirms the cancellation before the database keeps it.
TEST_F(NFSeHost, AnAuthorisedNFSeIsCancelledAndItsXMLExported) {
  RodaGerenciador(dir, "nfse:7201", std::string("click F_eDoc.btnEnvia\n") + kCancelaChave + "close F_eDoc\n");
  // The cancellation below starts from an authorised invoice, so the case stops here if the first
  // run did not reach A.
  ASSERT_NE(Situacao(7201).find("SIT=A;"), std::string::npos);
  const std::filesystem::path pasta = dir / "xml";
  std::filesystem::create_directories(pasta);
  // One script does both jobs: the first Yes answers the cancellation question, while the second
  // Yes and the OK with the folder path serve the export.
  const std::string out = RodaGerenciador(dir, "nfse:7201",
                                          "tick F_eDoc.cxGridNFSe 0\n"
                                          "answer Yes\n"
                                          "click F_eDoc.btnCancela\n"
                                          "type F_eDocCancelamento.MemoJustificativaCancelamento Serviço não prestado & CNPJ=1\n"
                                          "click F_eDocCancelamento.SpeedButton3\n"
                                          "dump F_eDoc\n"
                                          "answer Yes\n"
                                          "answer OK " + pasta.string() + "\n"
                                          "click F_eDoc.btnExporta\n"
                                          "dump F_eDoc\n"
                                          "close F_eDoc\n");
  const auto cancelas = Pedidos("/ManagerAPIWeb/nfse/cancela");
  ASSERT_EQ(cancelas.size(), 1u) << out;
  const manager_edoc::FormFields f = manager_edoc::parse_body(cancelas[0].body);
  EXPECT_EQ(f.get("NumRPS"), "101");
  EXPECT_EQ(f.get("IDIntegracao"), "7201");
  EXPECT_EQ(f.get("NomeCidade"), "CURITIBA");
  // Sent unencoded, the justification would split at its & and put an extra field into the body.
  EXPECT_EQ(f.get("CNPJ"), "44555666000181") << "the justification adds no field";
  // Case counts in the prefix: this consultation is spelt Visao, while the resolve's lookup by
  // idintegracao is spelt visao.
  EXPECT_EQ(Pedidos(std::string(kCampos) + "Visao=TspdNFSe&Filtro=idintegracao=7201").size(), 1u) << out;
  EXPECT_NE(out.find("Cancelamento de NFSe feito com sucesso!"), std::string::npos) << out;
  const std::string linha = RodaSql(dir, "SELECT 'SIT=' || SITUACAO || ';' || JUSTIFICATIVA_CANCELAMENTO || ';' || "
                                         "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY') FROM NORVA_NFE.NOTA_FISCAL "
                                         "WHERE ID_NOTA_FISCAL = 7201;\n");
  EXPECT_NE(linha.find("SIT=C;Serviço não prestado & CNPJ=1;" + FormatDateTime("dd/mm/yyyy", Date())),
            std::string::npos)
      << linha << out;
  // The exported file is named after the RPS number, 101. A missing file leaves conteudo empty, so
  // the check below fails and prints the host's output.
  std::ifstream xml(pasta / "101.xml", std::ios::binary);
  std::stringstream conteudo;
  conteudo << xml.rdbuf();
  EXPECT_NE(conteudo.str().find("<Situacao>CANCELADA</Situacao>"), std::string::npos) << conteudo.str() << out;
  EXPECT_NE(out.find("Xml gerado com Sucesso no caminho: " + pasta.string()), std::string::npos) << out;
}

}  // namespace

#endif
