// The printed slip: the form each title gets, the fill, the PDF file and the pictures, read back
// with poppler (pdftotext, pdfinfo, pdftoppm) and zbarimg.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <cairo.h>
#include <qpdf/QPDFJob.hh>

#include <cstdint>

#include "report/Bitmaps.h"
#include "slipengine/Boleto.h"
#include "rtl/DateUtils.h"
#include "report/PreviewForm.h"
#include "report/Renderer.h"
#include "ui/ScriptedUser.h"
#include "report/Spool.h"
#include "shell/Shell.h"
#include "SlipFixture.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command and collects its standard output. The exit status is not passed on, so a
// tool that fails or cannot start shows up as missing text in the caller's expectation. Chunks are
// appended as C strings, which suits text output but would cut binary data at a zero byte.
std::string Saida(const std::string& comando) {
  std::string saida;
  FILE* p = popen(comando.c_str(), "r");
  if (!p) return "";
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) saida += buf.data();
  pclose(p);
  return saida;
}

// Reads the bar code of a picture. Other symbologies are switched off and interleaved 2 of 5 is
// limited to exactly 44 digits, so a partial scan is not taken for a code. The line end is
// stripped to allow a direct comparison with Codigo(); a picture without readable bars gives an
// empty string.
std::string Barras(const std::string& png) {
  std::string lido = Saida(std::string(NORVA_ZBARIMG) +
                           " --quiet --raw -Sdisable -Si25.enable -Si25.min-length=44 -Si25.max-length=44 '" + png +
                           "' 2>/dev/null");
  while (!lido.empty() && (lido.back() == '\n' || lido.back() == '\r')) lido.pop_back();
  return lido;
}

void Grava(const std::string& caminho, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete when the next
  // tool opens it.
  std::ofstream(caminho, std::ios::binary) << bytes;
}

// pdftotext keeps the layout's blanks; compare texts with single blanks.
std::string UmEspaco(const std::string& s) {
  std::string r;
  for (char c : s) {
    char d = c == '\n' || c == '\t' ? ' ' : c;
    // A run of blanks, tabs and line ends shrinks to its first blank: "CPF:\n  123" becomes "CPF:
    // 123". A blank at the very start is kept as one.
    if (d == ' ' && !r.empty() && r.back() == ' ') continue;
    r += d;
  }
  return r;
}

// Gives each test an empty folder and makes it TMPDIR, so that the slips' own folder is created
// inside it and disappears with it. Environment variables and the shell record are process-wide,
// so TearDown puts them back before the next test.
class BoletoTest : public SlipTest {
 protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() / ("slipengine-boleto-" + std::to_string(getpid()));
    // Process numbers are reused, so a folder of this name may be left from an earlier run.
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
    const char* tmp = std::getenv("TMPDIR");
    tmpAnterior_ = tmp ? tmp : "";
    // An unset variable and an empty one have to be told apart, or TearDown would restore the
    // wrong one.
    temTmp_ = tmp != nullptr;
    setenv("TMPDIR", pasta_.c_str(), 1);
    // File names and the processing date are compared with this moment: 10022025143005 and
    // 10/02/2025.
    rtl::SetLocalClock(EncodeDateTime(2025, 2, 10, 14, 30, 5, 0));
  }
  void TearDown() override {
    if (temTmp_) setenv("TMPDIR", tmpAnterior_.c_str(), 1);
    else unsetenv("TMPDIR");
    unsetenv("NORVA_PRINTERS");
    shell::SetRecordFile("");
    fs::remove_all(pasta_);
    SlipTest::TearDown();
  }
  fs::path pasta_;
  std::string tmpAnterior_;
  bool temTmp_ = false;
};

