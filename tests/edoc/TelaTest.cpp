// The manager screen: reachability at show, the failure panel and the refused operations, the
// certificate warning, the log box, button enabling, selection buttons, tab change and the
// printing preference.
#include <chrono>
#include <ctime>

#include "EdocFixture.h"
#include "ui/Forms.h"
#include "edoc/U_eDoc_MDFe.h"

namespace {

// Checks the screen from opening to closing against a test Manager server and database. A typical
// test creates the screen, configures it for one tab, shows it, and then acts through scripted
// steps or by calling methods directly. Results are read from the controls, the messages shown,
// the log, the requests the server recorded or the tables. `Data` builds certificate expiry dates
// relative to the current local day, so the expected warnings do not depend on when the tests run:
// `Data(1)` is tomorrow at 23:59:59.
std::string Data(int diasAFrente) {
  std::time_t t = std::time(nullptr) + static_cast<std::time_t>(diasAFrente) * 86400;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y 23:59:59", &tm);
  return buf;
}

TEST_F(EdocTest, ManagerDownAtShowOpensTheScreenWithThePanelAndRefusesTheSend) {
  CriaTela();
  Configura(tela->TabSheetMDFe);
  const int porta = port;
  // The server stops after Configura and before Mostra, so configuration can still reach it and
  // the show is the first to find it gone.
  server->stop();
  Mostra();
  EXPECT_TRUE(tela->FSemControle);
  EXPECT_TRUE(tela->pnlStatusComunicacaoManager->Visible());
  EXPECT_EQ(tela->MemoMensagemFalhaComunicacao->Lines()->Text(),
            "\r\n\r\nAtenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo.\r\n");
  EXPECT_EQ(tela->MemoMensagemFalhaComunicacao->Alignment(), taCenter);
  EXPECT_TRUE(tela->MemoMensagemFalhaComunicacao->Font()->Bold());
  EXPECT_FALSE(tela->GroupBoxProgresso->Visible());
  EXPECT_FALSE(tela->GroupBoxEdoc->Visible());
  EXPECT_FALSE(tela->btnEnvia->Enabled());
  // Documentos and Comprovante stay usable without the Manager, unlike Envia.
  EXPECT_TRUE(tela->btnDocumentos->Enabled());
  EXPECT_TRUE(tela->btnComprovante->Enabled());
  // The button is disabled in this state, so it is enabled by hand to let the click reach its
  // handler. This shows that the handler refuses by itself and does not rely on the disabled
  // button. Cancela is treated the same way below.
  tela->btnEnvia->SetEnabled(true);
  Step("click F_eDoc.btnEnvia");
  EXPECT_TRUE(Shown("MESSAGE warning"));
  EXPECT_TRUE(Shown("Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle."));
  tela->btnCancela->SetEnabled(true);
  Step("click F_eDoc.btnCancela");
  EXPECT_TRUE(Shown("Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle."));
  (void)porta;
}

TEST_F(EdocTest, ManagerUpAtShowKeepsTheOperationsOpen) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  Mostra();
  EXPECT_FALSE(tela->FSemControle);
  EXPECT_FALSE(tela->pnlStatusComunicacaoManager->Visible());
  EXPECT_TRUE(tela->GroupBoxEdoc->Visible());
  EXPECT_FALSE(tela->pnlAlerta->Visible());
  EXPECT_TRUE(tela->BtnCertificados->Visible()) << "origin and situation A on the NF-e tab";
  EXPECT_FALSE(tela->btnTermoCompromisso->Visible());
  // Scans the whole request record, because other calls may come before, between or after the two
  // wanted ones. Both the mode and the status of the NF-e must have been asked for.
  bool modo = false, status = false;
  for (const auto& r : server->requests()) {
    modo |= r.target == "/ManagerAPIWeb/nfe/modo";
    status |= r.target == "/ManagerAPIWeb/nfe/status";
  }
  EXPECT_TRUE(modo && status);
  EXPECT_EQ(tela->lblAmbiente->Caption(), "2 - Homologação");
}

