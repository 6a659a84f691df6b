// NFS-e through the manager: the RPS text in its two layouts, the send with its answer lines
// (already exists, the key typed by hand, rejected and discarded), the two-attempt resolve, the
// e-mail, and the checks other operations ask, against the Manager eDoc stand-in over loopback.
#include <algorithm>

#include "peers/manager_edoc/FormFields.h"
#include "edoc/U_eDoc_CTe.h"
#include "shell/Shell.h"
#include "report/Spool.h"
#include "ManagerIntermediario.h"
#include "NFSeFixture.h"
#include "rtl/SysUtils.h"
#include "host/U_RotinasGlobais.h"
#include "edoc/U_eDoc_NFSe.h"

namespace {

// Entra stores the ids under this key and hands the same key to gerenciarNFSe, which finds its
// invoices by it.
constexpr int kChaveEntrada = 18;

class NFSeEnvioTest : public NFSeTest {
 protected:
  // Lists the invoices under the entry's key and queues the entry; the steps queued after it run
  // inside the screen's modal loop.
  void Entra(std::initializer_list<int> ids) {
    // Rows of an earlier call are removed first, so a test may call Entra again with another list,
    // and an empty list really leaves nothing under the key.
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(kChaveEntrada));
    for (int id : ids)
      Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (" + std::to_string(kChaveEntrada) + ", " +
           std::to_string(id) + ")");
    CriaTela(true);
    user->QueueAction([this] { tela->gerenciarNFSe(kChaveEntrada); }, "gerenciarNFSe");
  }
  // Closes the screen (its log box is cleared then: `log` keeps what it showed).
  void Fecha() {
    // The log has to be read before the close step. Run then plays everything queued since Entra,
    // so whatever the queued actions fill in can only be checked after Fecha.
    user->QueueAction([this] { log = Log(); }, "read the log");
    user->Queue("close F_eDoc");
    user->Run();
  }
  // Filled by Fecha and empty until then. Each entry is the style of the line, a colon and its
  // text, as in "red+bold: ...".
  std::vector<std::string> log;
  // Queues the RPS text of one invoice into `linhas`.
  void Rps(int id, std::vector<std::string>& linhas) {
    // The id is copied but `linhas` is captured by reference and written only when the queue runs,
    // so the caller's vector must live until Fecha has returned.
    user->QueueAction(
        [this, id, &linhas] {
          TNFe n;
          n.id_nota = id;
          tela->NFSe->gerarNFSe(n);
          linhas = n.NFe.Linhas();
        },
        "gerarNFSe");
  }
  // The customer's billing addresses, in the order they were registered, joined by ";".
  std::string EmailsCliente() {
    // The expected e-mail lines are built from this query and not from fixed text, so they follow
    // the registered addresses. A query that gives no rows yields an empty string.
    auto c = session->Execute(
        "SELECT EMAIL FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 301 AND TIPO_MAIL = 'FA' "
        "ORDER BY ID_ENTIDADE_EMAIL");
    std::string r;
    while (c && c->Next()) r += (r.empty() ? "" : ";") + c->Get(0).text;
    return r;
  }
  // Keeps the logged requests whose target begins with `prefixo`, in the order they arrived. The
  // target includes the query string and case counts, so a long prefix also checks the parameters:
  // "visao=" with Filtro=handle= picks the consultations by handle, "Visao=" with Filtro=cnpj=
  // those by number and series.
  std::vector<manager_edoc::LoggedRequest> Pedidos(const std::string& prefixo) const {
    std::vector<manager_edoc::LoggedRequest> r;
    for (const auto& p : server->requests())
      if (p.target.rfind(prefixo, 0) == 0) r.push_back(p);
    return r;
  }
};

// Compares whole lines, so a field with the right name but another value does not count.
bool Tem(const std::vector<std::string>& linhas, const std::string& linha) {
  return std::find(linhas.begin(), linhas.end(), linha) != linhas.end();
}

// A line that is absent gives linhas.size(), which is higher than the position of any line
// present. Used as the left side of EXPECT_LT, a missing line therefore fails the check just as a
// misplaced one does.
int Posicao(const std::vector<std::string>& linhas, const std::string& linha) {
  return static_cast<int>(std::find(linhas.begin(), linhas.end(), linha) - linhas.begin());
}

