// The rows the record editor writes at once (CIOT, route, contracting parties) with the user's
// rights, the freight payments' defaults, checks and deletion, and the totals.
#include "db/DBDatabase.h"
#include "EditorMDFeFixture.h"

namespace {

// Shown when the user lacks the right for a write; the rights test counts how often it appears.
const char* const kSemDireito = "Atenção! Operação não permitida, o usuário não tem direito de gravar esta alteração!";

}  // namespace

TEST_F(EditorTest, ContractingPartyMessagesInOrderAndTheFifteenPositionLimit) {
  const struct {
    const char* nome;
    const char* cnpj;
    const char* numero;
    const char* valor;
    const char* mensagem;
  } casos[] = {
      {"", "22334455000186", "", "", "Atenção! É obrigatório o preenchimento do \"Nome\" do Contratante. Por favor Verificar! "},
      {"COOPERATIVA", "", "", "",
       "Atenção! É obrigatório o preenchimento do Documento do Contratante(CNPJ ou CPF ou ID Estrangeiro) . Por favor "
       "Verificar! "},
      {"COOPERATIVA", "22334455000186", "", "1500",
       "Atenção! É obrigatório o preenchimento do \"Nº Contrato\" quando  \"Valor Global Contrato\" for informado. Por "
       "favor Verificar! "},
      {"COOPERATIVA", "22334455000186", "CT-1", "",
       "Atenção! É obrigatório o preenchimento do \"Valor Global Contrato\" quando \"Nº Contrato\" for informado. Por "
       "favor Verificar! "},
      {"COOPERATIVA", "22334455000186", "CT-1", "1234567890123456",
       "Atenção! O valor do campo \"Valor Global Contrato\" é maior que o permitido [15 posições, sendo 13 inteiras e 2 "
       "decimais]. Por favor Verificar! "},
  };
  // Each case is a new row with one thing wrong, listed in the order of the checks: name,
  // document, then contract number and value, which go together, and last the size of the value.
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "choose F_MDFeDetalhe.pgcTransporte Contratante\n");
    for (const auto& c : casos) {
      Check([&] {
        TQuery* q = ed()->Q_Contratante;
        // Starting from another tab lets the test see whether the failed check brings the
        // contracting party's tab to the front.
        ed()->pgcTransporte->SetActivePage(ed()->tabVeiculo);
        q->Append();
        q->FieldByName("NOME_CONTRATANTE")->SetAsString(c.nome);
        q->FieldByName("CNPJ_CONTRATANTE")->SetAsString(c.cnpj);
        q->FieldByName("NUMERO_CONTRATO")->SetAsString(c.numero);
        q->FieldByName("VALOR_GLOBAL_CONTRATO")->SetAsString(c.valor);
        const size_t n = Messages().size();
        EXPECT_THROW(q->Post(), EAbort);
        // Exactly one more message: the first check that fails ends the post, and the later ones
        // stay silent.
        ASSERT_EQ(Messages().size(), n + 1);
        EXPECT_NE(Messages().back().find(c.mensagem), std::string::npos) << Messages().back();
        // A refused check leaves the row in insert state with what was typed, so the case has to
        // cancel it before the next one appends.
        EXPECT_EQ(q->State(), dsInsert);
        // True for the last three cases, whose messages quote the contract value. Those switch to
        // the contracting party's tab; the missing name and the missing document leave the active
        // tab alone.
        const bool par = std::string(c.mensagem).find("\"Valor Global Contrato\"") != std::string::npos;
        EXPECT_EQ(ed()->pgcTransporte->ActivePage() == ed()->tabContratante, par) << c.mensagem;
        q->Cancel();
      });
    }
    // 13 integer digits and 2 decimals fit; the row is written at once.
    Check([&] {
      ed()->pgcTransporte->SetActivePage(ed()->tabContratante);
      TQuery* q = ed()->Q_Contratante;
      q->Append();
      q->FieldByName("NOME_CONTRATANTE")->SetAsString("COOPERATIVA AGRÍCOLA CAMPOS GERAIS");
      q->FieldByName("CPF_CONTRATANTE")->SetAsString("12345678909");
      q->FieldByName("NUMERO_CONTRATO")->SetAsString("CT-1");
      // 1234567890123 has 13 digits and ,45 adds 2, exactly the 15 positions allowed. The refused
      // value above has 16 integer digits.
      q->FieldByName("VALOR_GLOBAL_CONTRATO")->SetAsString("1234567890123,45");
      q->Post();
      // Read from the table while the editor is still open, so the row is there before the
      // manifest itself is saved.
      EXPECT_EQ(Scalar("SELECT NUMERO_CONTRATO || ' ' || VALOR_GLOBAL_CONTRATO FROM NORVA_FIS.MDFE_CONTRATANTE "
                       "WHERE ID_MDFE = 1"),
                "CT-1 1234567890123,45");
    });
    // Deleting takes the current row without a question.
    Passos("click F_MDFeDetalhe.btnExcluiContratante\n");
  });
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_CONTRATANTE WHERE ID_MDFE = 1"), "0");
  // The table is empty again and the question was not shown, so the button alone removed the row.
  EXPECT_FALSE(Shown("Deseja excluir registro?"));
}

