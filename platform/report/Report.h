#pragma once
// A banded report over a data pipe: prepared into a Document of pages.
// Page layout: page header (every page, the first one too when firstPageHeader), title (first page),
// column header (every page), one detail band per record, summary (after the last record) and the
// page footer at the bottom of every page (the last one too when lastPageFooter).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Band.h"
#include "DataPipe.h"
#include "Document.h"

namespace report {

class Report {
 public:
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  PageSetup page;
  bool firstPageHeader = true;
  bool lastPageFooter = true;
  DataPipe* data = nullptr;  // not owned; without data no detail band prints
  // Runs once at the start of each preparation.
  std::function<void(Report& Sender, bool& PrintReport)> BeforePrint;
  // The time the system-data items print; the clock's now when unset.
  std::optional<std::chrono::system_clock::time_point> printedAt;

  Band& AddBand(BandKind kind, double height);
  Band* FindBand(BandKind kind) const;  // the first band of that kind
  int BandCount() const { return static_cast<int>(bands_.size()); }
  Band& Bands(int index) const { return *bands_.at(static_cast<size_t>(index)); }
  // The band width used for a band whose width is 0.
  double BandWidth(const Band& band) const { return band.width > 0 ? band.width : page.PrintableWidth(); }

  // Lays out every page. An empty document when BeforePrint cancels.
  Document Prepare();

 private:
  std::vector<std::unique_ptr<Band>> bands_;
};

}  // namespace report
