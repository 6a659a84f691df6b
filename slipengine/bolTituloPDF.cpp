// The printed slip's outputs: preview, printing, the PDF file and the pictures of the slip.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "report/Bitmaps.h"
#include "Boleto.h"
#include "report/PreviewForm.h"
#include "report/Renderer.h"
#include "shell/Shell.h"
#include "report/Spool.h"
#include "rtl/SysUtils.h"
#include "bolTitulo.h"

namespace {

// Drops slashes, backslashes and NULs so that a title's number can neither add a folder to the
// path nor cut it short at c_str().
std::string SemSeparadores(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != '/' && c != '\\' && c != '\0') r += c;
  return r;
}

// Reduces a date text to what a file name can hold: "02/01/2025 10:20:30" gives "02012025102030".
std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// Creates the file exclusively (0600) under a name no other slip has, and returns its path.
std::string CriaArquivo(const std::string& pasta, const std::string& base) {
  static const char kLetras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device semente;
  std::mt19937 aleatorio(semente());
  // Both bounds are included, so 0 to 35 covers the 36 letters and digits and leaves out the
  // string's closing NUL.
  std::uniform_int_distribution<int> letra(0, 35);
  for (int tentativa = 0; tentativa < 100; ++tentativa) {
    std::string sufixo;
    for (int i = 0; i < 8; ++i) sufixo += kLetras[letra(aleatorio)];
    std::string caminho = pasta + base + "-" + sufixo + ".pdf";
    // O_EXCL makes the call fail when the name exists, so a file already there is not overwritten.
    // The descriptor is closed at once, since the PDF is written later by path.
    int fd = open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return caminho;
    }
    // Only a taken name is worth another draw; a missing folder or a full disk would fail the same
    // way each time.
    if (errno != EEXIST) throw EFCreateError("Cannot create file \"%s\". %s", {caminho, std::string(std::strerror(errno))});
  }
  throw EFCreateError("Cannot create file \"%s\"", {pasta + base + ".pdf"});
}

}  // namespace

void TbolTitulo::Visualizar() {
  std::unique_ptr<TBoleto> form = CriarFormulario();
  Preencher(*form);
  report::ShowPreview(form->Prepare(), form->ReportTitle, {form->PrinterName, 1});
}

void TbolTitulo::Imprimir() {
  std::unique_ptr<TBoleto> form = CriarFormulario();
  Preencher(*form);
  report::Spool::Print(form->Prepare(), form->ReportTitle, {form->PrinterName, 1});
}

std::string TbolTitulo::GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao,
                                 TStrings& MensagemInstrucao) {
  std::string base = "Tit" + SemSeparadores(NossoNumero) + SemSeparadores(NumeroDocumento) + Digitos(DateTimeToStr(Now()));
  std::unique_ptr<TBoleto> form = CriarFormulario();
  Preencher(*form);
  // The caller's list is emptied first, so it ends up with this slip's instruction lines alone.
  MensagemInstrucao.Clear();
  for (const std::string& linha : form->Memo("txtInstrucoes").lines) MensagemInstrucao.Add(linha);
  // An empty origin counts as different from "A" and selects the PDF printer too. This precedes
  // both Prepare and the reads of PrinterName below.
  if (OrigemGeracao != "A") SelecionarImpressoraPDF(*form);
  report::Document doc = form->Prepare();
  std::string caminho = CriaArquivo(shell::PrivateFolder("norva-boletos"), base);
  try {
    report::WritePdf(doc, caminho);
  } catch (...) {
    // CriaArquivo has already put an empty file there, so a failed write would otherwise leave a
    // broken PDF behind.
    unlink(caminho.c_str());
    throw;
  }
  // Only the first character counts, and its case matters. An empty operation becomes a space,
  // which matches neither branch below, so the file is just written and its path returned.
  char operacao = Operacao.empty() ? ' ' : Operacao[0];
  // The file just written is what goes to the printer: no second copy in a shared spool folder. A
  // job the print system does not take raises, naming the file, which stays.
  if (operacao == 'I') report::Spool::PrintFile(caminho, {form->PrinterName, 1});
  else if (operacao == 'V') report::ShowPreview(std::move(doc), form->ReportTitle, {form->PrinterName, 1});
  return caminho;
}

std::unique_ptr<report::Bitmap> TbolTitulo::ImagemBoleto() {
  // Uses the general form directly instead of the one CriarFormulario would pick, so the picture
  // has the same layout for every bank.
  TBoleto form;
  PreencherBoleto(form);
  report::Document doc = form.Prepare();
  return std::make_unique<report::Bitmap>(report::Monochrome(report::RenderPage(doc, 0, 1.0)));
}

std::unique_ptr<report::Bitmap> TbolTitulo::ImagemFichaCompensacao() {
  std::unique_ptr<report::Bitmap> pagina = ImagemBoleto();
  // Cuts the lower part out of the page picture. Rows 720 to the page height, both counted, number
  // height - 719: a page 1100 high gives 381. The coordinates fit the 1.0 scale used in
  // ImagemBoleto and must change with it.
  return std::make_unique<report::Bitmap>(
      report::CopyScaled(*pagina, 35, 720, 762, pagina->height, pagina->width, pagina->height - 719));
}
