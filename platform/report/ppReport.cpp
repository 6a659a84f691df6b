#include "ppReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "ui/Dialogs.h"
#include "rtl/Exception.h"
#include "PreviewForm.h"
#include "Renderer.h"
#include "Printer.h"
#include "Spool.h"
#include "ppTemplate.h"
#include "ppViewer.h"

using report::Band;
using report::BandKind;

Band& TppBandSet::AddBand(BandKind kind, double height) {
  bands_.push_back(std::make_unique<report::Band>(kind, height));
  return *bands_.back();
}

Band* TppBandSet::Band(BandKind kind) const {
  for (const auto& b : bands_)
    if (b->Kind() == kind) return b.get();
  return nullptr;
}

void TppBandSet::ClearBands() {
  groups_.clear();
  bands_.clear();
}

TppGroup& TppBandSet::AddGroup(const std::string& breakName, double headerHeight, double footerHeight) {
  groups_.push_back(std::make_unique<TppGroup>(breakName, headerHeight, footerHeight));
  return *groups_.back();
}

namespace {

// A pipeline's last record, read after the walk has passed it.
class LastRecord : public report::DataPipe {
 public:
  explicit LastRecord(report::DataPipe& data) : data_(data) {}
  void First() override {}
  bool Eof() const override { return false; }
  void Next() override {}
  std::string Text(const std::string& field) const override { return data_.Text(field); }

 private:
  report::DataPipe& data_;
};

// A page list of one page or one closed range ("3", "2-5") as its first and last page.
bool RangeOfList(const std::string& list, int& from, int& to) {
  int a = 0, b = 0;
  char dash = 0, rest = 0;
  const int n = std::sscanf(list.c_str(), " %d %c %d %c", &a, &dash, &b, &rest);
  if (n == 1) b = a;
  else if (n != 3 || dash != '-') return false;
  if (a < 1 || b < a) return false;
  from = a;
  to = b;
  return true;
}

// Walks a report's bands down the pages: page header (over the record at hand) and footer on every
// page, the title on the first, group headers and footers around runs of equal break values, one
// detail per record and the summary at the end; sub-reports print their own records under the band
// that holds them.
class Generator {
 public:
  Generator(const TppReport& report, report::Document& doc) : r_(report), doc_(doc) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    localtime_r(&now, &ctx_.printedAt);
  }

  void Run() {
    // The first page's header shows the first record.
    if (r_.DataPipeline) r_.DataPipeline->First();
    StartPage();
    Walk(r_, true);
    EndPage();
  }

 private:
  const report::PageSetup& Page() const { return r_.PrinterSetup.Page; }
  static Band* Active(const TppBandSet& set, BandKind kind) {
    Band* b = set.Band(kind);
    return b && b->enabled ? b : nullptr;
  }
  double Bottom() const {
    Band* f = Active(r_, BandKind::PageFooter);
    return Page().Height() - Page().bottomMargin - (f ? f->height : 0);
  }

  void StartPage() {
    doc_.pages.push_back({Page().Width(), Page().Height(), {}});
    ctx_.pageNumber = doc_.PageCount();
    y_ = Page().topMargin;
    onPage_ = false;
    if (Band* h = Active(r_, BandKind::PageHeader)) Emit(*h, r_.DataPipeline);
  }
  void EndPage() {
    if (Band* f = Active(r_, BandKind::PageFooter)) {
      y_ = Bottom();
      Emit(*f, nullptr);
    }
  }
  void NewPage() {
    EndPage();
    StartPage();
  }

  // Prints one band at the cursor (a new page first when it does not fit, or when it asks for one
  // before it prints), then its sub-reports.
  void Print(Band& band, report::DataPipe* data) {
    if (onPage_ && y_ + band.height > Bottom() + 1e-6) NewPage();
    if (!Prepare(band)) return;
    if (band.newPage && onPage_) NewPage();
    const double top = y_;
    Draw(band, data);
    onPage_ = true;
    double end = top + band.height;
    for (int i = 0; i < band.ItemCount(); ++i) {
      auto* sub = dynamic_cast<TppSubReport*>(&band.Items(i));
      if (!sub || !sub->enabled) continue;
      const int page = doc_.PageCount();
      y_ = top + sub->top;
      Walk(sub->Report, false);
      end = doc_.PageCount() == page ? std::max(end, y_) : y_;
    }
    y_ = std::max(y_, end);
  }

