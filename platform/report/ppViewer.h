#pragma once
// TppViewer: the page viewer bound to a TppReport. The report generates its pages into the viewer
// when its device is "Screen"; Print sends the pages shown to the printer with the report's own
// printer set-up, through its print dialog when the report shows one.
#include <memory>

#include "Document.h"
#include "ui/PageViewer.h"

class TppReport;

class TppViewer : public TPageViewer {
 public:
  explicit TppViewer(TComponent* AOwner) : TPageViewer(AOwner) {}
  ~TppViewer() override;
  std::string ClassName() const override { return "TppViewer"; }

  TppReport* Report() const { return report_; }
  void SetReport(TppReport* report);
  void Print() override;

 private:
  friend class TppReport;
  void ShowPages(std::shared_ptr<const report::Document> pages);
  TppReport* report_ = nullptr;
};

// A prepared document as the viewer's page source.
class DocumentPages : public ui::PageSource {
 public:
  explicit DocumentPages(std::shared_ptr<const report::Document> doc) : doc_(std::move(doc)) {}
  int PageCount() const override { return doc_->PageCount(); }
  double PageWidth(int page) const override;
  double PageHeight(int page) const override;
  ui::PagePicture Render(int page, double zoom) const override;

 private:
  std::shared_ptr<const report::Document> doc_;
};