// A title of each form, with every party filled.
std::unique_ptr<TbolTitulo> Titulo(const std::string& banco, int registrada = 1) {
  auto t = NovoTitulo(banco);
  t->CobrancaRegistrada = registrada;
  t->Cedente.CodigoCedente = "123456";
  t->Cedente.Nome = "Transportes Norva Ltda";
  t->Cedente.NumeroCPFCGC = "12345678000190";
  t->Sacado.Nome = "Maria da Silva";
  t->Sacado.TipoInscricao = tiPessoaFisica;
  t->Sacado.NumeroCPFCGC = "12345678909";
  t->Sacado.Endereco.Rua = "Rua das Flores";
  t->Sacado.Endereco.Numero = "100";
  t->Sacado.Endereco.Bairro = "Centro";
  t->Sacado.Endereco.Cidade = "Curitiba";
  t->Sacado.Endereco.SetEstado("PR");
  t->Sacado.Endereco.SetCEP("80010000");
  t->NumeroDocumento = "NF4711";
  // Raw values count ten-thousandths: 12345000 / 10000 = 1234.50.
  t->ValorDocumento = Currency::FromRaw(12345000);  // 1.234,50
  if (banco == "104") t->NossoNumero = "14000000000000123";
  // Only the unregistered 399 title gets these; CamposDoPreenchimento reads the instalment back as
  // "1/3".
  if (banco == "399" && registrada == 0) {
    t->NossoNumero = "1234567890123";
    t->DataJuliana = "0412";
    t->Parcela = "1/3";
  }
  return t;
}

// A bank and registration flag that lead to the named form class. The tests over kFormas thereby
// go through the four classes once each.
struct Forma {
  const char* banco;
  int registrada;
  const char* classe;
};
const Forma kFormas[] = {
    {"341", 1, "TBoleto"}, {"104", 1, "TBoleto104"}, {"021", 1, "TBoleto021"}, {"399", 0, "TBoletoSemRegistro"}};

TEST_F(BoletoTest, CadaBancoTemSeuFormulario) {
  struct Caso {
    const char* banco;
    int registrada;
    const char* classe;
  } casos[] = {{"399", 0, "TBoletoSemRegistro"}, {"399", 1, "TBoleto"}, {"104", 0, "TBoleto104"},
               {"021", 1, "TBoleto021"},         {"237", 0, "TBoleto"}, {"001", 1, "TBoleto"}};
  // Registration decides for 399, which has a different form with 0 than with 1, while 104 keeps
  // its own form even unregistered.
  for (const Caso& c : casos) {
    auto t = Titulo(c.banco, c.registrada);
    EXPECT_EQ(t->CriarFormulario()->ClassName(), c.classe) << c.banco << "/" << c.registrada;
  }
}

// The bar image of the filled form: one row, a pixel for each column of the bar code's picture,
// black where the picture is.
TEST_F(BoletoTest, ImagemDasBarrasIgualAsColunasDoCodigo) {
  for (const char* banco : {"341", "104", "021"}) {
    SCOPED_TRACE(banco);
    auto t = Titulo(banco, 1);
    auto form = t->CriarFormulario();
    t->Preencher(*form);
    auto dados = form->Imagem("imgCodigoBarras3").Data();
    ASSERT_TRUE(dados);
    auto* s = static_cast<cairo_surface_t*>(dados->Surface());
    ASSERT_NE(s, nullptr);
    auto figura = t->CodigoBarra()->Imagem();
    // The sizes are asserted first because the loop below takes its limit from the figure while
    // reading the surface's memory.
    ASSERT_EQ(cairo_image_surface_get_width(s), figura->Width());
    ASSERT_EQ(cairo_image_surface_get_height(s), 1);
    // A pixel is read as one 32-bit word, 0xFF000000 being opaque black and 0xFFFFFFFF opaque
    // white. With a height of one row the stride plays no part, so x alone is the index.
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
    for (int x = 0; x < figura->Width(); ++x)
      ASSERT_EQ(pixels[x], figura->Preto(x, 0) ? 0xFF000000u : 0xFFFFFFFFu) << "coluna " << x;
  }
}