TEST_F(NFSeEnvioTest, TheStandardRpsCarriesTheInvoiceTheCustomerAndTheTitlesAndIsKept) {
  Entra({7201, 7202});
  std::vector<std::string> umTitulo, doisTitulos;
  Rps(7201, umTitulo);
  Rps(7202, doisTitulos);
  Fecha();
  // Stops here when nothing was generated, since front() and back() need at least one line.
  ASSERT_FALSE(umTitulo.empty()) << transcript.str();
  EXPECT_EQ(umTitulo.front(), "INCLUIRRPS");
  EXPECT_EQ(umTitulo.back(), "SALVARRPS");
  // The tax lines belong to a total of 1.500,00: 9.75 is 0.65 percent of it, 45.00 is 3 percent,
  // 15.00 is 1 percent and 22.50 is 1.5 percent. Amounts in these fields use a point as decimal
  // separator, unlike the print data further down.
  for (const char* l : {"NumeroRps=101", "SerieRps=1", "TipoTributacao=6", "CodigoCidadePrestacao=4106902",
                        "RazaoSocialTomador=COOPERATIVA AGRÍCOLA CAMPOS GERAIS", "CpfCnpjTomador=22334455000186",
                        "InscricaoMunicipalPrestador=555555", "CodigoTributacaoMunicipio=1601", "ValorPis=9.75",
                        "ValorCofins=45.00", "ValorCsll=15.00", "ValorIr=22.50", "IssRetido=2", "idIntegracao=7201",
                        "InscricaoEstadualTomador=9012345678", "InscricaoMunicipalTomador=445566",
                        "CepTomador=84043000", "PaisTomador=BRASIL", "DescricaoCidadeTomador=PONTA GROSSA"})
    EXPECT_TRUE(Tem(umTitulo, l)) << l;
  const std::string emails = "EmailDestinatario=" + EmailsCliente();
  // Guards the test data: with a single address the separator would never appear and the next
  // check would prove less than it seems to.
  EXPECT_NE(emails.find(';'), std::string::npos) << "two addresses or more, separated by \";\"";
  EXPECT_TRUE(Tem(umTitulo, emails)) << emails;
  // The print data is one line whose parts are separated by "|". With a single title the due date
  // is written out, here 30 days from today, and the amount takes the Brazilian form 1.500,00.
  EXPECT_TRUE(Tem(umTitulo, "dadosimpressao=NumeroFatura=101-1|ValorTotalLiquido=1.500,00|DataVencimentoFatura=" +
                                FormatDateTime("dd/mm/yyyy", Date() + 30) +
                                "|PrestacaoServ=xxxxx|ValorExtenso=mil e quinhentos reais|EndCobranca=CAIXA POSTAL "
                                "77, PONTA GROSSA/PR|Observacao=Serviço de armazenagem e movimentação de cargas"));
  // the e-mail lines come before the closing line, and no line of the municipal layout
  EXPECT_LT(Posicao(umTitulo, emails), Posicao(umTitulo, "SALVARRPS"));
  EXPECT_FALSE(Tem(umTitulo, "INCLUIRSERVICO"));
  bool parcelado = false;
  // Two titles have two due dates, so the word Parcelado takes the place of the date. The bars on
  // both sides make sure that it fills the whole part.
  for (const auto& l : doisTitulos) parcelado |= l.find("|DataVencimentoFatura=Parcelado|") != std::string::npos;
  EXPECT_TRUE(parcelado);
  EXPECT_TRUE(Tem(doisTitulos, "QuantidadeServicos=2.0000"));
  // The stored text ends every line with CR LF, the last one included, so the expected text gets
  // the ending after SALVARRPS as well.
  std::string texto;
  for (const auto& l : umTitulo) texto += l + "\r\n";
  EXPECT_EQ(Scalar("SELECT ARQUIVO_TX2 FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7201"), texto);
}

