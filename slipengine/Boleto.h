#pragma once
// The general slip form TBoleto: an A4 report of four bands (delivery receipt, payer's receipt,
// registration slip, compensation slip) with their captions, fields, ruling lines and logo slots.
// The other forms derive from it and change its layout in their constructors.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rtl/Component.h"
#include "report/Report.h"

class TBoleto : public TComponent {
 public:
  explicit TBoleto(TComponent* AOwner = nullptr);
  std::string ClassName() const override { return "TBoleto"; }

  report::Report QuickRep;
  report::Band* QRBandComprovanteEntrega;
  report::Band* QRSubDetail1;
  report::Band* QRFichaRegistro;
  report::Band* bandDetalhe;
  std::string ReportTitle;
  std::string PrinterName;  // empty: the print system's default

  // Components by name; a missing name or another kind of component raises.
  report::Item& Componente(const std::string& nome);
  report::Label& Rotulo(const std::string& nome);
  report::Memo& Memo(const std::string& nome);
  report::Image& Imagem(const std::string& nome);
  bool Existe(const std::string& nome) const;
  // The band holding the component.
  report::Band& BandaDe(const std::string& nome);
  void BringToFront(const std::string& nome);
  void SendToBack(const std::string& nome);

  // The logo slots of a band: images whose tag is the bank code of their picture.
  std::vector<report::Image*> Logotipos(report::Band& banda) const;
  // The picture a logo slot was made with.
  std::shared_ptr<const report::ImageData> LogotipoOriginal(const report::Image& slot) const;

  // Lays out the pages of the filled form; the ruling lines print over the text boxes.
  report::Document Prepare();

 protected:
  struct Regua {
    double left, top, length;
  };
  // align: 'L', 'R' or 'C'. Every text box is opaque and wraps at blanks.
  report::Label& AddLabel(report::Band& band, const std::string& nome, const char* texto, double left, double top,
                          double width, double height, double size, bool bold = false, char align = 'L');
  report::Memo& AddMemo(report::Band& band, const std::string& nome, double left, double top, double width,
                        double height, double size);
  void AddLinhas(report::Band& band, std::initializer_list<Regua> horizontais, std::initializer_list<Regua> verticais);
  void AddCorte(report::Band& band, double left, double top, double length);
  void AddSlot(report::Band& band, const std::string& nome, int banco, double left, double top, double width,
               double height, bool stretch);
  void Remove(const std::string& nome);
  void Move(const std::string& nome, double left, double top, double width, double height);
  // Moves every component of the band at or below `from` down by dy; lines crossing it grow.
  void Desloca(report::Band& band, double from, double dy);
  void RemoveLogotipos(report::Band& band);

 private:
  void MontaEntrega();
  void MontaFicha(report::Band& band, const std::string& sufixo, double dy);
  void MontaRecibo();
  void MontaRegistro();
  void MontaCompensacao();
  void Indexa(report::Band& band, report::Item& item);

  std::unordered_map<std::string, std::pair<report::Band*, report::Item*>> indice_;
  std::unordered_map<const report::Item*, std::shared_ptr<const report::ImageData>> originais_;
  // The ruling lines, each with its band, in the order they were added: they print over the text.
  std::vector<std::pair<report::Band*, const report::Item*>> linhas_;
  report::OneRecordPipe registro_;
};

// Points the form at the first installed printer whose upper-cased name holds "PDF", unless the
// form uses it already; without one the form keeps its printer.
void SelecionarImpressoraPDF(TBoleto& Form);
