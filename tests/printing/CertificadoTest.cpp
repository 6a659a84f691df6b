// The certificate dialog over the real schema: RemoveChar, the consignee decision, the closing
// blocks of every layout in both column sets (the page read back as its grid of characters), the
// edible-products check by the invoice's key, and the message of an invoice without products.
#include <ctime>
#include <functional>

#include "printing/C_VariantesCertificado.h"
#include "db/Field.h"
#include "Formularios.h"
#include "Impressao.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

namespace {

using Form = TF_Rel_Nota_Avulsa_Certificado_Inspecao;

// Rows and a filled dialog for the tests below. The three invoices differ just where a test needs
// it: 1 and 2 in company and product under one number, 3 in its situation. They share one client,
// ACOUGUE CENTRAL in MARINGA - PR, so that name and city are the consignee and destination the
// tests expect.
class Certificado : public Impressao {
 protected:
  void SetUp() override {
    // The base comes first: the inserts need the session of the environment it sets up, and its
    // folders must be in place before a dialog prints.
    Impressao::SetUp();
    // Neither layout names nor a calculation method are given here. Tests set them later by an
    // UPDATE without WHERE, so a second row would change along with this one. The gama case
    // expects the two texts joined as FIRMA X INSP Y; the other cases that check this cell expect
    // FIRMA X alone.
    Executa(
        "INSERT INTO NORVA.CONFIG_NORVA (NOME_FIRMA_CERTIFICADO, TEXTO_INSPECAO_CERTIFICADO) VALUES ('FIRMA X', 'INSP "
        "Y')");
    // Both companies carry the same texts, so a printed page cannot show which one was read; the
    // invoice's key and product have to tell.
    for (int e : {1, 2})
      Executa(
          "INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CIDADE, UF, SIF, ESTABELECIMENTO_ORIGEM) "
          "VALUES (" +
          std::to_string(e) + ", 'FRIGORIFICO TESTE LTDA', 'LONDRINA', 'PR', '77', 'ABATEDOURO NORTE')");
    Executa(
        "INSERT INTO NORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, NUMERO, CIDADE, UF) "
        "VALUES (1, 'ACOUGUE CENTRAL', 'RUA A', '1', 'MARINGA', 'PR')");
    // CARNE is edible and SEBO is not. Invoices 1 and 3 get the first, invoice 2 the second; the
    // edible check and the choice between iota's two pages rest on this difference.
    Executa(
        "INSERT INTO NORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, EMBALAGEM, COMESTIVEL) "
        "VALUES (1, 'P1', 'CARNE', 'CAIXA', 1)");
    Executa(
        "INSERT INTO NORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, EMBALAGEM, COMESTIVEL) "
        "VALUES (2, 'P2', 'SEBO', 'TAMBOR', 0)");
    // Invoices 1 (company 1) and 2 (company 2) share the number 500; 3 is cancelled.
    Nota(1, 1, 500, "I", 1);
    Nota(2, 2, 500, "I", 2);
    Nota(3, 1, 501, "C", 1);
  }
  // `seq` is the key of the invoice and of its item as well, so it must be new on each call and an
  // invoice has exactly one item. The fixed issue date is what the gama case expects, 03,
  // Fevereiro and 2026, where the other layouts expect today's date.
  void Nota(int seq, int empresa, int numero, const std::string& situacao, int produto) {
    const std::string s = std::to_string(seq);
    Executa(
        "INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE, "
        "SITUACAO, DATA_EMISSAO) VALUES (" +
        s + ", " + std::to_string(numero) + ", " + std::to_string(empresa) + ", 1, '" + situacao +
        "', TO_DATE('03/02/2026', 'DD/MM/YYYY'))");
    Executa(
        "INSERT INTO NORVA_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, DESCRICAO, "
        "SEQUENCIAL_PRODUTO, UNIDADE, QUANTIDADE, PESO) VALUES (" +
        s + ", " + s + ", 'ITEM', " + std::to_string(produto) + ", 'CX', 1, 1)");
  }
  // The dialog on invoice `seq`, its report query open, the values of the closing block entered.
  Form* Dialogo(int seq) {
    // The caller ends the dialog with Free().
    auto* f = TCustomForm::Create<Form>(Application);
    f->SequencialNotaSaida = seq;
    // The parameter has to be set before Open, since it selects the rows the report runs on.
    f->Q_Relatorio->ParamByName("NOTA_SAIDA")->SetValue(Variant(static_cast<double>(seq)));
    f->Q_Relatorio->Open();
    f->edSerie->SetText("7");
    f->edGrau1->SetText("2");
    f->edVias->SetValue(3);
    f->AdrockDateTimeEdit3->SetText("08:15:00");
    f->edNumeroLacre->SetText("L-9");
    f->edMeioTransporte->SetText("BAU");
    f->EdtSif->SetText("77");
    // More decimals than the page shows: 1234.5678 is expected as 1.234,568, rounded to three
    // places, and 66 as 66,00. In the same way the 3 copies come out as 03 and the grade 2 as 2
    // GRAUS.
    f->Total_Peso = 1234.5678;
    f->Total_Quantidade = 66;
    // Starts equal to the client's name, so a dialog left as it is has a matching consignee; the
    // decision test overwrites it.
    f->Consignatario_Ini = "ACOUGUE CENTRAL";
    return f;
  }
  std::string Dia() const { return hoje.dia; }
  std::string Mes() const { return hoje.mes; }
  std::string Ano() const { return hoje.ano; }
  // Read once, as the fixture is built, so the cases of one test compare with the same day.
  Hoje hoje;
};

// The number of characters scanned comes from the trimmed text, but the scan runs over the
// untrimmed one from its start. In "ABC\r\n" the trimmed length is 3 and the breaks stand at
// indexes 3 and 4, out of reach; in "A\r\nB" it is 4 and both are replaced. The result keeps the
// length of the input, because a break becomes a blank and is not removed.
TEST_F(Certificado, RemoveCharBlanksTheLineBreaksWithinTheTrimmedLength) {
  const std::pair<std::string, std::string> casos[] = {
      {"ABC\r\n", "ABC\r\n"},       // a break at the end stays
      {"A\r\nB", "A  B"},           // inside, each character becomes a blank
      {"  A\nB  ", "  A\nB  "},     // leading blanks move the break past the first n = 3 characters
      {"\nAB", " AB"},              // only the first n characters: n is the trimmed length, 2
      {"A\nB\n\n\n", "A B\n\n\n"},  // after n the text is left as it is
      {"", ""},
  };
  for (const auto& [entrada, saida] : casos) EXPECT_EQ(Form::RemoveChar(entrada), saida) << entrada;
}

// The client row gives the final values, and the dialog's initial values are compared with them.
// DIVERSOS needs both to differ; one match is enough to keep the real names.
TEST_F(Certificado, DiversosOnlyWhenConsigneeAndDestinationBothDifferAndDecidedOnce) {
  struct Caso {
    std::string consignatario, destino;
    bool diversos;
  };
  // The four combinations of same and different against ACOUGUE CENTRAL and MARINGA - PR; only the
  // first differs in both.
  const Caso casos[] = {{"OUTRO CLIENTE", "CURITIBA - PR", true},
                        {"OUTRO CLIENTE", "MARINGA - PR", false},
                        {"ACOUGUE CENTRAL", "CURITIBA - PR", false},
                        {"ACOUGUE CENTRAL", "MARINGA - PR", false}};
  for (const Caso& c : casos) {
    // A new dialog for each case, because the decision is kept by the form and a used one would
    // answer with the previous case.
    Form* f = Dialogo(1);
    f->Consignatario_Ini = c.consignatario;
    f->Destino_Ini = c.destino;
    f->VerificaDiversos();
    EXPECT_EQ(f->ImprimeDiversos, c.diversos) << c.consignatario << " / " << c.destino;
    // The final values are the invoice's client whatever was typed, also when DIVERSOS will be
    // printed in their place.
    EXPECT_EQ(f->Consignatario_Fim, "ACOUGUE CENTRAL");
    EXPECT_EQ(f->Destino_Fim, "MARINGA - PR");
    // a later call with other values changes nothing
    f->Consignatario_Ini = c.diversos ? "ACOUGUE CENTRAL" : "OUTRO";
    f->Destino_Ini = c.diversos ? "MARINGA - PR" : "OUTRA";
    // The values just set would reverse the answer if it were worked out again: the DIVERSOS case
    // now matches in both, the other three now differ in both. An unchanged flag therefore proves
    // that the first call decided.
    f->VerificaDiversos();
    EXPECT_EQ(f->ImprimeDiversos, c.diversos);
    f->Free();
  }
}

// Calls each closing block directly on an open page and compares single cells of the text grid,
// without the rest of the report. A case names only the cells that matter to it, so text printed
// elsewhere goes unnoticed.
TEST_F(Certificado, ClosingBlocksOfEveryLayoutInBothColumnSets) {
  // The leading blanks belong to the expected text: numbers are right-aligned in a fixed width, so
  // a field that shifts or changes width fails even when its digits are right.
  const std::string peso = "      1.234,568", qtde = "     66,00", graus = "2 GRAUS";
  const std::string ponto = "LONDRINA - PR", firma = "FRIGORIFICO TESTE LTDA", origem = "ABATEDOURO NORTE- S.I.F 77";
  // Right-aligned like the numbers, with the comma that leads on to the day; the cell's column is
  // where the blanks begin, not the name.
  const std::string cidade = "                LONDRINA,";
  // `totais` points to the member function that prints the block, so one loop can run the
  // different layouts; `nome` appears only in failure messages.
  struct Caso {
    const char* nome;
    void (Form::*totais)();
    bool metodoC, diversos;
    std::vector<Celula> celulas;
  };
  // METODO_C selects the second column set: in the generic block the number 500 moves from column
  // 32 to 24 and the weight from 76 to 66. Alfa omega under METODO_C prints a two-digit year, 26
  // for 2026, and the blank expected after it shows that no further digits follow. Gama keeps the
  // quantity at column 89 in both sets. The DIVERSOS cases check the cells of consignee and
  // destination, where the word replaces the names.
  const std::vector<Caso> casos = {
      {"generic",
       &Form::ImprimeTotaisCertificadoSanitario,
       false,
       false,
       {{23, 32, "500"},
        {23, 60, "7"},
        {23, 76, peso},
        {23, 97, qtde},
        {23, 113, graus},
        {26, 95, "ACOUGUE CENTRAL"},
        {27, 33, "FIRMA X"},
        {29, 35, "BAU"},
        {29, 96, "MARINGA - PR"},
        {30, 47, "08:15:00"},
        {30, 100, "L-9"},
        {31, 87, "03"},
        {34, 94, Dia()},
        {34, 106, Mes()},
        {34, 135, Ano()}}},
      {"generic METODO_C",
       &Form::ImprimeTotaisCertificadoSanitario,
       true,
       false,
       {{23, 24, "500"},
        {23, 44, "7"},
        {23, 66, peso},
        {23, 87, qtde},
        {23, 103, graus},
        {26, 31, ponto},
        {26, 95, firma},
        {28, 97, firma},
        {27, 25, "FIRMA X"},
        {27, 99, "ACOUGUE CENTRAL"},
        {29, 28, "BAU"},
        {29, 92, "MARINGA - PR"},
        {30, 38, "08:15:00"},
        {30, 89, "L-9"},
        {31, 79, "03"},
        {34, 87, Dia()},
        {34, 97, Mes()},
        {34, 122, Ano()}}},
      {"generic DIVERSOS",
       &Form::ImprimeTotaisCertificadoSanitario,
       false,
       true,
       {{27, 103, "DIVERSOS"}, {29, 96, "DIVERSOS"}}},
      {"beta",
       &Form::ImprimeTotaisCertificadoSanitarioBeta,
       false,
       false,
       {{38, 25, "500"},
        {38, 83, "7"},
        {38, 135, graus},
        {41, 34, ponto},
        {41, 101, firma},
        {42, 103, "ACOUGUE CENTRAL"},
        {43, 41, origem},
        {43, 100, firma},
        {44, 33, "BAU"},
        {44, 98, "MARINGA - PR"},
        {45, 48, "08:15:00"},
        {46, 30, "L-9"},
        {47, 99, "03"},
        {51, 68, cidade},
        {51, 114, Dia()},
        {51, 125, Mes()},
        {51, 151, Ano()}}},
      {"guide beta DIVERSOS",
       &Form::ImprimeTotaisGuiaTransitoBeta,
       true,
       true,
       {{38, 25, "500"}, {42, 103, "DIVERSOS"}, {44, 98, "DIVERSOS"}}},
      {"alfa",
       &Form::ImprimeTotaisGuiaTransitoAlfa,
       false,
       false,
       {{23, 32, "500"},
        {23, 60, "7"},
        {23, 76, peso},
        {23, 97, qtde},
        {23, 113, graus},
        {27, 33, "FIRMA X"},
        {27, 103, "ACOUGUE CENTRAL"},
        {28, 35, "BAU"},
        {29, 96, "MARINGA - PR"},
        {30, 47, "08:15:00"},
        {30, 100, "L-9"},
        {31, 87, "03"},
        {34, 94, Dia()},
        {34, 106, Mes()},
        {34, 135, Ano()}}},
      {"alfa METODO_C",
       &Form::ImprimeTotaisGuiaTransitoAlfa,
       true,
       false,
       {{23, 25, "500"},
        {23, 55, "7"},
        {23, 71, peso},
        {23, 92, qtde},
        {23, 107, graus},
        {24, 31, ponto},
        {24, 95, firma},
        {26, 97, firma},
        {26, 41, origem},
        {25, 28, "FIRMA X"},
        {25, 98, "ACOUGUE CENTRAL"},
        {27, 30, "BAU"},
        {27, 92, "MARINGA - PR"},
        {28, 40, "08:15:00"},
        {28, 96, "L-9"},
        {29, 80, "03"},
        {32, 25, cidade},
        {32, 77, Dia()},
        {32, 95, Mes()},
        {32, 126, Ano()}}},
      {"alfa DIVERSOS",
       &Form::ImprimeTotaisGuiaTransitoAlfa,
       false,
       true,
       {{27, 103, "DIVERSOS"}, {27, 92, "DIVERSOS"}}},
      {"alfa omega",
       &Form::ImprimeTotaisGuiaTransitoAlfaOmega,
       false,
       false,
       {{24, 25, "500"},
        {24, 55, "7"},
        {24, 71, peso},
        {24, 92, qtde},
        {24, 107, graus},
        {27, 26, "FIRMA X"},
        {27, 87, "ACOUGUE CENTRAL"},
        {29, 26, "BAU"},
        {29, 87, "MARINGA - PR"},
        {30, 50, "08:15:00"},
        {30, 87, "L-9"},
        {31, 60, "03"},
        {34, 75, Dia()},
        {34, 95, Mes()},
        {34, 120, Ano()}}},
      {"alfa omega METODO_C",
       &Form::ImprimeTotaisGuiaTransitoAlfaOmega,
       true,
       false,
       {{26, 26, ponto},
        {26, 87, firma},
        {28, 87, firma},
        {28, 27, origem},
        {30, 30, "08:15:00"},
        {31, 56, "03"},
        {34, 23, cidade},
        {34, 70, Dia()},
        {34, 93, Mes()},
        {34, 117, Ano().substr(2) + " "}}},
      {"alfa omega DIVERSOS",
       &Form::ImprimeTotaisGuiaTransitoAlfaOmega,
       false,
       true,
       {{27, 90, "DIVERSOS"}, {29, 87, "DIVERSOS"}}},
      {"gama",
       &Form::ImprimeTotaisGuiaTransitoGama,
       false,
       false,
       {{24, 25, "500"},
        {24, 55, "7"},
        {24, 71, peso},
        {24, 89, qtde},
        {24, 107, graus},
        {27, 28, ponto},
        {27, 88, firma},
        {29, 90, firma},
        {29, 36, origem},
        {28, 26, "FIRMA X INSP Y"},
        {28, 90, "ACOUGUE CENTRAL"},
        {30, 27, "BAU"},
        {30, 87, "MARINGA - PR"},
        {31, 38, "08:15:00"},
        {31, 89, "L-9"},
        {32, 78, "03"},
        {35, 28, cidade},
        {35, 73, "03"},
        {35, 96, "Fevereiro"},
        {35, 121, "2026"}}},
      {"gama METODO_C DIVERSOS",
       &Form::ImprimeTotaisGuiaTransitoGama,
       true,
       true,
       {{24, 89, qtde}, {28, 90, "DIVERSOS"}, {30, 87, "DIVERSOS"}}},
  };
  for (const Caso& c : casos) {
    // Written for each case, NULL included, so that METODO_C from one case does not reach the
    // next, and before the dialog is created, so the form finds it whenever it reads the
    // configuration.
    Executa(std::string("UPDATE NORVA.CONFIG_NORVA SET CALCULO_FATURAMENTO = ") + (c.metodoC ? "'METODO_C'" : "NULL"));
    Form* f = Dialogo(1);
    // Set by hand without calling VerificaDiversos: the typed values would decide against DIVERSOS
    // here, and this test is about where the word is printed, not about when.
    f->ImprimeDiversos = c.diversos;
    f->RDprint1->TamanhoQteLinhas = 64;
    f->RDprint1->TamanhoQteColunas = 160;
    f->RDprint1->Abrir();
    (f->*c.totais)();
    // The first page as rows counted from 0, while the cells count lines and columns from 1. The
    // cell {23, 32, "500"} is read as grade[22].substr(31, 3).
    const std::vector<std::string> grade = f->RDprint1->Grade(1);
    for (const Celula& e : c.celulas)
      EXPECT_EQ(grade[static_cast<size_t>(e.linha - 1)].substr(static_cast<size_t>(e.coluna - 1), e.texto.size()),
                e.texto)
          << c.nome << ", line " << e.linha << ": [" << grade[static_cast<size_t>(e.linha - 1)] << "]";
    f->Free();
  }
}

// Invoices 1 and 2 share the number 500 in two companies; the check reads each by its key.
TEST_F(Certificado, EdibleProductsAreCheckedOnTheInvoiceOfTheKeyNotOfTheNumber) {
  // Looked up by the number 500, both invoices would find the same items and get the same answer,
  // so one of the two expectations would fail. By key, invoice 1 finds CARNE and gives 1, invoice
  // 2 finds SEBO and gives 0.
  for (auto [seq, comestivel] : {std::pair{1, 1}, std::pair{2, 0}}) {
    Form* f = Dialogo(seq);
    EXPECT_EQ(f->VerificaProdutoComestivelNaoComestivel(), comestivel) << seq;
    f->Free();
  }
}

// Invoice 3 has an item and a product like the others; its situation C is what leaves the report
// without rows.
TEST_F(Certificado, AnInvoiceWithoutProductsToPrintShowsItsMessageAndPrintsNothing) {
  Form* f = Dialogo(3);
  f->rgTipoDocumento->SetItemIndex(1);
  // The button passed as sender makes this the printing path and not the preview. EAbort ends the
  // click after the message has been shown, so the test has to catch it here.
  EXPECT_THROW(f->B_VisualizaClick(f->B_Imprime), EAbort);
  EXPECT_NE(Mensagens().find("MESSAGE error Erro: Não há produtos para imprimir!"), std::string::npos) << Mensagens();
  // The record of shell requests is the proof that no job was sent before the click gave up.
  EXPECT_TRUE(Impressoes().empty());
  f->Free();
}

// A layout is found by document and exact name together: gama is unknown as a certificate, and
// unknown in capitals. Alfa is not found either, although the form has a closing block of that
// name.
TEST_F(Certificado, EveryLayoutNameIsFoundOnlyForItsOwnDocumentAndExactly) {
  using certificado::Documento;
  EXPECT_NE(certificado::Procura(Documento::GuiaTransito, "ex_impressao_guia_transito_gama"), nullptr);
  EXPECT_EQ(certificado::Procura(Documento::CertificadoSanitario, "ex_impressao_guia_transito_gama"), nullptr);
  EXPECT_EQ(certificado::Procura(Documento::GuiaTransito, "EX_IMPRESSAO_GUIA_TRANSITO_GAMA"), nullptr);
  EXPECT_EQ(certificado::Procura(Documento::GuiaTransito, "ex_impressao_guia_transito_alfa"), nullptr);
  const certificado::Variante* iota = certificado::Procura(Documento::GuiaTransito, "ex_impressao_guia_transito_iota");
  // ASSERT and not EXPECT, because the lines below read through the pointer.
  ASSERT_NE(iota, nullptr);
  EXPECT_TRUE(iota->verificaComestivel);
  // Iota carries two pages: 63 lines for an invoice with edible products, 44 for the others. The
  // page test below sees the same two numbers on the component, with invoices 1 and 2.
  EXPECT_EQ(iota->comestivel.linhas, 63);
  EXPECT_EQ(iota->pagina.linhas, 44);
}

}  // namespace