TEST_F(NFSeEnvioTest, TheBiriguiRpsClosesBeforeItsTitleAndServiceGroups) {
  // Only the parameters of company 3 are pointed at the local server's port; the other companies
  // keep theirs.
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(port) + " WHERE CODIGO_EMPRESA = 3");
  Entra({7211});
  std::vector<std::string> linhas, umTitulo;
  Rps(7211, linhas);
  // The deletion is queued so that it falls between the two generations. Called directly it would
  // take effect before either of them, because nothing queued runs until Fecha, and `linhas` would
  // then show one title as well.
  user->QueueAction(
      [&] { Exec("DELETE FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 72112"); },
      "one title");
  Rps(7211, umTitulo);
  Fecha();
  ASSERT_FALSE(linhas.empty()) << transcript.str();
  // The position of the closing line divides the text: the header fields are looked for before it,
  // and the groups after it are compared as a whole.
  const int salva = Posicao(linhas, "SALVARRPS");
  EXPECT_EQ(linhas.front(), "INCLUIRRPS");
  for (const char* l : {"Numerort=201", "codigoseriert=1", "NumeroNfd=0", "CodNaturezaOperacao=6933",
                        "CodigoCidade=3506508", "InscricaoMunicipalEmissor=555555",
                        "RazaoTomador=COOPERATIVA AGRÍCOLA CAMPOS GERAIS",
                        "EmailTomador=financeiro.birigui@serraazul.com.br", "tppessoa=J", "TotalDeducoesConstrucao=0",
                        "TributadoNoMunicipio=True", "idIntegracao=7211"})
    EXPECT_LT(Posicao(linhas, l), salva) << l;
  // These are matched as prefixes, so the first two must not appear with any value at all.
  for (const char* ausente : {"EnderecoTransportadora=", "DescDeducoesConstrucao=", "ImpostoRetido=0"})
    for (const auto& l : linhas) EXPECT_NE(l.rfind(ausente, 0), 0u) << l;
  // two titles, two services in their order, then the e-mail lines
  std::vector<std::string> depois(linhas.begin() + salva + 1, linhas.end());
  // Both groups add up to the same total: two titles of 1500 make 3000, and so do 1 x 2000 and 4 x
  // 250 for the services. Title amounts are written without decimals, quantities, prices and rates
  // with four.
  const std::vector<std::string> esperado = {
      "INCLUIRFATURA", "NumFatura=201-1", "VencimentoFatura=" + DateToStr(Date() + 30), "ValorFatura=1500",
      "SALVARFATURA", "INCLUIRFATURA", "NumFatura=201-2", "VencimentoFatura=" + DateToStr(Date() + 60),
      "ValorFatura=1500", "SALVARFATURA", "INCLUIRSERVICO", "Quantidade=1.0000", "Descricao=GESTÃO DE ESTOQUE",
      "Codatividade=1601", "ValorUnitario=2000.0000", "Aliquota=5.0000", "SALVARSERVICO", "INCLUIRSERVICO",
      "Quantidade=4.0000", "Descricao=CONFERÊNCIA DE CARGA", "Codatividade=1601", "ValorUnitario=250.0000",
      "Aliquota=5.0000", "SALVARSERVICO", "EmailDestinatario=" + EmailsCliente(),
      "Assunto=NOTA FISCAL DE SERVICO ELETRONICA : 201",
      "Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica "};
  // Comparing the whole vector also catches an additional line, a repeated group or a change of
  // order.
  EXPECT_EQ(depois, esperado);
  // Title 72112 was deleted before this text was generated, which leaves invoice 7211 with one
  // title.
  EXPECT_FALSE(Tem(umTitulo, "INCLUIRFATURA")) << "one title gets no invoice group";
}

// The key dialog of each answer line: looked at and then closed with Cancel, or given a key.
const char* const kDialogoCancelado = "dump F_eDocSetaChaveNFSe\nclick F_eDocSetaChaveNFSe.B_Cancela\n";

// Gives the decoded value of one form field of the request body. To check how a value was encoded,
// read r.body itself, as the e-mail test does.
std::string Corpo(const manager_edoc::LoggedRequest& r, const std::string& campo) {
  return manager_edoc::parse_body(r.body).get(campo);
}

