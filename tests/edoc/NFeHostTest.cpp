// Invoices issued end to end as a person would: norva-host with the test build of the module
// opens the manager on loads, a purchase order or one invoice (--edoc), a script presses the
// buttons, the Manager eDoc stand-in on loopback answers by invoice number, and norva-sql shows
// what landed.
#include <gtest/gtest.h>

#include <ctime>

#include <string>

#include "peers/manager_edoc/FormFields.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

class NFeHost : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-edoc-nfe");
    RodaHost(dir, "close F_MDFe\n");  // makes the demo database
    manager_edoc::Options o;
    manager_edoc::Account a{"44555666000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""};
    // Answers are keyed by invoice number, not by row id: 4002 belongs to row 8002. A number with
    // no entry, such as 4001, is authorised. The table must be filled before push_back, which
    // copies the account.
    a.respostas_nfe = {{"4002", "denegada"}, {"4003", "rejeitada"}, {"4008", "processamento"}, {"4012", "epec"}};
    o.accounts.push_back(a);
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    const int port = server->start();
    // The commit makes the port visible to the manager, which runs later in a session of its own.
    RodaSql(dir, "UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(port) + ";\nCOMMIT;\n");
  }
  void TearDown() override {
    server.reset();
    std::filesystem::remove_all(dir);
  }
  // Copies out the logged requests whose target begins with inicio, in logged order. rfind with
  // position 0 tries only the start of the target, so a path also matches when a query string
  // follows it.
  std::vector<manager_edoc::LoggedRequest> Pedidos(const std::string& inicio) {
    std::vector<manager_edoc::LoggedRequest> r;
    for (const auto& p : server->requests())
      if (p.target.rfind(inicio, 0) == 0) r.push_back(p);
    return r;
  }
  // Drops the first 8 characters, the length of "arquivo=", without looking at them, then undoes
  // the form encoding. The body must therefore begin with that field.
  static std::string Lote(const manager_edoc::LoggedRequest& envio) {
    return manager_edoc::percent_decode(envio.body.substr(std::string("arquivo=").size()));
  }
  std::filesystem::path dir;
  std::unique_ptr<manager_edoc::ManagerServer> server;
};

TEST_F(NFeHost, ALoadOfThreeInvoicesIsSentInOneBatchAndEachSituationLands) {
  const std::string out =
      RodaGerenciador(dir, "romaneio:801", "grid F_eDoc.cxGrid2\nclick F_eDoc.btnEnvia\ngrid F_eDoc.cxGrid2\ndump F_eDoc\nclose F_eDoc\n");
  const auto envios = Pedidos("/ManagerAPIWeb/nfe/envia");
  ASSERT_EQ(envios.size(), 1u) << out;
  const std::string lote = Lote(envios[0]);
  // the key carries the year and month of the send, which is when the invoice is issued
  char aamm[8];
  const std::time_t agora = std::time(nullptr);
  std::strftime(aamm, sizeof aamm, "%y%m", std::localtime(&agora));
  // The access key is checked up to the invoice number: state 41, year and month, the 14-digit
  // issuer 44555666000181, model 55, series 001, number 000004001. Only the head of the batch is
  // compared because the rest of the key and the invoice follow.
  EXPECT_EQ(lote.rfind(std::string("NumLote=1\r\nFormato=tx2\r\nINCLUIR\r\nversao_A02=4.00\r\nID_A03=NFe41") + aamm +
                           "4455566600018155001000004001",
                       0),
            0u)
      << lote;
  const auto consultas = Pedidos("/ManagerAPIWeb/nfe/consulta");
  ASSERT_EQ(consultas.size(), 1u) << out;
  // One query covers all three invoices, as its filter lote=1 names the batch sent as NumLote=1.
  EXPECT_EQ(consultas[0].target,
            "/ManagerAPIWeb/nfe/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
            "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=lote=1");
  EXPECT_NE(out.find("GRID F_eDoc.cxGrid2 3 rows"), std::string::npos) << out;
  EXPECT_NE(out.find("NFe 4001 adicionado ao lote."), std::string::npos) << out;
  EXPECT_NE(out.find("NFe: 4001 : Autorizado o uso da NF-e"), std::string::npos) << out;
  EXPECT_NE(out.find("NFe: 4002 : Código 302  Uso Denegado"), std::string::npos) << out;
  EXPECT_NE(out.find("NFe: 4003 : Código 225  Rejeição: Falha no Schema XML da NFe"), std::string::npos) << out;
  const std::string linhas = RodaSql(
      dir,
      "SELECT ID_NOTA_FISCAL, SITUACAO, LENGTH(NUMERO_PROTOCOLO) PROTOCOLO, INSTR(ARQUIVO_NFE, '<nfeProc') XML,\n"
      "       SUBSTR(ARQUIVO_TX2, 1, 7) TX2\n"
      "  FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL BETWEEN 8001 AND 8003 ORDER BY 1;\n");
  // 15 is the protocol's length and 39 the 1-based place of nfeProc in the stored XML. Both
  // columns are blank for the two invoices below, which got neither, while the TX2 text is kept
  // for all three, from INCLUIR on and without the batch header.
  EXPECT_NE(linhas.find("8001 A               15  39 INCLUIR"), std::string::npos) << linhas;
  EXPECT_NE(linhas.find("8002 G                      INCLUIR"), std::string::npos) << linhas;
  EXPECT_NE(linhas.find("8003 D                      INCLUIR"), std::string::npos) << linhas;
}

