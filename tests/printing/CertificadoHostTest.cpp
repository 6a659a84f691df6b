// norva-host, headless, with the test build of the module printing the certificates of demo NF-e
// as the manager's certificate button does: the printed PDF read back line by line with
// pdftotext, each value at its line and column of the plant's form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "tests/mdfe/HostRun.h"
#include "Formularios.h"
#include "Impressao.h"
#include "shell/Shell.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

// A printed form: its lines read from the PDF one at a time (the page cut to the line, at the
// form's pitch), so that column c of line l is character c - 1 of Linha(l).
struct Formulario {
  // Path of the printed PDF, empty when the run printed nothing; tests check that before they read
  // any line.
  std::string pdf;
  // Runs a shell command and gives back what it wrote; Imprime sets it to Impressao::Saida.
  std::function<std::string(const std::string&)> saida;
  // Lines per inch and characters per inch. Both must be those of the form printed, since every
  // position is worked out from them.
  int lpp = 6, passo = 17;
  // The 10 mm around the form, 28.35 points.
  static constexpr double kMargem = 10 / 25.4 * 72;  // points

  std::string Linha(int linha, int pagina = 1) const {
    const double altura = 72.0 / lpp;
    char comando[1024];
    // With -r 72 a pixel is a point, so the crop box can be given in points. The fixed pitch, 72 /
    // 17 = 4.2353 points for 17 per inch, keeps blank columns as spaces, and -f and -l with the
    // same number read a single page.
    std::snprintf(comando, sizeof comando,
                  "pdftotext -layout -fixed %.4f -r 72 -f %d -l %d -x %d -y %d -W 2000 -H %d '%s' -", 72.0 / passo,
                  pagina, pagina, static_cast<int>(std::lround(kMargem)),
                  static_cast<int>(kMargem + (linha - 1) * altura + 1), static_cast<int>(altura - 2), pdf.c_str());
    std::string s = saida(comando);
    std::string out;
    // pdftotext ends lines with a newline and pages with a form feed; without them the strip is
    // one string whose index is the column less one.
    for (char c : s)
      if (c != '\f' && c != '\n') out += c;
    return out;
  }
  // What stands from column `coluna` of `linha`, as long as `texto`.
  std::string Em(int linha, int coluna, const std::string& texto, int pagina = 1) const {
    // Columns count from 1. A line that ends before `coluna` gives an empty string, which keeps
    // substr from throwing, and one that ends inside the text gives a shorter string, so the
    // comparison fails and the test goes on.
    const std::string l = Linha(linha, pagina);
    return coluna - 1 < static_cast<int>(l.size()) ? l.substr(static_cast<size_t>(coluna - 1), texto.size()) : "";
  }
  std::string Info() const { return saida("pdfinfo '" + pdf + "'"); }
};

class CertificadoHost : public Impressao {
 protected:
  // The base SetUp comes first because `pasta` is used right after it. The demo database is made
  // before TMPDIR changes; processes started later inherit the folder inside `pasta`, which has to
  // exist by then.
  void SetUp() override {
    Impressao::SetUp();
    RodaHost(pasta, "close F_MDFe\n");  // makes the demo database
    if (const char* t = std::getenv("TMPDIR")) tmpdir = t;
    std::filesystem::create_directories(pasta / "tmp");
    setenv("TMPDIR", (pasta / "tmp").c_str(), 1);
  }
  // Puts TMPDIR back for the tests that follow in the same process. An empty `tmpdir` means it was
  // not set before, so it is removed rather than set to an empty text.
  void TearDown() override {
    if (tmpdir.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", tmpdir.c_str(), 1);
    Impressao::TearDown();
  }
  // The dialog filled as the shipping clerk fills it, on `documento`, then `botao`.
  static std::string Preenche(const std::string& documento) {
    // Gives script lines only, ending in a newline, so each test appends its own click on print or
    // preview. The values typed are the ones looked for on paper: "caminhão baú" is expected as
    // CAMINHAO BAU, in capitals and without accents.
    return "choose F_Rel_Nota_Avulsa_Certificado_Inspecao.rgTipoDocumento " + documento +
           "\n"
           "type F_Rel_Nota_Avulsa_Certificado_Inspecao.AdrockDateTimeEdit3 10:30:00\n"
           "type F_Rel_Nota_Avulsa_Certificado_Inspecao.edNumeroLacre LAC-777\n"
           "type F_Rel_Nota_Avulsa_Certificado_Inspecao.edMeioTransporte caminhão baú\n";
  }
  // The PDF files the run sent to the printer.
  std::vector<std::string> Impressos() const {
    // Keeps the record file's order and passes over entries with any other verb.
    std::vector<std::string> out;
    for (const auto& p : shell::ReadRecordFile(registro))
      if (p.verb == "print") out.push_back(p.file);
    return out;
  }
  static bool Tem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }
  // Reads page 1 only. EXPECT rather than ASSERT lets one run report every cell that is off, each
  // with the whole line as printed.
  void ConfereCelulas(const Formulario& f, const std::vector<Celula>& celulas) {
    for (const Celula& c : celulas)
      EXPECT_EQ(f.Em(c.linha, c.coluna, c.texto), c.texto) << "line " << c.linha << ": [" << f.Linha(c.linha) << "]";
  }
  // Day, month and year come from `hoje`, a member built with the fixture, so before the host
  // runs.
  std::string Dia() const { return hoje.dia; }
  std::string Mes() const { return hoje.mes; }
  std::string Ano() const { return hoje.ano; }