TEST_F(NFSeEnvioTest, AStandardBatchIsSentResolvedByHandleAndAuthorisedEachWithItsOwnNumberInTheKeyDialog) {
  Entra({7201, 7202});
  // Each of the two answer lines opens its own dialog, so the script holds one dump and Cancel for
  // each. The dumps are what puts the contents of edNFSe into the transcript for the checks below.
  user->QueueScript(std::string("click F_eDoc.btnEnvia\n") + kDialogoCancelado + kDialogoCancelado);
  Fecha();
  const auto envios = Pedidos("/ManagerAPIWeb/nfse/envia");
  ASSERT_EQ(envios.size(), 1u) << transcript.str();
  const std::string lote = Corpo(envios[0], "arquivo");
  // The header lines come once, before the first RPS, and the lines of the text are joined by CR
  // LF.
  EXPECT_EQ(lote.rfind("formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=CURITIBA\r\nINCLUIRRPS\r\nNumeroRps=101\r\n", 0),
            0u)
      << lote;
  // The second RPS follows directly on the closing line of the first, with no header in between.
  EXPECT_NE(lote.find("SALVARRPS\r\nINCLUIRRPS\r\nNumeroRps=102\r\n"), std::string::npos);
  // each answer line opened the key dialog with its own invoice's number, in order
  const std::string t = transcript.str();
  const size_t primeiro = t.find("TEdit edNFSe \"101\""), segundo = t.find("TEdit edNFSe \"102\"");
  // Both positions must exist before they are compared: a missing second dialog would give npos,
  // the largest size_t, and the order check would pass all the same.
  ASSERT_NE(primeiro, std::string::npos) << t;
  ASSERT_NE(segundo, std::string::npos) << t;
  EXPECT_LT(primeiro, segundo);
  const auto resolves = Pedidos("/ManagerAPIWeb/nfse/resolve");
  // Leaving the dialog with Cancel does not stop the flow: each answer line still gets one
  // resolve, and below one consultation by handle.
  ASSERT_EQ(resolves.size(), 2u);
  EXPECT_EQ(Corpo(resolves[0], "NomeCidade"), "CURITIBA");
  EXPECT_FALSE(Corpo(resolves[0], "Handle").empty());
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfse/consulta?Campos=nprotocolo,idintegracao,motivo,situacao,envemail,email,"
                    "dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc&visao=TspdNFSe&Filtro=handle=")
                .size(),
            2u);
  for (int id : {7201, 7202}) {
    EXPECT_EQ(Scalar("SELECT SITUACAO || ';' || USUARIO_TRANSMISSAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " +
                     std::to_string(id)),
              "A;NORVA");
    EXPECT_FALSE(Scalar("SELECT NUMERO_PROTOCOLO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " +
                        std::to_string(id)).empty());
  }
  EXPECT_NE(std::find(log.begin(), log.end(), "green+bold: NFS-e: 101 : RPS convertido em NFS-e"), log.end())
      << testing::PrintToString(log);
  EXPECT_NE(std::find(log.begin(), log.end(), "black: NFSe 102 adicionada ao lote."), log.end());
}

TEST_F(NFSeEnvioTest, AnRpsTheManagerAlreadyHoldsIsConsultedByNumberAndSeries) {
  // The Manager already holds number 101, series 1, as authorised, so sending the same RPS meets
  // an existing document instead of creating one.
  GravaNFSeManager("101", "1", "AUTORIZADA", "7201");
  Entra({7201});
  user->QueueScript("click F_eDoc.btnEnvia\n");
  Fecha();
  EXPECT_EQ(transcript.str().find("F_eDocSetaChaveNFSe"), std::string::npos) << "no key dialog for that line";
  // The answer for an existing RPS leads to a consultation by CNPJ, number and series. The spaces
  // of the filter travel as "+" in the query string.
  const auto consultas = Pedidos(
      "/ManagerAPIWeb/nfse/consulta?Campos=nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,"
      "dtAutorizacao,nrps,serie,nprotcanc&Visao=TspdNFSe&Filtro=cnpj=44555666000181+and+nrps=101+and+serie=1");
  ASSERT_EQ(consultas.size(), 1u) << transcript.str();
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7201"), "A");
}

TEST_F(NFSeEnvioTest, AnRpsTheManagerHoldsButItsConsultationDoesNotFindStaysInProcessingForResolve) {
  GravaNFSeManager("101", "1", "AUTORIZADA", "7201");
  ManagerIntermediario intermediario(port);
  // The update has no WHERE, so every company now talks to the intermediary, which passes the
  // requests on to the real port.
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(intermediario.Porta()));
  // Only the body of the consultation's answer is emptied, after the Manager has produced it. The
  // send goes through unchanged, so the Manager says it holds the RPS and yet the consultation
  // shows nothing.
  intermediario.depois = [](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/ManagerAPIWeb/nfse/consulta") res.body = "";
  };
  Entra({7201});
  user->QueueScript("click F_eDoc.btnEnvia\n");
  Fecha();
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7201"), "P");
  EXPECT_TRUE(Tem(log, "red+bold: NFS-e: o Manager eDoc diz que já tem o RPS 101 série 1, mas a consulta não o "
                       "encontrou; a NFS-e permanece em Processamento. Utilize o botão Resolver."))
      << testing::PrintToString(log);
  // "Código" belongs to the log line of a rejected RPS, as the discard test below shows, so this
  // case must not be reported as a rejection.
  for (const std::string& l : log) EXPECT_EQ(l.find("Código"), std::string::npos) << l;
  // The Manager answers its consultations again: Resolve finds the RPS and applies it.
  intermediario.depois = nullptr;
  // The intermediary stays in use because the parameters still hold its port; without a hook its
  // answers pass unchanged. Invoice 7201 enters this time with the status P left by the first
  // round.
  Entra({7201});
  user->QueueScript("click F_eDoc.btnResolve\n");
  Fecha();
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7201"), "A")
      << testing::PrintToString(log);
}

