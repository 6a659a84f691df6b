#pragma once
// TppReport: the second report designer's report object over the shared band and item model. A
// report has a page header, title, detail, summary and page footer band, groups that break on a
// field of its pipeline (a header before and a footer after each run of equal values), and
// sub-reports placed on a band that print the records of their own pipeline under it. It prints
// to the device its DeviceType names: "Screen" (the bound viewer, else a preview window),
// "Printer" (the spooler, with the printer set-up's printer, copies and page range) or "PDFFile"
// (TextFileName).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Band.h"
#include "rtl/Component.h"
#include "Document.h"
#include "ppDBPipeline.h"
#include "ppTemplate.h"

class TppViewer;
class TppReport;

inline const std::string dtScreen = "Screen";
inline const std::string dtPrinter = "Printer";
inline const std::string dtPDFFile = "PDFFile";

enum TppPageRangeKind { prAll, prCurrentPage, prPageList };

struct TppPrinterSetup {
  std::string PrinterName;  // empty: the default printer
  int Copies = 1;
  std::string DocumentName = "Report";
  TppPageRangeKind PageRange = prAll;
  std::string PageList;  // "1,3-5" with prPageList
  report::PageSetup Page;
};

// A group: breaks when the text of BreakName at the pipeline's record changes.
class TppGroup {
 public:
  TppGroup(std::string breakName, double headerHeight, double footerHeight)
      : BreakName(std::move(breakName)),
        HeaderBand(report::BandKind::GroupHeader, headerHeight),
        FooterBand(report::BandKind::GroupFooter, footerHeight) {}
  std::string BreakName;
  bool NewPage = false;  // each group after the first starts on a new page
  report::Band HeaderBand;
  report::Band FooterBand;
};

// The bands and groups of a report or of a sub-report, walked over one pipeline.
class TppBandSet {
 public:
  TppBandSet() = default;
  TppBandSet(const TppBandSet&) = delete;
  TppBandSet& operator=(const TppBandSet&) = delete;

  report::DataPipe* DataPipeline = nullptr;  // not owned; a TppDBPipeline over a dataset, as a rule
  // The user name of the pipeline a template binds to DataPipeline when the report prints.
  std::string DataPipelineName;
  report::Band& AddBand(report::BandKind kind, double height);
  report::Band* Band(report::BandKind kind) const;
  TppGroup& AddGroup(const std::string& breakName, double headerHeight, double footerHeight);
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  TppGroup& Groups(int i) const { return *groups_.at(static_cast<size_t>(i)); }
  int BandCount() const { return static_cast<int>(bands_.size()); }
  report::Band& Bands(int i) const { return *bands_.at(static_cast<size_t>(i)); }
  // Drops every band and group.
  void ClearBands();

 private:
  std::vector<std::unique_ptr<report::Band>> bands_;
  std::vector<std::unique_ptr<TppGroup>> groups_;
};

// A sub-report: an item of a band whose own title, detail and summary bands print the records of
// its pipeline from the item's top down, stretching the band that holds it.
class TppSubReport : public report::Item {
 public:
  TppBandSet Report;
  void Emit(const report::PrintContext&, double, double, report::PageContent&) const override {}
};

class TppReport : public TComponent, public TppBandSet {
 public:
  using TComponent::TComponent;
  ~TppReport() override;
  std::string ClassName() const override { return "TppReport"; }

  std::string DeviceType = dtScreen;
  std::string TextFileName;  // the PDF file of "PDFFile"
  bool ShowPrintDialog = false;
  bool AllowPrintToFile = false;
  TppPrinterSetup PrinterSetup;
  // Runs once before the pages are generated.
  TNotifyEvent BeforePrint;
  TNotifyEvent AfterPrint;
  // The report's template (ppTemplate.h): its bands and items as a text of their own, kept in a
  // file or in a database row. Modified is set when the designer changes the report.
  TppTemplate& Template();
  bool Modified = false;

  // Generates the pages and sends them to the device: the report's Print.
  void Print();
  // Generates the pages into the bound viewer ("Screen") or to the device.
  void PrintToDevices();
  // Lays out every page without printing them.
  const report::Document& Generate();
  const report::Document& Pages() const { return *pages_; }
  std::shared_ptr<const report::Document> SharedPages() const { return pages_; }
  int AbsolutePageCount() const { return pages_->PageCount(); }
  // Sends generated pages to the printer with the printer set-up; `currentPage` (from 1) is the
  // page prCurrentPage prints.
  void SendToPrinter(int currentPage);
  // The pages (from 1) a page list names, in order, within 1 .. pageCount; "" names them all.
  static std::vector<int> PagesOfList(const std::string& list, int pageCount);

  TppViewer* Viewer() const { return viewer_; }

 private:
  friend class TppViewer;
  // The print dialog, opened on `job` (a copy of the printer set-up): the printer and copies
  // chosen go to both, the pages to `job` alone; false when the user cancels it.
  bool ChoosePrinter(TppPrinterSetup& job);
  void PrintTo(const std::string& device, int currentPage, const TppPrinterSetup& job);
  void SendToPrinter(int currentPage, const TppPrinterSetup& job);
  report::Document Selected(int currentPage, const TppPrinterSetup& job) const;
  std::shared_ptr<report::Document> pages_ = std::make_shared<report::Document>();
  TppViewer* viewer_ = nullptr;
  std::unique_ptr<TppTemplate> template_;
};
