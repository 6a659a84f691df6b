// The record editor's frame: the emitter with its series and number, category, product, fiscal
// classification and postal codes, the read-only rules, release and return.
#include <algorithm>

#include "framework/C_PesquisaGlobal5.h"
#include "db/DBDatabase.h"
#include "EditorMDFeFixture.h"
#include "host/U_RotinasGlobais.h"

// Opens two new manifests and saves neither, to show that series and number are settled when the
// editor opens.
TEST_F(EditorTest, ANewManifestTakesTheEmitterOfTheListWithItsOwnFormattedSeriesAndANumberOnce) {
  // The format '000' turns the emitter's series 1 into "001". Without it the series stays "1",
  // which a later test checks.
  Exec("UPDATE NORVA_FIS.MODELO_DOCUMENTO_EFD SET FORMATO_SERIE = '000' WHERE ID_MODELO_DOCUMENTO_EFD = 58");
  // Campo reads the record of the open editor, so the values are carried out in these locals and
  // compared after Edita has returned.
  std::string numero, serie;
  Edita(0, [&] {
    Check([&] {
      EXPECT_EQ(Campo("EMITENTE_CODIGO_ENTIDADE"), "1001");
      EXPECT_EQ(Campo("EMITENTE_ID_ENTIDADE"), "101");
      EXPECT_EQ(Campo("EMITENTE_RAZAO_SOCIAL"), "TRANSPORTES SERRA AZUL LTDA");
      EXPECT_EQ(Campo("EMITENTE_INSCRICAO_ESTADUAL"), "9012345678");
      EXPECT_EQ(Campo("EMITENTE_CEP"), "81290000");
      EXPECT_EQ(Campo("EMITENTE_UF_CODIGO_IBGE"), "41");
      EXPECT_EQ(Campo("EMITENTE_PAIS"), "BRASIL");
      EXPECT_EQ(Campo("TIPO_TRANSPORTADOR"), "ETC");
      EXPECT_EQ(Campo("SEQUENCIAL_CATEGORIA_PEDIDO"), "10");
      EXPECT_EQ(Campo("MODELO_CODIGO_DOCUMENTO"), "58");
      serie = Campo("SERIE");
      numero = Campo("NUMERO_MDFE");
      EXPECT_TRUE(ed()->edtEmitente->ReadOnly());
      EXPECT_EQ(ed()->edtEmitente->Color(), clMenu);
      EXPECT_FALSE(ed()->btnPesquisaEntidade->Enabled());
      EXPECT_EQ(ed()->pgcPrincipal->ActivePage(), ed()->tabDados);
      EXPECT_EQ(ed()->b_Fechar->Caption(), "Liberar Emissão");
      // Changing the emitter later refreshes it but keeps category, series and number.
      F_MDFe->MainTable->FieldByName("EMITENTE_CODIGO_ENTIDADE")->SetAsInteger(1003);
      // The field is set in code, so the refresh that follows a change of emitter is called by
      // hand. Number and series must survive it, since the number has already been drawn for this
      // series.
      ed()->CarregaDadosEmitente();
      EXPECT_EQ(Campo("EMITENTE_RAZAO_SOCIAL"), "TRANSLITORAL CARGAS LTDA");
      EXPECT_EQ(Campo("TIPO_EMITENTE"), "2");
      EXPECT_EQ(Campo("SERIE"), serie);
      EXPECT_EQ(Campo("NUMERO_MDFE"), numero);
      EXPECT_EQ(Campo("SEQUENCIAL_CATEGORIA_PEDIDO"), "10");
    });
  });
  EXPECT_EQ(serie, "001");
  EXPECT_EQ(numero, "1");
  // The number was taken although the manifest was never saved; the next one gets the next.
  EXPECT_EQ(Scalar("SELECT ULTIMO_NUMERO FROM NORVA_FIS.MDFE_NUMERACAO WHERE ID_ENTIDADE = 101 AND SERIE = '001'"), "1");
  Edita(0, [&] { Check([&] { numero = Campo("NUMERO_MDFE"); }); });
  EXPECT_EQ(numero, "2");
  // The demo's ten manifests are still all there are, although numbers 1 and 2 have been used up.
  // Gaps in the numbering are therefore normal.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE"), "10");
}