namespace {

// Printed on the printer (the print button), each configured layout leaves its page settings on the
// component; settings a layout does not name keep the designed 142 columns, 6 lines per inch, 17
// per inch. Guide zeta reads the product-and-inspection-number query for the certificate too.
TEST_F(Certificado, EachLayoutSetsItsPageAndZetaSwitchesTheQuery) {
  struct Caso {
    int tipo;  // 0 guide, 1 certificate
    std::string guia, certificado;
    int nota, linhas, colunas, lpp, passo;
  };
  // The certificate delta shows the designed values at work: it brings its 51 lines, and 142, 6
  // and 17 are what the component had. The unknown guide still leaves a page of 44 by 136, though
  // it prints nothing. In the last case the certificate kapa decides the page, and the guide name
  // beside it decides the query.
  const Caso casos[] = {
      {0, "ex_impressao_guia_transito_iota", "", 1, 63, 140, 8, 17},  // edible products
      {0, "ex_impressao_guia_transito_iota", "", 2, 44, 136, 6, 17},  // none edible
      {0, "ex_impressao_guia_transito_delta", "", 1, 51, 136, 6, 17},
      {0, "ex_impressao_guia_transito_epsilon", "", 1, 57, 155, 8, 20},
      {0, "guia_desconhecida", "", 1, 44, 136, 6, 17},
      {1, "", "ex_impressao_certificado_sanitario_delta", 1, 51, 142, 6, 17},
      {1, "", "ex_impressao_certificado_sanitario_beta", 1, 64, 160, 8, 17},
      {1, "ex_impressao_guia_transito_zeta", "ex_impressao_certificado_sanitario_kapa", 1, 48, 136, 6, 17},
  };
  // The shell's record grows over the whole loop: eight cases, less the unknown guide, make the
  // seven requests counted at the end.
  for (const Caso& c : casos) {
    // Both names are rewritten in each case, as the guide's name matters for a certificate too and
    // zeta must not stay behind from another case.
    Executa("UPDATE NORVA.CONFIG_NORVA SET IMPRIME_GUIA_TRANSITO = '" + c.guia + "', IMPRIME_CERTIFICADO_INSPECAO = '" +
            c.certificado + "'");
    // A new dialog starts from the designed page settings; a reused one would still have those of
    // the previous layout.
    Form* f = Dialogo(c.nota);
    f->rgTipoDocumento->SetItemIndex(c.tipo);
    f->B_VisualizaClick(f->B_Imprime);
    const TRDprint& rd = *f->RDprint1;
    // Compared as one list, so a failure shows the four settings together.
    EXPECT_EQ(std::vector<int>({rd.TamanhoQteLinhas, rd.TamanhoQteColunas, rd.TamanhoQteLPP, rd.FonteTamanhoPadrao}),
              std::vector<int>({c.linhas, c.colunas, c.lpp, c.passo}))
        << c.guia << c.certificado << " " << c.nota;
    // FindField gives null for a missing field, so it can test which query is in use; FieldByName
    // raises, which is why the value is read only in the zeta case.
    EXPECT_EQ(f->Q_Relatorio->FindField("CODIGO_PRODUTO_SIF") != nullptr, c.guia == "ex_impressao_guia_transito_zeta");
    if (c.guia == "ex_impressao_guia_transito_zeta")
      EXPECT_EQ(f->Q_Relatorio->FieldByName("CODIGO_PRODUTO_SIF")->AsString(), "P1/77");
    f->Free();
  }
  // the known layouts printed, the unknown guide showed its message
  EXPECT_EQ(Impressoes().size(), 7u);
  EXPECT_NE(Mensagens().find("Não foi possível executar a impressão da(s) guia(s) de transito!"), std::string::npos);
}

}  // namespace