  // The run of `script` on the certificates of `familia`, and the one form it printed.
  Formulario Imprime(const std::string& familia, const std::string& script, int lpp, int passo, std::string& out) {
    // `out` is filled before the count is checked, so a failure shows the host's output. With no
    // PDF the form comes back with an empty path, and the caller has to stop there with an ASSERT.
    out = RodaGerenciador(pasta, familia, script);
    const auto pdfs = Impressos();
    EXPECT_EQ(pdfs.size(), 1u) << out;
    // The values follow the order in which Formulario declares its fields; a field added between
    // them would shift these.
    return {pdfs.empty() ? "" : pdfs[0], &Impressao::Saida, lpp, passo};
  }

  // TMPDIR as it was before SetUp, empty when it was not set.
  std::string tmpdir;
  Hoje hoje;
};

// The manager's "Certificados" on the NF-e tab standing on note 5301 prints the same certificate.
TEST_F(CertificadoHost, TheManagersButtonPrintsTheCertificateOfTheNoteItStandsOn) {
  std::string out;
  // Starts from "nfe:5301" and opens the dialog with the button in F_eDoc, where the tests below
  // start from "certificado:5301" with the dialog's own lines.
  const Formulario f = Imprime("nfe:5301",
                               "click F_eDoc.BtnCertificados\n" + Preenche("Certificado Sanitário") +
                                   "click F_Rel_Nota_Avulsa_Certificado_Inspecao.B_Imprime\n"
                                   "close F_Rel_Nota_Avulsa_Certificado_Inspecao\n",
                               6, 17, out);
  ASSERT_FALSE(f.pdf.empty()) << out;
  // The same texts at the same cells as in the next test, which checks the form in full.
  ConfereCelulas(f, {{12, 3, "CARNE BOVINA DIANTEIRO"}, {23, 32, "12001"}, {23, 76, "      2.760,875"}});
}

// Invoice 12001: beef 40 + 20 boxes (1000.5 + 500.25 kg), tallow 5 drums (950.125 kg), bones 1
// (310 kg): 66 units, 2760.875 kg.
TEST_F(CertificadoHost, CertificateIotaPrintsEachValueAtItsLineAndColumnOfA44By136Form) {
  std::string out;
  const Formulario f = Imprime("certificado:5301",
                               Preenche("Certificado Sanitário") +
                                   "click F_Rel_Nota_Avulsa_Certificado_Inspecao.B_Imprime\n"
                                   "close F_Rel_Nota_Avulsa_Certificado_Inspecao\n",
                               6, 17, out);
  // The page size expected below: 136 * 72 / 17 = 576 points wide and 44 * 12 = 528 high, each
  // with two margins of 28.35, give 632.693 by 584.693.
  ASSERT_FALSE(f.pdf.empty());
  // 136 columns at 17 per inch and 44 lines at 6 per inch, with 10 mm around.
  EXPECT_TRUE(Tem(f.Info(), "Page size:       632.693 x 584.693 pts")) << f.Info();
  EXPECT_TRUE(Tem(f.Info(), "Pages:           1")) << f.Info();
  ConfereCelulas(f, {{12, 3, "CARNE BOVINA DIANTEIRO"},
                     {12, 46, "CAIXA"},
                     {12, 58, "     60,00"},
                     {12, 70, "      1.500,750"},
                     {13, 3, "OSSOS PARA FARINHA"},
                     {13, 46, "KG"},
                     {14, 3, "SEBO BOVINO INDUSTRIAL"},
                     {14, 46, "TAMBOR"},
                     {14, 70, "        950,125"},
                     {23, 32, "12001"},
                     {23, 60, "2"},
                     {23, 76, "      2.760,875"},
                     {23, 97, "     66,00"},
                     {23, 113, "4 GRAUS"},
                     {26, 95, "CASA DE CARNES CURITIBA LTDA"},
                     {27, 33, "FRIGORIFICO SERRA AZUL"},
                     {29, 35, "CAMINHAO BAU"},
                     {29, 96, "CURITIBA - PR"},
                     {30, 47, "10:30:00"},
                     {30, 100, "LAC-777"},
                     {31, 87, "03"},
                     {34, 94, Dia()},
                     {34, 106, Mes()},
                     {34, 135, Ano()}});
}

