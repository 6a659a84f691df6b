/*
 * Turns a report's bands into pages in one forward pass. Prepare fills a print context and hands
 * it to Layout, whose Run opens a page, walks the records and closes the last page. Print,
 * StartPage and EndPage all draw through Emit, which writes to the newest page, so a page must be
 * started before any band is emitted. They share the cursor y_, which moves down only after a band
 * has really printed.
 */
#include "Report.h"

#include <stdexcept>

namespace report {

Band& Report::AddBand(BandKind kind, double height) {
  bands_.push_back(std::make_unique<Band>(kind, height));
  return *bands_.back();
}

Band* Report::FindBand(BandKind kind) const {
  for (const auto& b : bands_)
    if (b->Kind() == kind) return b.get();
  return nullptr;
}

namespace {

// Walks the bands down the pages.
class Layout {
 public:
  Layout(Report& report, Document& doc, PrintContext& ctx) : r_(report), doc_(doc), ctx_(ctx) {}

  void Run() {
    Band* detail = Active(BandKind::Detail);
    Band* summary = Active(BandKind::Summary);
    std::vector<Band*> subDetails;
    for (int i = 0; i < r_.BandCount(); ++i)
      if (r_.Bands(i).Kind() == BandKind::SubDetail && r_.Bands(i).enabled) subDetails.push_back(&r_.Bands(i));
    StartPage();
    if (r_.data && (detail || !subDetails.empty())) {
      for (r_.data->First(); !r_.data->Eof(); r_.data->Next()) {
        if (detail) Print(*detail);
        PrintSubDetails(subDetails);
      }
    } else if (!r_.data) {
      // Without a main pipe the sub-details still get one pass; with a pipe that has no records
      // they get none.
      PrintSubDetails(subDetails);
    }
    if (summary) Print(*summary);
    EndPage(true);
  }

 private:
  // Looks only at the first band of the kind: if that one is disabled, a later enabled one is not
  // used.
  Band* Active(BandKind kind) const {
    Band* b = r_.FindBand(kind);
    return b && b->enabled ? b : nullptr;
  }
  double FooterHeight() const {
    Band* f = Active(BandKind::PageFooter);
    return f ? f->height : 0;
  }
  // With a height of 1000, a bottom margin of 40 and a footer of 60, bands may reach down to 900.
  double Bottom() const { return r_.page.Height() - r_.page.bottomMargin - FooterHeight(); }

  // Returns false when BeforePrint cancels the band, so that callers leave no gap for it.
  bool Emit(Band& band, double y) {
    bool print = true;
    if (band.BeforePrint) band.BeforePrint(band, print);
    if (print) {
      band.Emit(ctx_, r_.page.leftMargin, y, doc_.pages.back());
      if (band.AfterPrint) band.AfterPrint(band);
    }
    return print;
  }

  void PrintSubDetails(const std::vector<Band*>& bands) {
    for (Band* band : bands) {
      if (!band->pipe) {
        Print(*band);
        continue;
      }
      // The band's own pipe stands in as the context's data while its records print; the master is
      // put back for the next band.
      DataPipe* master = ctx_.data;
      ctx_.data = band->pipe;
      for (band->pipe->First(); !band->pipe->Eof(); band->pipe->Next()) Print(*band);
      ctx_.data = master;
    }
  }

  // Detail and summary bands move to a new page when they do not fit.
  void Print(Band& band) {
    // The small tolerance keeps rounding in the summed heights from pushing out a band that fits
    // exactly. A band taller than the page prints anyway once the page is fresh, instead of
    // starting pages forever.
    if (y_ + band.height > Bottom() + 1e-6 && printedOnPage_) {
      EndPage(false);
      StartPage();
    }
    if (Emit(band, y_)) {
      y_ += band.height;
      printedOnPage_ = true;
    }
  }

  void StartPage() {
    PageContent page;
    page.width = r_.page.Width();
    page.height = r_.page.Height();
    doc_.pages.push_back(std::move(page));
    ctx_.pageNumber = doc_.PageCount();
    y_ = r_.page.topMargin;
    // Headers and the title leave this false, since only bands sent through Print count as
    // content.
    printedOnPage_ = false;
    bool first = doc_.PageCount() == 1;
    Band* header = Active(BandKind::PageHeader);
    if (header && (!first || r_.firstPageHeader) && Emit(*header, y_)) y_ += header->height;
    Band* title = Active(BandKind::Title);
    if (title && first && Emit(*title, y_)) y_ += title->height;
    Band* columns = Active(BandKind::ColumnHeader);
    if (columns && Emit(*columns, y_)) y_ += columns->height;
  }

  void EndPage(bool last) {
    Band* footer = Active(BandKind::PageFooter);
    if (footer && (!last || r_.lastPageFooter))
      Emit(*footer, r_.page.Height() - r_.page.bottomMargin - footer->height);
  }

  Report& r_;
  Document& doc_;
  PrintContext& ctx_;
  double y_ = 0;
  bool printedOnPage_ = false;
};

}  // namespace

Document Report::Prepare() {
  Document doc;
  bool print = true;
  if (BeforePrint) BeforePrint(*this, print);
  if (!print) return doc;
  PrintContext ctx;
  std::time_t t = std::chrono::system_clock::to_time_t(printedAt.value_or(std::chrono::system_clock::now()));
  if (!localtime_r(&t, &ctx.printedAt)) throw std::runtime_error("report: cannot read the local time");
  ctx.data = data;
  Layout(*this, doc, ctx).Run();
  return doc;
}

}  // namespace report