  // A page header or footer.
  void Emit(Band& band, report::DataPipe* data) {
    if (Prepare(band)) Draw(band, data);
  }
  // The band's BeforePrint: whether it prints this time.
  static bool Prepare(Band& band) {
    bool print = true;
    if (band.BeforePrint) band.BeforePrint(band, print);
    return print;
  }
  void Draw(Band& band, report::DataPipe* data) {
    ctx_.data = data;
    band.Emit(ctx_, Page().leftMargin, y_, doc_.pages.back());
    y_ += band.height;
    if (band.AfterPrint) band.AfterPrint(band);
  }

  void Walk(const TppBandSet& set, bool main) {
    report::DataPipe* data = set.DataPipeline;
    if (Band* t = Active(set, BandKind::Title)) Print(*t, data);
    Band* detail = Active(set, BandKind::Detail);
    const int groups = set.GroupCount();
    std::vector<std::string> values(static_cast<size_t>(groups));
    bool any = false;
    if (data && (detail || groups > 0)) {
      for (data->First(); !data->Eof(); data->Next()) {
        int changed = any ? groups : 0;
        for (int g = 0; any && g < groups; ++g)
          if (data->Text(set.Groups(g).BreakName) != values[static_cast<size_t>(g)]) {
            changed = g;
            break;
          }
        if (any && changed < groups) {
          // The footers print over the run's last record, the one before this.
          const bool back = FootersPrint(set, changed) && data->Prior();
          CloseGroups(set, changed, data);
          if (back) data->Next();
        }
        for (int g = changed; g < groups; ++g) {
          TppGroup& group = set.Groups(g);
          values[static_cast<size_t>(g)] = data->Text(group.BreakName);
          if (group.NewPage && onPage_ && (any || !main)) NewPage();
          if (group.HeaderBand.enabled) Print(group.HeaderBand, data);
        }
        any = true;
        if (detail) Print(*detail, data);
      }
    }
    if (any) {
      // After the walk the pipeline stands past its last record, which the last footers print over.
      LastRecord last(*data);
      CloseGroups(set, 0, &last);
    }
    if (Band* s = Active(set, BandKind::Summary)) Print(*s, data);
  }

  // Footers of the groups from the innermost out to `outer`, for the run that just ended.
  void CloseGroups(const TppBandSet& set, int outer, report::DataPipe* data) {
    for (int g = set.GroupCount() - 1; g >= outer; --g)
      if (set.Groups(g).FooterBand.enabled) Print(set.Groups(g).FooterBand, data);
  }
  // Whether a footer to close has anything to print (items, or code that runs before it).
  static bool FootersPrint(const TppBandSet& set, int outer) {
    for (int g = set.GroupCount() - 1; g >= outer; --g) {
      const Band& f = set.Groups(g).FooterBand;
      if (f.enabled && (f.ItemCount() > 0 || f.BeforePrint || f.AfterPrint)) return true;
    }
    return false;
  }

  const TppReport& r_;
  report::Document& doc_;
  report::PrintContext ctx_;
  double y_ = 0;
  bool onPage_ = false;
};

}  // namespace

TppReport::~TppReport() {
  if (viewer_) viewer_->report_ = nullptr;
}

TppTemplate& TppReport::Template() {
  if (!template_) template_ = std::make_unique<TppTemplate>(*this);
  return *template_;
}

const report::Document& TppReport::Generate() {
  if (template_) template_->BindPipelines();
  auto doc = std::make_shared<report::Document>();
  Generator(*this, *doc).Run();
  pages_ = std::move(doc);
  return *pages_;
}

