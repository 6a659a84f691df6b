// The checks the invoice operations run on the ticked invoices, and the observations of the
// invoice tabs, over the demo loads.
#include <memory>

#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"

namespace {

// Fixture for checks over a working selection. Selecao writes the ticked ids to CLAUSULA_IN under
// key 1 and reopens the form's query over them; Verifica runs one check on that query and turns
// the outcome into a string the tests compare.
class NFeSelecao : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
  }
  // The invoices `ids` as the working selection, the screen on the load tab of load 802.
  TQuery* Selecao(std::initializer_list<int> ids) {
    // Each key is emptied before it is filled, so a test can call this repeatedly, even in a loop.
    // Key 1 is written after Configura so that the selection holds just `ids`, whatever
    // configuring the tab left there.
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
    Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 802)");
    Configura(tela->TabSheetRomaneio);
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
    for (int id : ids) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, " + std::to_string(id) + ")");
    // Closing first makes Open run the query again over the new rows. The pointer returned is the
    // form's own query, not a copy, so a later call also changes what an earlier result shows.
    tela->NFe->Q_NFeSelecionada->Close();
    tela->NFe->Q_NFeSelecionada->Open();
    return tela->NFe->Q_NFeSelecionada;
  }
  // Runs `verifica` on the selection; the warning shown, or "" when it passes.
  template <class F>
  std::string Verifica(F verifica) {
    std::string aviso;
    // The action is only queued here; Run executes it before this method returns, which keeps the
    // references to `verifica` and `aviso` valid.
    user->QueueAction([&] {
      try {
        verifica();
      } catch (const EAbort&) {
        // Only an abort fills the result. A check that shows a message and carries on still yields
        // "", while an abort without a message yields "(abort)" and so cannot pass for success.
        aviso = Messages().empty() ? "(abort)" : Messages().back();
      }
    }, "verifica");
    user->Run();
    return aviso;
  }
};

TEST_F(NFeSelecao, PrintingOfDocumentsNeedsAuthorisedOrContingencyNotes) {
  const struct {
    const char* situacao;
    int forma;
    bool passa;
  } casos[] = {{"A", 1, true}, {"D", 5, true}, {"P", 4, true}, {"D", 1, false}, {"P", 1, false}, {"C", 1, false},
               {"G", 5, false}};
  for (const auto& c : casos) {
    // State and emission form decide together: D passes with form 5 but fails with form 1, and G
    // fails even with 5. The update must precede Selecao, which reads the new state.
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = '" + std::string(c.situacao) + "', FORMA_EMISSAO = '" +
         std::to_string(c.forma) + "' WHERE ID_NOTA_FISCAL = 8005");
    TQuery* q = Selecao({8005});
    const std::string aviso = Verifica([&] { tela->NFe->verificaSelecaoAutorizada(q); });
    EXPECT_EQ(aviso.empty(), c.passa) << c.situacao << c.forma << " " << aviso;
    if (!c.passa) {
      EXPECT_NE(aviso.find("Não é permitido a impressão dos Documentos da(s) nota(s) 4005 pois"), std::string::npos);
    }
  }
}

TEST_F(NFeSelecao, ExportAndEmailNeedAuthorisedOrCancelledNotes) {
  TQuery* q = Selecao({8004, 8005, 8006, 8007});
  EXPECT_NE(Verifica([&] { tela->NFe->verificaSelecaoExportaXml(q); })
                .find("A(s) nota(s) 4005,4007 selecionada(s) não podem ser exportadas!"),
            std::string::npos);
  EXPECT_NE(Verifica([&] { tela->NFe->verificaSelecaoReenviarEmail(q); })
                .find("Para a(s) nota(s) 4005,4007 selecionada(s) não é permitido envio de email!"),
            std::string::npos);
  TQuery* boas = Selecao({8004, 8006});
  EXPECT_EQ(Verifica([&] { tela->NFe->verificaSelecaoExportaXml(boas); }), "");
  TQuery* vazia = Selecao({});
  EXPECT_NE(Verifica([&] { tela->NFe->verificaSelecaoReenviarEmail(vazia); }).find("Atenção! Selecione uma nota para prosseguir! "),
            std::string::npos);
}

TEST_F(NFeSelecao, AReturnOccurrenceKeepsANoteOutOfTheCancellation) {
  Exec("INSERT INTO NORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, SEQUENCIAL_PEDIDO) VALUES (1, 8006)");
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 8006");
  // The occurrence is tied to 8006 alone. The check drops that note, returns its id and still
  // passes, because 8004 remains to be cancelled.
  TQuery* q = Selecao({8004, 8006});
  std::vector<int> deixadas;
  EXPECT_EQ(Verifica([&] { deixadas = tela->NFe->verificaSelecaoCancelamento(q); }), "");
  EXPECT_EQ(deixadas, std::vector<int>{8006});
  EXPECT_TRUE(Shown("Nota fiscal [00004006] \rcontem Ocorrencia de Devolução não podendo ser cancelada!"));
  EXPECT_EQ(tela->Cancelamento.reimprimeSelecao, "1");
  // With 8006 as the sole note, dropping it leaves nothing, so the same check now aborts with the
  // warning for an empty selection.
  TQuery* so = Selecao({8006});
  EXPECT_EQ(Verifica([&] { tela->NFe->verificaSelecaoCancelamento(so); }),
            "MESSAGE warning Aviso: Atenção! Selecione uma nota para prosseguir! ");
}