// Each form to PDF: A4, the slip's texts, and bars that decode to the title's 44 digits, both
// from the PDF page rendered by pdftoppm and from the form's own PNG.
TEST_F(BoletoTest, PdfEPngDeCadaFormulario) {
  for (const Forma& f : kFormas) {
    SCOPED_TRACE(f.classe);
    auto t = Titulo(f.banco, f.registrada);
    // Both strings come from the title itself and are the reference for what is read back from the
    // PDF and the PNG.
    std::string codigo = t->CodigoBarra()->Codigo();
    std::string linha = t->CodigoBarra()->LinhaDigitavel();
    TStringList mensagens;
    std::string pdf = t->GerarPDF("X", "A", mensagens);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_NE(Saida("pdfinfo '" + pdf + "'").find("(A4)"), std::string::npos);
    std::string texto = UmEspaco(Saida("pdftotext -layout '" + pdf + "' -"));
    // Titulo sets the names in mixed case and the CPF as bare digits; the slip is expected to show
    // capitals and the punctuated number.
    for (const std::string& esperado :
         {linha, std::string("1.234,50"), std::string("01/03/2025"), std::string("MARIA DA SILVA"),
          std::string("TRANSPORTES NORVA LTDA"), std::string("CPF: 123.456.789-09")})
      EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    std::string pagina = (pasta_ / "pagina").string();
    // With -singlefile the picture is named pagina.png, without a page number, which is the name
    // read next.
    Saida("pdftoppm -r 150 -png -f 1 -l 1 -singlefile '" + pdf + "' '" + pagina + "'");
    EXPECT_EQ(Barras(pagina + ".png"), codigo);

    // A fresh form goes to PNG without passing through a PDF, so a failure here points at the
    // drawing and a failure above alone at the PDF.
    std::unique_ptr<TBoleto> form = t->CriarFormulario();
    t->Preencher(*form);
    std::string png = (pasta_ / (std::string(f.banco) + ".png")).string();
    report::WritePng(form->Prepare(), 0, 2.0, png);
    EXPECT_EQ(Barras(png), codigo);
  }
}

// qpdf's --check of a file: 0 when sound, 3 when it only warns, 2 on an error.
int QpdfCheck(const std::string& pdf) {
  QPDFJob job;
  // The list begins with the program's name and ends with a null pointer, as initializeFromArgv
  // expects.
  const char* argv[] = {"qpdf", "--check", pdf.c_str(), nullptr};
  job.initializeFromArgv(argv);
  std::ostringstream saida;
  // The report is caught in a string to keep it out of the test's output; callers judge by the
  // exit code.
  job.setOutputStreams(&saida, &saida);
  job.run();
  return job.getExitCode();
}

// The payer's and the guarantor's numbers print as the registration office writes them, on every
// form: the payer's CNPJ comes in the 15-digit form of the collection files, the guarantor's number
// in 14 digits whatever it is. Worked by hand: 098765432000198 is CNPJ 98.765.432/0001-98;
// 00012345678909 is CPF 123.456.789-09 (its digits 0 and 9 check, as a CNPJ they do not);
// 12345678000195 is CNPJ 12.345.678/0001-95. Every PDF passes qpdf's check without a warning.
TEST_F(BoletoTest, InscricoesDoSacadoEDoAvalistaComoAReceitaEscreve) {
  struct Caso {
    TTipoInscricao tipo;
    const char* sacado;
    const char* avalista;
    const char* sacadoImpresso;
    const char* avalistaImpresso;
  } casos[] = {
      {tiPessoaJuridica, "098765432000198", "00012345678909", "CNPJ: 98.765.432/0001-98", "CPF: 123.456.789-09"},
      {tiPessoaFisica, "12345678909", "12345678000195", "CPF: 123.456.789-09", "CNPJ: 12.345.678/0001-95"},
  };
  for (const Forma& f : kFormas) {
    for (const Caso& caso : casos) {
      SCOPED_TRACE(std::string(f.classe) + " " + caso.sacado);
      auto t = Titulo(f.banco, f.registrada);
      // Turning on the optional delivery receipt and registration slip brings their fields into
      // the PDF as well, so qpdf checks the fullest slip.
      t->ImprimeComprovanteEntrega = aSim;
      t->ImprimeFichaRegistro = tSim;
      t->Sacado.TipoInscricao = caso.tipo;
      t->Sacado.NumeroCPFCGC = caso.sacado;
      t->SacadoAvalista.Nome = "Garantidora Sul";
      t->SacadoAvalista.NumeroCPFCGC = caso.avalista;
      TStringList mensagens;
      const std::string pdf = t->GerarPDF("X", "A", mensagens);
      const std::string texto = UmEspaco(Saida("pdftotext -layout '" + pdf + "' -"));
      EXPECT_NE(texto.find(caso.sacadoImpresso), std::string::npos) << texto;
      // The guarantor's number is looked for on the other three forms; the unregistered one is
      // held to the payer's number and the qpdf check.
      if (std::string(f.classe) != "TBoletoSemRegistro")
        EXPECT_NE(texto.find(caso.avalistaImpresso), std::string::npos) << texto;
      EXPECT_EQ(QpdfCheck(pdf), 0) << "qpdf --check warns (3) or fails (2)";
    }
  }
}