// Guide gama, 51 by 136, from the preview: the pages shown, then printed from the preview window.
TEST_F(CertificadoHost, GuideGamaShownInThePreviewAndPrintedFromIt) {
  std::string out;
  // The dump has to come while the preview is open, and the preview closes before the dialog under
  // it. Imprime expects one PDF, so showing the pages must not record a print of its own.
  const Formulario f = Imprime("certificado:5301",
                               Preenche("Guia Trânsito") +
                                   "click F_Rel_Nota_Avulsa_Certificado_Inspecao.B_Visualiza\n"
                                   "dump F_Preview\n"
                                   "click F_Preview.B_Imprime\n"
                                   "close F_Preview\n"
                                   "close F_Rel_Nota_Avulsa_Certificado_Inspecao\n",
                               6, 17, out);
  EXPECT_FALSE(Tem(out, "MESSAGE")) << out;
  EXPECT_TRUE(Tem(out, "TNumEdit NumEdit1 \"1\"")) << out;
  EXPECT_TRUE(Tem(out, "TLabel L_Status \"Página 1 de 1\"")) << out;
  ASSERT_FALSE(f.pdf.empty());
  // The width is that of the certificate; the height is 51 * 12 + 56.693 = 668.693 points.
  EXPECT_TRUE(Tem(f.Info(), "Page size:       632.693 x 668.693 pts")) << f.Info();
  ConfereCelulas(f, {{12, 3, "CARNE BOVINA DIANTEIRO"},
                     {24, 25, "12001"},
                     {24, 55, "2"},
                     {24, 71, "      2.760,875"},
                     {24, 89, "     66,00"},
                     {24, 107, "4 GRAUS"},
                     {27, 28, "CURITIBA - PR"},
                     {27, 88, "TRANSPORTES SERRA AZUL LTDA"},
                     {28, 26, "FRIGORIFICO SERRA AZUL SIF 4321"},
                     {28, 90, "CASA DE CARNES CURITIBA LTDA"},
                     {29, 36, "FRIGORIFICO SERRA AZUL- S.I.F 4321"},
                     {29, 90, "TRANSPORTES SERRA AZUL LTDA"},
                     {30, 27, "CAMINHAO BAU"},
                     {30, 87, "CURITIBA - PR"},
                     {31, 38, "10:30:00"},
                     {31, 89, "LAC-777"},
                     {32, 78, "03"},
                     {35, 28, "                CURITIBA,"},
                     {35, 73, "14"},
                     {35, 96, "Dezembro"},
                     {35, 121, "2026"}});
}

// Guide beta, 64 by 160 at 8 lines per inch: its closing block from line 38 to 51.
TEST_F(CertificadoHost, GuideBetaPrintsItsClosingBlockOnA64By160FormAtEightLinesPerInch) {
  // The column names the layout that "Guia Trânsito" prints: the same choice gives the 51-line
  // form in the test above and the 64-line one here. The change is committed before the host
  // starts, so that its connection sees it.
  RodaSql(pasta, "UPDATE NORVA.CONFIG_NORVA SET IMPRIME_GUIA_TRANSITO = 'ex_impressao_guia_transito_beta';\nCOMMIT;\n");
  std::string out;
  const Formulario f = Imprime("certificado:5301",
                               Preenche("Guia Trânsito") +
                                   "type F_Rel_Nota_Avulsa_Certificado_Inspecao.edVias 2\n"
                                   "click F_Rel_Nota_Avulsa_Certificado_Inspecao.B_Imprime\n"
                                   "close F_Rel_Nota_Avulsa_Certificado_Inspecao\n",
                               8, 17, out);
  // In points, 160 * 72 / 17 = 677.647 and 64 * 9 = 576, each with 56.693 of margins, give 734.34
  // by 632.693.
  ASSERT_FALSE(f.pdf.empty());
  // 160 columns at 17 per inch, 64 lines at 8 per inch.
  EXPECT_TRUE(Tem(f.Info(), "Page size:       734.34 x 632.693 pts")) << f.Info();
  ConfereCelulas(f, {{12, 3, "CARNE BOVINA DIANTEIRO"},
                     {38, 25, "12001"},
                     {38, 83, "2"},
                     {38, 135, "4 GRAUS"},
                     {41, 34, "CURITIBA - PR"},
                     {41, 101, "TRANSPORTES SERRA AZUL LTDA"},
                     {42, 103, "CASA DE CARNES CURITIBA LTDA"},
                     {43, 41, "FRIGORIFICO SERRA AZUL- S.I.F 4321"},
                     {43, 100, "TRANSPORTES SERRA AZUL LTDA"},
                     {44, 33, "CAMINHAO BAU"},
                     {44, 98, "CURITIBA - PR"},
                     {45, 48, "10:30:00"},
                     {46, 30, "LAC-777"},
                     {47, 99, "02"},
                     {51, 68, "                CURITIBA,"},
                     {51, 114, Dia()},
                     {51, 125, Mes()},
                     {51, 151, Ano()}});
}

