// The CT-e follow-up on the demo database and the Manager eDoc stand-in: the situation setters,
// the export and e-mail selection checks, the XML export, a cancellation answer without its event
// XML, and the conference report's band events.
#include <fstream>

#include "EdocFixture.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_MDFe.h"

namespace {

// The operations that show nothing, by a CT-e family made without the screen over a core of its
// own pointed at company 1.
class CTeSeguimento : public EdocTest {
 protected:
  // The order matters: the core takes the address of vista, the family takes the core, and
  // vista.dados can be set only once the family has made Q_Cte.
  void SetUp() override {
    EdocTest::SetUp();
    nucleo = std::make_unique<TNucleoEDoc>(nullptr, &vista);
    cte = std::make_unique<TeDoc_CTe>(nullptr, nucleo.get());
    vista.dados = cte->Q_Cte;
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: cte was built on a raw pointer to the core, so it
    // goes first, and the base fixture's TearDown comes last.
    cte.reset();
    nucleo.reset();
    EdocTest::TearDown();
  }
  // The CT-e tab's dataset on `ids` (key 15), the connection pointed at company 1.
  void Aba(std::initializer_list<int> ids) {
    EntregaCTe(ids);
    // An open dataset keeps the rows it has already fetched; closing and opening it runs the query
    // again on the ids just delivered.
    cte->Q_Cte->Close();
    cte->Q_Cte->Open();
    nucleo->configurarParametrosEDoc(Variant(std::string(kCnpjEmpresa1)));
  }
  // The core's own log box: there is no screen.
  std::vector<std::string> Log() const { return LogDe(nucleo->RichProgresso()); }
  // Declared before nucleo, so it is destroyed after it: the core was given its address.
  VistaDados vista;
  std::unique_ptr<TNucleoEDoc> nucleo;
  std::unique_ptr<TeDoc_CTe> cte;
};

// The operations that show their work on the screen.
class CTeSeguimentoTela : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
  }
  // The CT-e tab on `ids` (key 15), the connection pointed at company 1.
  void Aba(std::initializer_list<int> ids) {
    EntregaCTe(ids);
    // Every tab but the CT-e one is hidden before that one is made active, so the screen stands as
    // if opened on CT-e alone.
    for (int i = 0; i < tela->PageControl1->PageCount(); ++i)
      tela->PageControl1->Pages(i)->SetTabVisible(tela->PageControl1->Pages(i) == tela->TabSheetCTe);
    tela->PageControl1->SetActivePage(tela->TabSheetCTe);
    tela->CTe->Q_Cte->Close();
    tela->CTe->Q_Cte->Open();
    tela->Nucleo->configurarParametrosEDoc(Variant(std::string(kCnpjEmpresa1)));
  }
  // CT-e 201 sent alone (layout 4.00) and authorised.
  void Autoriza() {
    Aba({1101});
    tela->Nucleo->IdHTTP1->Get(tela->Nucleo->ServerURL + "/ManagerAPIWeb/cte/status");  // the numbering question goes to its server
    tela->CTe->enviarLoteCTe(tela->CTe->selecionarCTe());
    // The fatal assertion returns from this helper, which is why it has to be void. The situation
    // is read from the table, so the answer must have been stored and not merely shown.
    ASSERT_EQ(Scalar("SELECT SITUACAO FROM NORVA_FIS.CTE WHERE ID_CTE = 1101"), "A");
  }
  static constexpr const char* kChave201 = "41261244555666000181570010000002011000002016";
};

TEST_F(CTeSeguimento, DeniedGoesThroughThePackage) {
  cte->setarSituacaoCTeDenegado(1101);
  // The two columns are joined: G for the situation and G for the cancellation type.
  EXPECT_EQ(Scalar("SELECT SITUACAO || TIPO_CANCELAMENTO FROM NORVA_FIS.CTE WHERE ID_CTE = 1101"), "GG");
  // Both dates are cut to the day on the database's clock, so the hour of the call does not
  // matter.
  EXPECT_EQ(Scalar("SELECT TRUNC(DATA_CANCELAMENTO) - TRUNC(SYSDATE) FROM NORVA_FIS.CTE WHERE ID_CTE = 1101"), "0");
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = 1101"), "C");
  // The title of CT-e 1102 stays open, which shows that the change is limited to the id passed.
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = 1102"), "A");
}

