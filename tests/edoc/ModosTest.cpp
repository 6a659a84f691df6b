// Emission modes: the selector per family, the change at the Manager eDoc with its messages, a
// declined or failed change, FS-DA permission, the EPEC indicator and timer, the invoice's form.
#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDocContingenciaEPEC.h"

namespace {

using manager_edoc::Kind;

TEST_F(EdocTest, NFeModeSwitchesAndBack) {
  // Minas Gerais has SVC-AN as its contingency, so the UF has to be stored before the screen
  // builds its list.
  Exec("UPDATE NORVA_FIS.EMPRESA SET UF = 'MG' WHERE CODIGO_EMPRESA = 1");
  CriaTela();
  Configura(tela->TabSheetNFe);
  Mostra();
  ASSERT_EQ(tela->comboModo->Items()->Strings(2), "SVC-AN");
  // The answer is queued before the choice, because choosing the item raises the question.
  Step("answer Yes");
  Step("choose F_eDoc.comboModo SVC-AN");
  EXPECT_EQ(server->mode("SERRAAZUL", Kind::NFe), "SVCAN");
  EXPECT_TRUE(Shown("MESSAGE information"));
  EXPECT_TRUE(Shown("Modo de Emissão alterado com sucesso para Contingência SVC-AN\rInforme o Motivo da Contingência."));
  EXPECT_TRUE(tela->GroupBoxMotivoContingencia->Visible());
  EXPECT_EQ(Log().front(), "black: Solicitando alteração de modo ...");
  EXPECT_EQ(Log().back(), "black: Modo de emissão alterado para SVCAN");
  TFormaEmissao f;
  tela->formaEmissaoAtual(f);
  EXPECT_EQ(f.codigo, 6);
  Step("answer Yes");
  Step("choose F_eDoc.comboModo Normal");
  EXPECT_EQ(server->mode("SERRAAZUL", Kind::NFe), "Normal");
  EXPECT_TRUE(Shown("Modo de Emissão alterado com sucesso para Normal"));
  EXPECT_FALSE(tela->GroupBoxMotivoContingencia->Visible());
}

TEST_F(EdocTest, DecliningTheChangePutsTheSelectorBack) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  Mostra();
  const size_t pedidos = server->requests().size();
  Step("answer No");
  Step("choose F_eDoc.comboModo EPEC");
  EXPECT_TRUE(Shown("Deseja realmente mudar o Modo de Transmissão?"));
  EXPECT_EQ(server->requests().size(), pedidos) << "nothing sent";
  EXPECT_EQ(tela->comboModo->ItemIndex(), 0) << "the selector shows the Manager's mode";
  TFormaEmissao f;
  tela->formaEmissaoAtual(f);
  EXPECT_EQ(f.descricao, "Normal");
}

TEST_F(EdocTest, MDFeAndCTeModeSwitches) {
  CriaTela();
  Configura(tela->TabSheetMDFe);
  Mostra();
  tela->preencherModosMDFe();
  tela->comboModo->SetItemIndex(0);
  Step("answer Yes");
  Step("choose F_eDoc.comboModo Contingência");
  EXPECT_EQ(server->mode("SERRAAZUL", Kind::MDFe), "CONTINGENCIA");
  // The message puts the mode's name after Contingência; the manifest's contingency has no name of
  // its own, so the space before the line break stays.
  EXPECT_TRUE(Shown("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência."));
  TFormaEmissao f;
  tela->formaEmissaoMDFe(f);
  EXPECT_EQ(f.codigo, 2);
  EXPECT_EQ(f.descricao, "CONTINGENCIA");
  Step("answer Yes");
  Step("choose F_eDoc.comboModo Normal");
  EXPECT_EQ(server->mode("SERRAAZUL", Kind::MDFe), "Normal");
  EXPECT_TRUE(Shown("Modo de Emissão alterado com sucesso para Normal"));

  // The first screen is closed and freed before the CT-e one is created, and tela is cleared so
  // that the freed pointer is not kept.
  tela->Close();
  user->Run();
  tela->Free();
  tela = nullptr;
  CriaTela();
  Configura(tela->TabSheetCTe);
  Mostra();
  tela->preencherModosCTe();
  tela->comboModo->SetItemIndex(0);
  Step("answer Yes");
  // SVC-SP asks for no reason and reads back as form 8; FS-DA, chosen straight after it without
  // passing through Normal, does ask for one.
  Step("choose F_eDoc.comboModo SVC-SP");
  EXPECT_EQ(server->mode("SERRAAZUL", Kind::CTe), "SVCSP");
  EXPECT_TRUE(Shown("Modo de Emissão alterado com sucesso para SVC-SP"));
  EXPECT_FALSE(tela->GroupBoxMotivoContingencia->Visible());
  tela->formaEmissaoCTe(f);
  EXPECT_EQ(f.codigo, 8);
  Step("answer Yes");
  Step("choose F_eDoc.comboModo FS-DA");
  EXPECT_EQ(server->mode("SERRAAZUL", Kind::CTe), "FSDA");
  EXPECT_TRUE(Shown("Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência."));
  EXPECT_TRUE(tela->GroupBoxMotivoContingencia->Visible());
}