TEST_F(EdocTest, FailurePanelCentresShortTextsAndLeftAlignsLongOnes) {
  CriaTela();
  // 99 and 100 characters are the two sides of the limit: up to 99 the text is centred in size 12,
  // from 100 it is left-aligned in size 8 and not bold.
  tela->exibirFalhaComunicacao(true, std::string(99, 'x'));
  EXPECT_EQ(tela->MemoMensagemFalhaComunicacao->Alignment(), taCenter);
  EXPECT_EQ(tela->MemoMensagemFalhaComunicacao->Font()->Size(), 12);
  tela->exibirFalhaComunicacao(true, std::string(100, 'x'));
  EXPECT_EQ(tela->MemoMensagemFalhaComunicacao->Alignment(), taLeftJustify);
  EXPECT_EQ(tela->MemoMensagemFalhaComunicacao->Font()->Size(), 8);
  EXPECT_FALSE(tela->MemoMensagemFalhaComunicacao->Font()->Bold());
  // Hiding the panel must also undo what showing it did: the log group returns and Envia is
  // enabled again.
  tela->exibirFalhaComunicacao(false, "");
  EXPECT_TRUE(tela->GroupBoxProgresso->Visible());
  EXPECT_TRUE(tela->btnEnvia->Enabled());
}

TEST_F(EdocTest, CertificateWarningByDaysLeft) {
  struct Caso {
    const char* cnpj;
    std::string validade;
    std::string aviso;
    bool vermelho;
  };
  // A certificate that ends today at 23:59:59 still counts as valid and gives the "Vence Hoje"
  // text; three days past gives the expired one. With 60 days left there is no text and no red. A
  // missing date gives a text but leaves the date's colour alone.
  const Caso casos[] = {
      {"11111111000111", Data(1), "Faltam 1 Dia(s) para vencer o Certificado Digital!", true},
      {"22222222000122", Data(0), "O Certificado Digital Vence Hoje!", true},
      {"33333333000133", Data(-3), "O Certificado Digital expirou!", true},
      {"44444444000144", Data(60), "", false},
      {"55555555000155", "-", "Data de Validade do Certificado não encontrada!", false},
  };
  CriaTela();
  for (const Caso& c : casos) {
    // No account of the group for the last one: the Manager knows no date.
    const bool semData = c.validade == "-";
    // The account has to exist on the server before the screen is configured and asks about it.
    // Each case has its own CNPJ, so an account added for an earlier case cannot answer for a
    // later one.
    if (!semData) server->add_account({c.cnpj, "SERRAAZUL", "norva", kSenhaDemo, "|", "2", c.validade});
    Exec(std::string("UPDATE NORVA_FIS.EMPRESA SET CGC = '") + c.cnpj + "' WHERE CODIGO_EMPRESA = 1");
    Configura(tela->TabSheetNFe);
    if (semData) tela->Nucleo->configurarParametrosEDoc(std::string(kCnpjEmpresa1));
    // The same label serves all the cases. Without this reset, the red left by the expired
    // certificate would still be there in the case with 60 days left.
    tela->lblInfoDataCertificado->Font()->SetColor(clNavy);
    tela->VerificaVencimentoCertificado("mdfe");
    EXPECT_EQ(tela->lblInfoCertificado->Caption(), c.aviso) << c.validade;
    EXPECT_EQ(tela->lblInfoDataCertificado->Font()->Color() == clRed, c.vermelho) << c.validade;
    if (c.validade != "-") {
      EXPECT_EQ(tela->lblInfoDataCertificado->Caption(), c.validade);
    }
  }
  // The last request shows where its parts come from: `mdfe` is the argument passed, although the
  // screen was configured for the NF-e tab, and the CNPJ is the one just written to the company's
  // row.
  EXPECT_NE(server->requests().back().target.find("/ManagerAPIWeb/mdfe/modo?GETVENCIMENTOCERTIFICADO&Grupo=SERRAAZUL"
                                                  "&CNPJ=55555555000155"),
            std::string::npos);
  // Up to here each outcome, even the missing date, appears in labels alone. A message comes only
  // once the server is stopped and the query itself fails.
  EXPECT_TRUE(Messages().empty());
  server->stop();
  tela->VerificaVencimentoCertificado("nfse");
  EXPECT_TRUE(Shown("MESSAGE error"));
  EXPECT_TRUE(Shown("Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!\r"));
}