// Opens a new manifest for each emitter and compares the series it is given and the first number
// drawn in it.
TEST_F(EditorTest, TheSeriesFollowsTheCarrierRule) {
  const struct {
    int emitente;
    const char* serie;
    const char* numero;
  } casos[] = {
      {1003, "7", "1"},  // no series of its own in the company: the carrier's
      {1004, "4", "1"},  // a series of its own, but a category of another model: the carrier's
      {1006, "", ""},    // no series at all: no number
  };
  for (const auto& c : casos) {
    // The list's emitter box is what a new manifest starts from, so it has to be set before the
    // editor is opened.
    tela->edtEmitente->SetValue(c.emitente);
    // The "?" tells a check that never ran from a field that is really empty, which is what
    // emitter 1006 is expected to give.
    std::string serie = "?", numero = "?";
    Edita(0, [&] {
      Check([&] {
        serie = Campo("SERIE");
        numero = Campo("NUMERO_MDFE");
      });
    });
    EXPECT_EQ(serie, c.serie) << c.emitente;
    EXPECT_EQ(numero, c.numero) << c.emitente;
  }
  // An emitter without a series gets no number and no message either. The text after the check is
  // evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// The two refusals differ in what they leave: the inactive emitter keeps its filled fields but
// gets no number, while the one of another company loses even its code.
TEST_F(EditorTest, AnInactiveEmitterAndOneOfAnotherCompanyAreRefused) {
  tela->edtEmitente->SetValue(1005);
  std::string razao, numero = "?";
  Edita(0, [&] {
    Check([&] {
      razao = Campo("EMITENTE_RAZAO_SOCIAL");
      numero = Campo("NUMERO_MDFE");
    });
  });
  EXPECT_TRUE(Shown("MESSAGE error"));
  EXPECT_TRUE(Shown("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  EXPECT_EQ(razao, "EXPRESSO PLANALTO LTDA");  // the fields stay filled
  EXPECT_EQ(numero, "");

  tela->edtEmitente->SetValue(1002);
  std::string codigo = "?";
  Edita(0, [&] { Check([&] { codigo = Campo("EMITENTE_CODIGO_ENTIDADE"); }); });
  EXPECT_TRUE(Shown("Operação não permitida! Empresa relacionada ao Emitente diferente da empresa selecionada!"));
  EXPECT_EQ(codigo, "");
}

// Runs in one session, so each step starts from what the step before left in the record and in the
// boxes.
TEST_F(EditorTest, CategoryProductClassificationAndPostalCodeExits) {
  Edita(1, [&] {
    Passos("type F_MDFeDetalhe.edtCodigoCategoria 99\n");
    Check([&] {
      EXPECT_TRUE(Shown("Atenção! Categoria não localizada!"));
      EXPECT_EQ(Campo("MODELO_ID_DOCUMENTO"), "");
      // A category that is not found sends the focus back to its box and leaves the document model
      // empty.
      EXPECT_EQ(ed()->ActiveControl(), ed()->edtCodigoCategoria);
    });
    Passos("type F_MDFeDetalhe.edtCodigoCategoria 12\n");
    Check([&] {
      EXPECT_EQ(Campo("DESC_CATEGORIA_PEDIDO"), "CONHECIMENTO DE FRETE");
      EXPECT_EQ(Campo("MODELO_ID_DOCUMENTO"), "57");
      EXPECT_EQ(Campo("MODELO_CODIGO_DOCUMENTO"), "57");
    });
    // An unknown product clears description and classification and frees the description box, so
    // that the cargo can be described by hand.
    Passos("type F_MDFeDetalhe.edtProdutoPredominante 999\n");
    Check([&] {
      EXPECT_TRUE(Shown("ATENÇÃO! Produto não localizado, por favor verifique!"));
      EXPECT_EQ(Campo("PRODUTO_PREDOMINANTE"), "");
      EXPECT_EQ(Campo("ID_CLASSIFICACAO_FISCAL"), "");
      EXPECT_FALSE(ed()->edtProdutoPredominanteDesc->ReadOnly());
      EXPECT_EQ(ed()->edtProdutoPredominanteDesc->Color(), clWindow);
    });
    // A known product does the reverse: it fills description, classification and GTIN from the
    // register and locks their boxes against changes.
    Passos("type F_MDFeDetalhe.edtProdutoPredominante 200\n");
    Check([&] {
      EXPECT_EQ(Campo("PRODUTO_PREDOMINANTE"), "MILHO EM GRÃOS A GRANEL");
      EXPECT_EQ(Campo("ID_CLASSIFICACAO_FISCAL"), "2");
      EXPECT_EQ(Campo("CODIGO_CLASSIFICACAO"), "1005.90.10");
      EXPECT_EQ(Campo("CODIGO_NCM"), "10059010");
      EXPECT_EQ(Campo("DESCRICAO_CLASSIFICACAO_FISCAL"), "MILHO EM GRÃO, EXCETO PARA SEMEADURA");
      EXPECT_EQ(Campo("GTIN"), "7891234500024");
      EXPECT_TRUE(ed()->edtGTIN->ReadOnly());
      EXPECT_EQ(ed()->edtGTIN->Color(), clMenu);
      EXPECT_FALSE(ed()->btnClassificacaoFiscal->Enabled());
    });
    // A found product locks its boxes: F3 in them searches nothing.
    Passos("key F_MDFeDetalhe.edtProdutoPredominanteDesc F3\n"
           "key F_MDFeDetalhe.edtProdutoPredominante F3\n");
    // Without a product code the boxes are free: the classification is typed by its code.
    Passos("type F_MDFeDetalhe.edtProdutoPredominante \n"
           "type F_MDFeDetalhe.edtClassificacaoFiscal 1201.90.00\n");
    Check([&] {
      EXPECT_EQ(Campo("ID_CLASSIFICACAO_FISCAL"), "1");
      EXPECT_EQ(Campo("CODIGO_NCM"), "12019000");
    });
    Passos("type F_MDFeDetalhe.edtCEPFinal 12345-678\n");
    // Contagem counts over all messages so far, so the total has to stay at one through the two
    // postal codes that follow: neither of them may complain.
    Check([&] { EXPECT_EQ(Contagem("Atenção! CEP Não Cadastrado!"), 1); });
    Passos("type F_MDFeDetalhe.edtCEPFinal 88301-000\n");
    Check([&] {
      EXPECT_EQ(Contagem("Atenção! CEP Não Cadastrado!"), 1);
      EXPECT_EQ(Campo("CEP_FINAL"), "88301-000");
    });
    // typed without its hyphen: found, and kept as the register writes it
    Passos("type F_MDFeDetalhe.edtCEPInicial 80010000\n");
    Check([&] {
      EXPECT_EQ(Contagem("Atenção! CEP Não Cadastrado!"), 1);
      // Both the field and the box must show the hyphen: 80010000 was typed and 80010-000 is kept.
      EXPECT_EQ(Campo("CEP_INICIAL"), "80010-000");
      EXPECT_EQ(ed()->edtCEPInicial->Text(), "80010-000");
    });
  });
}

// Compares two degrees of locking: manifest 2 is released and closed to changes, while manifest 1
// is open but comes from another program, so only some of its panels can be used.
TEST_F(EditorTest, AReleasedManifestIsReadOnlyAndAnOpenOneFromAnotherProgramOnlyInPart) {
  Edita(2, [&] {
    Check([&] {
      // The button's caption tells the state: "Retornar Digitação" on a released manifest,
      // "Liberar Emissão" on an open one.
      EXPECT_EQ(ed()->b_Fechar->Caption(), "Retornar Digitação");
      EXPECT_FALSE(ed()->edtCEPFinal->Enabled());
      EXPECT_EQ(ed()->edtCEPFinal->Color(), clMenu);
      EXPECT_FALSE(ed()->lcbTipoCarga->Enabled());
      EXPECT_FALSE(ed()->mmoInformacaoFisco->Enabled());
      EXPECT_FALSE(ed()->btnNovoLacre->Enabled());
      EXPECT_FALSE(ed()->edtDataEmissao->Enabled());
      // Read-only boxes keep their colour; grids stay usable.
      EXPECT_EQ(ed()->edtNumero->Color(), clWindow);
      EXPECT_TRUE(ed()->grdLacre->Enabled());
      // The contracting parties are browsed, not changed in place.
      EXPECT_THROW(ed()->tvContratante->UserEditCell(0, 3, "OUTRO NOME"), ui::ScriptError);
    });
  });
  Exec("UPDATE NORVA_FIS.MDFE SET ORIGEM = 'A' WHERE ID_MDFE = 1");
  // The UPDATE goes past the list's dataset, so the search is run again to make the listed row
  // carry the new ORIGEM before the editor opens on it.
  user->Step("click F_MDFe.B_Localiza");
  Edita(1, [&] {
    Check([&] {
      EXPECT_TRUE(ed()->edtCodigoCategoria->Enabled());  // the header panel
      EXPECT_FALSE(ed()->edtCEPFinal->Enabled());
      EXPECT_TRUE(ed()->edtCEPInicial->Enabled());  // the loading panel
      EXPECT_TRUE(ed()->lcbUFInicial->Enabled());
      EXPECT_FALSE(ed()->edtVeiculo->Enabled());
      EXPECT_FALSE(ed()->btnNovoLacre->Enabled());
      EXPECT_TRUE(ed()->btnNovoPercurso->Enabled());
      EXPECT_TRUE(ed()->btnNovoContratante->Enabled());
      EXPECT_TRUE(ed()->btnNovoCiot->Enabled());
      EXPECT_TRUE(ed()->mmoInformacaoComplementar->Enabled());
      EXPECT_FALSE(ed()->btnPesquisaEntidade->Enabled());
      // The payment buttons come back once the payments are opened.
      EXPECT_FALSE(ed()->B_AddPagFrete->Enabled());
    });
    // Choosing the page is what opens the payments; the buttons that were off in the check above
    // must be on in the next one.
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n");
    Check([&] {
      EXPECT_TRUE(ed()->B_AddPagFrete->Enabled());
      EXPECT_TRUE(ed()->B_ModPagFrete->Enabled());
    });
  });
}

// Presses the release button on manifests that may not be released, and expects one warning each
// and an unchanged SITUACAO_FECHAMENTO.
TEST_F(EditorTest, ReleaseIsRefusedForCancelledAndTransmittedManifests) {
  const struct {
    int id;
    const char* mensagem;
  } casos[] = {
      {6, "Atenção! Operação não permitida, o MDFe está cancelado!"},
      {4, "Atenção! Operação não permitida, o MDFe já foi transmitido!"},
      {3, "Atenção! Operação não permitida, o MDFe já foi transmitido!"},
  };
  for (const auto& c : casos) {
    const std::string antes = Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(c.id));
    // Messages pile up over the cases, so the count is taken before each one. Exactly one more
    // must follow, otherwise back() might be showing the message of an earlier case.
    const size_t n = Messages().size();
    Edita(c.id, [&] { Passos("click F_MDFeDetalhe.b_Fechar\n"); });
    ASSERT_EQ(Messages().size(), n + 1) << c.id;
    EXPECT_NE(Messages().back().find(c.mensagem), std::string::npos) << Messages().back();
    EXPECT_NE(Messages().back().find("MESSAGE warning"), std::string::npos);
    EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(c.id)), antes);
  }
  // A manifest without situation is listed as open, but counts as transmitted here.
  Exec("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = NULL WHERE ID_MDFE = 1");
  // Without a new search the list would still hold the old SITUACAO_MDFE and the release would not
  // meet the null.
  user->Step("click F_MDFe.B_Localiza");
  Edita(1, [&] { Passos("click F_MDFeDetalhe.b_Fechar\n"); });
  EXPECT_NE(Messages().back().find("Atenção! Operação não permitida, o MDFe já foi transmitido!"), std::string::npos);
  EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "A");
}

