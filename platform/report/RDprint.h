#pragma once
// TRDprint: text-mode printing on continuous forms. A page is a grid of lines and columns at the
// job's line spacing (6 or 8 lines per inch) and default pitch (10, 12, 17 or 20 characters per
// inch); ImpF writes a text at a line and column (both from 1) with a font set. Fechar shows the
// pages in a preview (OnPreview, else the report preview window) or prints them: the pages are
// drawn in a monospace font at their pitch and go to the printer as a PDF through the spooler.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Component.h"
#include "Document.h"

class TppReport;

// A font set: the bits of TRDFonte. The pitch fonts print at their own pitch; the others at the
// default pitch (expanded at half of it).
enum TRDFonte : unsigned {
  normal = 0,
  negrito = 1u << 0,
  italico = 1u << 1,
  expandido = 1u << 2,
  comp12 = 1u << 3,
  comp17 = 1u << 4,
  comp20 = 1u << 5,
};
inline TRDFonte operator|(TRDFonte a, TRDFonte b) { return static_cast<TRDFonte>(unsigned(a) | unsigned(b)); }

class TRDprint : public TComponent {
 public:
  explicit TRDprint(TComponent* AOwner);
  ~TRDprint() override;
  std::string ClassName() const override { return "TRDprint"; }

  // Page settings: read when the job opens.
  int TamanhoQteLinhas = 66;
  int TamanhoQteColunas = 80;
  int TamanhoQteLPP = 6;         // lines per inch: 6 or 8
  int FonteTamanhoPadrao = 10;   // characters per inch: 10, 12, 17 or 20
  double Margens = 10;           // millimetres on every side
  bool RemoveAcentos = true;     // the printer's character set has no accented letters
  int Copias = 1;
  std::string PrinterName;       // empty: the default printer
  std::string TitulodoRelatorio = "Relatorio";
  struct {
    bool Preview = false;
  } OpcoesPreview;
  // Shows a job's pages when the preview is on; the report preview window of the platform when unset.
  std::function<void(TppReport* Pages)> OnPreview;

  // Starts a job of one empty page. Raises when a setting is out of its range.
  void Abrir();
  // Writes `Texto` from column `Coluna` of line `Linha` of the current page.
  void ImpF(int Linha, int Coluna, const std::string& Texto, TRDFonte Fonte = normal);
  void Imp(int Linha, int Coluna, const std::string& Texto) { ImpF(Linha, Coluna, Texto, normal); }
  void Novapagina();
  // Ends the job: the preview when it is on, else the printer.
  void Fechar();

  bool Aberto() const { return aberto_; }
  int PaginaAtual() const { return static_cast<int>(paginas_.size()); }
  // Page `pagina` (from 1) as text: each line padded to the columns, texts at their columns (a text
  // at a wider pitch takes its characters' share of the grid, rounded).
  std::vector<std::string> Grade(int pagina) const;
  // The pages drawn, of the job open or the last one closed.
  report::Document Documento() const;
  // The pitch in characters per inch that a font set prints at.
  double Passo(TRDFonte Fonte) const;

  // Letters without their accents (UTF-8 in and out; other characters kept).
  static std::string SemAcentos(const std::string& texto);

 private:
  struct Trecho {
    int linha, coluna;
    std::string texto;
    TRDFonte fonte;
  };
  struct Job {
    int linhas, colunas, lpp, passo;
    double margem;
  };
  std::vector<std::vector<Trecho>> paginas_;
  Job job_{};
  bool aberto_ = false;
  std::unique_ptr<TppReport> relatorio_;
};