TEST_F(EdocTest, LogColoursAndResultLines) {
  CriaTela();
  tela->Nucleo->exibirLog("passo", clBlack);
  tela->Nucleo->exibirLog("falhou", clRed);
  tela->Nucleo->exibirLog("", clBlack);
  TRetornoManager r;
  r.numero_documento = "12";
  // The blanks around the code must be trimmed: the expected text is `Código 215` followed by
  // exactly two spaces and the description.
  r.codigoRetorno = " 215 ";
  r.descricaoRetorno = "Rejeicao: falha";
  struct Caso {
    const char* situacao;
    const char* modo;
    const char* linha;
  };
  // Situations A and C are green and leave out the return code. P is green only with the emission
  // form FS-DA and red without it, while G stays red even with EPEC. RECEBIDA falls outside both
  // groups and is written in plain black, with the code.
  for (const Caso& c : {Caso{"A", "", "green+bold: MDFe: 12 : Rejeicao: falha"},
                        Caso{"C", "", "green+bold: MDFe: 12 : Rejeicao: falha"},
                        Caso{"P", "FS-DA", "green+bold: MDFe: 12 : Rejeicao: falha"},
                        Caso{"P", "", "red+bold: MDFe: 12 : Código 215  Rejeicao: falha"},
                        Caso{"D", "", "red+bold: MDFe: 12 : Código 215  Rejeicao: falha"},
                        Caso{"G", "EPEC", "red+bold: MDFe: 12 : Código 215  Rejeicao: falha"},
                        Caso{"RECEBIDA", "", "black: MDFe: 12 : Código 215  Rejeicao: falha"}}) {
    r.situacao = c.situacao;
    r.descricaoFormaEmissao = c.modo;
    tela->exibirRetorno(r, "MDFe");
    EXPECT_EQ(Log().back(), c.linha) << c.situacao << " " << c.modo;
  }
  // The first two entries are still in place after all the later ones, so results are appended and
  // nothing earlier is replaced.
  EXPECT_EQ(Log()[0], "black: passo");
  EXPECT_EQ(Log()[1], "red+bold: falhou");
  EXPECT_TRUE(Messages().empty());
  // No message has been shown until now. After this change of the country setting, the same
  // `exibirLog` call brings its text up in a message, without the screen being configured again.
  Exec("UPDATE NORVA.CONFIG_NORVA SET CODIGO_PAIS_EMPRESA = 5860");
  tela->Nucleo->exibirLog("linha", clGreen);
  EXPECT_TRUE(Shown("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.\rlinha"));
}

TEST_F(EdocTest, ButtonsAroundALongOperationAndWithoutCommunication) {
  CriaTela();
  // With both arguments false all five buttons go off, even those that do not need the Manager.
  // With the second one true, Envia stays off but the observation, document, term and receipt
  // buttons come on. The first argument alone brings Envia back.
  tela->habilitarBotoes(false, false);
  for (TSpeedButton* b : {tela->btnEnvia, tela->btnAtualizaStatus, tela->btnDocumentos, tela->btnComprovante,
                          tela->btnEncerra})
    EXPECT_FALSE(b->Enabled()) << b->Name();
  tela->habilitarBotoes(false, true);
  EXPECT_FALSE(tela->btnEnvia->Enabled());
  for (TSpeedButton* b : {tela->btnObservacoesRomaneio, tela->btnObservacoesCompraGado, tela->btnDocumentos,
                          tela->btnTermoCompromisso, tela->btnComprovante})
    EXPECT_TRUE(b->Enabled()) << b->Name();
  tela->habilitarBotoes(true, false);
  EXPECT_TRUE(tela->btnEnvia->Enabled());
}

TEST_F(EdocTest, SelectionButtonsActOnTheMDFeTabOnly) {
  CriaTela();
  Configura(tela->TabSheetMDFe);
  Mostra();
  // Adds up SEL over all the rows, which gives the number of marked ones because SEL is 0 or 1.
  // The walk moves the query's cursor and leaves it at the end.
  auto marcados = [this] {
    int n = 0;
    for (tela->MDFe->Q_MDFe->First(); !tela->MDFe->Q_MDFe->Eof(); tela->MDFe->Q_MDFe->Next())
      n += tela->MDFe->Q_MDFe->FieldByName("SEL")->AsInteger();
    return n;
  };
  // Both rows start marked, so inverting gives 0 and selecting all gives 2 again.
  EXPECT_EQ(marcados(), 2);
  Step("click F_eDoc.b_InverterSelecao");
  EXPECT_EQ(marcados(), 0);
  Step("click F_eDoc.b_SelecionarTodos");
  EXPECT_EQ(marcados(), 2);
  Step("click F_eDoc.b_DesmarcarTodos");
  EXPECT_EQ(marcados(), 0);
  // The handler is called directly while another tab is active. It must neither raise nor mark
  // rows of the MDF-e query, which is still open behind the tab.
  tela->PageControl1->SetActivePage(tela->TabSheetNFe);
  EXPECT_NO_THROW(tela->b_SelecionarTodosClick(nullptr));
  EXPECT_EQ(marcados(), 0);
}

