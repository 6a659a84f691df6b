/*
 * Collects text placed by line and column on a character grid and turns it into pages that are
 * previewed or printed. Abrir checks and copies the settings into job_, ImpF and Novapagina fill
 * paginas_, and Fechar converts them with Documento and hands the result to a report with one
 * detail band per page. Writing or adding a page before Abrir raises an exception. Grade lays the
 * same pieces of text out as plain lines, using the same pitch rules from Passo.
 */
#include "RDprint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "rtl/Exception.h"
#include "Items.h"
#include "ppReport.h"

namespace {

constexpr const char* kFamilia = "monospace";

// The advance of one character of the monospace font, per point of its size, in units.
double AvancoPorPonto() {
  // Measured once, on a throwaway surface, and kept for the program's life. The size of 100 points
  // is divided out again, and 0.6 of the size stands in if the font reports no advance.
  static const double avanco = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    cairo_select_font_face(cr, kFamilia, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 100 * report::kUnitsPerPoint);
    cairo_text_extents_t te;
    cairo_text_extents(cr, "M", &te);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return te.x_advance > 0 ? te.x_advance / 100 : 0.6 * report::kUnitsPerPoint;
  }();
  return avanco;
}

// The characters of a UTF-8 text, one string each.
std::vector<std::string> Caracteres(const std::string& texto) {
  std::vector<std::string> out;
  for (size_t i = 0; i < texto.size();) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    // The lead byte gives the length: "Á" is C3 81, and C3 >> 5 is 6, so two bytes. A stray
    // continuation byte passes as one character.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off at the end of the text takes just the bytes that are left.
    n = std::min(n, texto.size() - i);
    out.push_back(texto.substr(i, n));
    i += n;
  }
  return out;
}

// One record per page, for the report that shows and prints the pages.
class PaginasPipe : public report::DataPipe {
 public:
  explicit PaginasPipe(const std::vector<report::PageContent>& paginas) : paginas_(paginas) {}
  void First() override { atual_ = 0; }
  bool Eof() const override { return atual_ >= paginas_.size(); }
  void Next() override { ++atual_; }
  bool Prior() override {
    if (atual_ == 0) return false;
    --atual_;
    return true;
  }
  std::string Text(const std::string&) const override { return std::to_string(atual_); }
  const report::PageContent& Atual() const { return paginas_.at(atual_); }

 private:
  // A reference, not a copy: the pages must outlive the pipe and stay unchanged while the report
  // runs.
  const std::vector<report::PageContent>& paginas_;
  size_t atual_ = 0;
};

// The current page's drawing, placed at the page's origin.
class PaginaItem : public report::Item {
 public:
  const PaginasPipe* pipe = nullptr;
  void Emit(const report::PrintContext&, double, double y0, report::PageContent& page) const override {
    for (const report::DrawOp& op : pipe->Atual().ops) {
      report::DrawOp copia = op;
      // Documento emits nothing but text operations, so std::get holds here; another kind of
      // operation would throw. There is no shift in x because the report has no side margins.
      std::get<report::TextOp>(copia).y += y0;
      page.ops.push_back(std::move(copia));
    }
  }
};

// The report over a job's pages: one detail band of a page's height per page, no margins.
class RelatorioDePaginas : public TppReport {
 public:
  RelatorioDePaginas(report::Document doc, const std::string& titulo, int copias, const std::string& impressora)
      : TppReport(nullptr), doc_(std::move(doc)), pipe_(doc_.pages) {
    // The first page sets the paper for the whole report, which works because Documento gives
    // every page the same size. The document must have at least one page.
    const report::PageContent& p = doc_.pages.front();
    PrinterSetup.DocumentName = titulo;
    PrinterSetup.Copies = copias;
    PrinterSetup.PrinterName = impressora;
    PrinterSetup.Page.leftMargin = PrinterSetup.Page.rightMargin = 0;
    PrinterSetup.Page.topMargin = PrinterSetup.Page.bottomMargin = 0;
    PrinterSetup.Page.paperWidth = p.width;
    PrinterSetup.Page.paperHeight = p.height;
    DataPipeline = &pipe_;
    AddBand(report::BandKind::Detail, p.height).Add<PaginaItem>().pipe = &pipe_;
  }