TEST_F(CTeSeguimento, TypingResetsTheEmissionFormAndAuthorisedNeedsAnA) {
  // The row starts with values that differ from the expected D and 1, so "D1" can come only from
  // the setter having changed both columns.
  Exec("UPDATE NORVA_FIS.CTE SET SITUACAO = 'P', FORMA_EMISSAO = 5 WHERE ID_CTE = 1101");
  cte->setarSituacaoCTeDigitacao(1101);
  EXPECT_EQ(Scalar("SELECT SITUACAO || FORMA_EMISSAO FROM NORVA_FIS.CTE WHERE ID_CTE = 1101"), "D1");
  TRetornoManager r;
  r.id_documento = 1101;
  // The protocol and date are filled in, yet the row has to stay at D: the answer's situacao alone
  // decides. The same record with A is then stored.
  r.situacao = "P";
  r.protocolo = "141260000000999";
  r.dataAutorizacao = "16/12/2026 10:11:12";
  cte->setarSituacaoCTeAutorizado(r);
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_FIS.CTE WHERE ID_CTE = 1101"), "D");
  r.situacao = "A";
  cte->setarSituacaoCTeAutorizado(r);
  // The blank before the date comes from the TO_CHAR mask, so the three columns read as one
  // string.
  EXPECT_EQ(Scalar("SELECT SITUACAO || NUMERO_PROTOCOLO || TO_CHAR(DATA_AUTORIZACAO, ' DD/MM/YYYY HH24:MI:SS') "
                   "FROM NORVA_FIS.CTE WHERE ID_CTE = 1101"),
            "A141260000000999 16/12/2026 10:11:12");
}

TEST_F(CTeSeguimento, ExportAndEmailChecksStartAtTheCurrentRow) {
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1101)");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1105)");
  TQuery* s = cte->Q_CTeSelecionado;
  s->Open();
  // Member pointers let both checks go through the same three cursor positions; only the expected
  // message differs.
  const struct {
    void (TeDoc_CTe::*verifica)(TQuery*);
    const char* aviso;
  } casos[] = {
      {&TeDoc_CTe::verificaSelecaoExportaXMLCTe,
       "A(s) CTe(s) 201 selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes Autorizadas ou "
       "Canceladas! "},
      {&TeDoc_CTe::verificaSelecaoReenviarEmailCTe,
       "Para a(s) cte(s) 201 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de CTes "
       "Autorizadas ou Canceladas! "},
  };
  for (const auto& c : casos) {
    // At the first row the check meets 201, which is neither authorised nor cancelled, and
    // refuses. One row further it passes, although 201 is still in the dataset, because it reads
    // forward from the cursor and does not go back to the start.
    s->First();
    // The call binds tighter than .*, so the member expression needs its own parentheses, and *cte
    // is used because unique_ptr has no ->* operator.
    EXPECT_THROW(((*cte).*c.verifica)(s), EAbort);
    EXPECT_TRUE(Shown(c.aviso)) << testing::PrintToString(Messages());
    s->First();
    s->Next();  // the authorised 205 alone
    EXPECT_NO_THROW(((*cte).*c.verifica)(s));
    // Next after Last moves past the end, so the check finds no row and asks for a selection even
    // though the dataset holds two.
    s->Last();
    s->Next();
    EXPECT_THROW(((*cte).*c.verifica)(s), EAbort) << "no row from here on";
    EXPECT_TRUE(Shown("Atenção! Selecione uma CTe para prosseguir! "));
  }
}