TEST_F(EdocTest, MDFeTabChangePointsAtTheEmitterAndShowsItsButtons) {
  // The list is split at semicolons. The blank entry is dropped and the blank after the last
  // reason is trimmed, which leaves two items.
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = 'Falha SEFAZ; ;Sem internet ' WHERE CODIGO_EMPRESA = 1");
  CriaTela();
  Configura(tela->TabSheetNFe);
  // The screen was configured for the NF-e entry, so the MDF-e tab is made visible before the user
  // can choose it.
  tela->TabSheetMDFe->SetTabVisible(true);
  Mostra();
  Step("choose F_eDoc.PageControl1 MDFe");
  EXPECT_EQ(tela->LblDanfeDacte->Caption(), "DAMDFE");
  EXPECT_EQ(tela->LblDanfeDacte->Left(), 350);
  EXPECT_EQ(tela->btnImprime->Left(), 351);
  EXPECT_TRUE(tela->btnEncerra->Visible());
  EXPECT_TRUE(tela->btnExporta->Visible());
  EXPECT_FALSE(tela->btnPreview->Visible());
  EXPECT_FALSE(tela->btnInserirCondutor->Visible());
  // A position of 0 means that the header begins with this cookie, so the CNPJ sent to the Manager
  // is already the emitter's.
  EXPECT_EQ(tela->Nucleo->IdHTTP1->CustomHeader().find("Cookie: ManagerAPIWeb=cnpj=44555666000181&"), 0u);
  ASSERT_EQ(tela->ComboBoxMotivoContingencia->Items()->Count(), 2);
  EXPECT_EQ(tela->ComboBoxMotivoContingencia->Items()->Strings(1), "Sem internet");
  // No contingency reason is preselected; the user has to pick one.
  EXPECT_EQ(tela->ComboBoxMotivoContingencia->ItemIndex(), -1);
  ASSERT_EQ(tela->comboModo->Items()->Count(), 2);
  EXPECT_EQ(tela->comboModo->Items()->Strings(1), "Contingência");
}

// The shown buttons of the operations panel that cover one another, as "a/b" pairs.
std::vector<std::string> Sobrepostos(TWinControl* painel) {
  std::vector<std::string> pares;
  std::vector<TControl*> botoes;
  // Looks only at direct children of the panel that are speed buttons and visible, since hidden
  // ones may share a place with others.
  for (int i = 0; i < painel->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButton*>(painel->Controls(i)); b && b->Visible()) botoes.push_back(b);
  // Starting j after i compares each pair once and no button with itself.
  for (size_t i = 0; i < botoes.size(); ++i)
    for (size_t j = i + 1; j < botoes.size(); ++j) {
      // Two rectangles overlap when each begins before the other ends, both across and down. The
      // comparisons are strict, so neighbours that merely touch do not count: one ending at 429
      // and one starting at 429 are apart.
      TControl *a = botoes[i], *b = botoes[j];
      if (a->Left() < b->Left() + b->Width() && b->Left() < a->Left() + a->Width() && a->Top() < b->Top() + b->Height() &&
          b->Top() < a->Top() + a->Height())
        pares.push_back(a->Name() + "/" + b->Name());
    }
  return pares;
}

TEST_F(EdocTest, TheOperationsPanelsButtonsNeverCoverOneAnother) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  tela->TabSheetMDFe->SetTabVisible(true);
  Mostra();
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // names of the overlapping pairs.
  EXPECT_EQ(Sobrepostos(tela->Panel1), std::vector<std::string>{}) << "NF-e";
  Step("choose F_eDoc.PageControl1 MDFe");
  EXPECT_EQ(Sobrepostos(tela->Panel1), std::vector<std::string>{}) << "MDF-e tab";
  // the extras shown start at the left edge under their heading, which goes with the last of them
  tela->btnComprovante->SetVisible(true);
  // Changing a button's visibility does not by itself move the others, so the layout method is
  // called after each change.
  tela->posicionarBotoesImpressao("DAMDFE");
  EXPECT_TRUE(tela->lblExtras->Visible());
  EXPECT_EQ(tela->btnComprovante->Left(), 8);
  tela->btnComprovante->SetVisible(false);
  tela->posicionarBotoesImpressao("DAMDFE");
  EXPECT_FALSE(tela->lblExtras->Visible());
  // the MDF-e entry shows Preview before Imprime
  tela->btnPreview->SetVisible(true);
  tela->posicionarBotoesImpressao("DAMDFE");
  EXPECT_EQ(Sobrepostos(tela->Panel1), std::vector<std::string>{}) << "MDF-e entry";
  const std::vector<int> esquerdas = {tela->btnPreview->Left(), tela->btnImprime->Left(), tela->btnReenvia->Left(),
                                      tela->btnExporta->Left(), tela->btnEncerra->Left()};
  // The five buttons stand 78 pixels apart. With Preview shown it takes 351, the place Imprime has
  // when Preview is hidden, and Imprime and the rest move along.
  EXPECT_EQ(esquerdas, (std::vector<int>{351, 429, 507, 585, 663}));
}