// NF-e 5302 covers invoices 12002 (Curitiba) and 12003 (Ponta Grossa): consignee and destination
// print as "DIVERSOS", the products of both invoices are listed and summed (10 + 8, 250 + 200.4 kg).
TEST_F(CertificadoHost, AnNFeOfTwoConsigneesInTwoCitiesPrintsDiversos) {
  std::string out;
  const Formulario f = Imprime("certificado:5302",
                               Preenche("Certificado Sanitário") +
                                   "click F_Rel_Nota_Avulsa_Certificado_Inspecao.B_Imprime\n"
                                   "close F_Rel_Nota_Avulsa_Certificado_Inspecao\n",
                               6, 17, out);
  ASSERT_FALSE(f.pdf.empty());
  ConfereCelulas(f, {{12, 58, "     10,00"},
                     {13, 58, "      8,00"},
                     {23, 32, "12002"},
                     {23, 76, "        450,400"},
                     {23, 97, "     18,00"},
                     {27, 103, "DIVERSOS"},
                     {29, 96, "DIVERSOS"}});
  EXPECT_FALSE(Tem(f.Linha(26), "CASA DE CARNES")) << f.Linha(26);
}

TEST_F(CertificadoHost, MessagesForNoDocumentTypeAndForLayoutsTheModuleDoesNotHave) {
  // One column names a layout that the test expects to be refused, the other holds none at all;
  // both cases must end in an error message.
  RodaSql(pasta,
          "UPDATE NORVA.CONFIG_NORVA SET IMPRIME_CERTIFICADO_INSPECAO = 'ex_impressao_certificado_sanitario_omega',\n"
          "  IMPRIME_GUIA_TRANSITO = NULL;\nCOMMIT;\n");
  // The first click comes before a document type is chosen. The certificate is then tried by the
  // print button and the guide by the preview button, so both ways meet a layout that cannot be
  // run.
  const std::string out =
      RodaGerenciador(pasta, "certificado:5301",
                      "click F_Rel_Nota_Avulsa_Certificado_Inspecao.B_Imprime\n"
                      "choose F_Rel_Nota_Avulsa_Certificado_Inspecao.rgTipoDocumento "
                      "Certificado Sanitário\n"
                      "click F_Rel_Nota_Avulsa_Certificado_Inspecao.B_Imprime\n"
                      "choose F_Rel_Nota_Avulsa_Certificado_Inspecao.rgTipoDocumento Guia Trânsito\n"
                      "click F_Rel_Nota_Avulsa_Certificado_Inspecao.B_Visualiza\n"
                      "close F_Rel_Nota_Avulsa_Certificado_Inspecao\n");
  const std::vector<std::string> esperadas = {
      "MESSAGE information Informação: Informe o tipo de Documento para imprimir!",
      "MESSAGE error Erro: Não foi possível executar a impressão do(s) certificado(s) sanitário!",
      "MESSAGE error Erro: Não foi possível executar a impressão da(s) guia(s) de transito!"};
  // Each search starts where the last message was found, so the order is checked too. A message
  // not found leaves `pos` where it was, and the ones after it are still looked for.
  size_t pos = 0;
  for (const std::string& m : esperadas) {
    const size_t achou = out.find(m, pos);
    EXPECT_NE(achou, std::string::npos) << m << "\n" << out;
    if (achou != std::string::npos) pos = achou;
  }
  // A refused layout must leave no print record, and the preview window must not show up in the
  // output either.
  EXPECT_TRUE(Impressos().empty()) << out;
  EXPECT_FALSE(Tem(out, "F_Preview")) << out;
}

}  // namespace

#endif