TEST_F(BoletoTest, ImagensDoBoletoEDaFichaDeCompensacao) {
  auto t = Titulo("341");
  t->ImprimeFichaRegistro = tSim;  // the compensation slip then starts where the cut does
  std::string codigo = t->CodigoBarra()->Codigo();
  std::unique_ptr<report::Bitmap> pagina = t->ImagemBoleto();
  // A4 at 96 pixels per inch: 210 mm / 25.4 * 96 = 793.7 and 297 mm / 25.4 * 96 = 1122.5, rounded
  // up.
  EXPECT_EQ(pagina->width, 794);
  EXPECT_EQ(pagina->height, 1123);
  // Four bytes make a pixel, copied out to avoid an unaligned read. No grey may appear, so text
  // and bars must be drawn without smoothing.
  for (size_t i = 0; i < pagina->pixels.size(); i += 4) {
    uint32_t p;
    std::memcpy(&p, &pagina->pixels[i], 4);
    ASSERT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu) << "pixel " << i / 4;
  }
  std::string arquivo = (pasta_ / "boleto.png").string();
  Grava(arquivo, report::PngFromBitmap(*pagina));
  EXPECT_EQ(Barras(arquivo), codigo);
  std::unique_ptr<report::Bitmap> ficha = t->ImagemFichaCompensacao();
  EXPECT_EQ(ficha->width, 794);
  // The cut runs from row 719 to the foot of the page, which leaves 404 rows.
  EXPECT_EQ(ficha->height, 1123 - 719);
  // The cut is widened from 727 to 794 pixels, pixel by pixel: the bars are there, in black and
  // white, though no longer in the proportions a reader needs.
  auto preto = [&](int x, int y) { return ficha->pixels[static_cast<size_t>(y) * ficha->stride + x * 4] == 0; };
  // Counts the colour changes along one row. Interleaved 2 of 5 with 44 digits has 4 + 220 + 3 =
  // 227 bars and spaces, so a row through it changes about 228 times; a limit of 150 leaves slack
  // for the widening while frame lines and text stay far below it.
  int trocas = 0;
  // The sum is 346, a row inside the 404 rows of the cut.
  const int linhaDasBarras = 19 + 367 + 339 + 316 + 25 - 720;
  for (int x = 1; x < ficha->width; ++x) trocas += preto(x, linhaDasBarras) != preto(x - 1, linhaDasBarras);
  EXPECT_GT(trocas, 150);
}