TEST_F(EditorTest, RouteAndCIOTAreWrittenAtOnceAndStayWhenTheManifestIsCancelled) {
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "choose F_MDFeDetalhe.pgcTransporte Percurso\n"
           "click F_MDFeDetalhe.btnNovoPercurso\n"
           "type F_PesquisaGlobal5.Word_Search CATARINA\n"
           "click F_PesquisaGlobal5.B_Localiza\n"
           "click F_MDFeDetalhe.btnNovoPercurso\n"
           "type F_PesquisaGlobal5.Word_Search GRANDE\n"
           "click F_PesquisaGlobal5.B_Localiza\n");
    Check([&] {
      // Ordered by key, the rows come in the order they were added: Santa Catarina with 42, then
      // Rio Grande do Sul with 43.
      EXPECT_EQ(Linhas("SELECT UF || UF_CODIGO FROM NORVA_FIS.MDFE_UF_PERCURSO WHERE ID_MDFE = 1 ORDER BY ID_MDFE_UF_PERCURSO"),
                "SC42;RS43");
      // The current row is the first state, not the one added last, so the deletions below act on
      // SC.
      EXPECT_EQ(ed()->Q_Percurso->FieldByName("ESTADO")->AsString(), "SANTA CATARINA");
      TQuery* c = ed()->Q_MDfeCiot;
      c->Append();
      c->FieldByName("CNPJ_RESPONSAVEL_CIOT")->SetAsString("22334455000186");
      c->FieldByName("REGISTRO_CIOT")->SetAsString("123456789012");
      c->Post();
      // A stored CIOT cannot be changed (a change is a delete and an insert).
      EXPECT_THROW(c->Edit(), EAbort);
    });
    // The first click is answered No and keeps the row, the second Yes and deletes it. The postal
    // code is then typed into the manifest, and the last No answers the question on closing.
    Passos("answer No\n"
           "click F_MDFeDetalhe.btnExcluiPercurso\n"
           "answer Yes\n"
           "click F_MDFeDetalhe.btnExcluiPercurso\n"
           "choose F_MDFeDetalhe.pgcPrincipal Dados\n"
           "type F_MDFeDetalhe.edtCEPFinal 90010-000\n"
           "answer No\n"
           "close F_MDFeDetalhe\n");
  });
  // Both clicks asked, the refused one too, and just one state went.
  EXPECT_EQ(Contagem("Deseja excluir registro?"), 2);
  EXPECT_EQ(Linhas("SELECT UF FROM NORVA_FIS.MDFE_UF_PERCURSO WHERE ID_MDFE = 1"), "RS");
  EXPECT_EQ(Scalar("SELECT REGISTRO_CIOT FROM NORVA_FIS.MDFE_CIOT WHERE ID_MDFE = 1"), "123456789012");
  // The typed 90010-000 was dropped with the manifest's edit, while the route and the CIOT above,
  // written on their own, are still stored.
  EXPECT_EQ(Scalar("SELECT CEP_FINAL FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "88301-000");
}

TEST_F(EditorTest, WritesMadeAtOnceFollowTheUsersRights) {
  Exec("UPDATE NORVA.DIREITO_USUARIO SET NO_INSERT = 1, NO_DELETE = 1 WHERE USUARIO = 'NORVA'");
  // The user may not insert here, so the state that the test tries to delete is put in by SQL.
  Exec("INSERT INTO NORVA_FIS.MDFE_UF_PERCURSO (ID_MDFE_UF_PERCURSO, ID_MDFE, UF, UF_CODIGO) VALUES (90, 1, 'SC', 42)");
  Edita(1, [&] {
    Check([&] {
      TQuery* q = ed()->Q_Contratante;
      q->Append();
      q->FieldByName("NOME_CONTRATANTE")->SetAsString("COOPERATIVA");
      q->FieldByName("CNPJ_CONTRATANTE")->SetAsString("22334455000186");
      EXPECT_THROW(q->Post(), EAbort);
      // A missing right ends the insert and returns the query to browse state, unlike a failed
      // field check, which leaves the row open for correction. No Cancel is needed before going
      // on.
      EXPECT_EQ(q->State(), dsBrowse);
      TQuery* c = ed()->Q_MDfeCiot;
      c->Append();
      c->FieldByName("REGISTRO_CIOT")->SetAsString("123456789012");
      EXPECT_THROW(c->Post(), EAbort);
    });
    // Three more refusals: deleting the state, deleting the driver, and entering vehicle 21, whose
    // driver would take the place of the listed one. The Yes is ready for the question about the
    // state.
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "choose F_MDFeDetalhe.pgcTransporte Percurso\n"
           "answer Yes\n"
           "click F_MDFeDetalhe.btnExcluiPercurso\n"
           "choose F_MDFeDetalhe.pgcTransporte Veículo\n"
           "click F_MDFeDetalhe.btnExcluiMotorista\n"
           "type F_MDFeDetalhe.edtVeiculo 21\n");
    Check([&] {
      // The vehicle's driver may not replace the listed one without the right to delete.
      EXPECT_EQ(ed()->Q_Motorista->FieldByName("NOME")->AsString(), "JOÃO CARLOS DA SILVA");
      // The refusal comes before the driver list is touched: no removal or new driver is left
      // waiting to be saved with the manifest.
      EXPECT_FALSE(ed()->Q_Motorista->UpdatesPending());
    });
  });
  // Contracting party, CIOT, state, driver and vehicle: five attempts, one message each.
  EXPECT_EQ(Contagem(kSemDireito), 5);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_CONTRATANTE WHERE ID_MDFE = 1"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_CIOT WHERE ID_MDFE = 1"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_UF_PERCURSO WHERE ID_MDFE = 1"), "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 1"), "1");

  // Without the right to change, the editor opens read-only: its speed buttons are off.
  Exec("UPDATE NORVA.DIREITO_USUARIO SET NO_INSERT = 0, NO_DELETE = 0, NO_UPDATE = 1 WHERE USUARIO = 'NORVA'");
  Edita(1, [&] {
    Check([&] {
      EXPECT_FALSE(ed()->btnNovoPercurso->Enabled());
      TQuery* q = ed()->Q_Contratante;
      q->Edit();
      q->FieldByName("NOME_CONTRATANTE")->SetAsString("OUTRO");
      EXPECT_THROW(q->Post(), EAbort);
    });
  });
}