TEST_F(NFeHost, AnInvoiceLeftInProcessingStaysSo) {
  const std::string out = RodaGerenciador(dir, "romaneio:803", "click F_eDoc.btnEnvia\ndump F_eDoc\nclose F_eDoc\n");
  EXPECT_NE(out.find("NFe: 4008 : Código 105  Lote em processamento"), std::string::npos) << out;
  const std::string linhas = RodaSql(dir, "SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8008;\n");
  // The line breaks on both sides tie the match to a whole output line, not to a letter inside
  // other text.
  EXPECT_NE(linhas.find("\nP\n"), std::string::npos) << linhas;
}

// Invoice 4012 is answered with the EPEC case, so one click leads to two sends and one discard.
// The exact counts prove that the retry does not repeat.
TEST_F(NFeHost, TheEPECAnswerIsDiscardedOnceAndSentOnceMoreIgnoringTheMode) {
  const std::string out = RodaGerenciador(dir, "nfe:8012",
                                          "choose F_eDoc.comboModo EPEC\n"
                                          "choose F_eDoc.ComboBoxMotivoContingencia Falha de comunicação com a SEFAZ\n"
                                          "click F_eDoc.btnEnvia\ndump F_eDoc\nclose F_eDoc\n");
  const auto envios = Pedidos("/ManagerAPIWeb/nfe/envia");
  ASSERT_EQ(envios.size(), 2u) << out;
  const std::string segundo = Lote(envios[1]);
  // The flag and its line break are 18 characters long and must close the second batch.
  EXPECT_EQ(segundo.substr(segundo.size() - 18), "ignorarmodo=true\r\n") << segundo;
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/descarta").size(), 1u) << out;
  const std::string linhas =
      RodaSql(dir, "SELECT SITUACAO, FORMA_EMISSAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8012;\n");
  // The row is authorised yet keeps issue form 4, EPEC in the NF-e layout, although the second
  // send ignored the mode.
  EXPECT_NE(linhas.find("\nA        4\n"), std::string::npos) << linhas;
}

TEST_F(NFeHost, AutomaticNumberingAtTheManagerRefuses) {
  manager_edoc::Scenario s;
  s.action = manager_edoc::Action::AutomaticNumbering;
  server->add_scenario(s);
  const std::string out = RodaGerenciador(dir, "romaneio:801", "click F_eDoc.btnEnvia\ndump F_eDoc\nclose F_eDoc\n");
  EXPECT_NE(out.find("O ducumento NF-e está com numeração"), std::string::npos) << out;
  // Only sends are counted here, since the manager may ask the server other things before it
  // refuses.
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/envia").empty());
}

// The script presses send without choosing a row, so the order's entry and return invoices are
// still unsorted and the manager must stop with its message.
TEST_F(NFeHost, ThePurchaseOrderSendsTheEntryBeforeTheReturn) {
  const std::string out = RodaGerenciador(dir, "ordemcompra:901", "click F_eDoc.btnEnvia\ndump F_eDoc\nclose F_eDoc\n");
  EXPECT_NE(out.find("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!"),
            std::string::npos)
      << out;
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/envia").empty());
}

}  // namespace

#endif
