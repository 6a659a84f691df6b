/*
 * Links a viewer and its report in both directions, feeds generated documents to the viewer as
 * pages, and prints with a copy of the report's printer set-up.
 */
#include "ppViewer.h"

#include "Renderer.h"
#include "ppReport.h"

TppViewer::~TppViewer() {
  if (report_) report_->viewer_ = nullptr;
}

void TppViewer::SetReport(TppReport* report) {
  if (report_ == report) return;
  if (report_) report_->viewer_ = nullptr;
  report_ = report;
  if (report_) {
    // A report has one viewer at a time, so the previous one loses its link to it.
    if (report_->viewer_) report_->viewer_->report_ = nullptr;
    report_->viewer_ = this;
  }
  SetPages(nullptr);
}

void TppViewer::ShowPages(std::shared_ptr<const report::Document> pages) {
  SetPages(std::make_shared<DocumentPages>(std::move(pages)));
}

void TppViewer::Print() {
  if (!report_ || !Pages()) return;
  TppPrinterSetup job = report_->PrinterSetup;
  if (report_->ShowPrintDialog && !report_->ChoosePrinter(job)) return;
  report_->SendToPrinter(AbsolutePageNo(), job);
}

// Viewer pages count from 1, stored pages from 0: page 3 is at(2).
double DocumentPages::PageWidth(int page) const { return doc_->pages.at(static_cast<size_t>(page - 1)).width; }

double DocumentPages::PageHeight(int page) const { return doc_->pages.at(static_cast<size_t>(page - 1)).height; }

ui::PagePicture DocumentPages::Render(int page, double zoom) const {
  report::Bitmap b = report::RenderPage(*doc_, page - 1, zoom);
  return {b.width, b.height, b.stride, std::move(b.pixels)};
}