// Goes through the button's whole cycle on manifest 1: refused by the closing checks, then
// released, then returned to typing.
TEST_F(EditorTest, ReleaseRunsTheClosingChecksThenReleasesAndReturns) {
  std::string chave, legenda, estado;
  Edita(1, [&] {
    // Manifest 1 carries a CT-e and has no contracting party, toll voucher or CIOT.
    Passos("click F_MDFeDetalhe.b_Fechar\n");
    Check([&] {
      EXPECT_TRUE(Shown("Atenção! É obrigatório informar o contratante caso os campos relativos a CIOT e CNPJ "
                        "responsável e o vale pedágio não forem informados!"));
      EXPECT_EQ(ed()->b_Fechar->Caption(), "Liberar Emissão");
    });
  });
  // With a contracting party and an insurance endorsement on record, the next click gets past the
  // closing checks.
  Exec("INSERT INTO NORVA_FIS.MDFE_CONTRATANTE (ID_MDFE_CONTRATANTE, ID_MDFE, CNPJ_CONTRATANTE, NOME_CONTRATANTE) "
       "VALUES (90, 1, '22334455000186', 'COOPERATIVA AGRÍCOLA CAMPOS GERAIS')");
  Exec("INSERT INTO NORVA_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO) "
       "VALUES (90, 1, '05410000000190')");
  Edita(1, [&] {
    // The postal code is typed but never saved with the save button, to see whether it survives
    // the release.
    Passos("type F_MDFeDetalhe.edtCEPFinal 88301-000\n"
           "click F_MDFeDetalhe.b_Fechar\n");
    Check([&] {
      chave = Campo("CHAVE_ACESSO");
      legenda = ed()->b_Fechar->Caption();
      // Released means the boxes are off while the dataset is still in edit state, hence the
      // expected "off edit".
      estado = std::string(ed()->edtCEPFinal->Enabled() ? "on" : "off") + (F_MDFe->MainTable->State() == dsEdit ? " edit" : "");
    });
    Passos("click F_MDFeDetalhe.b_Fechar\n");
    Check([&] {
      // The open caption counts only if the first click really released. If it did not, the "?"
      // makes the check fail, because the button would show the open caption in any case.
      EXPECT_EQ(ed()->b_Fechar->Caption(), "Retornar Digitação" == legenda ? "Liberar Emissão" : "?");
      EXPECT_TRUE(ed()->edtCEPFinal->Enabled());
    });
  });
  EXPECT_EQ(legenda, "Retornar Digitação");
  EXPECT_EQ(estado, "off edit");
  // The release gives the manifest its access key, which has 44 characters.
  EXPECT_EQ(chave.size(), 44u);
  // "A" is the open state after the return, joined to the postal code. The code is stored even
  // though the editor was left by cancelling.
  EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO || CEP_FINAL FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "A88301-000");
}