TEST_F(EditorTest, FreightPaymentDefaultsChecksAndDeletionWithItsComponentsAndInstalments) {
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n");
    Check([&] {
      TQuery* q = ed()->Q_PagamentoFrete;
      EXPECT_EQ(q->FieldByName("FANTASIA")->AsString(), "");
      EXPECT_EQ(q->FieldByName("DESC_PAGAMENTO")->AsString(), "Pagamento a Prazo");
      EXPECT_EQ(q->FieldByName("NOME_BANCO")->AsString(), "BANCO DO BRASIL S.A.");
      // DisplayText carries the field's format, with thousands separator and two decimals;
      // AsString would give the plain number.
      EXPECT_EQ(q->FieldByName("VALOR_TOTAL_FRETE")->DisplayText(), "8.600,00");
      q->Append();
      // The stored payment has key 1, so the new row gets 2 as soon as it is appended, before any
      // post.
      EXPECT_EQ(q->FieldByName("ID_MDFE_PAGAMENTO_FRETE")->AsString(), "2");
      EXPECT_EQ(q->FieldByName("ID_RESPONSAVEL_PAGAMENTO")->AsString(), "101");
      for (const char* c : {"VALOR_CONTRATO", "VALOR_ADIANTAMENTO", "TRANSPORTE_ALTO_DESEMPENHO",
                            "PERMITE_ANTECIPAR_ADIANTAMENTO", "ANTECIPACAO_PARCELA"})
        EXPECT_EQ(q->FieldByName(c)->AsString(), "0") << c;
      // One step on the payment being entered: muda changes the row, and mensagem is what the next
      // post must then show.
      struct Caso {
        std::function<void(TQuery*)> muda;
        const char* mensagem;
      };
      // Builds the change of a single field. An empty value clears the field to null instead of
      // storing text. The lambda keeps only the two pointers, which is enough for the string
      // literals passed here.
      auto campo = [](const char* nome, const char* valor) {
        return [nome, valor](TQuery* t) {
          if (*valor)
            t->FieldByName(nome)->SetAsString(valor);
          else
            t->FieldByName(nome)->Clear();
        };
      };
      // Each step fixes the previous check and uncovers the next one.
      const Caso casos[] = {
          {campo("ID_RESPONSAVEL_PAGAMENTO", ""), "É necessário informar o Responsável Pagamento. Por favor, verifique!"},
          {campo("ID_RESPONSAVEL_PAGAMENTO", "301"), "É necessário informar o Tipo do Pagamento. Por favor, verifique!"},
          {campo("TIPO_PAGAMENTO", "0"), "É necessário informar o Valor Total do Frete. Por favor, verifique!"},
          {campo("VALOR_TOTAL_FRETE", "500"), "É necessário informar o CNPJ da IPEF. Por favor, verifique!"},
          {[](TQuery* t) {
             // Bank, branch and IPEF CNPJ are now all filled, a combination the check refuses: a
             // payment goes either through a bank or through an IPEF.
             t->FieldByName("CODIGO_BANCO")->SetAsString("001");
             t->FieldByName("AGENCIA")->SetAsString("3041");
             t->FieldByName("CNPJ_EPEF")->SetAsString("11222333000181");
           },
           "Atenção! O Campo \"CNPJ da IPEF\" só deverá ser informado quando os campo \"Banco\" e \"Agencia\" não forem "
           "informados. "},
          {[](TQuery* t) {
             // The branch 3041 from the step before is still there, so only the bank is missing.
             t->FieldByName("CNPJ_EPEF")->Clear();
             t->FieldByName("CODIGO_BANCO")->Clear();
           },
           "É obrigatório informar o Código do Banco. Por favor, verifique!"},
          {[](TQuery* t) {
             // The reverse: the bank returns and the branch goes, which moves the complaint to the
             // branch.
             t->FieldByName("CODIGO_BANCO")->SetAsString("001");
             t->FieldByName("AGENCIA")->Clear();
           },
           "É obrigatório informar a Agência. Por favor, verifique!"},
          {[](TQuery* t) {
             // With the branch already cleared, the IPEF CNPJ stands alone, and that way of paying
             // needs a PIX key too.
             t->FieldByName("CODIGO_BANCO")->Clear();
             t->FieldByName("CNPJ_EPEF")->SetAsString("11222333000181");
           },
           "Atenção! Quando o campo \"CNPJ da IPEF\" for informado é necessário informar o campo \"Chave PIX\"."},
          {[](TQuery* t) {
             // With the key filled in, the CNPJ itself is checked: ending in 82 instead of 81
             // makes its last check digit wrong.
             t->FieldByName("CHAVE_PIX")->SetAsString("pix@serraazul.com.br");
             t->FieldByName("CNPJ_EPEF")->SetAsString("11222333000182");
           },
           "CNPJ Inválido. Por favor, verifique!"},
          {[](TQuery* t) {
             // The contract value began as 0 by default. Cleared, it is reported as missing; the
             // next step puts 0 back and gets the other message, for a value not above zero.
             t->FieldByName("CNPJ_EPEF")->SetAsString("11222333000181");
             t->FieldByName("VALOR_CONTRATO")->Clear();
           },
           "É necessário informar o Valor Contrato. Por favor, verifique!"},
          {campo("VALOR_CONTRATO", "0"), "É necessário que o Valor Contrato seja Maior que Zero. Por favor, verifique!"},
      };
      // All steps work on the same unposted row and build on one another, so a step moved, added
      // or removed changes what the following ones meet.
      for (const Caso& c : casos) {
        c.muda(q);
        const size_t n = Messages().size();
        EXPECT_THROW(q->Post(), EAbort) << c.mensagem;
        ASSERT_EQ(Messages().size(), n + 1) << c.mensagem;
        EXPECT_NE(Messages().back().find(c.mensagem), std::string::npos) << Messages().back();
      }
      // Only a PIX key and an IPEF CNPJ pass; so do bank and branch without IPEF.
      q->FieldByName("VALOR_CONTRATO")->SetAsString("500");
      q->Post();
      // The payment just accepted is turned from IPEF and PIX to bank and branch, to show that the
      // second way passes the same checks.
      q->Edit();
      for (const char* c : {"CNPJ_EPEF", "CHAVE_PIX"}) q->FieldByName(c)->Clear();
      q->FieldByName("CODIGO_BANCO")->SetAsString("237");
      q->FieldByName("AGENCIA")->SetAsString("0101");
      q->Post();
      // Drops both posts from the query's cache, so payment 2 is not sent to the database and only
      // the stored payment is left to delete.
      q->CancelUpdates();
      // Deleting a payment takes its components and instalments in the same transaction.
      ASSERT_TRUE(q->Locate("ID_MDFE_PAGAMENTO_FRETE", 1));
      TF_DetailGrid5* editor = TCustomForm::Create<TF_DetailGrid5>(nullptr);
      editor->ExcluiRegistro(q, false, mrYes);
      // The form was created without an owner, so nothing else would free it.
      editor->Free();
    });
  });
  // The counts cover the whole tables, not just manifest 1, so a leftover of payment 2 would show
  // as well.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_PAGAMENTO_FRETE"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_PAGAMENTO_PRAZO"), "0");
}