// The file goes into the user's own folder (0700) under a unique name, created 0600; the slip
// number and document number lose their path separators; two slips of one title in the same
// second are two files.
TEST_F(BoletoTest, NomeDoArquivoPastaPropriaEPermissoes) {
  auto t = Titulo("341");
  // Without its two slashes and the backslash this becomes "..NF4711"; the dots may stay, as they
  // cannot leave the folder without a separator.
  t->NumeroDocumento = "../NF/47\\11";
  TStringList m;
  std::string a = t->GerarPDF("X", "A", m);
  std::string b = t->GerarPDF("X", "A", m);
  fs::path pasta = pasta_ / ("norva-boletos-" + std::to_string(getuid()));
  EXPECT_EQ(fs::path(a).parent_path(), pasta);
  std::string nome = fs::path(a).filename().string();
  // In order: "Tit", the slip number 123, the cleaned document number, the date 10022025, the time
  // 143005, then eight characters that keep slips of the same second apart.
  EXPECT_TRUE(std::regex_match(nome, std::regex(R"(Tit123\.\.NF471110022025143005-[a-z0-9]{8}\.pdf)")))
      << nome;
  EXPECT_NE(a, b);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  struct stat st {};
  ASSERT_EQ(stat(pasta.c_str(), &st), 0);
  // The mask drops the file-type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder left open to others is closed again before a slip goes into it.
  chmod(pasta.c_str(), 0755);
  std::string c = t->GerarPDF("X", "A", m);
  ASSERT_EQ(stat(pasta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A link in the folder's place is refused.
  fs::remove_all(pasta);
  fs::create_directories(pasta_ / "outra");
  fs::create_directory_symlink(pasta_ / "outra", pasta);
  EXPECT_THROW(t->GerarPDF("X", "A", m), EInOutError);
  // The exception alone would not show whether something had already been written through the
  // link.
  EXPECT_TRUE(fs::is_empty(pasta_ / "outra"));
}

TEST_F(BoletoTest, OperacaoImprimeVisualizaOuSoGrava) {
  std::string registro = (pasta_ / "shell.txt").string();
  shell::SetRecordFile(registro);
  auto t = Titulo("341");
  TStringList m;
  t->GerarPDF("X", "A", m);
  // Operation "X" writes the PDF and asks nothing of the shell, so the record is still empty.
  EXPECT_TRUE(shell::ReadRecordFile(registro).empty());
  // Two names contain "pdf". The request below is expected at the first of these, Cups-PDF, and
  // not at the first printer of the list.
  setenv("NORVA_PRINTERS", "Laser Sala 2;Cups-PDF;Outra PDF", 1);
  std::string pdf = t->GerarPDF("I", "M", m);
  auto pedidos = shell::ReadRecordFile(registro);
  // The single entry also shows that the earlier "X" call added nothing; the assertion guards the
  // index 0 used next.
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].verb, "print");
  EXPECT_EQ(pedidos[0].file, pdf);
  EXPECT_EQ(pedidos[0].printer, "Cups-PDF");
  EXPECT_EQ(pedidos[0].copies, 1);
}

// A direct print the print system does not take (an lp that refuses the job) is an error naming
// the file, which stays; never a slip reported printed.
TEST_F(BoletoTest, ImpressaoDiretaRecusadaEErroComOArquivo) {
  const fs::path bin = pasta_ / "bin-lp-recusa";
  fs::create_directories(bin);
  std::ofstream(bin / "lp") << "#!/bin/sh\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n";
  fs::permissions(bin / "lp", fs::perms::owner_all);
  // With recording off the request goes on to lp instead of ending in a record file.
  shell::SetRecordFile("");
  unsetenv("NORVA_SHELL_RECORD");
  setenv("NORVA_PRINTERS", "Laser Sala 2;Cups-PDF", 1);
  const char* antes = std::getenv("PATH");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string path = antes ? antes : "";
  setenv("PATH", bin.c_str(), 1);
  auto t = Titulo("341");
  TStringList m;
  std::string mensagem;
  try {
    t->GerarPDF("I", "M", m);
  } catch (const report::EPrintError& e) {
    mensagem = e.Message();
  }
  // Restored ahead of the assertions, because a failing ASSERT leaves the test at once.
  setenv("PATH", path.c_str(), 1);
  const std::string inicio = "Não foi possível imprimir o arquivo ";
  const std::string pasta = (pasta_ / ("norva-boletos-" + std::to_string(getuid())) / "Tit").string();
  // rfind with position 0 tests for a prefix. If no error was raised, mensagem is empty and fails
  // here.
  ASSERT_EQ(mensagem.rfind(inicio + pasta, 0), 0u) << mensagem;
  const size_t fim = mensagem.find(".pdf na impressora Cups-PDF: ");
  ASSERT_NE(fim, std::string::npos) << mensagem;
  // Cuts the path out of the message: it starts after inicio, and fim + 4 takes in ".pdf". The
  // file must still exist after the refusal.
  EXPECT_TRUE(fs::exists(mensagem.substr(inicio.size(), fim + 4 - inicio.size()))) << mensagem;
}