// A contract number without its value must keep the editor open and bring up the page where the
// value is missing.
TEST_F(EditorTest, AContractPairLeftHalfStopsTheClose) {
  Edita(1, [&] {
    Check([&] {
      ed()->Q_Contratante->Append();
      ed()->Q_Contratante->FieldByName("NUMERO_CONTRATO")->SetAsString("CT-77");
    });
    Passos("close F_MDFeDetalhe\n");
    Check([&] {
      EXPECT_TRUE(ed()->Visible());
      EXPECT_EQ(ed()->pgcPrincipal->ActivePage(), ed()->tabTransporte);
      EXPECT_EQ(ed()->pgcTransporte->ActivePage(), ed()->tabContratante);
      EXPECT_TRUE(Shown("Atenção! É obrigatório o preenchimento do \"Valor Global Contrato\" quando \"Nº Contrato\" "
                        "for informado. Por favor Verificar! "));
      // Dropping the half-filled line lets the leaving step close the editor; with the line still
      // there the close would be refused again.
      ed()->Q_Contratante->Cancel();
    });
  });
  EXPECT_FALSE(ed()->Visible());
}

// Uses the box's buttons as well as typing, and checks the field behind the box each time, since
// that is what gets saved.
TEST_F(EditorTest, TheDateBoxesTakeDateAndTimeAndTheirTodayAndClearButtons) {
  Edita(1, [&] {
    Passos("type F_MDFeDetalhe.edtDataSaida 20/11/2026 14:35:10\n");
    Check([&] {
      EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", F_MDFe->MainTable->FieldByName("DATA_SAIDA")->AsDateTime()),
                "20/11/2026 14:35:10");
      ed()->edtDataSaida->ClearClick();
      EXPECT_TRUE(F_MDFe->MainTable->FieldByName("DATA_SAIDA")->IsNull());
      EXPECT_EQ(ed()->edtDataSaida->Text(), "");
      const TDateTime antes = Now();
      ed()->edtDataSaida->TodayClick();
      // A TDateTime counts days, so 1.0 / 86400 is one second. The allowance covers a field that
      // drops the fraction of the second.
      EXPECT_GE(F_MDFe->MainTable->FieldByName("DATA_SAIDA")->AsDateTime(), antes - 1.0 / 86400);
      EXPECT_EQ(ed()->edtDataSaida->ClassName(), "TcxDBDateEdit");
    });
    Passos("type F_MDFeDetalhe.edtDataSaida 31/02/2026\n");
    // The 31st of February is no date, so the focus may not leave the box.
    Check([&] { EXPECT_EQ(ed()->ActiveControl(), ed()->edtDataSaida); });
  });
  // A released manifest's boxes are off, and so are their buttons.
  Edita(2, [&] {
    Check([&] {
      const std::string antes = Campo("DATA_SAIDA");
      // The call reaches the button's code directly, so the code itself has to respect the
      // disabled box and leave the date alone.
      ed()->edtDataSaida->ClearClick();
      EXPECT_EQ(Campo("DATA_SAIDA"), antes);
    });
  });
}