 private:
  // Must stay declared before pipe_, which is bound to its pages during construction.
  report::Document doc_;
  PaginasPipe pipe_;
};

}  // namespace

TRDprint::TRDprint(TComponent* AOwner) : TComponent(AOwner) {}

TRDprint::~TRDprint() = default;

double TRDprint::Passo(TRDFonte Fonte) const {
  // Before Abrir has filled job_ the property's value is used.
  const int padrao = job_.passo ? job_.passo : FonteTamanhoPadrao;
  // The order settles combined flags: a compressed pitch wins over expandido, and 20 wins over 17
  // and 12. Expandido halves the standard pitch, so 10 characters per inch become 5.
  if (Fonte & comp20) return 20;
  if (Fonte & comp17) return 17;
  if (Fonte & comp12) return 12;
  if (Fonte & expandido) return padrao / 2.0;
  return padrao;
}

void TRDprint::Abrir() {
  if (TamanhoQteLinhas < 1 || TamanhoQteColunas < 1)
    throw Exception("TRDprint: o formulário precisa de ao menos uma linha e uma coluna.");
  if (TamanhoQteLPP != 6 && TamanhoQteLPP != 8)
    throw Exception("TRDprint: linhas por polegada " + std::to_string(TamanhoQteLPP) + " (6 ou 8).");
  if (FonteTamanhoPadrao != 10 && FonteTamanhoPadrao != 12 && FonteTamanhoPadrao != 17 && FonteTamanhoPadrao != 20)
    throw Exception("TRDprint: caracteres por polegada " + std::to_string(FonteTamanhoPadrao) + " (10, 12, 17 ou 20).");
  // The job works on this copy, so changing the properties after Abrir doesn't move text already
  // placed. The checks above come first, so a refused setting leaves the earlier job untouched.
  job_ = {TamanhoQteLinhas, TamanhoQteColunas, TamanhoQteLPP, FonteTamanhoPadrao, Margens};
  // A job starts with one empty page, so ImpF can write without calling Novapagina first.
  paginas_.assign(1, {});
  aberto_ = true;
}

void TRDprint::ImpF(int Linha, int Coluna, const std::string& Texto, TRDFonte Fonte) {
  if (!aberto_) throw Exception("TRDprint: a impressão não foi aberta.");
  // Text that starts outside the form is dropped without an error.
  if (Linha < 1 || Linha > job_.linhas || Coluna < 1 || Coluna > job_.colunas) return;
  paginas_.back().push_back({Linha, Coluna, RemoveAcentos ? SemAcentos(Texto) : Texto, Fonte});
}

void TRDprint::Novapagina() {
  if (!aberto_) throw Exception("TRDprint: a impressão não foi aberta.");
  paginas_.emplace_back();
}

void TRDprint::Fechar() {
  if (!aberto_) return;
  // Cleared before any printing, so the job counts as closed even if the preview or the printing
  // throws.
  aberto_ = false;
  // A job in which nothing was written sends nothing.
  bool vazio = true;
  // One written page is enough to send the job, and its blank pages then go along.
  for (const auto& p : paginas_) vazio = vazio && p.empty();
  if (vazio) return;
  // The report is kept in a member, so it lives on after this call, until a later job replaces it.
  relatorio_ = std::make_unique<RelatorioDePaginas>(Documento(), TitulodoRelatorio, Copias, PrinterName);
  if (OpcoesPreview.Preview) {
    relatorio_->DeviceType = dtScreen;
    if (OnPreview)
      OnPreview(relatorio_.get());
    else
      relatorio_->Print();
  } else {
    relatorio_->DeviceType = dtPrinter;
    relatorio_->Print();
  }
}

