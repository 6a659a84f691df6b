// The insurance editor with its endorsements, and the freight-payment editor's checks over the
// stored components and instalments.
#include "db/DBDatabase.h"
#include "EditorMDFeFixture.h"
#include "mdfe/U_MDFeDetalheSeguro.h"
#include "mdfe/U_PagamentoFreteMDFe_Detalhe.h"

// The piece added is " NUMERO DE AVERBACAO: " and the number, leading space included, so an empty
// information ends up starting with a space. Removing 123 must match the whole number, or the 1234
// standing before it would be cut to a stray 4. Twenty zeros add nothing, while a single 0 counts
// as a number.
TEST(TextoAverbacao, AnEndorsementsTextIsAddedOnceChangedWithItsNumberAndRemovedWithIt) {
  const struct {
    const char *informacao, *anterior, *novo, *esperado;
  } casos[] = {
      {"OBS", "", "123", "OBS NUMERO DE AVERBACAO: 123"},
      {"", "", "123", " NUMERO DE AVERBACAO: 123"},
      {"OBS NUMERO DE AVERBACAO: 123", "123", "456", "OBS NUMERO DE AVERBACAO: 456"},
      {"OBS NUMERO DE AVERBACAO: 1234 NUMERO DE AVERBACAO: 123", "123", "", "OBS NUMERO DE AVERBACAO: 1234"},
      {"OBS NUMERO DE AVERBACAO: 123", "123", "", "OBS"},
      {"OBS", "", "00000000000000000000", "OBS"},
      {"OBS", "", "0", "OBS NUMERO DE AVERBACAO: 0"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(TF_MDFeDetalheSeguro::TextoAverbacao(c.informacao, c.anterior, c.novo), c.esperado)
        << c.informacao << " / " << c.anterior << " -> " << c.novo;
}

namespace {

class SeguroTest : public EditorTest {
 protected:
  // Manifest 1, whose complementary information reads "OBS", opened in the editor with a new
  // insurance in the insurance editor; then `script`.
  void NovoSeguro(const std::function<void()>& script) {
    Exec("UPDATE NORVA_FIS.MDFE SET INFORMACAO_COMPLEMENTAR = 'OBS' WHERE ID_MDFE = 1");
    // The UPDATE goes straight to the database, so the list's query is closed and opened to fetch
    // manifest 1 again with its new text before the editor starts from it.
    tela->MainTable->Close();
    tela->MainTable->Open();
    Edita(1, [&] {
      Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
             "choose F_MDFeDetalhe.pgcTransporte Seguro\n"
             "click F_MDFeDetalhe.btnNovoSeguro\n");
      script();
    });
  }
};

}  // namespace

TEST_F(SeguroTest, AnInsuranceWithTwoEndorsementsWrittenAtOnceAndCarriedOnceInTheInformation) {
  NovoSeguro([&] {
    Check([&] {
      // Two datasets in two forms are at work: the insurance row belongs to the manifest's editor,
      // its endorsements to the insurance editor.
      TQuery* s = ed()->Q_mdfe_seguro;
      s->FieldByName("RESPONSAVEL_SEGURO")->SetAsInteger(5);
      s->FieldByName("NOME_SEGURADORA")->SetAsString("RODOSUL SEGUROS");
      s->FieldByName("NUMERO_APOLICE")->SetAsString("7700999");
      TQuery* a = F_MDFeDetalheSeguro->Q_Averbacao;
      // The first endorsement saves the new insurance first.
      F_MDFeDetalheSeguro->SpeedButton4Click(nullptr);
      // Saving the insurance for its first endorsement must leave it in edit, so that the user can
      // go on changing its fields.
      EXPECT_EQ(s->State(), dsEdit);
      a->FieldByName("NUMERO_AVERBACAO")->SetAsString("   ");
      // The refused Post leaves the endorsement pending, which is why the next lines can give it a
      // number and post it without adding another row.
      EXPECT_THROW(a->Post(), EAbort);
      a->FieldByName("NUMERO_AVERBACAO")->SetAsString("111");
      a->Post();
      F_MDFeDetalheSeguro->SpeedButton4Click(nullptr);
      a->FieldByName("NUMERO_AVERBACAO")->SetAsString("222");
      a->Post();
      // Changing a posted number must swap its phrase: 222 disappears from the information and 333
      // appears, while 111 stays untouched.
      a->Edit();
      a->FieldByName("NUMERO_AVERBACAO")->SetAsString("333");
      a->Post();
      EXPECT_EQ(Campo("INFORMACAO_COMPLEMENTAR"), "OBS NUMERO DE AVERBACAO: 111 NUMERO DE AVERBACAO: 333");
    });
    // The insurance editor is saved first and the manifest's editor after it. The queries below
    // then prove that neither save adds the phrases a second time.
    Passos("click F_MDFeDetalheSeguro.B_Grava\n"
           "click F_MDFeDetalhe.B_Grava\n");
  });
  EXPECT_TRUE(Shown("Atenção! É obrigatório informar a averbação!"));
  // ORDER BY fixes the order in which Linhas joins the rows, so the result can be compared as one
  // text.
  EXPECT_EQ(Linhas("SELECT A.NUMERO_AVERBACAO FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO A, NORVA_FIS.MDFE_SEGURO S "
                   "WHERE S.ID_MDFE_SEGURO = A.ID_MDFE_SEGURO AND S.NUMERO_APOLICE = '7700999' ORDER BY 1"),
            "111;333");
  EXPECT_EQ(Scalar("SELECT INFORMACAO_COMPLEMENTAR FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"),
            "OBS NUMERO DE AVERBACAO: 111 NUMERO DE AVERBACAO: 333");
}

// "Responsável Seguro" offers each text once; a stored code 4 or 5 still shows its text.
TEST_F(SeguroTest, TheResponsibleListOffersEachTextOnce) {
  NovoSeguro([&] {
    Check([&] {
      EXPECT_EQ(F_MDFeDetalheSeguro->lcbResponsavelSeguro->UserChoices(),
                (std::vector<std::string>{"Emitente do MDF-e", "Tomador de Serviço"}));
    });
    Check([&] {
      // Cancel discards the insurance that was being added, so closing its editor leaves no
      // half-filled row behind.
      ed()->Q_mdfe_seguro->Cancel();
      F_MDFeDetalheSeguro->Close();
    });
  });
  // Code 5 is stored by SQL because the list for a new insurance offers its text only once; this
  // row shows what happens when the code is already there.
  Exec("INSERT INTO NORVA_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, RESPONSAVEL_SEGURO, NOME_SEGURADORA, NUMERO_APOLICE) "
       "VALUES (990, 1, 5, 'RODOSUL SEGUROS', '7700777')");
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "choose F_MDFeDetalhe.pgcTransporte Seguro\n");
    // A failed ASSERT returns only from the lambda it stands in, so the steps after this one would
    // still run.
    Check([&] { ASSERT_TRUE(ed()->Q_mdfe_seguro->Locate("ID_MDFE_SEGURO", Variant(990))); });
    Passos("click F_MDFeDetalhe.btnAlteraSeguro\n");
    Check([&] {
      EXPECT_EQ(F_MDFeDetalheSeguro->lcbResponsavelSeguro->Text(), "Tomador de Serviço");
      // The text appears twice here because the stored code's own entry joins the two that are
      // normally offered; without it the box could not show the row's value.
      EXPECT_EQ(F_MDFeDetalheSeguro->lcbResponsavelSeguro->UserChoices(),
                (std::vector<std::string>{"Emitente do MDF-e", "Tomador de Serviço", "Tomador de Serviço"}));
    });
    Check([&] {
      ed()->Q_mdfe_seguro->Cancel();
      F_MDFeDetalheSeguro->Close();
    });
  });
}