TEST_F(EditorTest, AFailingReleaseProcedureIsToldAndTheManifestStaysOpen) {
  // These rows satisfy the closing checks, so that the failure comes from the database procedure
  // and not from a check made before it.
  Exec("INSERT INTO NORVA_FIS.MDFE_CONTRATANTE (ID_MDFE_CONTRATANTE, ID_MDFE, CNPJ_CONTRATANTE, NOME_CONTRATANTE) "
       "VALUES (90, 1, '22334455000186', 'COOPERATIVA AGRÍCOLA CAMPOS GERAIS')");
  Exec("INSERT INTO NORVA_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO) "
       "VALUES (90, 1, '05410000000190')");
  Edita(1, [&] {
    // A manifest without a number cannot get an access key.
    Check([&] { F_MDFe->MainTable->FieldByName("NUMERO_MDFE")->Clear(); });
    Passos("click F_MDFeDetalhe.b_Fechar\n");
    // After the error the caption must still offer the release, in step with the "A" read from the
    // table below.
    Check([&] { EXPECT_EQ(ed()->b_Fechar->Caption(), "Liberar Emissão"); });
  });
  EXPECT_TRUE(Shown("MESSAGE error"));
  EXPECT_TRUE(Shown("Problemas ao Fechar MDFe!"));
  EXPECT_TRUE(Shown("ORA-20003"));
  EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "A");
}

