// The invoice-layout register with its designer, and invoices printed on pre-printed forms with
// the layout of their category: the jobs, their paper, where the template puts each field, the
// situations, the selection checks, and the Spanish number words of the layouts.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <fstream>
#include <regex>
#include <sstream>

#include "db/Field.h"
#include "Impressao.h"
#include "report/Printer.h"
#include "shell/Shell.h"
#include "printing/U_LayoutNotaFiscal.h"
#include "printing/U_LayoutNotaFiscalDetalhe.h"
#include "printing/U_NotaFiscalFormulario.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/Variants.h"

namespace {

// Reads a whole file byte for byte. A file that cannot be opened gives an empty string and no
// error.
std::string Arquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fixture for the register and the form printing. The base class supplies the folder, the database
// calls, the message record and the job record; this class adds the demo data, the ticked
// selection and the reading of word positions from a PDF.
class LayoutNota : public Impressao {
 protected:
  // The base runs first because the folder and the database calls used below come from it. The
  // environment and the spooler's forms outlive a single test, so they are set or cleared here and
  // again in TearDown.
  void SetUp() override {
    Impressao::SetUp();
    setenv("XDG_CONFIG_HOME", (pasta / "config").c_str(), 1);
    setenv("NORVA_PRINTERS", "EPSON_LX300", 1);
    report::SpoolerForms::Clear();
    report::Printer().SetPrinterIndex(-1);
    // the demo's trading branch: layout 1 of the form template, layout 2 empty, three invoices
    std::string demo = Arquivo(NORVA_DEMO_LAYOUT);
    // A statement ends at a semicolon directly followed by a newline; a semicolon inside a line
    // does not split. With "A;\nB;\n" the first hit is at 1, the search goes on from 3, and the
    // pieces are "A" and "B". Text after the last such pair is not run, so the script must end
    // with one.
    size_t inicio = 0;
    for (size_t fim; (fim = demo.find(";\n", inicio)) != std::string::npos; inicio = fim + 2) {
      std::string comando = demo.substr(inicio, fim - inicio);
      // Lines that begin with two hyphens are dropped after the split, so a comment line ending in
      // a semicolon still closes a statement. An indented comment is kept and reaches the
      // database.
      std::string semComentarios;
      std::istringstream linhas(comando);
      for (std::string l; std::getline(linhas, l);)
        if (l.rfind("--", 0) != 0) semComentarios += l + "\n";
      // A piece made only of comments or blank lines leaves nothing to execute and is skipped.
      if (semComentarios.find_first_not_of(" \n") != std::string::npos) Executa(semComentarios);
    }
  }
  void TearDown() override {
    report::SpoolerForms::Clear();
    unsetenv("NORVA_PRINTERS");
    unsetenv("XDG_CONFIG_HOME");
    Impressao::TearDown();
  }
  // Returns the first column of the first row as text, so counts and ids are compared as strings
  // such as "2". The tests also rely on a null arriving as an empty string.
  std::string Valor(const std::string& sql) {
    TQuery q(nullptr);
    q.SetDatabaseName("Data_Base");
    q.SQL().Add(sql);
    q.Open();
    return q.Fields(0)->AsString();
  }
  // The invoices under selection key 1, as the manager's selection gives them.
  TQuery* Selecao(const std::vector<double>& notas) {
    // Key 1 is emptied first because a test may select several times, and invoices of the previous
    // selection would otherwise stay in it.
    LimpaClausulaIn(1);
    for (double n : notas) InsereClausulaIn(1, Variant(n));
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName("Data_Base");
    q->SQL().Add("SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO FROM NORVA_NFE.NOTA_FISCAL N");
    q->SQL().Add(" WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)");
    // Invoices come in order of their document number, whatever the order of the vector. The tests
    // rely on this when they take the first job for the first invoice.
    q->SQL().Add(" ORDER BY N.NUMERO_DOCUMENTO");
    q->Open();
    // The fixture keeps the query so that the returned pointer stays valid after this method ends.
    // The newest query is the last one, which the callback in Imprime compares with.
    consultas.push_back(std::move(q));
    return consultas.back().get();
  }
  // "Imprime" on the ticked invoices `notas`, the form's number answered by `confirma`; how often
  // the selection was ticked again is counted.
  void Imprime(TImpressaoNotaFormulario& impressao, const std::vector<double>& notas,
               std::function<bool(double)> confirma) {
    impressao.ConfirmaNumeroNota = std::move(confirma);
    // The callback looks at the last query only when it is called. By then the selection made
    // below has been added, so the dataset handed over must be the very one this run was given.
    impressao.remarcarSelecaoNotas = [this](TDataSet* selecao) {
      ++remarcadas;
      EXPECT_EQ(selecao, consultas.back().get());
    };
    // Selecao runs as an argument, so key 1 is filled before the printing begins. The ticked count
    // is passed apart from the dataset and is here the size of the list.
    impressao.imprimirNotasFormulario(Selecao(notas), static_cast<int>(notas.size()));
  }
  // Each test gets a new fixture and starts at zero, but several calls of Imprime in one test add
  // up.
  int remarcadas = 0;
  // The record file is read anew on each call, so call this after the printing it should show.
  std::vector<shell::Request> Jobs() const { return shell::ReadRecordFile(registro); }
  // The PDF's words with their boxes, in points from the top-left corner.
  struct Palavra {
    std::string texto;
    double x, y;
  };
  // Runs pdftotext with word boxes and keeps the left and top edge of each. The text is split at
  // spaces, so a phrase must be sought by one of its words, and characters such as an ampersand
  // stay escaped as in the markup.
  static std::vector<Palavra> Palavras(const std::string& pdf) {
    const std::string html = Saida("pdftotext -bbox '" + pdf + "' -");
    std::vector<Palavra> out;
    // The raw string needs its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote, which would end a plain one.
    const std::regex palavra(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), palavra); it != std::sregex_iterator(); ++it)
      out.push_back({(*it)[3], std::stod((*it)[1]), std::stod((*it)[2])});
    return out;
  }
  // Finds the first word equal to the text, or null if there is none. The pointer leads into the
  // caller's vector, which must outlive it; a temporary would leave it dangling.
  static const Palavra* Acha(const std::vector<Palavra>& ps, const std::string& texto) {
    for (const Palavra& p : ps)
      if (p.texto == texto) return &p;
    return nullptr;
  }
};

