#pragma once
// The base report of the framework's listings: A4 portrait, a page header with the title and the
// company logo, and a page footer with the system's name, the date and time of printing and the
// page number.
#include <string>

#include "rtl/Component.h"
#include "report/Report.h"

class TF_Relatorio_Default5 : public TComponent {
 public:
  explicit TF_Relatorio_Default5(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Relatorio_Default5"; }

  report::Report QuickRep;
  report::Band* QRBand2;
  report::Label* QRLabel1;
  report::Image* QRImage1;
  report::Shape* QRShape2;
  report::Band* QRBand4;
  report::Label* QRLabel4;
  report::Label* QRLabel5;
  report::SysData* QRSysData1;
  report::Label* QRLabel6;
  report::SysData* QRSysData2;
  report::Shape* ShapeRodape;

  virtual void QuickRepBeforePrint(report::Report& Sender, bool& PrintReport);
  virtual void QRBand2BeforePrint(report::Band& Sender, bool& PrintBand);

  // Shows the prepared report in the preview window (zoomed to fit the page).
  void Preview();
  // Sends the prepared report to the printer.
  void Print();

 protected:
  // The logo of the current company, read once per report.
  void CarregaLogotipo();
};