TEST_F(EditorTest, TotalsOnTabEntryKeepTypedSumsAndTheUpdateReplacesThemAndSaves) {
  // The two lines add 1000,75 to the value and 250,75 to the weight. With the 185400 and 37000 of
  // the lines already stored, the sums are 186400,75 and 37250,75.
  Exec("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, NUMERO_DOCUMENTO, VALOR_TOTAL_CARGA, "
       "PESO_TOTAL_CARGA) VALUES (90, 1, 4, 55, 1000.50, 250.25)");
  Exec("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, NUMERO_DOCUMENTO, VALOR_TOTAL_CARGA, "
       "PESO_TOTAL_CARGA) VALUES (91, 1, 3, 56, 0.25, 0.5)");
  Edita(1, [&] {
    Check([&] {
      // A weight of 0 counts as not typed and is to be filled on entering the tab. The 7 is a
      // wrong count, there to show that counts are worked out again even when they hold a number.
      F_MDFe->MainTable->FieldByName("TOTAL_PESO_BRUTO_CARGA")->SetAsInteger(0);
      F_MDFe->MainTable->FieldByName("TOTAL_QUANTIDADE_CTE")->SetAsInteger(7);
    });
    Passos("choose F_MDFeDetalhe.pgcPrincipal Totais\n");
    Check([&] {
      // The four texts are joined, not added: one CT-e in place of the typed 7, no CT, one NF-e
      // and one NF.
      EXPECT_EQ(Campo("TOTAL_QUANTIDADE_CTE") + Campo("TOTAL_QUANTIDADE_CT") + Campo("TOTAL_QUANTIDADE_NFE") +
                    Campo("TOTAL_QUANTIDADE_NF"),
                "1011");
      EXPECT_EQ(Campo("TOTAL_VALOR_MERCADORIA_TRANSP"), "185400");  // typed before: kept
      EXPECT_EQ(Campo("TOTAL_PESO_BRUTO_CARGA"), "37250,75");     // was 0: the sum
      EXPECT_EQ(ed()->lcbUnidadeMedida->Text(), "KG");
      ed()->AtualizaTotais();
      // The explicit update also replaces the typed sum that entering the tab had kept.
      EXPECT_EQ(Campo("TOTAL_VALOR_MERCADORIA_TRANSP"), "186400,75");
      // The record stays in edit state after the update, so the user can go on changing it.
      EXPECT_EQ(F_MDFe->MainTable->State(), dsEdit);
    });
  });
  EXPECT_EQ(Scalar("SELECT TOTAL_QUANTIDADE_NF || ' ' || TOTAL_VALOR_MERCADORIA_TRANSP || ' ' || TOTAL_PESO_BRUTO_CARGA "
                   "FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"),
            "1 186400,75 37250,75");
  // Without stored lines everything reads 0.
  Edita(2, [&] {
    Check([&] {
      // The lines go by SQL while the editor is open, so the zeros show that the update reads the
      // table anew. The expected 000 is again three texts joined.
      Exec("DELETE FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE = 2");
      ed()->AtualizaTotais();
      EXPECT_EQ(Campo("TOTAL_QUANTIDADE_CTE") + Campo("TOTAL_VALOR_MERCADORIA_TRANSP") + Campo("TOTAL_PESO_BRUTO_CARGA"),
                "000");
    });
  });
}