TEST_F(NFSeEnvioTest, ARejectedRpsGetsTheKeyTypedInTheDialogAndIsAuthorisedWithIt) {
  // The rejection makes the key dialog meaningful: the dialog applies a key only to a rejected
  // NFS-e, as the dialog tests show.
  AddScenario(manager_edoc::Action::Reject, 0, "Rejeição: a prefeitura não devolveu a chave");
  Entra({7201});
  // No Cancel is queued here, since a key that is applied closes the dialog by itself.
  user->QueueScript(
      "click F_eDoc.btnEnvia\n"
      "type F_eDocSetaChaveNFSe.edChave abcd-xyzw\n"
      "click F_eDocSetaChaveNFSe.B_OK\n");
  Fecha();
  EXPECT_TRUE(Shown("MESSAGE none NORVA: Ok, chave aplicada!")) << transcript.str();
  // Composed as in the dialog's own test: the key in upper case, today's date with a zero time,
  // and the two closing parts.
  const std::string chave = "ABCD-XYZW_" + FormatDateTime("dd/mm/yyyy", Date()) + " 00:00:00_1_2705101";
  // the consultation after the resolve shows the key
  const auto porHandle = Pedidos("/ManagerAPIWeb/nfse/consulta?Campos=nprotocolo,idintegracao,motivo,situacao,envemail,"
                                 "email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc&visao=TspdNFSe&Filtro=handle=");
  ASSERT_EQ(porHandle.size(), 1u);
  // The answer lists its values in the order of Campos, separated by "|": first nprotocolo with
  // the new key, then idintegracao 7201, motivo and situacao. The prefix stops there and leaves
  // the remaining fields open.
  EXPECT_EQ(porHandle[0].answer.rfind(chave + "|7201|RPS convertido em NFS-e|AUTORIZADA|", 0), 0u) << porHandle[0].answer;
  EXPECT_EQ(Scalar("SELECT SITUACAO || ';' || NUMERO_PROTOCOLO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7201"),
            "A;" + chave);
}

TEST_F(NFSeEnvioTest, ARejectedRpsLeftWithoutKeyIsDiscardedAtTheManagerAndBackInTyping) {
  AddScenario(manager_edoc::Action::Reject, 0, "Rejeição: RPS com tomador inválido");
  Entra({7201});
  // Cancel leaves the RPS rejected and without a key, and that is what leads to the discard
  // request.
  user->QueueScript(std::string("click F_eDoc.btnEnvia\n") + kDialogoCancelado);
  Fecha();
  const auto descartes = Pedidos("/ManagerAPIWeb/nfse/descarta");
  ASSERT_EQ(descartes.size(), 1u) << transcript.str();
  EXPECT_EQ(Corpo(descartes[0], "NomeCidade"), "CURITIBA") << "the company's city, not a fixed one";
  EXPECT_FALSE(Corpo(descartes[0], "handle").empty());
  // After the discard the invoice gets the status D, the one that 7202 also ends with in the next
  // test when Resolve finds nothing.
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7201"), "D");
  for (const auto& d : server->documents()) EXPECT_NE(d.idintegracao, "7201") << "discarded at the Manager";
  EXPECT_NE(std::find(log.begin(), log.end(), "red+bold: NFS-e: 101 : Código   Rejeição: RPS com tomador inválido"),
            log.end())
      << testing::PrintToString(log);
}

TEST_F(NFSeEnvioTest, ResolveTriesTheIntegrationIdThenNumberAndSeries) {
  GravaNFSeManager("103", "1", "AUTORIZADA", "9999");  // known only by number and series
  // Nothing is stored at the Manager for 7202, so both attempts fail for it and it goes from P to
  // D. Invoice 7203 fails on its own id, because the stored one is 9999, and is found by number
  // 103 and series 1.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 7202");
  Entra({7203, 7202});
  user->QueueScript("click F_eDoc.btnResolve\n");
  Fecha();
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7203"), "A") << transcript.str();
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7202"), "D");
  // The invoices are handled by number and not in the order passed to Entra: 102 comes first
  // although 7203 was listed first.
  const std::vector<std::string> esperado = {
      "black: Resolvendo...", "black: NFSe 102", "black: Consultando primeira tentativa...",
      "black:   NFSe não localizada...", "black: Consultando segunda tentativa......",
      "black:   NFSe não localizada, envie-a novamente...", "black: NFSe 103",
      "black: Consultando primeira tentativa...", "black:   NFSe não localizada...",
      "black: Consultando segunda tentativa......", "black: Resolvendo NFSe..."};
  // The size is checked first because the range below takes esperado.size() entries from the log.
  // Only these first 11 lines are fixed; what the resolve writes afterwards is left open.
  ASSERT_GE(log.size(), esperado.size()) << testing::PrintToString(log);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(esperado.size())), esperado)
      << testing::PrintToString(log);
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfse/consulta?Campos=nprotocolo,idintegracao,motivo,situacao,envemail,email,"
                    "dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc&Visao=TspdNFSe&Filtro=cnpj=44555666000181+and+"
                    "nrps=102+and+serie=1")
                .size(),
            1u);
}