TEST_F(SeguroTest, EndorsementsTypedIntoTheGridsNewRowAndAnEmptyOneDroppedWithEsc) {
  // The same outcome as the test that calls the datasets directly, reached this time through keys
  // and cells, so the grid's own posting is covered as well.
  NovoSeguro([&] {
    Passos("choose F_MDFeDetalheSeguro.lcbResponsavelSeguro Tomador de Serviço\n"
           "type F_MDFeDetalheSeguro.edtSeguradora RODOSUL SEGUROS\n"
           "type F_MDFeDetalheSeguro.edtNumeroApolice 7700888\n"
           // an empty endorsement is refused and stays in the grid; Esc drops it, the editor stays
           "click F_MDFeDetalheSeguro.SpeedButton4\n"
           "key F_MDFeDetalheSeguro.cxGridAverbacao Enter\n"
           "expect Atenção! É obrigatório informar a averbação!\n"
           "key F_MDFeDetalheSeguro.cxGridAverbacao Esc\n");
    // Esc must drop only the pending row: the query is back to browsing, the grid is empty and the
    // insurance editor is still open.
    Check([&] {
      EXPECT_TRUE(F_MDFeDetalheSeguro->Visible());
      EXPECT_EQ(F_MDFeDetalheSeguro->Q_Averbacao->State(), dsBrowse);
      EXPECT_EQ(F_MDFeDetalheSeguro->tvAverbacao->RowCount(), 0);
    });
    // Enter posts the first, Down the second; a posted number typed over is posted on leaving it.
    Passos("click F_MDFeDetalheSeguro.SpeedButton4\n"
           "cell F_MDFeDetalheSeguro.cxGridAverbacao 0 0 111\n"
           "key F_MDFeDetalheSeguro.cxGridAverbacao Enter\n"
           "click F_MDFeDetalheSeguro.SpeedButton4\n"
           "cell F_MDFeDetalheSeguro.cxGridAverbacao 1 0 222\n"
           "key F_MDFeDetalheSeguro.cxGridAverbacao Down\n"
           "cell F_MDFeDetalheSeguro.cxGridAverbacao 1 0 333\n"
           "key F_MDFeDetalheSeguro.cxGridAverbacao Up\n");
    Check([&] {
      // The information starts with 111, so the row dropped with Esc left no phrase in it.
      EXPECT_EQ(Campo("INFORMACAO_COMPLEMENTAR"), "OBS NUMERO DE AVERBACAO: 111 NUMERO DE AVERBACAO: 333");
    });
    Passos("click F_MDFeDetalheSeguro.B_Grava\n"
           "click F_MDFeDetalhe.B_Grava\n");
  });
  EXPECT_EQ(Linhas("SELECT A.NUMERO_AVERBACAO FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO A, NORVA_FIS.MDFE_SEGURO S "
                   "WHERE S.ID_MDFE_SEGURO = A.ID_MDFE_SEGURO AND S.NUMERO_APOLICE = '7700888' ORDER BY 1"),
            "111;333");
  EXPECT_EQ(Scalar("SELECT INFORMACAO_COMPLEMENTAR FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"),
            "OBS NUMERO DE AVERBACAO: 111 NUMERO DE AVERBACAO: 333");
}