TEST_F(EditorTest, ChangingTheInnerTabPostsAChangedContractingPartyButNotANewOne) {
  Edita(2, [&] {
    Check([&] { F_MDFe->MainTable->FieldByName("SITUACAO_FECHAMENTO")->SetAsString("A"); });
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "choose F_MDFeDetalhe.pgcTransporte Contratante\n");
    Check([&] {
      ed()->Q_Contratante->Edit();
      ed()->Q_Contratante->FieldByName("NOME_CONTRATANTE")->SetAsString("COOPERATIVA CAMPOS GERAIS");
    });
    Passos("choose F_MDFeDetalhe.pgcTransporte Percurso\n");
    Check([&] {
      // Leaving the tab posted the row that was being edited.
      EXPECT_EQ(ed()->Q_Contratante->State(), dsBrowse);
      // This row is appended while the Percurso tab is active. The next change of tab must leave
      // it open, since a half-filled new row would fail its checks.
      ed()->Q_Contratante->Append();
      ed()->Q_Contratante->FieldByName("NOME_CONTRATANTE")->SetAsString("NOVO");
    });
    Passos("choose F_MDFeDetalhe.pgcTransporte Contratante\n");
    Check([&] {
      EXPECT_EQ(ed()->Q_Contratante->State(), dsInsert);
      // Without this the unfinished row would still be open when the editor ends; the final query
      // expects just the changed name.
      ed()->Q_Contratante->Cancel();
    });
  });
  EXPECT_EQ(Linhas("SELECT NOME_CONTRATANTE FROM NORVA_FIS.MDFE_CONTRATANTE WHERE ID_MDFE = 2"), "COOPERATIVA CAMPOS GERAIS");
}

