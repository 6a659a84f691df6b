// A listing of 10 000 rows of six columns, prepared and written to PDF: pages per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report/Renderer.h"
#include "report/Report.h"

using namespace report;

namespace {

class Rows : public DataPipe {
 public:
  explicit Rows(int n) : n_(n) {}
  void First() override { i_ = 0; }
  bool Eof() const override { return i_ >= n_; }
  void Next() override { ++i_; }
  // The column is picked by the first letter of its name, so the names in BuildListing need
  // distinct initials; VALOR, and whatever else has no case, falls to the default. Row 98 gives
  // "100098", "Transportadora Exemplo 1" and "PR". The texts are computed on demand, so the pipe
  // stores no rows and its cost in the timing stays small.
  std::string Text(const std::string& field) const override {
    switch (field[0]) {
      case 'N': return std::to_string(100000 + i_);
      case 'E': return "Transportadora Exemplo " + std::to_string(i_ % 97);
      case 'D': return "15/12/2026";
      case 'U': return i_ % 2 ? "SP" : "PR";
      case 'S': return i_ % 3 ? "A" : "D";
      default: return std::to_string(i_ * 13 % 100000) + ",00";
    }
  }

 private:
  int n_, i_ = 0;
};

void BuildListing(Report& r) {
  auto& header = r.AddBand(BandKind::PageHeader, 40);
  auto& title = header.Add<Label>();
  title.caption = "Listagem MDF-e";
  title.width = 718;
  title.height = 24;
  title.alignment = Alignment::Right;
  title.font.size = 14;
  auto& columns = r.AddBand(BandKind::ColumnHeader, 20);
  auto& detail = r.AddBand(BandKind::Detail, 17);
  const char* fields[] = {"NUMERO", "EMITENTE", "DATA", "UF", "SITUACAO", "VALOR"};
  const double widths[] = {70, 250, 80, 30, 60, 90};
  // Each column starts 10 units after the previous one ends: 1, 81, 341, 431, 471, 541. The last
  // ends at 631, inside the 718 units of the title and the footer line. Caption and field share
  // left and width, which keeps them aligned.
  double left = 1;
  for (int c = 0; c < 6; ++c) {
    auto& l = columns.Add<Label>();
    l.caption = fields[c];
    l.left = left;
    l.width = widths[c];
    l.height = 16;
    l.font.bold = true;
    auto& f = detail.Add<DataField>();
    f.field = fields[c];
    f.left = left;
    f.width = widths[c];
    f.height = 16;
    // Column 5 is VALOR, the amounts; its caption keeps the label's default alignment.
    f.alignment = c == 5 ? Alignment::Right : Alignment::Left;
    left += widths[c] + 10;
  }
  auto& footer = r.AddBand(BandKind::PageFooter, 30);
  auto& page = footer.Add<SysData>();
  page.kind = SysDataKind::PageNumber;
  page.prefix = "Página: ";
  page.left = 600;
  page.width = 100;
  page.height = 16;
  auto& issued = footer.Add<SysData>();
  issued.prefix = "Emissão: ";
  issued.left = 300;
  issued.width = 200;
  issued.height = 16;
  auto& line = footer.Add<Shape>();
  line.width = 718;
  line.height = 1;
}

void BM_Listing10000RowsToPdf(benchmark::State& state) {
  Rows rows(10000);
  Report r;
  // The report is given a plain pointer, so rows has to outlive every Prepare.
  r.data = &rows;
  BuildListing(r);
  std::string path = (std::filesystem::temp_directory_path() / "bench_report_listing.pdf").string();
  int pages = 0;
  for (auto _ : state) {
    Document doc = r.Prepare();
    WritePdf(doc, path);
    pages += doc.PageCount();
  }
  // The sum over all iterations is divided back to the pages of one listing; the rate below needs
  // the undivided sum.
  state.counters["pages"] = benchmark::Counter(pages / static_cast<double>(state.iterations()));
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
  std::filesystem::remove(path);
}
BENCHMARK(BM_Listing10000RowsToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