// An inch is 72 points and 25.4 mm, so the 180 mm form side is 180 * 72 / 25.4 = 510.236 points,
// the size pdfinfo must report below.
constexpr double kPt = 72 / 25.4;  // points in a millimetre

}  // namespace

TEST_F(LayoutNota, TheFormPrintingPrintsEachInvoiceOnTheCustomFormWhereTheTemplatePutsItsFields) {
  TImpressaoNotaFormulario impressao(nullptr);
  double pedido = 0;
  // Every question overwrites pedido, so 1501 at the end also shows that no other number was asked
  // after the first.
  Imprime(impressao, {84001, 84002}, [&](double numero) {
    pedido = numero;
    return true;
  });
  EXPECT_EQ(remarcadas, 1);
  EXPECT_EQ(pedido, 1501) << "the first invoice's number is confirmed";
  const auto jobs = Jobs();
  // A fatal check, because the jobs are indexed below.
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].verb, "print");
  EXPECT_EQ(jobs[0].media, "Custom.180x180mm");
  // Printing moves the invoice to situation A; the tests where nothing is printed find it still at
  // D.
  EXPECT_EQ(Valor("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 84001"), "A");
  EXPECT_EQ(Valor("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 84002"), "A");

  EXPECT_NE(Saida("pdfinfo '" + jobs[0].file + "'").find("510.236 x 510.236 pts"), std::string::npos)
      << "18 x 18 cm: " << Saida("pdfinfo '" + jobs[0].file + "'");
  // The second item line is 5 * 7.31 = 36.55. The taxes round up to two places: 10 % of 123.45 is
  // 12.345 and prints as 12,35, and 5 % of 36.55 is 1.8275 and prints as 1,83.
  const std::string texto = PdfTexto(jobs[0].file);
  // worked out by hand: items 123.45 + 36.55; IVA 10 % 12.35, 5 % 1.83; one duplicate 30 days on
  for (const char* esperado :
       {"1501", "VENDA DE MERCADORIA", "5102", "MERCADO BOA VISTA LTDA", "9876543200019-8", "CREDITO", "30",
        "3 UNID. QUEIJO PRATO 12,34 KG.", "10.00", "123.45000", "5 UNID. DOCE DE LEITE 400G 2,00 KG.", "7.31",
        "36.55000", "12,35", "1,83", "160.00", "CIENTO SESENTA", "Folha 1"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << " in\n" << texto;
  EXPECT_NE(PdfTexto(jobs[1].file).find("MANTEIGA 200G"), std::string::npos);

  // places: page margin 5 mm, the number at 145 mm and 4 mm into the detail band, the first item
  // line at 45 mm, the footer 25 mm above the bottom margin
  const auto ps = Palavras(jobs[0].file);
  // The expected places add the page margin to the place in the band: across 5 + 145 = 150 mm,
  // down 5 + 4 = 9 mm. The vertical tolerance of 2 points is about 0.7 mm, far less than an item
  // line of 5 mm, so a field one line off fails.
  const Palavra* numero = Acha(ps, "1501");
  ASSERT_NE(numero, nullptr);
  EXPECT_NEAR(numero->x, 150 * kPt, 1.0);
  EXPECT_NEAR(numero->y, 9 * kPt, 2.0);
  const Palavra* queijo = Acha(ps, "QUEIJO");
  ASSERT_NE(queijo, nullptr);
  EXPECT_NEAR(queijo->y, 50 * kPt, 2.0);
  const Palavra* doce = Acha(ps, "DOCE");
  ASSERT_NE(doce, nullptr);
  EXPECT_NEAR(doce->y, 55 * kPt, 2.0) << "one item line of 5 mm under the other";
  const Palavra* total = Acha(ps, "160.00");
  ASSERT_NE(total, nullptr);
  // The footer starts at 180 - 5 - 25 = 150 mm from the top of the page.
  EXPECT_NEAR(total->y, 150 * kPt, 2.0);
}

TEST_F(LayoutNota, TheLoadItsTruckDriverAndCarrierAndTheExportOrderPrintWhereTheTemplatePutsThem) {
  TImpressaoNotaFormulario impressao(nullptr);
  // The selection is ordered by number, so job 0 is invoice 84001 and job 1 the export invoice
  // 84004.
  Imprime(impressao, {84001, 84004}, [](double) { return true; });
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  const std::string exportacao = PdfTexto(jobs[1].file);
  // worked out by hand: the net value is the total 1250.00 less the advance 250.00
  for (const char* esperado :
       {"1504", "VENDA PARA O EXTERIOR", "7101", "DISTRIBUIDORA DEL ESTE S.A.", "80098765-4", "EXPRESSO CAMPOS GERAIS LTDA",
        "11222333000181", "ABC1D23", "PR", "JOAO CARLOS PEREIRA", "52998224725", "8401",
        "50 UNID. LEITE EM PO INTEGRAL 25KG 1250,00 KG.", "MSC ALEXANDRA", "FOB", "MSCU1234565", "INV-8404", "PO-2026-118",
        "250.00", "1000.00"})
    EXPECT_NE(exportacao.find(esperado), std::string::npos) << esperado << " in\n" << exportacao;
  // the carrier 10 mm and the load 40 mm into the detail band, the export lines 16 and 20 mm into
  // the footer, which starts 150 mm from the top of the page
  const auto ps = Palavras(jobs[1].file);
  // Places are measured from the page's corner and so include the 5 mm margin. The carrier stands
  // at 5 + 10 = 15 mm, the load at 5 + 40 = 45 mm, and the export lines at 150 + 16 = 166 mm and
  // 150 + 20 = 170 mm.
  struct Lugar {
    const char* palavra;
    double x, y;  // mm
  };
  for (const Lugar& l : {Lugar{"EXPRESSO", 5, 15}, Lugar{"ABC1D23", 5, 45}, Lugar{"JOAO", 37, 45}, Lugar{"8401", 155, 45},
                         Lugar{"MSC", 5, 166}, Lugar{"INV-8404", 91, 166}, Lugar{"PO-2026-118", 5, 170},
                         Lugar{"1000.00", 90, 170}}) {
    const Palavra* p = Acha(ps, l.palavra);
    ASSERT_NE(p, nullptr) << l.palavra;
    EXPECT_NEAR(p->x, l.x * kPt, 1.0) << l.palavra;
    EXPECT_NEAR(p->y, l.y * kPt, 2.0) << l.palavra;
  }
  // the invoice on the same load without an export order: its truck, no export data
  const std::string domestica = PdfTexto(jobs[0].file);
  EXPECT_NE(domestica.find("JOAO CARLOS PEREIRA"), std::string::npos) << domestica;
  EXPECT_EQ(domestica.find("MSC"), std::string::npos) << domestica;
  // The last export line holds the reference, the advance and the net value. No word at all may
  // stand at its height here, which catches a stray zero or label that a search for known texts
  // would miss.
  for (const Palavra& p : Palavras(jobs[0].file))
    EXPECT_GT(std::abs(p.y - 170 * kPt), 2.0) << "no reference, advance nor net value: " << p.texto;
}

TEST_F(LayoutNota, AnInvoiceWithoutLayoutStopsTheBatchAndARefusedNumberPrintsNothing) {
  TImpressaoNotaFormulario impressao(nullptr);
  // Refusing the number ends the run quietly: no job, the invoice stays at D, yet the selection is
  // ticked again.
  Imprime(impressao, {84001}, [](double) { return false; });
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(Valor("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 84001"), "D");
  EXPECT_EQ(remarcadas, 1);

  // 84001 has the lower number and is printed before the category of 84003 is found to have no
  // layout. The stop does not undo it: its job and its situation A remain, while 84003 stays at D.
  EXPECT_THROW(Imprime(impressao, {84001, 84003}, [](double) { return true; }), EAbort);
  EXPECT_EQ(remarcadas, 2) << "ticked again after the stop too";
  EXPECT_EQ(Mensagens(), "MESSAGE error Erro: Layout não cadastrado na Categoria BONIFICACAO! Por favor, verifique!\n");
  // The refused run above left no job, so this one belongs to the second run.
  EXPECT_EQ(Jobs().size(), 1u);
  EXPECT_EQ(Valor("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 84001"), "A");
  EXPECT_EQ(Valor("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 84003"), "D");
}

// The count and the invoices under key 1 are given separately, so each check can be provoked
// alone. With nothing ticked both warnings appear, so the first does not end the checks. With 51
// ticked only the limit is reported, although 84002 is no longer at D.
TEST_F(LayoutNota, TheSelectionChecksShowTheirWarnings) {
  struct Caso {
    int marcadas;
    std::vector<double> chave1;
    bool resultado;
    const char* mensagens;
  };
  Executa("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 84002");
  const Caso casos[] = {
      {1, {84001}, true, ""},
      {0, {84002}, false,
       "MESSAGE warning Aviso: Atenção! Selecione uma nota para prosseguir! \n"
       "MESSAGE warning Aviso: Atenção! Somente é permitido imprimir Notas em Digitação!\n"},
      {51, {84002}, false, "MESSAGE warning Aviso: Atenção! Envio não permitido, selecione no máximo 50 Notas\n"},
      {2, {84001, 84002}, false, "MESSAGE warning Aviso: Atenção! Somente é permitido imprimir Notas em Digitação!\n"},
  };
  for (const Caso& c : casos) {
    // Called only to fill key 1; the returned query is not needed.
    Selecao(c.chave1);
    // The messages pile up over the whole test, so only those added since this point belong to the
    // case.
    const size_t antes = user->Messages().size();
    EXPECT_EQ(TImpressaoNotaFormulario::validarSelecaoImpressaoFormulario(c.marcadas), c.resultado) << c.marcadas;
    std::string mensagens;
    const auto todas = user->Messages();
    for (size_t i = antes; i < todas.size(); ++i) mensagens += todas[i] + "\n";
    EXPECT_EQ(mensagens, c.mensagens) << c.marcadas;
  }
}

TEST_F(LayoutNota, ASelectionTheChecksRefuseAsksNoNumberAndPrintsNothing) {
  Executa("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 84002");
  TImpressaoNotaFormulario impressao(nullptr);
  bool perguntou = false;
  // The assignment also gives the lambda its answer true, so if the question were asked, the
  // printing would go on and the checks below would fail.
  Imprime(impressao, {84001, 84002}, [&](double) { return perguntou = true; });
  EXPECT_FALSE(perguntou);
  EXPECT_TRUE(Jobs().empty());
  // Unlike a refused number, which still ticks the selection again, a refused selection returns
  // before that step.
  EXPECT_EQ(remarcadas, 0) << "refused before anything was done";
  EXPECT_EQ(Valor("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 84001"), "D");
  EXPECT_EQ(Mensagens(), "MESSAGE warning Aviso: Atenção! Somente é permitido imprimir Notas em Digitação!\n");
}

// The panel's buttons after an operation: "Formulário" only on the loads' tab.
TEST_F(LayoutNota, ThePanelsButtonsFollowTheOperationAndTheTab) {
  auto* painel = TCustomForm::Create<TForm>(Application);
  auto botao = [&](const char* nome) {
    // The panel is given as owner and parent of its buttons, so the test frees only the panel.
    auto* b = new TSpeedButton(painel);
    b->SetName(nome);
    b->SetParent(painel);
    return b;
  };
  TSpeedButton* integral = botao("BtnCancelaIntegral");
  TSpeedButton* formulario = botao("BtnCancelaFormulario");
  TSpeedButton* documentos = botao("btnDocumentosPy");
  TSpeedButton* comprovante = botao("btnComprovantePy");
  struct Caso {
    // Three inputs, then the expected states; the last one stands for both the documents and the
    // receipt button.
    bool habilitar, casoException, abaRomaneio;
    bool integral, formulario, extras;
  };
  // BtnCancelaIntegral follows habilitar. BtnCancelaFormulario needs habilitar and the loads' tab
  // together. The other two need habilitar or casoException: the third case has neither, so they
  // go off, while the fourth has casoException alone and they stay on.
  const Caso casos[] = {
      {true, false, true, true, true, true},     {true, false, false, true, false, true},
      {false, false, true, false, false, false}, {false, true, true, false, false, true},
      {false, true, false, false, false, true},  {true, true, false, true, false, true},
  };
  // The same four buttons go through all the cases, so a state left over from the case before
  // shows up as a failure.
  for (const Caso& c : casos) {
    TImpressaoNotaFormulario::habilitaControlesImpressao({integral, formulario, documentos, comprovante}, c.habilitar,
                                                         c.casoException, c.abaRomaneio);
    const std::string caso = std::to_string(c.habilitar) + std::to_string(c.casoException) + std::to_string(c.abaRomaneio);
    EXPECT_EQ(integral->Enabled(), c.integral) << caso;
    EXPECT_EQ(formulario->Enabled(), c.formulario) << caso;
    EXPECT_EQ(documentos->Enabled(), c.extras) << caso;
    EXPECT_EQ(comprovante->Enabled(), c.extras) << caso;
  }
  painel->Free();
}

TEST_F(LayoutNota, TheRegisterInsertsALayoutAndItsDesignerSavesTheTemplateIntoTheRowOfItsDescription) {
  // one line of template typed into the designer
  const std::string modelo =
      "<norva-report pipeline=\"RBpp_NotaFiscal\"><page width=\"180\" height=\"180\"/><band kind=\"detail\" "
      "height=\"10\"><dbtext name=\"Numero\" left=\"10\" top=\"0\" width=\"30\" height=\"5\" pipeline=\"RBpp_NotaFiscal\" "
      "field=\"NUMERO_DOCUMENTO\"/></band></norva-report>";
  auto* f = TCustomForm::Create<TF_LayoutNotaFiscal>(Application);
  // The script is queued before ShowModal, which returns only once the form is closed; the last
  // step must therefore close the register. The answer stands before the click on B_Fechar that
  // asks for it.
  Roteiro(
      "click F_LayoutNotaFiscal.B_Novo\n"
      "click F_LayoutNotaFiscalDetalhe.B_AbrirArquivo\n"
      "type F_LayoutNotaFiscalDetalhe.DBEditDescricao nota nova\n"
      "click F_LayoutNotaFiscalDetalhe.B_AbrirArquivo\n"
      "type RB_Designer.MemoModelo " + modelo + "\n"
      "click RB_Designer.B_Visualizar\n"
      "answer Yes\n"
      "click RB_Designer.B_Fechar\n"
      "click F_LayoutNotaFiscalDetalhe.B_Grava\n"
      "close F_LayoutNotaFiscal\n");
  try {
    f->ShowModal();
  } catch (...) {
    // The session's output is printed before the exception goes on, since it shows how far the
    // script got.
    std::cerr << saida.str();
    throw;
  }
  f->Free();
  // The whole record is compared, so any further message fails the test as well.
  EXPECT_EQ(Mensagens(),
            "MESSAGE error Erro: É necessário preencher o campo Descrição! Por favor, verifique!\n"
            "MESSAGE confirmation Confirmação: Deseja salvar as alterações?\n");
  EXPECT_EQ(Valor("SELECT COUNT(1) FROM NORVA_FIS.LAYOUT_NOTA_FISCAL WHERE DESCRICAO = 'NOTA NOVA'"), "1");
  const std::string blob = Valor("SELECT LAYOUT FROM NORVA_FIS.LAYOUT_NOTA_FISCAL WHERE DESCRICAO = 'NOTA NOVA'");
  EXPECT_NE(blob.find("<norva-report version=\"1\" pipeline=\"RBpp_NotaFiscal\">"), std::string::npos) << blob;
  EXPECT_NE(blob.find("field=\"NUMERO_DOCUMENTO\""), std::string::npos) << blob;
  EXPECT_EQ(Valor("SELECT ID_LAYOUT_NOTA_FISCAL FROM NORVA_FIS.LAYOUT_NOTA_FISCAL WHERE DESCRICAO = 'NOTA NOVA'"), "3")
      << "the sequence's next value after the demo's two";
  // Layout 2 starts without a template, so a save that touched more than its own row would show
  // here.
  EXPECT_EQ(Valor("SELECT LAYOUT FROM NORVA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = 2"), "")
      << "the other rows keep their templates";
}

TEST_F(LayoutNota, ADuplicateDescriptionIsRefused) {
  auto* f = TCustomForm::Create<TF_LayoutNotaFiscal>(Application);
  // The refused save leaves the editor open, so the script must leave it with Esc before it can
  // close the register.
  Roteiro(
      "click F_LayoutNotaFiscal.B_Novo\n"
      "type F_LayoutNotaFiscalDetalhe.DBEditDescricao NOTA FORMULARIO 18X18\n"
      "click F_LayoutNotaFiscalDetalhe.B_Grava\n"
      "answer No\n"
      "key F_LayoutNotaFiscalDetalhe Esc\n"
      "close F_LayoutNotaFiscal\n");
  f->ShowModal();
  f->Free();
  EXPECT_NE(Mensagens().find("MESSAGE error Erro: Já existe um layout com a descrição NOTA FORMULARIO 18X18! Por favor, "
                             "verifique!\n"),
            std::string::npos)
      << Mensagens();
  EXPECT_EQ(Valor("SELECT COUNT(1) FROM NORVA_FIS.LAYOUT_NOTA_FISCAL"), "2");
}

// The designer finds the template by the layout's description; closed without a change it asks
// nothing and writes nothing.
TEST_F(LayoutNota, TheDesignerClosedWithoutAChangeAsksNothingAndWritesNothing) {
  // Kept as the reference for the comparison at the end.
  const std::string antes = Valor("SELECT LAYOUT FROM NORVA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = 1");
  auto* editor = TCustomForm::Create<TF_LayoutNotaFiscalDetalhe>(Application);
  auto layouts = std::make_unique<TQuery>(nullptr);
  layouts->SetDatabaseName("Data_Base");
  layouts->SQL().Add("SELECT L.* FROM NORVA_FIS.LAYOUT_NOTA_FISCAL L WHERE L.ID_LAYOUT_NOTA_FISCAL = 1");
  layouts->Open();
  // The editor takes its layout from this one-row query. The test owns the query, so it must live
  // until the editor has been freed.
  editor->MainTable = layouts.get();
  std::string lido;
  // The memo can be read only while the designer is open, so the reading is queued ahead of the
  // script's clicks. DesignReport then runs both before it returns.
  user->QueueAction([&] { lido = editor->RB_Designer->MemoModelo->Text(); }, "the template the designer shows");
  Roteiro("click RB_Designer.B_Visualizar\nclick RB_Designer.B_Fechar\n");
  editor->DesignReport();
  editor->Free();
  // Without a template to begin with, the comparison of before and after would prove nothing.
  ASSERT_FALSE(antes.empty());
  EXPECT_NE(lido.find("<norva-report"), std::string::npos) << lido;
  EXPECT_EQ(Mensagens(), "") << "closed without a change: nothing asked";
  EXPECT_EQ(Valor("SELECT LAYOUT FROM NORVA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = 1"), antes)
      << "and nothing written";
}

TEST_F(LayoutNota, ATemplateMadeInTheDesignerPrintsTheSameTextAsTheSameTemplateLoadedFromTheFile) {
  // the designer writes the file's template into layout 2, which category 841 now prints with
  Executa("UPDATE NORVA_VEN.CATEGORIA_PEDIDO SET ID_LAYOUT_NOTA_FISCAL = 2 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 841");
  Executa("UPDATE NORVA_NFE.NOTA_FISCAL SET CATEGORIA = 841 WHERE ID_NOTA_FISCAL = 84001");
  std::string arquivo = Arquivo(NORVA_MODELO_NOTA);
  auto* editor = TCustomForm::Create<TF_LayoutNotaFiscalDetalhe>(Application);
  auto layouts = std::make_unique<TQuery>(nullptr);
  layouts->SetDatabaseName("Data_Base");
  layouts->SQL().Add("SELECT L.* FROM NORVA_FIS.LAYOUT_NOTA_FISCAL L WHERE L.ID_LAYOUT_NOTA_FISCAL = 2");
  layouts->Open();
  editor->MainTable = layouts.get();
  // The text is set directly because a script step is a single line, and the file's line breaks
  // would cut it.
  user->QueueAction([&] { editor->RB_Designer->MemoModelo->SetText(arquivo); }, "the file's text into the designer");
  // Saving before closing leaves no change open, so no answer is queued.
  Roteiro("click RB_Designer.B_Salvar\nclick RB_Designer.B_Fechar\n");
  editor->DesignReport();
  EXPECT_EQ(Mensagens(), "") << "saved: nothing to ask";

  TImpressaoNotaFormulario impressao(nullptr);
  // Prints one invoice directly, past the selection checks and the question for the number.
  impressao.imprimirNota(84001);
  const std::string doDesigner = PdfTexto(Jobs().at(0).file);

  // the same template from the file, over the same pipelines
  impressao.CriaNovoReport();
  // The pipelines left by the print above are removed before they are built again for the same
  // invoice. They must exist before Print, because the template's fields name them.
  impressao.removerPipelinesNotaFiscal();
  impressao.criarPipelinesNotaFiscal(84001);
  impressao.CurrentReport->Template().FileName = NORVA_MODELO_NOTA;
  impressao.CurrentReport->Template().LoadFromFile();
  // This run goes straight to a PDF file of its own, and its path is used for the comparison.
  impressao.CurrentReport->DeviceType = dtPDFFile;
  impressao.CurrentReport->TextFileName = (pasta / "arquivo.pdf").string();
  impressao.CurrentReport->Print();
  // The extracted texts are compared, not the bytes of the two files.
  EXPECT_EQ(PdfTexto((pasta / "arquivo.pdf").string()), doDesigner);
  // Two empty texts would be equal too, so one known name must be present.
  EXPECT_NE(doDesigner.find("MERCADO BOA VISTA LTDA"), std::string::npos) << doDesigner;
  editor->Free();
}

TEST_F(LayoutNota, SpanishNumberWordsAndTheWithholdingReceipt) {
  struct Caso {
    const char* valor;
    const char* extenso;
  };
  // The cases sit where the wording changes: CIEN alone but CIENTO before more, UNO at the end but
  // VEINTIÚN before MIL, MIL without UN, and MILLÓN against MILLONES. Cents appear only when there
  // are any, always as two digits over 100.
  const Caso casos[] = {
      {"0", "CERO"},
      {"1", "UNO"},
      {"16", "DIECISÉIS"},
      {"21", "VEINTIUNO"},
      {"31", "TREINTA Y UNO"},
      {"100", "CIEN"},
      {"101", "CIENTO UNO"},
      {"160", "CIENTO SESENTA"},
      {"1000", "MIL"},
      {"21000", "VEINTIÚN MIL"},
      {"555555", "QUINIENTOS CINCUENTA Y CINCO MIL QUINIENTOS CINCUENTA Y CINCO"},
      {"1000000", "UN MILLÓN"},
      {"2500000.05", "DOS MILLONES QUINIENTOS MIL CON 05/100"},
      {"1000000000", "MIL MILLONES"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(Valor(std::string("SELECT NORVA.EXTENSO_ESPANHOL(") + c.valor + ") FROM DUAL"), c.extenso) << c.valor;
  EXPECT_EQ(Valor("SELECT NORVA.EXTENSO_ESPANHOL(NULL) FROM DUAL"), "");

  auto* editor = TCustomForm::Create<TF_LayoutNotaFiscalDetalhe>(Application);
  TQuery* q = editor->Q_Imprime_Comprovante_Retencao;
  // The editor is created only for the query it carries and is never shown. The parameter must be
  // set before the query is opened.
  q->ParamByName("ID_RELACIONAMENTO_RETENCAO_IVA")->SetAsFloat(851);
  q->Open();
  EXPECT_EQ(q->FieldByName("NUMERO_COMPROVANTE")->AsString(), "001-001-0000123");
  EXPECT_EQ(q->FieldByName("NOME_FORNECEDOR")->AsString(), "COMBUSTIBLES DEL ESTE S.R.L.");
  EXPECT_EQ(q->FieldByName("TITULOS")->AsString(), "4410/1, 4410/2");
  EXPECT_EQ(q->FieldByName("TOTAL_RETENCAO")->AsFloat(), 30000);
  EXPECT_EQ(q->FieldByName("TOTAL_EXTENSO")->AsString(), "TREINTA MIL");
  EXPECT_EQ(q->FieldByName("CIFRA")->AsString(), "Gs.");
  // Layout 2 is the demo's withholding receipt, so the query also tells which layout to print
  // with.
  EXPECT_EQ(q->FieldByName("ID_LAYOUT_NOTA_FISCAL")->AsInteger(), 2);
  editor->Free();
}
