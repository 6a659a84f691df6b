// New manifests, the checks before a row is posted, closing and reopening, and the GTIN and
// company services the record editor calls.
#include <algorithm>

#include "db/DBDatabase.h"
#include "MDFeFixture.h"
#include "rtl/SysUtils.h"
#include "mdfe/U_MDFeDetalhe.h"

namespace {

// Fills what the checks before post ask for.
void Completa(TQuery* q) {
  // The query must already be inserting or editing, and nothing is posted here.
  // PRODUTO_PREDOMINANTE is left alone because the save finds the product from its code: 100
  // becomes sequence 1 and its description. The test of the checks also calls this to repair a
  // spoiled row, so a newly required value belongs here too.
  q->FieldByName("EMITENTE_ID_ENTIDADE")->SetAsInteger(101);
  q->FieldByName("CODIGO_PRODUTO")->SetAsString("100");
  q->FieldByName("ID_CLASSIFICACAO_FISCAL")->SetAsInteger(1);
  q->FieldByName("TIPO_CARGA")->SetAsInteger(5);
  q->FieldByName("CEP_INICIAL")->SetAsString("80010-000");
  q->FieldByName("CEP_FINAL")->SetAsString("88301-000");
}

}  // namespace

// Reads the defaults between Insert and the first value set by hand, then completes and saves the
// row and asks the database, not the dataset, what was stored.
TEST_F(MDFeTest, ANewManifestStartsWithTheDefaults) {
  AbreLista();
  TQuery* q = tela->MainTable;
  q->Insert();
  // Everything is compared as text, so numbers and codes fit one table. The number 11 comes after
  // the ten manifests the fixture holds, so rows added there could move it.
  const struct {
    const char* field;
    const char* value;
  } cases[] = {
      {"ID_MDFE", "11"},           {"CODIGO_EMPRESA", "1"},          {"ORIGEM", "M"},
      {"SITUACAO_FECHAMENTO", "A"}, {"SITUACAO_MDFE", "D"},           {"TIPO_EMITENTE", "1"},
      {"ESPECIE", "MDF"},          {"SITUACAO_DESCRICAO", "Aberto"}, {"SELECAO", "0"},
      {"MODALIDADE_TRANSPORTE", "1"}, {"FORMA_EMISSAO", "1"},        {"DESC_FORMA_EMISSAO", "Normal"},
      {"PROCESSO_EMISSAO", "0"},   {"PROCESSO_EMISSAO_VERSAO", "3.00"}, {"USUARIO_CRIACAO", "NORVA"},
      {"TOTAL_QUANTIDADE_CTE", "0"}, {"TOTAL_PESO_BRUTO_CARGA", "0"}, {"TOTAL_UNIDADE_MEDIDA_CARGA", "01"},
      {"TIPO_TRANSPORTADOR", "NS"}, {"TIPO_AMBIENTE", "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(q->FieldByName(c.field)->AsString(), c.value) << c.field;
  EXPECT_FALSE(q->FieldByName("DATA_EMISSAO")->IsNull());
  // The comparison is exact: both dates have to come from one reading of the clock, as two
  // readings could differ slightly.
  EXPECT_EQ(q->FieldByName("DATA_SAIDA")->AsDateTime(), q->FieldByName("DATA_EMISSAO")->AsDateTime());
  EXPECT_FALSE(q->FieldByName("DATA_CRIACAO")->IsNull());

  Completa(q);
  q->Post();
  // Post leaves the row among the dataset's cached updates; ApplyUpdates sends it to the database
  // and CommitUpdates then empties the cache. Without ApplyUpdates the SELECTs below would not
  // find row 11.
  q->ApplyUpdates();
  q->CommitUpdates();
  // The expected text is M, A and D, the defaults checked above, followed by 7891234500017, the
  // GTIN that BuscaGTINProduto gives for company 1 and product 100. The test never sets a GTIN, so
  // the save has to fill it.
  EXPECT_EQ(Scalar("SELECT ORIGEM || SITUACAO_FECHAMENTO || SITUACAO_MDFE || GTIN FROM NORVA_FIS.MDFE WHERE ID_MDFE = 11"),
            "MAD7891234500017");
  EXPECT_EQ(Scalar("SELECT SQ_PRODUTO_PREDOMINANTE || ' ' || PRODUTO_PREDOMINANTE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 11"),
            "1 SOJA EM GRÃOS A GRANEL");
  EXPECT_EQ(Scalar("SELECT USUARIO_CRIACAO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 11"), "NORVA");
}

TEST_F(MDFeTest, ACompanyWithoutTransmissionEnvironmentRefusesTheInsert) {
  AbreLista();
  // Index 1 is the second company on offer; at() throws if the fixture has fewer than two.
  Step("choose F_MDFe.dblEmpresa " + tela->dblEmpresa->UserChoices().at(1));
  // EAbort is the silent exception of the VCL, so the user learns the reason only from the
  // warning. The state is checked too, because a refused insert must not leave a half-begun row.
  EXPECT_THROW(tela->MainTable->Insert(), EAbort);
  EXPECT_EQ(tela->MainTable->State(), dsBrowse);
  EXPECT_TRUE(Shown("MESSAGE warning"));
  EXPECT_TRUE(Shown("Atenção! Não foi possível obter a Identificação Ambiente de Transmissão do MDFe! Verifique nos "
                    "parâmetros."));
}

TEST_F(MDFeTest, NewNeedsAnEmitter) {
  AbreLista();
  Step("type F_MDFe.edtEmitente 0");
  Step("click F_MDFe.B_Novo");
  EXPECT_TRUE(Shown("Atenção! Informe o Emitente!"));
  Step("click F_MDFe.B_Altera");
  // The first click accounts for one message. A total of two shows that B_Altera refuses as well,
  // though the text of its message is not compared.
  EXPECT_EQ(user->Messages().size(), 2u);
}

// Each case breaks one requirement and names the message it must bring. All are broken at the
// start and every round repairs one more, so a message out of turn means the order of the checks
// has changed.
TEST_F(MDFeTest, TheChecksBeforePostComeInOrderAndTheRowStaysUnposted) {
  AbreLista();
  TQuery* q = tela->MainTable;
  const struct {
    std::function<void(TQuery*)> spoil;
    const char* message;
  } cases[] = {
      {[](TQuery* t) { t->FieldByName("EMITENTE_ID_ENTIDADE")->SetAsInteger(203); },
       "Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
      {[](TQuery* t) { t->FieldByName("CODIGO_PRODUTO")->SetAsString("999"); },
       "ATENÇÃO! Produto Predominante não localizado, por favor verifique!"},
      {[](TQuery* t) {
         // Both fields are cleared because a typed product name satisfies this check even without
         // a code.
         t->FieldByName("CODIGO_PRODUTO")->Clear();
         t->FieldByName("PRODUTO_PREDOMINANTE")->Clear();
       },
       "ATENÇÃO! É necessário informar o Produto Predominante, por favor verifique."},
      {[](TQuery* t) { t->FieldByName("ID_CLASSIFICACAO_FISCAL")->SetAsInteger(0); },
       "Atenção! É Necessário Informar a Classificação Fiscal. Por favor Verifique! "},
      {[](TQuery* t) { t->FieldByName("TIPO_CARGA")->Clear(); },
       "Atenção! É Necessário Informar o Tipo Carga. Por favor Verifique! "},
      {[](TQuery* t) { t->FieldByName("CEP_INICIAL")->SetAsString("-"); },
       "Atenção! É Necessário Informar o CEP Inicial. Por favor Verifique! "},
      {[](TQuery* t) { t->FieldByName("CEP_FINAL")->Clear(); },
       "Atenção! É Necessário Informar o CEP Final. Por favor Verifique! "},
  };
  // Every check fails at once; each fix uncovers the next message.
  ASSERT_TRUE(q->Locate("ID_MDFE", 1));
  q->Edit();
  // The earlier check's spoiling is applied last, so that it wins where two touch one field.
  auto estraga = [&](size_t from) {
    // Counts down from the last case to from. On the first call case 2 clears the product code
    // before case 1 writes 999, so the post meets the unknown code. With from at 7, the number of
    // cases, nothing is spoiled.
    for (size_t j = std::size(cases); j-- > from;) cases[j].spoil(q);
  };
  estraga(0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // One attempt may add just one message: the check that fails has to stop the post before the
    // next one speaks.
    const size_t before = user->Messages().size();
    EXPECT_THROW(q->Post(), EAbort);
    ASSERT_EQ(user->Messages().size(), before + 1);
    EXPECT_NE(user->Messages().back().find(cases[i].message), std::string::npos) << user->Messages().back();
    // Since the refused row stays in edit, the next round can change it without calling Edit
    // again.
    EXPECT_EQ(q->State(), dsEdit);
    // Everything is repaired and the later cases are spoiled afresh. After round 0 the emitter is
    // valid again while cases 1 to 6 stay broken, so the unknown product is reported next. After
    // round 6 the row is left complete, ready for the final post.
    Completa(q);
    estraga(i + 1);
  }
  q->Post();
  EXPECT_EQ(q->State(), dsBrowse);
}

TEST_F(MDFeTest, AFreeTextProductNeedsNoCodeAndAReleasedManifestNoChecks) {
  AbreLista();
  TQuery* q = tela->MainTable;
  ASSERT_TRUE(q->Locate("ID_MDFE", 1));
  q->Edit();
  q->FieldByName("CODIGO_PRODUTO")->Clear();
  q->FieldByName("PRODUTO_PREDOMINANTE")->SetAsString("CARGA DIVERSA");
  q->Post();
  // With no code there is no registered product to point to, so the sequence has to end up null.
  EXPECT_TRUE(q->FieldByName("SQ_PRODUTO_PREDOMINANTE")->IsNull());

  ASSERT_TRUE(q->Locate("ID_MDFE", 2));  // released
  q->Edit();
  // These two gaps refuse an open manifest in the test above; here the row must post in spite of
  // them.
  q->FieldByName("ID_CLASSIFICACAO_FISCAL")->Clear();
  q->FieldByName("CEP_FINAL")->Clear();
  q->Post();
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MDFeTest, ClosingRequiresAContractingPartyOrTollVoucherOrCIOTThenAnEndorsement) {
  AbreLista();
  ASSERT_TRUE(tela->MainTable->Locate("ID_MDFE", 1));
  // The first argument is the action, F to close and R to reopen, and the second the manifest's
  // number. The endorsement is missing as well at this point, but the contracting party is asked
  // for first.
  EXPECT_THROW(tela->fecharReabrirMDFe("F", 1), EAbort);
  EXPECT_TRUE(Shown("Atenção! É obrigatório informar o contratante caso os campos relativos a CIOT e CNPJ responsável "
                    "e o vale pedágio não forem informados!"));
  EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "A");

  // A toll voucher without payer does not count; one with a payer does.
  Exec("INSERT INTO NORVA_FIS.MDFE_VALE_PEDAGIO (ID_MDFE_VALE_PEDAGIO, ID_MDFE, VALE_PEDAGIO_NUM_COMPROVANTE) VALUES (2, 1, '1')");
  EXPECT_THROW(tela->fecharReabrirMDFe("F", 1), EAbort);
  Exec("UPDATE NORVA_FIS.MDFE_VALE_PEDAGIO SET VALE_PEDAGIO_RESPONSAVEL_CNPJ = '22334455000186' WHERE ID_MDFE_VALE_PEDAGIO = 2");
  // Still refused, but for another reason: the payer has satisfied the first check, and the
  // closing now stops at the insurance.
  EXPECT_THROW(tela->fecharReabrirMDFe("F", 1), EAbort);
  EXPECT_TRUE(Shown("Atenção! É obrigatório informar a averbação do seguro quando o emitente se trata de um prestador de "
                    "serviços!"));

  // The endorsement refers to insurance 1, not to the manifest itself, and is the last thing the
  // closing was waiting for.
  Exec("INSERT INTO NORVA_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO) VALUES (20, 1, '9')");
  tela->fecharReabrirMDFe("F", 1);
  EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "F");
  EXPECT_EQ(Scalar("SELECT LENGTH(CHAVE_ACESSO) FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "44");

  // The row still reads 'A': closing again does nothing more; reopening needs the row to read 'F'.
  tela->fecharReabrirMDFe("R", 1);
  EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "F");
  // The database says F while the dataset still holds the old A. The search reads the rows again,
  // and Locate returns to manifest 1 so that the reopening sees its new state.
  Step("click F_MDFe.B_Localiza");
  ASSERT_TRUE(tela->MainTable->Locate("ID_MDFE", 1));
  tela->fecharReabrirMDFe("R", 1);
  EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "A");
}

TEST_F(MDFeTest, AnOwnCargoEmitterNeedsNoEndorsementAndAServerRefusalIsWrapped) {
  AbreLista();
  Exec("INSERT INTO NORVA_FIS.MDFE_CONTRATANTE (ID_MDFE_CONTRATANTE, ID_MDFE, CNPJ_CONTRATANTE) VALUES (20, 1, '1')");
  ASSERT_TRUE(tela->MainTable->Locate("ID_MDFE", 1));
  tela->MainTable->Edit();
  // Type 2 frees the manifest from the endorsement that the test above had to supply.
  tela->MainTable->FieldByName("TIPO_EMITENTE")->SetAsInteger(2);
  tela->MainTable->Post();
  // Written straight to the database, so the dataset does not see the change: the screen's checks
  // pass and the refusal comes from the server.
  Exec("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'P' WHERE ID_MDFE = 1");
  // EAbort derives from Exception and must be caught first. It would mean that a check stopped the
  // closing quietly, whereas the server's refusal has to arrive as an ordinary exception.
  try {
    tela->fecharReabrirMDFe("F", 1);
    FAIL() << "closed";
  } catch (const EAbort&) {
    FAIL() << "a check refused";
  } catch (const Exception& e) {
    // With position 0, rfind can match only at the very start, so this tests a prefix and leaves
    // open what the server writes after ORA-20002.
    EXPECT_EQ(e.Message().rfind("Problemas ao Fechar MDFe!\rORA-20002", 0), 0u) << e.Message();
  }
}

TEST_F(MDFeTest, GTINComesFromTheMaterialThenTheRegisteredRangesThenTheEAN) {
  AbreLista();
  EXPECT_EQ(tela->BuscaGTINProduto(1, 100), "7891234500017");
  EXPECT_EQ(tela->BuscaGTINProduto(1, 200), "7891234500024");
  // EANs are looked up per company: product 200 has one for company 1 and none for company 2.
  // Product 300 does not exist yet and also gives an empty text.
  EXPECT_EQ(tela->BuscaGTINProduto(2, 200), "");
  EXPECT_EQ(tela->BuscaGTINProduto(1, 300), "");
  // A product of the company's own making takes only EANs inside a registered range.
  Exec("INSERT INTO NORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, NATUREZA) VALUES (3, '300', 'RAÇÃO', 'P')");
  Exec("INSERT INTO NORVA_VEN.PRODUTO_EAN (CODIGO_EMPRESA, CODIGO_PRODUTO, CODIGO_EAN) VALUES (1, '300', '7890000000999')");
  EXPECT_EQ(tela->BuscaGTINProduto(1, 300), "");
  // The EAN 7890000000999 begins with the contract 7890000 and ends in 999, inside the range 900
  // to 999, so the call that has just returned nothing now returns it.
  Exec("INSERT INTO NORVA_MAT.EAN_HOMOLOGADO (CONTRATO, FAIXA_PRODUTO_INICIAL, FAIXA_PRODUTO_FINAL, PADRAO) "
       "VALUES ('7890000', 900, 999, 13)");
  EXPECT_EQ(tela->BuscaGTINProduto(1, 300), "7890000000999");
}

// The product code is text and the bound code a number: zeros in front still match, and a
// code that is no number matches nothing.
TEST_F(MDFeTest, GTINOfTheMaterialMatchesTheProductCodeAsANumber) {
  Exec("INSERT INTO NORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, TIPO_MATERIAL, CODIGO_BARRA) "
       "VALUES (503, 'FARELO DE SOJA', 'M', '7891234500031')");
  Exec("INSERT INTO NORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, NATUREZA, CODIGO_MATERIAL) "
       "VALUES (4, '0400', 'FARELO DE SOJA', 'M', 503)");
  // This row is present during all the lookups below, so a conversion to number that failed on its
  // code would spoil those of 400 and 100 too.
  Exec("INSERT INTO NORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, NATUREZA, CODIGO_MATERIAL) "
       "VALUES (5, 'FS-500', 'FARELO A GRANEL', 'M', 503)");
  AbreLista();
  // 400 finds 0400 by value. 500 does not find FS-500 although the digits are there, and 40 is not
  // satisfied by a part of 0400.
  const struct {
    int produto;
    const char* gtin;
  } cases[] = {{400, "7891234500031"}, {100, "7891234500017"}, {500, ""}, {40, ""}};
  for (const auto& c : cases) EXPECT_EQ(tela->BuscaGTINProduto(1, c.produto), c.gtin) << c.produto;
}

TEST_F(MDFeTest, EmitterOfAnotherCompanyIsRefusedOnlyWhileInserting) {
  AbreLista();
  TQuery* q = tela->MainTable;
  q->Insert();
  q->FieldByName("EMITENTE_CNPJ")->SetAsString("77.888.999/0001-81");
  EXPECT_FALSE(tela->validaEmpresaEmitente());
  EXPECT_TRUE(Shown("Operação não permitida! Empresa relacionada ao Emitente diferente da empresa selecionada!"));
  q->FieldByName("EMITENTE_CNPJ")->SetAsString("44.555.666/0001-81");
  EXPECT_TRUE(tela->validaEmpresaEmitente());
  q->FieldByName("EMITENTE_CNPJ")->SetAsString("00.000.000/0000-00");
  EXPECT_TRUE(tela->validaEmpresaEmitente());
  // The insert is dropped before moving, because leaving a row under insertion would try to post
  // it.
  q->Cancel();
  ASSERT_TRUE(q->Locate("ID_MDFE", 1));
  EXPECT_TRUE(tela->validaEmpresaEmitente());
}

TEST_F(MDFeTest, LookupHelpersFillTheFieldOfADataAwareLabel) {
  AbreLista();
  auto* rotulo = new TDBText(tela);
  rotulo->SetDataSource(tela->DS_MainTable);
  rotulo->SetDataField("DESC_CATEGORIA_PEDIDO");
  TQuery* q = tela->MainTable;
  ASSERT_TRUE(q->Locate("ID_MDFE", 1));
  q->Edit();
  const std::string consulta =
      "SELECT DESCRICAO FROM NORVA_VEN.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CHAVE";
  // An empty vSQL makes the helper look up DESCRICAO in the table it is given; otherwise it runs
  // the statement passed in. An unknown, null or empty key must blank the field either way.
  const struct {
    Variant valor;
    std::string vSQL;
    std::string esperado;
  } cases[] = {
      {10, "", "MANIFESTO DE CARGA"},
      {99, "", ""},
      {10, consulta, "MANIFESTO DE CARGA"},
      {99, consulta, ""},
      {Null(), "", ""},
      {"", consulta, ""},
  };
  for (const auto& c : cases) {
    // A value is planted first, so that an empty result proves the helper wrote the field and did
    // not just leave it.
    q->FieldByName("DESC_CATEGORIA_PEDIDO")->SetAsString("antes");
    // The key's name is a column when the helper works from the table, but the parameter :CHAVE
    // when it runs the given statement.
    const std::string chave = c.vSQL.empty() ? "SEQUENCIAL_CATEGORIA_PEDIDO" : "CHAVE";
    tela->DBEditOnExit("NORVA_VEN.CATEGORIA_PEDIDO", "DESCRICAO", chave, "", c.valor, rotulo, c.vSQL);
    EXPECT_EQ(q->FieldByName("DESC_CATEGORIA_PEDIDO")->AsString(), c.esperado) << c.vSQL << VarToStr(c.valor);
  }
  q->Cancel();
}

TEST_F(MDFeTest, SearchIntoADataAwareEditWritesTheChosenValueAndRunsItsExit) {
  AbreLista();
  auto* caixa = new TDBEdit(tela);
  caixa->SetParent(tela->pnlPesquisa);
  caixa->SetDataSource(tela->DS_MainTable);
  caixa->SetDataField("SEQUENCIAL_CATEGORIA_PEDIDO");
  int saidas = 0;
  caixa->OnExit = [&saidas](TObject*) { ++saidas; };
  ASSERT_TRUE(tela->MainTable->Locate("ID_MDFE", 1));
  tela->MainTable->Edit();
  // Emptied first, so that the 10 expected below can come only from the search.
  tela->MainTable->FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->Clear();
  // Queued beforehand because btnPesquisa returns only after its search window has closed.
  user->QueueScript(
      "type F_PesquisaGlobal5.Word_Search manifesto\n"
      "click F_PesquisaGlobal5.B_Localiza\n");
  tela->btnPesquisa("SELECT SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", DESCRICAO \"Descrição\" FROM NORVA_VEN.CATEGORIA_PEDIDO",
                    caixa, true);
  EXPECT_EQ(tela->MainTable->FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->AsInteger(), 10);
  // Nothing in the test leaves the box, so the single exit has to be run by btnPesquisa itself.
  EXPECT_EQ(saidas, 1);
  tela->MainTable->Cancel();
}

TEST_F(MDFeTest, NewOpensTheEditorOnANewRowAndSearchesAfterwards) {
  AbreLista();
  // The answer and the script wait in line before the click, since B_Novo does not return while
  // the editor is open. Closing the new row brings up the save question, and No discards it.
  user->QueueAnswer(mrNo);
  user->QueueScript("close F_MDFeDetalhe\n");
  user->Step("click F_MDFe.B_Novo");
  EXPECT_TRUE(Shown("Dados alterados. Deseja gravar o registro?"));
  EXPECT_EQ(tela->MainTable->State(), dsBrowse);
  EXPECT_EQ(Listados(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE"), "10");
}

TEST_F(MDFeTest, WhileTheEditorShowsThePostTakesItsStatesAndFocusesItsProductBox) {
  AbreLista();
  std::string ufs;
  bool produtoFocado = false;
  user->QueueScript(
      "choose F_MDFeDetalhe.lcbUFInicial SC\n"
      "choose F_MDFeDetalhe.lcbUFFinal RS\n"
      "type F_MDFeDetalhe.edtProdutoPredominante 999\n"
      "click F_MDFeDetalhe.B_Grava\n");
  // Runs between the two scripts, just after the refused save and with the editor still open.
  // Later the row is discarded and its states could no longer be read.
  user->QueueAction(
      [&] {
        ufs = tela->MainTable->FieldByName("UF_CARREGAMENTO_INICIAL_CODIGO")->AsString() + " " +
              tela->MainTable->FieldByName("UF_DESCARREGAMENTO_FINAL_COD")->AsString();
        produtoFocado = F_MDFeDetalhe->ActiveControl() == F_MDFeDetalhe->edtProdutoPredominante;
      },
      "note the states and the focus");
  user->QueueScript(
      "type F_MDFeDetalhe.edtProdutoPredominante 100\n"
      "click F_MDFeDetalhe.B_Grava\n"
      "answer No\n"
      "close F_MDFeDetalhe\n");
  user->Step("click F_MDFe.B_Novo");
  // 42 and 43 are the official codes of SC and RS: the post stores the codes, not the letters
  // chosen.
  EXPECT_EQ(ufs, "42 43");
  EXPECT_TRUE(produtoFocado);
  // The editor's product exit warns of an unknown product, on leaving the box and again when the
  // save runs the exit; the save's own check then stops quietly on the focused box.
  const std::vector<std::string> mensagens = Messages();
  EXPECT_EQ(std::count_if(mensagens.begin(), mensagens.end(),
                          [](const std::string& m) {
                            return m.find("ATENÇÃO! Produto não localizado, por favor verifique!") != std::string::npos;
                          }),
            2);
  EXPECT_FALSE(Shown("ATENÇÃO! Produto Predominante não localizado, por favor verifique!"));
  // A found product brings its classification; the save stops at the next missing value.
  EXPECT_TRUE(Shown("Atenção! É Necessário Informar o Tipo Carga. Por favor Verifique! "));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE"), "10");
}
