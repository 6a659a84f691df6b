// The manager entered for manifests: the released manifests handed over under key 16, the
// working selection under key 1, the selection checks, the re-ticking and the MDF-e status.
#include "EdocFixture.h"
#include "edoc/U_eDoc_MDFe.h"

namespace {

// Collects the first column of each row as text, in the order the query gives. A null cursor and a
// query without rows both end as an empty vector.
std::vector<std::string> Lista(EdocTest* t, oracle::Session& s, const std::string& sql) {
  std::vector<std::string> r;
  auto c = s.Execute(sql);
  while (c && c->Next()) r.push_back(c->Get(0).text);
  return r;
}

class MDFeEntrada : public EdocTest {
 protected:
  // Queues the entry; the steps queued after it run inside the screen's modal loop.
  void Entra() { user->QueueAction([this] { tela->gerenciarMDFe(); }, "gerenciarMDFe"); }
  // Reads back the working selection that selecionarMDFe leaves under key 1. Sorting by NUMERO
  // lets the tests compare whole vectors without depending on the order of insertion.
  std::vector<std::string> Chave1() {
    return Lista(this, *session, "SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
  }
};

TEST_F(MDFeEntrada, NoReleasedManifestShowsTheWarningInsteadOfTheScreen) {
  // Neither of these two manifests counts as released, so nothing is left to list.
  Entrega({1, 8});
  CriaTela(true);
  // No close step is queued here: the screen is expected not to open, so there is no modal loop to
  // leave.
  Entra();
  user->Run();
  EXPECT_TRUE(Shown("MESSAGE warning"));
  EXPECT_TRUE(Shown("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
  EXPECT_FALSE(tela->Visible());
}

TEST_F(MDFeEntrada, ReleasedManifestsOpenTheScreenOnTheMDFeTabOnly) {
  Entrega({1, 2, 3, 4});
  CriaTela(true);
  Entra();
  std::vector<std::string> abas, numeros;
  std::string cookie;
  user->QueueAction(
      [&] {
        // Pages are told apart by their visibility, not by their presence, so the loop gathers the
        // captions of the visible ones and the test compares that whole list.
        for (int i = 0; i < tela->PageControl1->PageCount(); ++i)
          if (tela->PageControl1->Pages(i)->TabVisible()) abas.push_back(tela->PageControl1->Pages(i)->Caption());
        // The walk runs as a queued step because the rows are read while the screen is open. Each
        // row becomes number, slash, tick, so a ticked manifest 102 reads "102/1".
        for (tela->MDFe->Q_MDFe->First(); !tela->MDFe->Q_MDFe->Eof(); tela->MDFe->Q_MDFe->Next())
          numeros.push_back(tela->MDFe->Q_MDFe->FieldByName("NUMERO_MDFE")->AsString() + "/" +
                            tela->MDFe->Q_MDFe->FieldByName("SEL")->AsString());
        cookie = tela->Nucleo->IdHTTP1->CustomHeader();
      },
      "inspect");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_EQ(abas, (std::vector<std::string>{"MDFe"}));
  // Four ids were handed over and three rows come back. The "/1" on each also shows that the rows
  // arrive already ticked, which the later tests rely on when they untick by position.
  EXPECT_EQ(numeros, (std::vector<std::string>{"102/1", "103/1", "104/1"})) << "the open manifest 1 is not listed";
  EXPECT_EQ(cookie.find("Cookie: ManagerAPIWeb=cnpj=44555666000181&grupo=SERRAAZUL&"), 0u);
  EXPECT_EQ(tela->LblDanfeDacte->Caption(), "DAMDFE");
  EXPECT_EQ(tela->btnPreview->Left(), 351);
  EXPECT_EQ(tela->btnImprime->Left(), 429);
  EXPECT_TRUE(tela->btnEncerra->Visible());
  EXPECT_FALSE(tela->btnInserirCondutor->Visible());
  EXPECT_EQ(tela->comboModo->Items()->Count(), 2);
  EXPECT_FALSE(tela->FSemControle);
  bool certificado = false, status = false;
  // The flags are gathered over the whole request log, so the order of the two calls is left open.
  // The certificate call is matched by its beginning, since more text may follow, while the status
  // call must match exactly.
  for (const auto& r : server->requests()) {
    certificado |= r.target.find("/ManagerAPIWeb/mdfe/modo?GETVENCIMENTOCERTIFICADO") == 0;
    status |= r.target == "/ManagerAPIWeb/mdfe/status";
  }
  EXPECT_TRUE(certificado);
  EXPECT_TRUE(status);
  EXPECT_EQ(tela->lblAmbiente->Caption(), "2 - Homologação");
  EXPECT_EQ(tela->lblSefaz->Caption(), "Serviço em Operação");
  EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
}

TEST_F(MDFeEntrada, SelectionFollowsTheTicksAndTheSendAndResolveChecks) {
  Entrega({2, 3, 9});
  CriaTela(true);
  Entra();
  // Each flag starts at the opposite of the value expected at the end, so a queued step that never
  // ran fails the test instead of passing unnoticed.
  bool envia = true, resolve = true, soDigitacao = false, contingenciaSemMotivo = true;
  std::vector<std::string> selecao, semTicks;
  user->QueueAction(
      [&] {
        tela->MDFe->selecionarMDFe();
        selecao = Chave1();
        envia = tela->MDFe->validarSelecaoMDFe("E");
        resolve = tela->MDFe->validarSelecaoMDFe("R");
      },
      "all");
  // The rows start ticked, so a tick here takes the mark off. Rows count from 0 in the order 2, 3,
  // 9: clearing rows 1 and 2 leaves only manifest 2, which is in typing.
  user->Queue("tick F_eDoc.cxGridMDFe 1");
  user->Queue("tick F_eDoc.cxGridMDFe 2");
  user->QueueAction(
      [&] {
        // The selection has to be built again after the ticks change; the checks would otherwise
        // judge the three manifests of the previous step.
        tela->MDFe->selecionarMDFe();
        soDigitacao = tela->MDFe->validarSelecaoMDFe("E");
        tela->comboModo->SetItemIndex(1);
        // Two blanks stand for a reason that is filled in but says nothing, and must be refused
        // like an empty one.
        tela->ComboBoxMotivoContingencia->SetText("  ");
        contingenciaSemMotivo = tela->MDFe->validarSelecaoMDFe("E");
        // Back to the normal mode, so that the refusal in the next step can come only from the
        // empty selection.
        tela->comboModo->SetItemIndex(0);
      },
      "typing only");
  user->Queue("tick F_eDoc.cxGridMDFe 0");
  user->QueueAction(
      [&] {
        tela->MDFe->selecionarMDFe();
        semTicks = Chave1();
        // The result is not kept; the message asserted at the end is what shows the refusal.
        tela->MDFe->validarSelecaoMDFe("E");
      },
      "none");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_EQ(selecao, (std::vector<std::string>{"2", "3", "9"}));
  EXPECT_FALSE(envia) << "a processing manifest is in the selection";
  EXPECT_FALSE(resolve) << "a typing manifest is in the selection";
  EXPECT_TRUE(Shown("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe "
                    "em Processamento."));
  EXPECT_TRUE(Shown("Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o botão enviar caso tenha "
                    "MDFe em Digitação."));
  EXPECT_TRUE(soDigitacao);
  EXPECT_FALSE(contingenciaSemMotivo);
  EXPECT_TRUE(Shown("Atenção! Informe o motivo da Contingência para prosseguir! "));
  EXPECT_TRUE(semTicks.empty());
  EXPECT_TRUE(Shown("Atenção! Selecione um MDFe para prosseguir! "));
}

TEST_F(MDFeEntrada, SituationChecksOfTheOtherOperations) {
  // 4 authorised, 6 cancelled, 7 closed, 2 typing
  CriaTela(true);
  // One row of the table: the ids placed under key 1, the check to call on them, and the text it
  // must show.
  struct Caso {
    std::initializer_list<int> ids;
    void (TeDoc_MDFe::*check)(TQuery*);
    std::string recusa;  // empty: passes
  };
  // A refusal names only the manifests at fault: with 2, 4 and 7 selected the export message lists
  // 102,107 and leaves out the authorised 104. Cancelling refuses the cancelled 6 but lets the
  // closed 7 through beside 4. An empty id list exercises the message for no selection.
  const Caso casos[] = {
      {{6}, &TeDoc_MDFe::verificaSelecaoExportaXMLMDFe, ""},
      {{6}, &TeDoc_MDFe::verificaSelecaoReenviarEmailMDFe, ""},
      {{6}, &TeDoc_MDFe::verificaSelecaoCancelamentoMDFe,
       "Não é permitido o cancelamento da(s) MDFe(s) 106 pois somente é permitido o cancelamento de MDFe Autorizadas! "},
      {{7, 4}, &TeDoc_MDFe::verificaSelecaoCancelamentoMDFe, ""},
      {{2, 4, 7}, &TeDoc_MDFe::verificaSelecaoExportaXMLMDFe,
       "O(s) MDFe(s) 102,107 selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes "
       "Autorizados ou Cancelados! "},
      {{2}, &TeDoc_MDFe::verificaSelecaoReenviarEmailMDFe,
       "Para a(s) mdfe(s) 102 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
       "MDFes Autorizadas ou Canceladas! "},
      {{4}, &TeDoc_MDFe::verificaSelecaoObservacaoMDFe, "Somente é permitido alterar observações de MDFe em digitaçao!"},
      {{2}, &TeDoc_MDFe::verificaSelecaoObservacaoMDFe, ""},
      {{}, &TeDoc_MDFe::verificaSelecaoObservacaoMDFe, "Selecione um mdfe para prosseguir!"},
      {{}, &TeDoc_MDFe::verificaSelecaoCancelamentoMDFe, "Atenção! Selecione uma MDFe para prosseguir! "},
  };
  // The object is named apart: under -fsanitize=vptr GCC 12 loads `tela` of `tela->MDFe->*p` only
  // on the branch for a virtual member, so a call of a plain member read an unset pointer.
  TeDoc_MDFe* const mdfe = tela->MDFe;
  for (const Caso& c : casos) {
    // Key 1 is emptied first, so that no case inherits the ids of the one before it.
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
    for (int id : c.ids) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, " + std::to_string(id) + ")");
    // The data set is closed and opened again so that it reads the ids just inserted and not the
    // rows of the previous case.
    mdfe->Q_MDFeSelecionado->Close();
    mdfe->Q_MDFeSelecionado->Open();
    // Messages add up over the cases, so a silent pass is proved by an unchanged count and not by
    // an empty list.
    const size_t antes = Messages().size();
    if (c.recusa.empty()) {
      EXPECT_NO_THROW((mdfe->*c.check)(mdfe->Q_MDFeSelecionado)) << c.ids.size();
      EXPECT_EQ(Messages().size(), antes);
    } else {
      // A refusal has two halves, the message shown and the EAbort that stops the calling
      // operation; both are required.
      EXPECT_THROW((mdfe->*c.check)(mdfe->Q_MDFeSelecionado), EAbort) << c.recusa;
      EXPECT_TRUE(Shown(c.recusa)) << c.recusa;
    }
  }
}

TEST_F(MDFeEntrada, ReTickingAfterAnOperationAndTheContingencyStatus) {
  Entrega({2, 3, 9});
  CriaTela(true);
  Entra();
  std::vector<std::string> marcados;
  // Unticking rows 0 and 1 takes out manifests 2 and 3, so the selection handed to
  // remarcarSelecaoMDFe differs from the full list.
  user->Queue("tick F_eDoc.cxGridMDFe 0");
  user->Queue("tick F_eDoc.cxGridMDFe 1");
  user->QueueAction(
      [&] {
        TQuery* selecao = tela->MDFe->selecionarMDFe();  // manifest 9 only
        tela->MDFe->remarcarSelecaoMDFe(selecao);
        for (tela->MDFe->Q_MDFe->First(); !tela->MDFe->Q_MDFe->Eof(); tela->MDFe->Q_MDFe->Next())
          marcados.push_back(tela->MDFe->Q_MDFe->FieldByName("ID_MDFE")->AsString() + "/" +
                             tela->MDFe->Q_MDFe->FieldByName("SEL")->AsString());
      },
      "re-tick");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_EQ(marcados, (std::vector<std::string>{"2/1", "3/1", "9/1"})) << "reopened: every row ticked again";

  // Called directly once the modal loop has ended. The service caption comes from the text after
  // the bar in NORMAL, so 108|Paralisado gives "Paralisado", even though MODOATUAL is contingency
  // and SCAN carries its own text.
  tela->exibirStatusServicoMDFe(
      "[Status]\r\nAMBIENTE=1 - Produção\r\nMODOATUAL=CONTINGENCIA\r\nSCAN=107|x\r\nNORMAL=108|Paralisado\r\n"
      "[Estatística]\r\n");
  EXPECT_EQ(tela->comboModo->ItemIndex(), 1);
  EXPECT_TRUE(tela->GroupBoxMotivoContingencia->Visible());
  EXPECT_EQ(tela->lblAmbiente->Caption(), "1 - Produção");
  EXPECT_EQ(tela->lblSefaz->Caption(), "Paralisado");
  // The same fields on one line, parted by blanks and without the [Status] heading, must be
  // understood too. Leaving contingency also has to hide the box for the reason again.
  tela->exibirStatusServicoMDFe("AMBIENTE=2 MODOATUAL=Normal SCAN=107|x NORMAL=107|Serviço [Estatística]");
  EXPECT_EQ(tela->comboModo->ItemIndex(), 0);
  EXPECT_FALSE(tela->GroupBoxMotivoContingencia->Visible());
}

}  // namespace