// Saves once without touching anything and once with another final state, because the codes must
// neither get lost nor go stale.
TEST_F(EditorTest, SavingKeepsTheSefazCodesOfTheStatesShown) {
  Edita(1, [&] { Passos("click F_MDFeDetalhe.B_Grava\n"); });
  EXPECT_EQ(Scalar("SELECT UF_CARREGAMENTO_INICIAL || UF_CARREGAMENTO_INICIAL_CODIGO || UF_DESCARREGAMENTO_FINAL || "
                   "UF_DESCARREGAMENTO_FINAL_COD FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"),
            "PR41SC42");
  Edita(1, [&] {
    // Choosing RS must replace the code as well: a 42 left over from SC would give "RS42".
    Passos("choose F_MDFeDetalhe.lcbUFFinal RS\n"
           "click F_MDFeDetalhe.B_Grava\n");
  });
  EXPECT_EQ(Scalar("SELECT UF_DESCARREGAMENTO_FINAL || UF_DESCARREGAMENTO_FINAL_COD FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"),
            "RS43");
}

// The search dialog opens without the word of another search, keeps its own word for the same
// search again, and lists codes of digits by their number.
// Without a series format a new manifest carries the series as the emitter's others show it.
TEST_F(EditorTest, ANewManifestsSeriesIsWrittenAsTheListedOnes) {
  std::string serie;
  Edita(0, [&] { Check([&] { serie = Campo("SERIE"); }); });
  EXPECT_EQ(serie, "1");
  // Makes sure the emitter's numbered manifests all write their series the same way; only then
  // does the MIN below stand for how the list shows it. The new manifest was not saved and does
  // not count.
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT SERIE) FROM NORVA_FIS.MDFE WHERE EMITENTE_ID_ENTIDADE = 101 AND NUMERO_MDFE IS NOT NULL"), "1");
  EXPECT_EQ(Scalar("SELECT MIN(SERIE) FROM NORVA_FIS.MDFE WHERE EMITENTE_ID_ENTIDADE = 101"), serie);
}