TEST_F(CTeSeguimentoTela, XMLExportWritesTheKeysFileOrShowsTheManagersMessage) {
  Autoriza();
  const std::string pasta = dir.string();
  tela->CTe->exportarXMLCTe(kChave201, pasta);
  std::ifstream f(pasta + "/" + kChave201 + ".xml");
  const std::string xml((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(xml.find(kChave201), std::string::npos) << xml;
  bool exportou = false;
  for (const auto& q : server->requests())
    exportou |= q.target == std::string("/ManagerAPIWeb/cte/xml?Grupo=SERRAAZUL&CNPJ=44555666000181&chavenota=") +
                                kChave201;
  EXPECT_TRUE(exportou);

  // This key is well formed but the Manager has no such CT-e, so the failure comes from its
  // answer; no file may be left behind.
  const std::string outra = "41261244555666000181570010000002991000002992";
  EXPECT_THROW(tela->CTe->exportarXMLCTe(outra, pasta), Exception);
  EXPECT_TRUE(Shown("Problemas ao exportar XML!\r")) << testing::PrintToString(Messages());
  EXPECT_FALSE(std::filesystem::exists(pasta + "/" + outra + ".xml"));
}

// A key names the file only when it is one: 44 digits or upper-case letters; anything else is
// refused before the Manager is asked and nothing is written, inside the folder or out of it.
TEST_F(CTeSeguimentoTela, XMLExportRefusesWhatIsNoKey) {
  Autoriza();
  // The folder lies one level below dir, so a key starting with "../" would put its file in dir,
  // where the test can look for it.
  const auto pasta = dir / "xml";
  std::filesystem::create_directories(pasta);
  const std::string chaves[] = {
      "../escaped",
      "4126124455566600018157001000000201100000201",    // 43 digits
      "41261244555666000181570010000002011000002016 ",  // a blank after the 44 digits
      "41261244555666000181570010000002011000002a16",   // a lower-case letter
      "412612445556660001815700100000020110000/../x",    // 44 characters with a path in them
  };
  // Counted after Autoriza, whose own requests must not enter the comparison.
  const size_t antes = server->requests().size();
  for (const std::string& chave : chaves) {
    EXPECT_THROW(tela->CTe->exportarXMLCTe(chave, pasta.string()), Exception) << chave;
    EXPECT_TRUE(Shown("Problemas ao exportar XML!\rChave de acesso inválida para nome de arquivo: " + chave)) << chave;
  }
  EXPECT_EQ(server->requests().size(), antes);
  // Covers the last key as well: its "/../x" would lead back to a file in this same folder.
  EXPECT_TRUE(std::filesystem::is_empty(pasta));
  EXPECT_FALSE(std::filesystem::exists(dir / "escaped.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.xml"));

  // an alphanumeric CNPJ's key is a key: it is asked for
  const std::string alfanumerica = "41261244ABCDEF000181570010000002011000002016";
  // This throws too, but for another reason than the keys above: the request count rises by one,
  // so the key passed the check and the refusal came from the Manager.
  EXPECT_THROW(tela->CTe->exportarXMLCTe(alfanumerica, pasta.string()), Exception) << "the Manager holds no such CT-e";
  ASSERT_EQ(server->requests().size(), antes + 1);
  EXPECT_NE(server->requests().back().target.find("&chavenota=" + alfanumerica), std::string::npos);
}

TEST_F(CTeSeguimento, ACancellationAnswerWithoutItsEventXmlStoresNothing) {
  // 205 is not at the Manager: the consultation of its cancellation XML answers without the tag.
  Aba({1105});
  cte->setarSituacaoCTeCancelado(1105, "41261244555666000181570010000002051000002058", "R");
  // The situation and the cancellation type are both C: the row is marked as cancelled even when
  // the answer brings no event XML.
  EXPECT_EQ(Scalar("SELECT SITUACAO || TIPO_CANCELAMENTO FROM NORVA_FIS.CTE WHERE ID_CTE = 1105"), "CC");
  // LENGTH of an empty column is null, so NVL turns it into a 0 that can be compared.
  EXPECT_EQ(Scalar("SELECT NVL(LENGTH(XML_CANCELAMENTO), 0) FROM NORVA_FIS.CTE WHERE ID_CTE = 1105"), "0");
  EXPECT_EQ(Log(), (std::vector<std::string>{"red+bold: CTe 41261244555666000181570010000002051000002058: o Manager eDoc "
                                             "não devolveu o XML do evento de cancelamento; nada foi gravado."}));
}

TEST_F(CTeSeguimento, ConferenceReportCountsItsPagesAndShowsKeyOrIssuer) {
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (5, 1101)");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (5, 1104)");
  TQuery* c = cte->Q_DacteConferencia;
  // The query takes this parameter, so it needs its value before Open.
  c->ParamByName("manual")->SetAsInteger(0);
  c->Open();
  ASSERT_EQ(c->RecordCount(), 2);
  EXPECT_EQ(c->FieldByName("ICMS_VALOR")->DisplayText(), "180,00");
  // The counter is static and outlives the family object, so it is set to zero here; each header
  // band then adds one, giving "1/1" and, after the next row, "1/2".
  TeDoc_CTe::contadorPaginaCTe = 0;
  cte->ppHeaderBand1BeforePrint(nullptr);
  EXPECT_EQ(cte->conferenciaCTe.paginaTexto, "1/1");
  // The header event also has the documents of the current CT-e at hand, on their first row, which
  // the detail band then reads.
  EXPECT_EQ(cte->Q_DacteDocumentos->FieldByName("DESCRICAO")->AsString(),
            "CHAVE: 41261222334455000186550010000011011000011010 NF 000001101");
  cte->ppDetailBand6BeforePrint(nullptr);
  EXPECT_TRUE(cte->conferenciaCTe.chaveVisivel);
  EXPECT_FALSE(cte->conferenciaCTe.descricaoDocumentoVisivel);
  c->Next();
  cte->ppHeaderBand1BeforePrint(nullptr);
  EXPECT_EQ(cte->conferenciaCTe.paginaTexto, "1/2");
  // The detail band decides by the current document row: with an NF-e key it shows the key and
  // hides the description, without one it shows the issuer's CNPJ and the description.
  cte->Q_DacteDocumentos->Last();  // the declaration, without an NF-e key
  cte->ppDetailBand6BeforePrint(nullptr);
  EXPECT_FALSE(cte->conferenciaCTe.chaveVisivel);
  EXPECT_TRUE(cte->conferenciaCTe.cnpjEmitenteVisivel);
  EXPECT_TRUE(cte->conferenciaCTe.descricaoDocumentoVisivel);
  // The services: the components and the tariff of the cargo in kg and t.
  EXPECT_EQ(cte->Q_DacteServicos->RecordCount(), 3);
  cte->Q_DacteServicos->Last();
  EXPECT_EQ(cte->Q_DacteServicos->FieldByName("DESCRICAO")->AsString(), "TARIFA");
}

TEST_F(CTeSeguimentoTela, StatusAnswerFillsTheLabelsAndTheMode) {
  Aba({1101});
  // The modes must be in the combo before an answer is read, because ItemIndex can only point at
  // an item that is there.
  tela->preencherModosCTe();
  // The text after the bar goes to the labels: "107|Serviço em Operação" gives "Serviço em
  // Operação", while "2 - Homologação|" just loses its closing bar.
  tela->interpretarStatusCTe(
      "[Status]\r\nAMBIENTE=2 - Homologação|\r\nMODOATUAL=SVCSP\r\nSCAN=107|Serviço em Operação\r\n"
      "NORMAL=109|Serviço Paralisado sem Previsão\r\n[Estatística]\r\nDocumentos=0\r\n");
  EXPECT_EQ(tela->lblAmbiente->Caption(), "2 - Homologação");
  EXPECT_EQ(tela->comboModo->ItemIndex(), 3);
  EXPECT_EQ(tela->lblScan->Caption(), "Serviço em Operação");
  EXPECT_EQ(tela->lblSefaz->Caption(), "Serviço Paralisado sem Previsão");
  EXPECT_FALSE(tela->GroupBoxMotivoContingencia->Visible());
  // The same lines without the opening section, the closing bar or a last line break must still be
  // read; FSDA selects item 1 and brings up the contingency reason, which SVCSP left hidden.
  tela->interpretarStatusCTe("AMBIENTE=1 - Produção\r\nMODOATUAL=FSDA\r\nSCAN=107|x\r\nNORMAL=107|y\r\n[Estatística]");
  EXPECT_EQ(tela->comboModo->ItemIndex(), 1);
  EXPECT_TRUE(tela->GroupBoxMotivoContingencia->Visible());
}

TEST_F(CTeSeguimentoTela, NoStatusRequestInCountry5860) {
  Aba({1101});
  Exec("UPDATE NORVA.CONFIG_NORVA SET CODIGO_PAIS_EMPRESA = 5860");
  // Drops whatever the setup sent, so that the empty list below speaks for the facade call alone.
  server->clear_requests();
  tela->btnAtualizaStatus->SetEnabled(true);
  tela->atualizarStatusFacade();
  EXPECT_TRUE(server->requests().empty());
  Exec("UPDATE NORVA.CONFIG_NORVA SET CODIGO_PAIS_EMPRESA = 1058");
  // The same call with the other country sends exactly one request, which proves that the silence
  // before came from the country code.
  tela->atualizarStatusFacade();
  ASSERT_EQ(server->requests().size(), 1u);
  EXPECT_EQ(server->requests()[0].target, "/ManagerAPIWeb/cte/status");
}

TEST_F(CTeSeguimentoTela, ATripWithManifestsShowsTheirTabToo) {
  // Ties the trip order of CT-e 1101 to manifest 2, which gives the trip a manifest to show.
  Exec("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_CTE_VIAGEM_PEDIDO) "
       "SELECT 7101, 2, 1, ID_CTE_VIAGEM_PEDIDO FROM NORVA_FIS.CTE_VIAGEM_PEDIDO WHERE ID_CTE = 1101");
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 511)");
  bool mdfe = false, viagem = false;
  int linhas = 0;
  // Queued actions wait for Run. The second one reads the tabs while the screen is open, before
  // the queued close, and keeps the values in locals that outlive Run.
  user->QueueAction([this] { tela->gerenciarViagem(); }, "gerenciarViagem");
  user->QueueAction(
      [&] {
        mdfe = tela->TabSheetMDFe->TabVisible();
        viagem = tela->TabSheetViagem->TabVisible() && tela->abaCTeVisivel();
        linhas = tela->CTe->Q_Viagem->RecordCount();
      },
      "abas");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_TRUE(mdfe);
  EXPECT_TRUE(viagem);
  EXPECT_EQ(linhas, 3);
  EXPECT_FALSE(tela->TabSheetCTe->TabVisible());
}