// Visualizar shows the slip in the report preview, whose "Imprimir" spools it; GerarPDF "V" shows the
// same preview after writing its file.
TEST_F(BoletoTest, VisualizarNaPreviaDoRelatorio) {
  ui::Initialize();
  std::ostringstream saida;
  auto user = std::make_unique<ui::ScriptedUser>(saida);
  report::Spool::SetFolder((pasta_ / "spool").string());
  std::string registro = (pasta_ / "shell.txt").string();
  shell::SetRecordFile(registro);
  auto t = Titulo("341");
  std::vector<std::string> legendas;
  // Runs as a queued action while the preview is open and notes its caption and page count, or
  // "none" when no preview is found.
  auto legenda = [&] {
    auto* previa = dynamic_cast<report::PreviewForm*>(Application->FindComponent("QRStandardPreview"));
    legendas.push_back(previa ? previa->Caption() + " / " + std::to_string(previa->Model().PageCount()) : "none");
  };
  // Queued before the call, because the script has to work the preview while Visualizar is
  // running. The caption is taken first, as the last click closes the window.
  user->QueueAction(legenda, "preview");
  user->QueueScript("click QRStandardPreview.Imprimir\nclick QRStandardPreview.Fechar");
  t->Visualizar();
  user->QueueAction(legenda, "preview");
  user->QueueScript("click QRStandardPreview.Fechar");
  TStringList m;
  std::string pdf = t->GerarPDF("V", "A", m);
  const std::string titulo = " Cobrança - NF4711  " + t->Cedente.ContaBancaria.Banco.Nome() + " - Sacado: Maria da Silva / 1";
  EXPECT_EQ(legendas, (std::vector<std::string>{titulo, titulo}));
  EXPECT_TRUE(fs::exists(pdf));
  auto pedidos = shell::ReadRecordFile(registro);
  // Two previews but one request: only the first script clicks Imprimir.
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_NE(Saida("pdftotext '" + pedidos[0].file + "' -").find("MARIA DA SILVA"), std::string::npos);
  // The spool folder is a global setting and points into the test's folder, which TearDown
  // removes. The scripted user is released before the user interface is shut down.
  report::Spool::SetFolder("");
  user.reset();
  ui::Finalize();
}

TEST_F(BoletoTest, ImpressoraPdf) {
  TBoleto form;
  form.PrinterName = "Laser";
  setenv("NORVA_PRINTERS", "Laser;HP;Minha pdf;Cups-PDF", 1);
  // Picks the first printer with "pdf" in its name, whatever the case: "Minha pdf" comes before
  // "Cups-PDF".
  SelecionarImpressoraPDF(form);
  EXPECT_EQ(form.PrinterName, "Minha pdf");
  setenv("NORVA_PRINTERS", "Laser;HP", 1);
  // With no PDF printer the choice stays as it was. HP is second in the list, so a fall back to
  // the first printer would be noticed.
  form.PrinterName = "HP";
  SelecionarImpressoraPDF(form);
  EXPECT_EQ(form.PrinterName, "HP");
}

TEST_F(BoletoTest, DataDoDocumentoNaoInformadaSaiEmBranco) {
  auto t = Titulo("341");
  t->DataDocumento = 0;
  TStringList m;
  std::string pdf = t->GerarPDF("X", "A", m);
  // Day zero of the date type is 30/12/1899, so a missing date that was printed anyway would show
  // that year.
  EXPECT_EQ(Saida("pdftotext '" + pdf + "' -").find("1899"), std::string::npos);
  TBoleto form;
  t->Preencher(form);
  EXPECT_EQ(form.Rotulo("txtDataDocumento3").caption, "");
  // The processing date does not depend on the document date; it comes from the clock set in
  // SetUp.
  EXPECT_EQ(form.Rotulo("txtDataProcessamento3").caption, "10/02/2025");
}