TEST_F(NFeSelecao, UndoBillingTakesTypedNotesAndFinishedRedeliveries) {
  TQuery* q = Selecao({8005});
  EXPECT_NE(Verifica([&] { tela->NFe->verificaSelecaoFaturamento(q); })
                .find("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"),
            std::string::npos);
  // The note's state is left as it was: filling the billed order is enough for the refused note to
  // pass.
  Exec("UPDATE NORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO_FATURADO = 8005 WHERE ID_NOTA_FISCAL = 8005");
  EXPECT_EQ(Verifica([&] { tela->NFe->verificaSelecaoFaturamento(Selecao({8005})); }), "");
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 8008");
  EXPECT_EQ(Verifica([&] { tela->NFe->verificaSelecaoFaturamento(Selecao({8008})); }), "") << "a re-delivery";
}

// The NF-e family made without any screen, over its own core: the checks that show nothing but
// their warnings need no screen (the emission mode is then Normal).
class NFeSemTela : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    nucleo = std::make_unique<TNucleoEDoc>(nullptr);
    nfe = std::make_unique<TeDoc_NFe>(nullptr, nucleo.get());
  }
  void TearDown() override {
    // The family holds a raw pointer to the core, so it has to go first, and both go before the
    // base fixture is torn down.
    nfe.reset();
    nucleo.reset();
    EdocTest::TearDown();
  }
  std::unique_ptr<TNucleoEDoc> nucleo;
  std::unique_ptr<TeDoc_NFe> nfe;
};

TEST_F(NFeSemTela, FiftyOneNotesAreTooManyToSendButNotToResolve) {
  for (int i = 0; i < 51; ++i)
    Exec("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO) VALUES (" +
         std::to_string(20000 + i) + ", 1, " + std::to_string(20000 + i) + ", 'P')");
  std::vector<int> ids;
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
  for (int i = 0; i < 51; ++i) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, " + std::to_string(20000 + i) + ")");
  nfe->Q_NFeSelecionada->Open();
  // Both start at the opposite of the expected answer, so an action that did not run would fail
  // the test.
  bool envio = true, resolve = false;
  user->QueueAction([&] { envio = nfe->verificarEnvioResolucaoNFe("E"); }, "E");
  user->QueueAction([&] { resolve = nfe->verificarEnvioResolucaoNFe("R"); }, "R");
  user->Run();
  EXPECT_FALSE(envio);
  EXPECT_TRUE(resolve);
  // A single message for the two calls shows that resolving the 51 notes gave no warning.
  ASSERT_EQ(Messages().size(), 1u) << testing::PrintToString(Messages());
  EXPECT_NE(Messages()[0].find("Atenção! Envio não permitido, selecione no máximo 50 NFe´s"), std::string::npos);
}

TEST_F(NFeSelecao, ObservationsOfATypedNoteAreWrittenAsTyped) {
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 802)");
  // The quotes, the semicolon and the double dash would end or cut a statement that had the text
  // pasted into it.
  const std::string texto = "Entregar na doca 3 ('fundos'); -- sem agendamento";
  const char* const comObservacao = "SELECT COUNT(*) FROM NORVA_MAT.NOTA_SAIDA WHERE OBSERVACOES_CORPO IS NOT NULL";
  const int antes = std::stoi(Scalar(comObservacao));
  user->QueueAction([this] { tela->gerenciarRomaneio(); }, "gerenciarRomaneio");
  user->Queue("click F_eDoc.b_DesmarcarTodos");
  user->Queue("tick F_eDoc.cxGrid2 1");  // 4005, in processing: refused
  user->Queue("click F_eDoc.btnObservacoesRomaneio");
  // Queued between the two clicks, this changes the state in the database while the tick stays, so
  // the second click meets the same note, now in a state that is accepted.
  user->QueueAction([this] { Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 8005"); }, "digita");
  user->Queue("click F_eDoc.btnObservacoesRomaneio");
  user->Queue("type F_eDocObservacao.DBMemoObservacoes " + texto);
  user->Queue("click F_eDocObservacao.B_Grava");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_TRUE(Shown("Somente é permitido alterar observações de notas fiscais em digitaçao!")) << transcript.str();
  EXPECT_EQ(Scalar("SELECT OBSERVACOES_CORPO FROM NORVA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = 8005"), texto)
      << transcript.str();
  EXPECT_EQ(std::stoi(Scalar(comObservacao)), antes + 1);  // only that note
}

}  // namespace