void TppReport::Print() { PrintToDevices(); }

void TppReport::PrintToDevices() {
  if (BeforePrint) BeforePrint(this);
  TppPrinterSetup job = PrinterSetup;
  if (DeviceType == dtPrinter && ShowPrintDialog && !ChoosePrinter(job)) return;
  Generate();
  PrintTo(DeviceType, 1, job);
  if (AfterPrint) AfterPrint(this);
}

bool TppReport::ChoosePrinter(TppPrinterSetup& job) {
  TPrintDialog dialog(nullptr);
  dialog.SetPrinterName(job.PrinterName);
  dialog.SetCopies(job.Copies);
  int from = 0, to = 0;
  if (job.PageRange == prPageList && RangeOfList(job.PageList, from, to)) {
    dialog.SetPrintRange(prPageNums);
    dialog.SetFromPage(from);
    dialog.SetToPage(to);
  }
  if (!dialog.Execute()) return false;
  // The printer and copies stay the report's; the pages chosen are this job's only.
  PrinterSetup.PrinterName = job.PrinterName = dialog.PrinterName();
  PrinterSetup.Copies = job.Copies = dialog.Copies();
  if (dialog.PrintRange() == prPageNums) {
    job.PageRange = prPageList;
    job.PageList = std::to_string(dialog.FromPage()) + "-" + std::to_string(dialog.ToPage());
  } else {
    job.PageRange = prAll;
    job.PageList.clear();
  }
  return true;
}

void TppReport::PrintTo(const std::string& device, int currentPage, const TppPrinterSetup& job) {
  if (device == dtScreen) {
    if (viewer_)
      viewer_->ShowPages(pages_);
    else
      report::ShowPreview(*pages_, job.DocumentName,
                          {job.PrinterName, job.Copies, report::Printer().MediaFor(job.PrinterName)});
  } else if (device == dtPrinter) {
    SendToPrinter(currentPage, job);
  } else if (device == dtPDFFile) {
    if (TextFileName.empty()) throw Exception("Informe o arquivo PDF do relatório.");
    report::WritePdf(Selected(currentPage, job), TextFileName);
  } else {
    throw Exception("Dispositivo de impressão desconhecido: " + device);
  }
}

void TppReport::SendToPrinter(int currentPage) { SendToPrinter(currentPage, PrinterSetup); }

void TppReport::SendToPrinter(int currentPage, const TppPrinterSetup& job) {
  // The form the printer object has selected goes with a job to its printer.
  report::Spool::Print(Selected(currentPage, job), job.DocumentName,
                       {job.PrinterName, job.Copies, report::Printer().MediaFor(job.PrinterName)});
}

report::Document TppReport::Selected(int currentPage, const TppPrinterSetup& job) const {
  const int count = pages_->PageCount();
  if (job.PageRange == prAll) return *pages_;
  std::vector<int> chosen;
  if (job.PageRange == prCurrentPage)
    chosen.push_back(std::clamp(currentPage, 1, std::max(1, count)));
  else
    chosen = PagesOfList(job.PageList, count);
  report::Document out;
  for (int p : chosen)
    if (p >= 1 && p <= count) out.pages.push_back(pages_->pages[static_cast<size_t>(p - 1)]);
  return out;
}

std::vector<int> TppReport::PagesOfList(const std::string& list, int pageCount) {
  std::vector<int> out;
  auto add = [&](int from, int to) {
    for (int p = std::max(1, from); p <= std::min(to, pageCount); ++p) out.push_back(p);
  };
  if (list.find_first_not_of(" ") == std::string::npos) {
    add(1, pageCount);
    return out;
  }
  std::stringstream in(list);
  std::string part;
  while (std::getline(in, part, ',')) {
    const size_t dash = part.find('-');
    const int from = std::atoi(part.substr(0, dash).c_str());
    const int to = dash == std::string::npos ? from : (part.size() > dash + 1 ? std::atoi(part.c_str() + dash + 1) : pageCount);
    add(from, to);
  }
  return out;
}