TEST_F(NFSeEnvioTest, TheEmailGoesToEachBillingAddressWithEveryValueItsOwnField) {
  GravaNFSeManager("104", "1", "AUTORIZADA", "7204");
  // The ampersand in this address is the point of the test: put into the form body as it stands,
  // it would end the field after "contas" and start another one.
  Exec("INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
       "VALUES (7202, 301, 'contas&pagar@cooperativacg.com.br', 'FA')");
  Entra({7204});
  // An authorised invoice is listed with SEL at 0, as the entry test below shows, so it has to be
  // ticked before selecionarNFSe can return it.
  user->Queue("tick F_eDoc.cxGridNFSe 0");
  user->QueueAction([this] { tela->NFSe->gerenciaReenvioemailsNFSe(tela->NFSe->selecionarNFSe()); }, "resend");
  user->Queue("answer Yes");
  Fecha();
  EXPECT_TRUE(Shown("Deseja reenviar o email da NFS-e?")) << transcript.str();
  const auto emails = Pedidos("/ManagerAPIWeb/nfse/email");
  const std::string enderecos = EmailsCliente();
  // There is one request for each address, and n addresses have n - 1 separators between them,
  // hence the + 1.
  ASSERT_EQ(emails.size(), static_cast<size_t>(std::count(enderecos.begin(), enderecos.end(), ';') + 1))
      << transcript.str();
  const manager_edoc::LoggedRequest& ultimo = emails.back();
  EXPECT_EQ(Corpo(ultimo, "EmailTomador"), "contas&pagar@cooperativacg.com.br");
  EXPECT_EQ(Corpo(ultimo, "CNPJ"), kCnpjEmpresa1);
  EXPECT_EQ(Corpo(ultimo, "NomeCidade"), "CURITIBA");
  EXPECT_EQ(Corpo(ultimo, "Assunto"), "Envio de Nota de Serviço Eletronica - 104");
  EXPECT_EQ(Corpo(ultimo, "Texto"), "Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: 104");
  // This looks at the raw body, as the parsed value cannot show the encoding: the ampersand
  // travels as %26 and the next field begins only at the plain "&".
  EXPECT_NE(ultimo.body.find("EmailTomador=contas%26pagar@cooperativacg.com.br&Handle="), std::string::npos)
      << ultimo.body;
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "green+bold: E-mail enviado com sucesso! Nota: 104 ! Destinatário :COOPERATIVA AGRÍCOLA CAMPOS GERAIS"),
            log.end())
      << testing::PrintToString(log);
}

TEST_F(NFSeEnvioTest, NoBillingAddressMeansNoRequestAndTypedInvoicesAreRefused) {
  Exec("DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 301");
  Entra({7204, 7201});
  // Called directly for customer 301, whose addresses were just deleted: the missing address is
  // written to the log, and the call ends without a request.
  user->QueueAction([this] { tela->NFSe->enviarEmailNFSe(7204, "COOPERATIVA", "104", 301); }, "e-mail");
  // Nothing is ticked here, yet the warning names 101: an invoice still being typed is listed with
  // SEL already at 1, while the authorised 104 starts at 0.
  user->QueueAction([this] { tela->NFSe->gerenciaReenvioemailsNFSe(tela->NFSe->selecionarNFSe()); }, "resend");
  Fecha();
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfse/email").empty());
  EXPECT_NE(std::find(log.begin(), log.end(), "red+bold: Não existe email cadastrado para destinatário: COOPERATIVA, nota :104"),
            log.end())
      << testing::PrintToString(log);
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: Para a(s) NFSe(s) 101 selecionada(s) não é permitido envio de email! "
                    "Somente é permitido enviar e-mail de NFSes Autorizadas ou Canceladas! "))
      << transcript.str();
}