TEST_F(EdocTest, FailedModeChangeIsRedAndLeavesBothSidesOnTheOldMode) {
  CriaTela();
  Configura(tela->TabSheetMDFe);
  Mostra();
  tela->preencherModosMDFe();
  tela->comboModo->SetItemIndex(0);
  // Two ways to fail: the connection is dropped, or the Manager answers with an exception. The
  // second pass can choose the same item again because the first failure has put the selector back
  // on index 0.
  for (manager_edoc::Action a : {manager_edoc::Action::Drop, manager_edoc::Action::Exception}) {
    AddScenario(a, 0, "Modo recusado");
    Step("answer Yes");
    Step("choose F_eDoc.comboModo Contingência");
    EXPECT_EQ(server->mode("SERRAAZUL", Kind::MDFe), "Normal");
    EXPECT_EQ(tela->comboModo->ItemIndex(), 0);
    EXPECT_TRUE(Shown("MESSAGE error"));
    EXPECT_TRUE(Shown("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"));
    EXPECT_EQ(Log().back().rfind("red+bold: ", 0), 0u) << Log().back();
  }
  EXPECT_EQ(Log().back(), "red+bold: EspdManException Modo recusado");
  // The password must not show up in any log line, error lines included.
  for (const std::string& l : Log()) EXPECT_EQ(l.find(kSenhaDemo), std::string::npos);
}

TEST_F(EdocTest, FsdaForbiddenMarksTheItemAndRefusesIt) {
  Exec("UPDATE NORVA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 0 WHERE CODIGO_EMPRESA = 1");
  CriaTela();
  Configura(tela->TabSheetNFe);
  Mostra();
  EXPECT_FALSE(tela->vPermiteContigenciaFSDA);
  // The items have to be owner-drawn for one of them to be grey, as a plain combo box draws its
  // items alike.
  EXPECT_EQ(tela->comboModo->Style(), csOwnerDrawFixed);
  EXPECT_EQ(tela->comboModo->Items()->Strings(1), "FS-DA (Desabilitado)");
  tela->desabilitarItemModo(tela->comboModo, 1, true);
  EXPECT_EQ(tela->comboModo->Items()->Strings(1), "FS-DA (Desabilitado)") << "marked once";
  EXPECT_EQ(tela->comboModo->ItemLook(1, false).fontColor, clGray);
  EXPECT_EQ(tela->comboModo->ItemLook(0, true).fontColor, clWhite);
  const size_t pedidos = server->requests().size();
  Step("choose F_eDoc.comboModo FS-DA (Desabilitado)");
  EXPECT_EQ(tela->comboModo->ItemIndex(), 0) << "the marked item cannot become the selection";
  EXPECT_EQ(server->requests().size(), pedidos);
  // Setting the index in code gets past the refusal tested above, so the close-up handler has to
  // refuse by itself: message, EAbort, index back to 0 and no request.
  tela->comboModo->SetItemIndex(1);
  EXPECT_THROW(tela->comboModoCloseUp(nullptr), EAbort);
  EXPECT_TRUE(Shown("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais."));
  EXPECT_EQ(tela->comboModo->ItemIndex(), 0);
  EXPECT_EQ(server->requests().size(), pedidos);

  EXPECT_TRUE(tela->permiteContingenciaFSDA(3)) << "no commercial parameters: allowed";
  tela->vPermiteContigenciaFSDA = true;
  tela->preencherModosCTe();
  EXPECT_EQ(tela->comboModo->Items()->Strings(1), "FS-DA") << "allowed: the list is left alone";
}

TEST_F(EdocTest, ContingencyReasonsAndModeAnswers) {
  CriaTela();
  // Split at the semicolons this gives four parts, " a ", "", "b" and " "; the parts are trimmed
  // and the empty ones dropped, which leaves a and b.
  tela->preencherMotivosContingencia(" a ;;b; ");
  ASSERT_EQ(tela->ComboBoxMotivoContingencia->Items()->Count(), 2);
  EXPECT_EQ(tela->ComboBoxMotivoContingencia->Items()->Strings(0), "a");
  tela->ComboBoxMotivoContingencia->SetText("Sem SEFAZ");
  EXPECT_EQ(tela->lerMotivoContingencia(), "Sem SEFAZ");
  // Text without the delimiter is logged whole. With it, what follows the first | is logged: OK is
  // dropped, the space in front of Modo goes, and the second | stays.
  tela->Nucleo->delimitador = "|";
  tela->validarModo("sem delimitador");
  tela->validarModo("OK| Modo alterado |x");
  EXPECT_EQ(Log()[0], "black: sem delimitador");
  EXPECT_EQ(Log()[1], "black: Modo alterado |x");
}