TEST_F(BoletoTest, LinhasDeInstrucao) {
  auto t = Titulo("341");
  t->Instrucoes().Add("Não receber após 30 dias");
  // Turns on the lines made from the title's own fields. They come in the order protest,
  // abatement, discount, interest, and the free line follows them.
  t->GeraObsevacaoPadraoVariaveis = 1;
  t->DataProtesto = EncodeDate(2025, 3, 10);
  t->ValorAbatimento = Currency(10);
  t->ValorDesconto = Currency::FromRaw(12345000);
  // 5000 ten-thousandths are R$ 0,50, whereas Currency(10) above takes whole units. The date set
  // next adds "a partir de 02/03/2025"; the title of bank 329 below has none, and its line ends
  // after "atraso".
  t->ValorMoraJuros = Currency::FromRaw(5000);
  t->DataMoraJuros = EncodeDate(2025, 3, 2);
  TStringList m;
  t->GerarPDF("X", "A", m);
  std::vector<std::string> esperadas = {"Protestar em 10/03/2025",
                                        "Conceder abatimento de R$ 10,00 para pagamento até 01/03/2025",
                                        "Conceder desconto de R$ 1.234,50",
                                        "Cobrar juros de R$ 0,50 por dia de atraso para pagamento a partir de 02/03/2025",
                                        "Não receber após 30 dias"};
  ASSERT_EQ(m.Count(), static_cast<int>(esperadas.size()));
  for (size_t i = 0; i < esperadas.size(); ++i) EXPECT_EQ(m[static_cast<int>(i)], esperadas[i]);

  // Off: only the free lines. Bank 329 puts them first, and the correspondent 320 adds three.
  t->GeraObsevacaoPadraoVariaveis = 0;
  t->GerarPDF("X", "A", m);
  // The same list held five lines before, so GerarPDF replaces its contents and does not append.
  ASSERT_EQ(m.Count(), 1);
  auto q = Titulo("329");
  q->Cedente.CodigoCedente = "1234567";
  q->Instrucoes().Add("Livre");
  q->GeraObsevacaoPadraoVariaveis = 1;
  q->ValorMoraJuros = Currency(1);
  q->Cedente.ContaBancaria.BancoCorrespondente = "320";
  q->Cedente.RazaoSocial = "Norva SA";
  q->GerarPDF("X", "A", m);
  // One free line, one for interest and three for the correspondent; the first of those three
  // names the assignor by RazaoSocial.
  ASSERT_EQ(m.Count(), 5);
  EXPECT_EQ(m[0], "Livre");
  EXPECT_EQ(m[1], "Cobrar juros de R$ 1,00 por dia de atraso");
  EXPECT_EQ(m[2], "Titulo cedido fiduciariamente, não pagar diretamente a Norva SA");
}

TEST_F(BoletoTest, CamposDoPreenchimento) {
  auto t = Titulo("341");
  TBoleto form;
  t->Preencher(form);
  // No guarantor: its caption and fields are empty; the optional bands are off.
  EXPECT_EQ(form.Rotulo("lblSacadoAvalista3").caption, "");
  EXPECT_FALSE(form.QRBandComprovanteEntrega->enabled);
  EXPECT_FALSE(form.QRFichaRegistro->enabled);
  EXPECT_EQ(form.Rotulo("txtCodigoBanco3").caption, "341-7");
  EXPECT_EQ(form.Rotulo("txtNomeBanco3").caption, "");  // the logo shows instead
  EXPECT_EQ(form.Rotulo("txtSacadoCEPBairroCidadeEstado3").caption,
            "80010-000    CENTRO    CURITIBA    PR");
  EXPECT_EQ(form.ReportTitle, " Cobrança - NF4711  " + t->Cedente.ContaBancaria.Banco.Nome() + " - Sacado: Maria da Silva");
  // The optional bands are off, so the slip fits one page; with both on, further down, it takes
  // two.
  EXPECT_EQ(form.Prepare().PageCount(), 1);

  t->SacadoAvalista.Nome = "Avalista Um";
  t->SacadoAvalista.NumeroCPFCGC = "11222333000181";
  t->ImprimeComprovanteEntrega = aSim;
  t->ImprimeFichaRegistro = tSim;
  // A new form, so that nothing from the first fill can pass for the result of the second.
  TBoleto todas;
  t->Preencher(todas);
  EXPECT_EQ(todas.Rotulo("txtSacadoAvalistaCPFCGC3").caption, "CNPJ: 11.222.333/0001-81");
  EXPECT_EQ(todas.Prepare().PageCount(), 2);
  TStringList m;
  std::string pdf = t->GerarPDF("X", "A", m);
  // The PDF must agree with the page count Prepare gave for the same title.
  EXPECT_TRUE(std::regex_search(Saida("pdfinfo '" + pdf + "'"), std::regex("Pages: +2\n")));

  auto sr = Titulo("399", 0);
  TStringList ms;
  std::unique_ptr<TBoleto> f = sr->CriarFormulario();
  sr->Preencher(*f);
  EXPECT_EQ(f->Rotulo("txtParcela3").caption, "1/3");
  // The unregistered form shows the assignor's code alone in this field, without the agency.
  EXPECT_EQ(f->Rotulo("txtAgenciaCodigoCedente3").caption, "123456");
  EXPECT_EQ(f->Rotulo("txtCodigoBaixa3").caption, "");
}