std::vector<std::string> TRDprint::Grade(int pagina) const {
  std::vector<std::vector<std::string>> celulas(static_cast<size_t>(job_.linhas),
                                                std::vector<std::string>(static_cast<size_t>(job_.colunas), " "));
  if (pagina >= 1 && pagina <= PaginaAtual()) {
    for (const Trecho& t : paginas_[static_cast<size_t>(pagina - 1)]) {
      // At a standard pitch of 10, expandido gives 10 / 5 = 2 cells per character and comp20 gives
      // 0.5.
      const double largura = job_.passo / Passo(t.fonte);  // cells per character
      const std::vector<std::string> cs = Caracteres(t.texto);
      for (size_t i = 0; i < cs.size(); ++i) {
        // With several characters to a cell the last one stays: at 0.5 the characters 0 to 3 round
        // to cells 0, 1, 1 and 2, so character 2 replaces character 1.
        const int col = t.coluna - 1 + static_cast<int>(std::lround(static_cast<double>(i) * largura));
        if (col >= job_.colunas) break;
        celulas[static_cast<size_t>(t.linha - 1)][static_cast<size_t>(col)] = cs[i];
      }
    }
  }
  std::vector<std::string> linhas;
  for (const auto& l : celulas) {
    std::string s;
    for (const std::string& c : l) s += c;
    linhas.push_back(std::move(s));
  }
  return linhas;
}

report::Document TRDprint::Documento() const {
  const double margem = report::MmToUnits(job_.margem);
  const double coluna = report::kUnitsPerInch / job_.passo;
  const double linha = report::kUnitsPerInch / job_.lpp;
  report::Document doc;
  for (const auto& trechos : paginas_) {
    report::PageContent page;
    // The paper follows from the grid: 80 columns at 10 per inch make 8 inches, plus a margin on
    // both sides.
    page.width = 2 * margem + job_.colunas * coluna;
    page.height = 2 * margem + job_.linhas * linha;
    for (const Trecho& t : trechos) {
      const double passo = Passo(t.fonte);
      report::TextOp op;
      op.font.family = kFamilia;
      // Picks the size whose advance matches the pitch: 10 characters per inch leave 7.2 points
      // each, and at an advance of 0.6 of the size that takes 12 points.
      op.font.size = report::kUnitsPerInch / passo / AvancoPorPonto();
      op.font.bold = (t.fonte & negrito) != 0;
      op.font.italic = (t.fonte & italico) != 0;
      // Columns count in the standard pitch whatever the text's own font, so pieces starting in
      // the same column line up.
      op.x = margem + (t.coluna - 1) * coluna;
      op.y = margem + (t.linha - 1) * linha;
      op.width = page.width - margem - op.x;
      op.height = linha;
      op.text = t.texto;
      page.ops.push_back(std::move(op));
    }
    doc.pages.push_back(std::move(page));
  }
  return doc;
}

std::string TRDprint::SemAcentos(const std::string& texto) {
  static const std::pair<const char*, char> tabela[] = {
      {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"ä", 'a'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'},
      {"í", 'i'}, {"ì", 'i'}, {"î", 'i'}, {"ï", 'i'}, {"ó", 'o'}, {"ò", 'o'}, {"ô", 'o'}, {"õ", 'o'}, {"ö", 'o'},
      {"ú", 'u'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'}, {"ç", 'c'}, {"ñ", 'n'}, {"Á", 'A'}, {"À", 'A'}, {"Â", 'A'},
      {"Ã", 'A'}, {"Ä", 'A'}, {"É", 'E'}, {"È", 'E'}, {"Ê", 'E'}, {"Ë", 'E'}, {"Í", 'I'}, {"Ì", 'I'}, {"Î", 'I'},
      {"Ï", 'I'}, {"Ó", 'O'}, {"Ò", 'O'}, {"Ô", 'O'}, {"Õ", 'O'}, {"Ö", 'O'}, {"Ú", 'U'}, {"Ù", 'U'}, {"Û", 'U'},
      {"Ü", 'U'}, {"Ç", 'C'}, {"Ñ", 'N'}, {"º", 'o'}, {"ª", 'a'}};
  std::string out;
  // Compares whole characters, as an accented letter takes several bytes: "Ação" becomes "Acao".
  // Characters not in the table pass through unchanged.
  for (const std::string& c : Caracteres(texto)) {
    char troca = 0;
    for (const auto& [acentuada, letra] : tabela)
      if (c == acentuada) troca = letra;
    if (troca)
      out += troca;
    else
      out += c;
  }
  return out;
}