TEST_F(EditorTest, APaymentActionUsesAnEditorMadeForItAndReReadsThePayments) {
  int feitos = 0;
  // Takes the place of the function that makes the payment editor, counting the calls and passing
  // the owner on to the new form.
  TF_MDFeDetalhe::CriaEditorPagamentoFrete = [&feitos](TComponent* dono) {
    ++feitos;
    return TCustomForm::Create<TF_DetailGrid5>(dono);
  };
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "choose F_MDFeDetalhe.pgcTransporte Pagamento de Frete\n"
           "answer Yes\n"
           "click F_MDFeDetalhe.B_ExcluiPagFrete\n");
    Check([&] {
      // With the only payment gone, adding is still possible but there is nothing to change or
      // delete; the buttons show that the query was read again after the action.
      EXPECT_TRUE(ed()->B_AddPagFrete->Enabled());
      EXPECT_FALSE(ed()->B_ModPagFrete->Enabled());
      EXPECT_FALSE(ed()->B_ExcluiPagFrete->Enabled());
    });
  });
  // The function is static and the lambda refers to the local feitos, so it must be reset before
  // the test returns or a later call would use a dead variable.
  TF_MDFeDetalhe::CriaEditorPagamentoFrete = nullptr;
  EXPECT_EQ(feitos, 1);
  EXPECT_TRUE(Shown("Deseja excluir registro?"));
  for (const char* tabela : {"MDFE_PAGAMENTO_FRETE", "MDFE_COMPONENTES_PAG_FRETE", "MDFE_PAGAMENTO_PRAZO"})
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM NORVA_FIS.") + tabela), "0") << tabela;
}