// The bank-code box, the place label and the logo rule of the general form.
TEST_F(BoletoTest, CodigoDoBancoLocalELogotipo) {
  // One row per bank. Logo and name are separate outcomes: 748 and 033 show the logo alone, 356
  // and 399 both, and 237, 004 and 001 the name alone, 004 in a smaller size.
  struct Caso {
    const char* banco;
    const char* correspondente;
    const char* codigo;
    const char* local;  // the start of the place label
    int logotipo;       // the slot that shows a picture, 0: none
    double tamanhoNome; // 0: the name is emptied
  } casos[] = {
      {"237", "229", "237-2", "Local de Pagamento", 0, 10},
      {"748", "", "748-X", "Local de Pagamento (Pagável preferencialmente em qualquer Agência ", 748, 0},
      {"356", "", "356-5", "Local de Pagamento (Pagável", 356, 10},
      {"399", "", "399-9", "Local de Pagamento (Pagar preferencialmente em agência do HSBC)", 399, 10},
      {"004", "", "004-3", "Local de Pagamento (Pagável", 0, 8},
      {"001", "", "001-9", "Local de Pagamento", 0, 10},
      {"033", "", "033-7", "Local de Pagamento (Pagável", 33, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.banco);
    auto t = Titulo(c.banco);
    // For 237 the correspondent 229 must not change the code box, which stays 237-2.
    t->Cedente.ContaBancaria.BancoCorrespondente = c.correspondente;
    t->Cedente.CodigoCedente = "12345";
    TBoleto form;
    t->Preencher(form);
    // The fields exist in more than one part of the slip, told apart by a suffix; the two checked
    // here must agree.
    for (const char* s : {"", "3"}) {
      EXPECT_EQ(form.Rotulo(std::string("txtCodigoBanco") + s).caption, c.codigo);
      // Compared as a prefix, so the rows with a bare "Local de Pagamento" fix just the beginning
      // of the label.
      EXPECT_EQ(form.Rotulo(std::string("lblLocalPagamento") + s).caption.rfind(c.local, 0), 0u)
          << form.Rotulo(std::string("lblLocalPagamento") + s).caption;
      report::Label& nome = form.Rotulo(std::string("txtNomeBanco") + s);
      if (c.tamanhoNome == 0) EXPECT_EQ(nome.caption, "");
      else EXPECT_EQ(nome.font.size, c.tamanhoNome);
      // A slot has to hold a picture exactly when its tag is the expected number, so a wrong logo
      // fails as well as a missing one. Tags are numbers: bank 033 has tag 33.
      for (report::Image* img : form.Logotipos(form.BandaDe(std::string("txtNomeBanco") + s)))
        EXPECT_EQ(!img->Empty(), img->tag == c.logotipo) << img->name;
    }
  }
}

TEST_F(BoletoTest, NossoNumeroInvalido) {
  auto t = Titulo("341");
  TStringList m;
  // Empty and all zeros are both refused with a message that quotes the value; "12A" below fails
  // earlier or later as a number conversion, with its own exception type.
  for (const char* nn : {"", "000"}) {
    t->NossoNumero = nn;
    try {
      t->GerarPDF("X", "A", m);
      ADD_FAILURE() << nn;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Nosso Número em branco ou Inválido (") + nn + ")!");
    }
  }
  t->NossoNumero = "12A";
  EXPECT_THROW(t->GerarPDF("X", "A", m), EConvertError);
  // SetUp starts from an empty folder, so its absence shows that none of the three calls got as
  // far as creating a file.
  EXPECT_FALSE(fs::exists(pasta_ / ("norva-boletos-" + std::to_string(getuid()))));
}

}  // namespace