// The trip tab's observations: refused with nothing ticked or with a CT-e out of typing, then the
// memo's text to each ticked CT-e (two of them after the confirmation), by its id only.
TEST_F(CTeSeguimentoTela, TripObservationsAreWrittenToTheTickedCTeInTyping) {
  // Puts 203 out of typing, so that ticking it alone brings the second refusal.
  Exec("UPDATE NORVA_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 1103");
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 511)");
  // The quotes, the semicolon and the double dash would break a statement that had the text pasted
  // into it; they must reach the column unchanged.
  const std::string texto = "Lona dupla ('conferir lacre'); -- sem agendamento";
  user->QueueAction([this] { tela->gerenciarViagem(); }, "gerenciarViagem");
  user->Queue("click F_eDoc.b_DesmarcarTodos");
  user->Queue("click F_eDoc.btnObservacoesViagem");  // nothing ticked
  user->Queue("tick F_eDoc.cxGridViagem 2");          // 203, authorised
  user->Queue("click F_eDoc.btnObservacoesViagem");
  // A second tick on the same row takes the mark off, leaving 203 out before 201 is ticked.
  user->Queue("tick F_eDoc.cxGridViagem 2");
  user->Queue("tick F_eDoc.cxGridViagem 0");          // 201
  user->Queue("click F_eDoc.btnObservacoesViagem");
  user->Queue("type F_eDocObservacao.DBMemoObservacoes " + texto);
  user->Queue("click F_eDocObservacao.B_Grava");
  user->Queue("tick F_eDoc.cxGridViagem 1");          // 201 and 202: asked, then No
  user->Queue("click F_eDoc.btnObservacoesViagem");
  user->Queue("type F_eDocObservacao.DBMemoObservacoes outra");
  // The answer is queued ahead of the click that raises the question, so it is ready when the
  // question appears.
  user->Queue("answer No");
  user->Queue("click F_eDocObservacao.B_Grava");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_TRUE(Shown("Selecione um conhecimento para prosseguir!")) << testing::PrintToString(Messages());
  EXPECT_TRUE(Shown("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"));
  EXPECT_TRUE(Shown("Atenção! Existe mais de uma CTe selecionada. Esta observação será aplicada em todas CTe´s "
                    "selecionadas.\rCofirma a operação?"));
  // Still the first text: after the No, "outra" was not written over it.
  EXPECT_EQ(Scalar("SELECT OBSERVACOES_GERAIS FROM NORVA_FIS.CTE WHERE ID_CTE = 1101"), texto)
      << testing::PrintToString(Messages());
  // A count of 1 shows that neither 202 nor any other CT-e received an observation.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.CTE WHERE OBSERVACOES_GERAIS IS NOT NULL"), "1");
}

}  // namespace