TEST_F(NFSeEnvioTest, TheEntryShowsOnlyTheNFSeTabWithAFixedStatusOrThePrintOnlyLayout) {
  // `painel` tells which panel is expected: Panel1 for the full screen, Pnl_Impressao for the
  // print-only layout. That layout is 250 lower, so its height is 607 - 250 = 357.
  const struct {
    int utiliza;
    bool painel;
    int altura;
  } casos[] = {{1, true, 600}, {0, false, 607 - 250}};
  for (const auto& caso : casos) {
    Exec("UPDATE NORVA_VEN.PARAMETROS SET UTILIZA_NFE = " + std::to_string(caso.utiliza) + " WHERE CODIGO_EMPRESA = 1");
    // The second case needs a new screen, built after the parameter was changed, so the one of the
    // case before is freed first.
    if (tela) {
      tela->Free();
      tela = nullptr;
    }
    Entra({7201, 7204});
    std::vector<std::string> abas, sel;
    // `modo` starts as true, so the later EXPECT_FALSE fails if the inspecting step never ran.
    bool painel = false, impressao = false, modo = true;
    int altura = 0;
    user->QueueAction(
        [&] {
          // The tabs, rows and panels are read while the screen is open; the checks come after
          // Fecha.
          for (int i = 0; i < tela->PageControl1->PageCount(); ++i)
            if (tela->PageControl1->Pages(i)->TabVisible()) abas.push_back(tela->PageControl1->Pages(i)->Caption());
          for (tela->NFSe->Q_NFSe->First(); !tela->NFSe->Q_NFSe->Eof(); tela->NFSe->Q_NFSe->Next())
            sel.push_back(tela->NFSe->Q_NFSe->FieldByName("NUMERO_DOCUMENTO")->AsString() + "/" +
                          tela->NFSe->Q_NFSe->FieldByName("SEL")->AsString());
          painel = tela->Panel1->Visible();
          impressao = tela->Pnl_Impressao->Visible();
          altura = tela->Height();
          modo = tela->comboModo->Enabled();
        },
        "inspect");
    Fecha();
    SCOPED_TRACE(caso.utiliza);
    EXPECT_EQ(abas, (std::vector<std::string>{"NFSe"}));
    EXPECT_EQ(sel, (std::vector<std::string>{"101/1", "104/0"}));
    EXPECT_EQ(painel, caso.painel);
    EXPECT_EQ(impressao, !caso.painel);
    EXPECT_EQ(altura, caso.altura);
    // The fixed status texts are checked only for the full screen, not for the print-only layout.
    if (caso.painel) {
      EXPECT_FALSE(modo);
      EXPECT_EQ(tela->lblAmbiente->Caption(), "Produção");
      EXPECT_EQ(tela->lblSefaz->Caption(), "-");
      EXPECT_EQ(tela->lblScan->Caption(), "-");
      EXPECT_FALSE(tela->btnAtualizaStatus->Enabled());
    }
  }
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfse/status").empty()) << "the NFS-e status asks nothing";
}

TEST_F(NFSeEnvioTest, NothingListedShowsTheWarningInsteadOfTheScreen) {
  Entra({});
  // Run is called directly instead of Fecha: no screen opens here, so there would be none for the
  // close step.
  user->Run();
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: Nenhum documento eletrônico (Próprio) a ser gerenciado")) << transcript.str();
  EXPECT_FALSE(tela->Visible());
}

TEST_F(NFSeEnvioTest, AReturnOccurrenceAndAReceivedCTeTitleAreSeen) {
  Exec("UPDATE NORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO = 880 WHERE ID_NOTA_FISCAL = 7201");
  Exec("INSERT INTO NORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, SEQUENCIAL_PEDIDO, QUANTIDADE) "
       "VALUES (1, 880, 2)");
  // Title 9001 has nothing received and 9002 has 40 of 100. CT-e 1001 is linked only to 9001,
  // while 1002 is linked to both, so one partly received title is enough for it to count. CT-e
  // 1006 gets no title here and counts as not received.
  Exec("INSERT INTO NORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, VALOR_RECEBIDO) VALUES (9001, 100, 0)");
  Exec("INSERT INTO NORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, VALOR_RECEBIDO) VALUES (9002, 100, 40)");
  Exec("INSERT INTO NORVA_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, ID_CTE, SEQUENCIAL_TITULO_RECEBER) "
       "VALUES (9101, 1001, 9001)");
  Exec("INSERT INTO NORVA_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, ID_CTE, SEQUENCIAL_TITULO_RECEBER) "
       "VALUES (9102, 1002, 9001)");
  Exec("INSERT INTO NORVA_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, ID_CTE, SEQUENCIAL_TITULO_RECEBER) "
       "VALUES (9103, 1002, 9002)");
  CriaTela(true);
  EXPECT_TRUE(tela->VerificaBO(7201));
  EXPECT_FALSE(tela->VerificaBO(7202));
  EXPECT_FALSE(tela->CTe->verificarTituloRecebidoCTe(1001));
  EXPECT_TRUE(tela->CTe->verificarTituloRecebidoCTe(1002));
  EXPECT_FALSE(tela->CTe->verificarTituloRecebidoCTe(1006));
}

