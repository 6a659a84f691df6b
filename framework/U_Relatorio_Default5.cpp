/*
 * Builds a report skeleton in code and sends it to the preview window or the printer. The
 * constructor creates the header and footer bands, places their items and hooks two before-print
 * events, which both end in the same logo loader. Building the report therefore needs no database;
 * the logo is looked up when an event fires. Preview and Print each prepare the report afresh and
 * pass the title label's text as the document title.
 */
#include "U_Relatorio_Default5.h"

#include <memory>

#include "ui/Graphics.h"
#include "report/PreviewForm.h"
#include "report/Spool.h"
#include "host/U_RotinasGlobais.h"

namespace {

// Creates the item inside the band, which keeps it; the returned pointer is only a handle for
// later settings and must not be deleted.
template <class T>
T* Poe(report::Band* band, const std::string& name, double left, double top, double width, double height) {
  T& item = band->Add<T>();
  item.name = name;
  item.left = left;
  item.top = top;
  item.width = width;
  item.height = height;
  return &item;
}

}  // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5(TComponent* AOwner) : TComponent(AOwner) {
  SetName("F_Relatorio_Default5");
  QuickRep.page.orientation = report::Orientation::Portrait;
  QuickRep.firstPageHeader = true;
  QuickRep.lastPageFooter = true;

  QRBand2 = &QuickRep.AddBand(report::BandKind::PageHeader, 60);
  QRImage1 = Poe<report::Image>(QRBand2, "QRImage1", 0, 0, 120, 50);
  // Left 130 plus width 588 gives 718, the width of the rule below, so the right-aligned title
  // ends flush with it.
  QRLabel1 = Poe<report::Label>(QRBand2, "QRLabel1", 130, 15, 588, 24);
  QRLabel1->caption = "Título do Relatório";
  QRLabel1->alignment = report::Alignment::Right;
  QRLabel1->font.size = 14;
  QRLabel1->font.bold = true;
  QRShape2 = Poe<report::Shape>(QRBand2, "QRShape2", 0, 54, 718, 2);

  QRBand4 = &QuickRep.AddBand(report::BandKind::PageFooter, 30);
  ShapeRodape = Poe<report::Shape>(QRBand4, "ShapeRodape", 0, 0, 718, 2);
  QRLabel4 = Poe<report::Label>(QRBand4, "QRLabel4", 0, 8, 250, 16);
  QRLabel4->caption = "NORVA";
  QRLabel5 = Poe<report::Label>(QRBand4, "QRLabel5", 330, 8, 55, 16);
  QRLabel5->caption = "Emissão:";
  QRSysData1 = Poe<report::SysData>(QRBand4, "QRSysData1", 388, 8, 140, 16);
  QRSysData1->kind = report::SysDataKind::DateTime;
  QRLabel6 = Poe<report::Label>(QRBand4, "QRLabel6", 600, 8, 50, 16);
  QRLabel6->caption = "Página:";
  QRSysData2 = Poe<report::SysData>(QRBand4, "QRSysData2", 652, 8, 60, 16);
  QRSysData2->kind = report::SysDataKind::PageNumber;
  for (report::Label* l : {QRLabel4, QRLabel5, QRLabel6}) l->font.size = 8;
  for (report::SysData* s : {QRSysData1, QRSysData2}) s->font.size = 8;

  // The lambdas call virtual methods through this, so an override in a derived report takes
  // effect.
  QuickRep.BeforePrint = [this](report::Report& r, bool& p) { QuickRepBeforePrint(r, p); };
  QRBand2->BeforePrint = [this](report::Band& b, bool& p) { QRBand2BeforePrint(b, p); };
}

void TF_Relatorio_Default5::CarregaLogotipo() {
  // Tag 0 means the logo was not tried yet. A disabled image returns before the tag is set, so
  // enabling it later still loads the logo.
  if (!QRImage1->enabled || QRImage1->tag != 0) return;
  // Marked before the lookup, so a failed attempt is not repeated by the other event.
  QRImage1->tag = 1;
  try {
    std::unique_ptr<TPicture> logo(RetornaLogotipoEmpresa());
    if (logo && !logo->Empty()) QRImage1->SetPng(logo->Data());
    else QRImage1->Clear();
  } catch (...) {
  }
}

void TF_Relatorio_Default5::QuickRepBeforePrint(report::Report&, bool&) { CarregaLogotipo(); }

void TF_Relatorio_Default5::QRBand2BeforePrint(report::Band&, bool&) { CarregaLogotipo(); }

void TF_Relatorio_Default5::Preview() { report::ShowPreview(QuickRep.Prepare(), QRLabel1->caption); }

void TF_Relatorio_Default5::Print() { report::Spool::Print(QuickRep.Prepare(), QRLabel1->caption); }