// Opens the shared search dialog from two different buttons and looks at the word it starts with
// and at the order of its rows.
TEST_F(EditorTest, TheSearchStartsWithoutAnotherSearchsWordAndCodesOfDigitsGoByTheirNumber) {
  Edita(0, [&] {
    Passos("click F_MDFeDetalhe.btnProdutoPredominante\n");
    Check([&] {
      TQuery* q = F_PesquisaGlobal5->Query;
      std::vector<long long> codigos;
      // The first column has to hold nothing but number codes here, since stoll throws on text
      // that does not start with a number.
      for (q->First(); !q->Eof(); q->Next()) codigos.push_back(std::stoll(q->Fields(0)->AsString()));
      // Guards the three elements read below; with fewer rows the lambda returns at this point.
      ASSERT_GE(codigos.size(), 3u);
      // Sorted as text, 1000 would come before 200; sorted by number it comes after.
      EXPECT_TRUE(std::is_sorted(codigos.begin(), codigos.end())) << codigos[0] << " " << codigos[1] << " " << codigos[2];
      EXPECT_EQ(codigos[0], 100);
      EXPECT_EQ(codigos[1], 200);
    });
    Passos("type F_PesquisaGlobal5.Word_Search SOJA\n"
           "click F_PesquisaGlobal5.B_Localiza\n"
           "click F_MDFeDetalhe.btnCEP_INICIAL\n");
    // The word SOJA belongs to the product search and must not turn up when the postal code search
    // opens.
    Check([&] { EXPECT_EQ(F_PesquisaGlobal5->Word_Search->Text(), ""); });
    Passos("type F_PesquisaGlobal5.Word_Search CURITIBA\n"
           "click F_PesquisaGlobal5.B_Cancela\n"
           "click F_MDFeDetalhe.btnCEP_INICIAL\n");
    // The same search keeps its word even though the dialog was cancelled in between.
    Check([&] { EXPECT_EQ(F_PesquisaGlobal5->Word_Search->Text(), "CURITIBA"); });
    // The dialog lies over the editor and is closed first, so that the leaving step can close the
    // editor.
    Passos("click F_PesquisaGlobal5.B_Cancela\n");
  });
}