TEST_F(NFSeEnvioTest, TheFuellingReportListsTheOpenOrdersOfTheTripsPrintedOrPreviewed) {
  // Names the file where the shell's requests are recorded; it is read back at the end to tell
  // printing from previewing. The environment variable and the spool folder belong to the whole
  // process, so both are reset after Run.
  const std::string registro = (dir / "shell.txt").string();
  setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
  report::Spool::SetFolder((dir / "spool").string());
  // The authorised CT-e 1001 of the fuelling orders' trip, closed, on the CT-e tab and ticked.
  Exec("UPDATE NORVA_FIS.CTE SET FECHADO = 1 WHERE ID_CTE = 1001");
  EntregaCTe({1001});
  CriaTela(true);
  TQuery* cte = tela->CTe->Q_Cte;
  cte->Open();
  ASSERT_EQ(cte->RecordCount(), 1);
  // The CT-e is ticked through its dataset: SEL is edited and posted before the report is asked
  // for.
  cte->Edit();
  cte->FieldByName("SEL")->SetAsInteger(1);
  cte->Post();
  std::vector<std::string> linhas;
  // The rows are copied in the same step as the print, because the later calls on the same report
  // run again after its orders have been cancelled.
  user->QueueAction(
      [&] {
        tela->CTe->previewAbastecimentoViagem(true);
        TQuery* q = tela->CTe->Q_AbastecimentoViagem;
        for (q->First(); !q->Eof(); q->Next())
          linhas.push_back(q->FieldByName("CODIGO_ORDEM_ABASTECIMENTO")->AsString() + "|" +
                           q->FieldByName("QUANTIDADE")->AsString() + "|" + q->FieldByName("PLACA")->AsString() + "|" +
                           q->FieldByName("MOTORISTA")->AsString() + "|" + q->FieldByName("MOTORISTA_CPF")->AsString() +
                           "|" + q->FieldByName("EMITENTE_CNPJ")->AsString() + "|" +
                           q->FieldByName("PAG_PAR_IMPAR")->AsString());
      },
      "print");
  user->QueueAction([&] { tela->CTe->previewAbastecimentoViagem(false); }, "preview");
  user->Queue("close F_Preview");
  // With all orders cancelled the report has no rows, so a warning appears and there is no preview
  // to close.
  user->QueueAction(
      [&] {
        Exec("UPDATE NORVA_FIS.CTE_VIAGEM_ABASTECIMENTO SET CANCELADA = 1");
        tela->CTe->previewAbastecimentoViagem(false);
      },
      "nothing left");
  user->Run();
  unsetenv("NORVA_SHELL_RECORD");
  report::Spool::SetFolder("");
  ASSERT_EQ(linhas.size(), 2u) << transcript.str();
  // "7301|" takes the positions 0 to 4, so a search from 5 finds the bar after the quantity. The +
  // 1 keeps that bar in the comparison; for the second row it is left out.
  EXPECT_EQ(linhas[0].substr(0, linhas[0].find("|", 5) + 1), "7301|COMPLETAR O TANQUE|");
  EXPECT_NE(linhas[0].find("|JOÃO CARLOS DA SILVA|123.456.789-09|44.555.666/0001-81|1"), std::string::npos) << linhas[0];
  EXPECT_EQ(linhas[1].substr(0, linhas[1].find("|", 5)), "7302|300 LITROS");
  // The last column alternates between the rows: 1 on the first, 0 on the second.
  EXPECT_EQ(linhas[1].back(), '0');
  const auto pedidos = shell::ReadRecordFile(registro);
  // Of the three calls only the one with `true` reaches the shell; neither the preview nor the
  // empty report adds a request.
  ASSERT_EQ(pedidos.size(), 1u) << transcript.str();
  EXPECT_EQ(pedidos[0].verb, "print");
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: Não foi Encontrado Dados para a Impressão!")) << transcript.str();
  EXPECT_TRUE(tela->btnEnvia->Enabled()) << "the buttons are enabled again after the preview";
}

}  // namespace