TEST_F(EditorTest, ThePaymentChecksReadTheStoredRowsWithTheCentTolerance) {
  // The demo's own rows are cleared so that the totals below depend only on the ones inserted
  // here: components of 8600 and one instalment of 3000.
  Exec("DELETE FROM NORVA_FIS.MDFE_PAGAMENTO_PRAZO");
  Exec("DELETE FROM NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE");
  Exec("INSERT INTO NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_COMPONENTES_PAG, ID_MDFE_PAGAMENTO_FRETE, "
       "TIPO_COMPONENTE, VALOR_COMPONENTE) VALUES (91, 1, 4, 8600)");
  // A component without a value must count as nothing and not turn the total into Null; the sum
  // stays 8600.
  Exec("INSERT INTO NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_COMPONENTES_PAG, ID_MDFE_PAGAMENTO_FRETE, "
       "TIPO_COMPONENTE, VALOR_COMPONENTE) VALUES (92, 1, 77, NULL)");
  Exec("INSERT INTO NORVA_FIS.MDFE_PAGAMENTO_PRAZO (ID_MDFE_PAGAMENTO_PRAZO, ID_MDFE_PAGAMENTO_FRETE, DATA_VENCIMENTO, "
       "VALOR_CONTRATO) VALUES (81, 1, TO_DATE('10/04/2026', 'DD/MM/YYYY'), 3000)");
  Edita(1, [&] {
    Check([&] {
      // The editor is created without being shown, because its checks are called directly and read
      // the stored rows. It is freed at the end of this lambda.
      auto* p = TCustomForm::Create<TF_PagamentoFreteMDFe_Detalhe>(ed());
      // Half a cent away from the stored 8600 passes, two cents away fails.
      EXPECT_TRUE(p->validaTotalComponentes(8600.005, 1));
      EXPECT_FALSE(p->validaTotalComponentes(8600.02, 1));
      // Type 0 is cash and needs no instalment. Type 1 is a term payment and needs at least one:
      // payment 99 has none, payment 1 has the one stored above.
      EXPECT_TRUE(p->validaParcelas(0, 99));
      EXPECT_FALSE(p->validaParcelas(1, 99));
      EXPECT_TRUE(p->validaParcelas(1, 1));
      // The advance and the stored instalments must reach the contract: 5600.005 + 3000 is half a
      // cent over 8600 and passes, 5600.02 + 3000 is two cents over and fails. For cash the sum is
      // not asked for, so an advance of 0 passes.
      EXPECT_TRUE(p->validaTotalParcelas(5600.005, 8600, 1, 1));
      EXPECT_FALSE(p->validaTotalParcelas(5600.02, 8600, 1, 1));
      EXPECT_TRUE(p->validaTotalParcelas(0, 8600, 0, 1));
      // The second argument is the instalment being edited, left out of the comparison so that it
      // can move before its own stored date; 0 leaves out none. The third is the payment, and
      // payment 0 has no instalments to compare with.
      const TDateTime dia = EncodeDate(2026, 4, 10);
      EXPECT_TRUE(p->validaVencimento(dia, 0, 1));       // the same day as the latest
      EXPECT_FALSE(p->validaVencimento(dia - 1, 0, 1));  // before a stored one
      EXPECT_TRUE(p->validaVencimento(dia - 1, 81, 1));  // the instalment itself
      EXPECT_TRUE(p->validaVencimento(dia - 1, 0, 0));
      // A responsible party without a trade name is found by its id and shows its name.
      ed()->AbrePagamentosFrete();
      TQuery* q = ed()->Q_PagamentoFrete;
      q->Edit();
      q->FieldByName("ID_RESPONSAVEL_PAGAMENTO")->SetAsInteger(201);
      p->DBEResponsavelExit(nullptr);
      EXPECT_EQ(q->FieldByName("FANTASIA")->AsString(), "JOÃO CARLOS DA SILVA");
      // Must come before the unknown id is tried: Shown looks through the messages gathered so
      // far, and the next case adds this very one.
      EXPECT_FALSE(Shown("Entidade não encontrada. Por favor, verifique!"));
      q->FieldByName("ID_RESPONSAVEL_PAGAMENTO")->SetAsInteger(99999);
      p->DBEResponsavelExit(nullptr);
      EXPECT_TRUE(Shown("Entidade não encontrada. Por favor, verifique!"));
      // An id that isn't found is cleared, so it can't stay in the field and be posted.
      EXPECT_TRUE(q->FieldByName("ID_RESPONSAVEL_PAGAMENTO")->IsNull());
      // The edit is discarded, since it now holds an emptied responsible party.
      q->Cancel();
      p->Free();
    });
  });
}