TEST_F(EdocTest, PrintingPreferenceIsReadAndWrittenForTheUsersEntity) {
  // The blank entry between the semicolons must not become a printer, so two remain.
  Exec("UPDATE NORVA_NFE.PARAMETROS SET IMPRESSORAS_EDOC = 'Fila A; ;Fila B' WHERE CODIGO_EMPRESA = 1");
  CriaTela();
  Configura(tela->TabSheetNFe);
  Mostra();
  EXPECT_FALSE(tela->CheckUtilizaImpressaoEdoc->Checked());
  EXPECT_FALSE(tela->ComboBoxImpressoras->Visible());
  // Ticking the box fills the printer list; the next step can choose from it only after this.
  Step("click F_eDoc.CheckUtilizaImpressaoEdoc");
  ASSERT_EQ(tela->ComboBoxImpressoras->Items()->Count(), 2);
  Step("choose F_eDoc.ComboBoxImpressoras Fila B");
  // The choice is checked in the table only after the screen has closed and the user's loop has
  // run.
  tela->Close();
  user->Run();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.USUARIO_PREFERENCIAS"), "1");
  // Joins the printer, the flag and the user's entity into one value, so a single comparison
  // covers the whole row.
  EXPECT_EQ(Scalar("SELECT IMPRESSORA || '/' || UTILIZA_IMPRESSAO_EDOC || '/' || ID_ENTIDADE FROM NORVA.USUARIO_PREFERENCIAS"),
            "Fila B/1/401");
  // The second half uses a new screen, so a ticked box and a selected printer can come only from
  // the saved row.
  tela->Free();
  tela = nullptr;

  CriaTela();
  Configura(tela->TabSheetNFe);
  Mostra();
  EXPECT_TRUE(tela->CheckUtilizaImpressaoEdoc->Checked());
  ASSERT_EQ(tela->ComboBoxImpressoras->Items()->Count(), 2);
  EXPECT_EQ(tela->ComboBoxImpressoras->Text(), "Fila B") << "the saved printer is selected";
  Step("click F_eDoc.CheckUtilizaImpressaoEdoc");
  tela->Close();
  user->Run();
  // The second save must change the existing row, so the count stays at 1. Unticking the box also
  // clears the printer, which NVL shows as a dash.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.USUARIO_PREFERENCIAS"), "1");
  EXPECT_EQ(Scalar("SELECT NVL(IMPRESSORA, '-') || '/' || UTILIZA_IMPRESSAO_EDOC FROM NORVA.USUARIO_PREFERENCIAS"),
            "-/0");
}

TEST_F(EdocTest, StatusTimerReenablesTheRefreshAndAccessKeyIsCopied) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  tela->btnAtualizaStatus->SetEnabled(false);
  // Calls the timer's handler directly instead of waiting out the interval of 180000 ms, which is
  // three minutes.
  tela->TimerAtualizaStatusTimer(nullptr);
  EXPECT_TRUE(tela->btnAtualizaStatus->Enabled());
  // The handler also switches its timer off, so it fires once for each time it is started.
  EXPECT_FALSE(tela->TimerAtualizaStatus->Enabled());
  EXPECT_EQ(tela->TimerAtualizaStatus->Interval(), 180000u);
  tela->CopiarChaveAcesso1Click(nullptr);
  EXPECT_EQ(Clipboard()->AsText(), "41261244555666000181550010000120011000530114");
  EXPECT_FALSE(tela->GetNomeDiretorioTemp().empty());
  // The directory ends in a slash, so a file name can be appended as it is.
  EXPECT_EQ(tela->GetNomeDiretorioTemp().back(), '/');
}

}  // namespace