TEST_F(EdocTest, EpecIndicatorAndTimer) {
  Exec("UPDATE NORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5 WHERE CODIGO_EMPRESA = 1");
  // Invoices 1 to 3 are P and invoice 4 is A, all in form 4, so the strip must count 3.
  for (int i = 1; i <= 4; ++i)
    Exec("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO, FORMA_EMISSAO) "
         "VALUES (" + std::to_string(i) + ", 1, '4120124455566600018155001000000501400000501" + std::to_string(i) +
         "', '" + (i == 4 ? "A" : "P") + "', '4')");
  CriaTela();
  Configura(tela->TabSheetNFe);
  Mostra();
  EXPECT_TRUE(tela->pnlAlerta->Visible());
  EXPECT_EQ(tela->lblTextoDocumentosPendentes->Caption(), "Documentos em Contingência não Autorizados: 3 (Transmitir)");
  EXPECT_TRUE(tela->TimerStandBy->Enabled());
  // The parameter is in minutes and the timer in milliseconds: 5 * 60 * 1000 = 300000.
  EXPECT_EQ(tela->TimerStandBy->Interval(), 300000u);
  // Set directly, so no mode change is asked for; the button looks at the selector and refuses
  // when it is not on Normal.
  tela->comboModo->SetItemIndex(3);
  Step("click F_eDoc.btnContingencia");
  EXPECT_TRUE(Shown("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique"));
  tela->comboModo->SetItemIndex(0);
  // Queued before the click, as the contingency screen has to be closed from the script once the
  // click has opened it.
  user->QueueScript("close F_eDocContingenciaEPEC\n");
  user->Step("click F_eDoc.btnContingencia");
  EXPECT_EQ(F_eDocContingenciaEPEC, nullptr) << "the screen is released after it closes";
  // Hidden by hand while three invoices are still pending, so a strip that reappears would show
  // that form 4 was not passed over.
  tela->pnlAlerta->SetVisible(false);
  tela->TrataIndicadoresContingencia({4, "EPEC", ""});
  EXPECT_FALSE(tela->pnlAlerta->Visible()) << "in EPEC mode the strip keeps its state";

  Exec("UPDATE NORVA_NFE.PARAMETROS SET CONTROLE_EPEC_INTERVALO = 0 WHERE CODIGO_EMPRESA = 1");
  // Closed so that the next call reads the parameters again instead of the row already fetched.
  tela->Nucleo->Q_Parametros->Close();
  EXPECT_THROW(tela->HabilitarControleContingenciaEPEC(true), EAbort);
  EXPECT_FALSE(tela->TimerStandBy->Enabled());
  EXPECT_TRUE(Shown("Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por favor "
                    "Verique!"));
  Exec("UPDATE NORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 0 WHERE CODIGO_EMPRESA = 1");
  tela->Nucleo->Q_Parametros->Close();
  // The interval is still 0 here and yet nothing is thrown: with the control off the interval is
  // not checked, and the true argument does not switch the timer on.
  tela->HabilitarControleContingenciaEPEC(true);
  EXPECT_FALSE(tela->TimerStandBy->Enabled());
}

TEST_F(EdocTest, EmissionFormOfAnInvoice) {
  Exec("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO) VALUES (501, 1, 'D')");
  CriaTela();
  tela->NFe->setarFormaEmissaoNFe(501, 5, "Falha de comunicação com a SEFAZ");
  EXPECT_EQ(Scalar("SELECT FORMA_EMISSAO || '/' || JUSTIFICATIVA_CONTINGENCIA FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 501"),
            "5/Falha de comunicação com a SEFAZ");
  EXPECT_EQ(Scalar("SELECT NORVA_NFE.DESCRICAO_FORMA_EMISSAO(FORMA_EMISSAO) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 501"), "FS-DA");
  // Form 1 stores no reason: the text passed is dropped and the earlier one is cleared.
  tela->NFe->setarFormaEmissaoNFe(501, 1, "ignorado");
  EXPECT_EQ(Scalar("SELECT FORMA_EMISSAO || '/' || NVL(JUSTIFICATIVA_CONTINGENCIA, '-') FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 501"),
            "1/-");
  // The exception for invoice 999 is caught by hand because the start of its message is checked as
  // well as its type. FAIL ends the test if nothing is thrown.
  try {
    tela->NFe->setarFormaEmissaoNFe(999, 5, "x");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind("Problemas ao setar a forma de Emissão para Contingência! ", 0), 0u) << e.Message();
  }
}

}  // namespace