TEST_F(EditorTest, AContractingPartyChangedInItsGridIsWrittenWhenTheInnerTabChanges) {
  Exec("INSERT INTO NORVA_FIS.MDFE_CONTRATANTE (ID_MDFE_CONTRATANTE, ID_MDFE, CNPJ_CONTRATANTE, NOME_CONTRATANTE) "
       "VALUES (90, 1, '22334455000186', 'COOPERATIVA')");
  Edita(1, [&] {
    // The three values are typed into row 0 of the grid and nothing posts them explicitly;
    // choosing the Veículo tab is what has to write them.
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "choose F_MDFeDetalhe.pgcTransporte Contratante\n"
           "cell F_MDFeDetalhe.grdContratante 0 Nome COOPERATIVA AGRÍCOLA CAMPOS GERAIS\n"
           "cell F_MDFeDetalhe.grdContratante 0 colContratanteNUMERO_CONTRATO CT-9\n"
           "cell F_MDFeDetalhe.grdContratante 0 colContratanteVALOR_GLOBAL_CONTRATO 1500,50\n"
           "choose F_MDFeDetalhe.pgcTransporte Veículo\n");
    Check([&] { EXPECT_EQ(ed()->Q_Contratante->State(), dsBrowse); });
  });
  // All three columns are stored by the one post. The value typed as 1500,50 reads back as 1500,5
  // because the number becomes text without its trailing zero.
  EXPECT_EQ(Linhas("SELECT NOME_CONTRATANTE || '/' || NUMERO_CONTRATO || '/' || VALOR_GLOBAL_CONTRATO "
                   "FROM NORVA_FIS.MDFE_CONTRATANTE WHERE ID_MDFE = 1"),
            "COOPERATIVA AGRÍCOLA CAMPOS GERAIS/CT-9/1500,5");
}