namespace {

// The payment editor's instalment list read again from the database.
void Reabre(TF_PagamentoFreteMDFe_Detalhe* p) {
  // A query keeps the rows it fetched on opening, so an amount changed by SQL reaches the editor
  // only after this.
  p->Q_InformacoesPagPrazo->Close();
  p->Q_InformacoesPagPrazo->Open();
}

// Plays the choice of cash in the payment type box: sets the field to 0 and calls the handler that
// runs when the list closes. The handler asks for confirmation, so the caller must have queued the
// answer first.
void ParaVista() {
  ASSERT_NE(F_PagamentoFreteMDFe_Detalhe, nullptr);
  TQuery* q = F_MDFeDetalhe->Q_PagamentoFrete;
  // Setting a field needs the row in edit, but after an answer of No it may be in edit already;
  // hence the test of the state.
  if (q->State() == dsBrowse) q->Edit();
  q->FieldByName("TIPO_PAGAMENTO")->SetAsInteger(0);
  F_PagamentoFreteMDFe_Detalhe->DBLK_TipoPagamentoCloseUp(nullptr);
}

}  // namespace

TEST_F(EditorTest, ThePaymentEditorStaysOpenUntilItsInstalmentsAddUpAndCashDropsThem) {
  // Payment 1 is a term payment, and clearing the instalments makes it one that can't be left yet.
  // The single component of 8600 takes the place of the demo's components.
  Exec("DELETE FROM NORVA_FIS.MDFE_PAGAMENTO_PRAZO");
  Exec("DELETE FROM NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE");
  Exec("INSERT INTO NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_COMPONENTES_PAG, ID_MDFE_PAGAMENTO_FRETE, "
       "TIPO_COMPONENTE, VALOR_COMPONENTE) VALUES (91, 1, 4, 8600)");
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "choose F_MDFeDetalhe.pgcTransporte Pagamento de Frete\n"
           "click F_MDFeDetalhe.B_ModPagFrete\n");
    Check([&] {
      ASSERT_NE(F_PagamentoFreteMDFe_Detalhe, nullptr);
      EXPECT_TRUE(F_PagamentoFreteMDFe_Detalhe->TBS_PagamentoPrazo->TabVisible());
    });
    // With no instalment stored, leaving is refused and the editor stays; this is the first of the
    // two messages counted at the end.
    Passos("click F_PagamentoFreteMDFe_Detalhe.B_Sair\n");
    Check([&] {
      ASSERT_NE(F_PagamentoFreteMDFe_Detalhe, nullptr);
      EXPECT_TRUE(F_PagamentoFreteMDFe_Detalhe->Visible());
      Exec("INSERT INTO NORVA_FIS.MDFE_PAGAMENTO_PRAZO (ID_MDFE_PAGAMENTO_PRAZO, ID_MDFE_PAGAMENTO_FRETE, "
           "DATA_VENCIMENTO, VALOR_CONTRATO) VALUES (81, 1, TO_DATE('10/04/2026', 'DD/MM/YYYY'), 6000)");
    });
    // There is an instalment now, but 6000 and the advance don't make up the contract, so leaving
    // is refused again, with the message about the sum.
    Passos("click F_PagamentoFreteMDFe_Detalhe.B_Sair\n");
    Check([&] {
      ASSERT_NE(F_PagamentoFreteMDFe_Detalhe, nullptr);
      Exec("UPDATE NORVA_FIS.MDFE_PAGAMENTO_PRAZO SET VALOR_CONTRATO = 6600");
      Reabre(F_PagamentoFreteMDFe_Detalhe);
    });
    // Switching to cash asks; No keeps the term, Yes drops the instalments at once and the advance.
    Passos("answer No\n");
    Check([&] { ParaVista(); });
    // After No the handler has put the type back from 0 to 1, the term payment.
    Check([&] { EXPECT_EQ(ed()->Q_PagamentoFrete->FieldByName("TIPO_PAGAMENTO")->AsInteger(), 1); });
    Passos("answer Yes\n");
    Check([&] {
      ParaVista();
      EXPECT_EQ(ed()->Q_PagamentoFrete->FieldByName("VALOR_ADIANTAMENTO")->AsFloat(), 0);
      EXPECT_FALSE(F_PagamentoFreteMDFe_Detalhe->TBS_PagamentoPrazo->TabVisible());
    });
    // As cash, the payment no longer needs instalments, so this time the editor closes and its
    // global pointer is null.
    Passos("click F_PagamentoFreteMDFe_Detalhe.B_Grava\n");
    Check([&] { EXPECT_EQ(F_PagamentoFreteMDFe_Detalhe, nullptr); });
  });
  // Counting the messages, and not just looking for them, proves that the final save raised
  // neither of them again.
  EXPECT_EQ(Contagem("Quando o Tipo Pagamento for a Prazo é Necessário ter Pelo Menos uma Parcela. Por favor, verifique!"), 1);
  EXPECT_EQ(Contagem("Quando o Tipo Pagamento for a Prazo é Necessário que a Somatória do Valor Parcelas mais o "
                     "Adiantamento ser igual ao Valor do Contrato. Por favor, verifique!"),
            1);
  // Asked twice, once for No and once for Yes.
  EXPECT_EQ(Contagem("Deseja realmente Mudar o Tipo Pagamento?"), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_PAGAMENTO_PRAZO"), "0");
  // Scalar returns only the first column, so type and advance are joined into one text.
  EXPECT_EQ(Scalar("SELECT TIPO_PAGAMENTO || '/' || VALOR_ADIANTAMENTO FROM NORVA_FIS.MDFE_PAGAMENTO_FRETE WHERE "
                   "ID_MDFE_PAGAMENTO_FRETE = 1"),
            "0/0");
}
