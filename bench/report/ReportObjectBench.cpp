// A 500-page report written to PDF through the report object (bands, group, page header and
// footer), against the same pages drawn directly with cairo, interleaved in the same run; the
// ratio of the two is printed.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Interleave.h"
#include "report/Items.h"
#include "report/ppReport.h"

namespace {

constexpr int kPages = 500;
constexpr double kRowHeight = 17;
constexpr double kLefts[] = {1, 81, 341, 431, 471, 541};
constexpr double kWidths[] = {70, 250, 80, 30, 60, 90};
const char* const kFields[] = {"NUMERO", "EMITENTE", "DATA", "UF", "SITUACAO", "VALOR"};

class Rows : public report::DataPipe {
 public:
  explicit Rows(int n) : n_(n) {}
  void First() override { i_ = 0; }
  bool Eof() const override { return i_ >= n_; }
  void Next() override { ++i_; }
  std::string Text(const std::string& field) const override { return Cell(i_, field[0]); }
  static std::string Cell(int i, char field) {
    switch (field) {
      case 'N': return std::to_string(100000 + i);
      case 'E': return "Transportadora Exemplo " + std::to_string(i % 97);
      case 'D': return "15/12/2026";
      case 'U': return i % 2 ? "SP" : "PR";
      case 'S': return i % 3 ? "A" : "D";
      default: return std::to_string(i * 13 % 100000) + ",00";
    }
  }

 private:
  int n_, i_ = 0;
};

// Rows per page: the printable height less the page header and footer, in detail rows.
int RowsPerPage() {
  report::PageSetup page;
  return static_cast<int>((page.PrintableHeight() - 40 - 30) / kRowHeight);
}

void Build(TppReport& r) {
  auto& title = r.AddBand(report::BandKind::PageHeader, 40).Add<report::Label>();
  title.caption = "Relatório de manifestos";
  title.width = 718;
  title.height = 24;
  title.font.size = 14;
  auto& detail = r.AddBand(report::BandKind::Detail, kRowHeight);
  for (int c = 0; c < 6; ++c) {
    auto& f = detail.Add<report::DataField>();
    f.field = kFields[c];
    f.left = kLefts[c];
    f.width = kWidths[c];
    f.height = 16;
  }
  auto& footer = r.AddBand(report::BandKind::PageFooter, 30);
  auto& page = footer.Add<report::SysData>();
  page.kind = report::SysDataKind::PageNumber;
  page.prefix = "Página: ";
  page.left = 600;
  page.width = 100;
  page.height = 16;
}

// One text as a drawing program that keeps each text inside its box would put it: the box as the
// clip, the font and colour set for it.
void BoxedText(cairo_t* cr, double x, double y, double w, double h, double size, const std::string& text) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size * report::kUnitsPerPoint);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x, y + 12);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

// The same pages straight onto a cairo PDF surface: the header, the six texts of each row, the
// page number; `boxed` clips each text to its box as the report does.
void DrawDirectly(const std::string& path, int rows, bool boxed) {
  report::PageSetup page;
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), page.Width() * 0.75, page.Height() * 0.75);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, 0.75, 0.75);
  cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  const int perPage = RowsPerPage();
  int row = 0;
  for (int p = 1; row < rows; ++p) {
    const double footer = page.Height() - page.bottomMargin - 30;
    if (boxed) {
      BoxedText(cr, page.leftMargin, page.topMargin, 718, 24, 14, "Relatório de manifestos");
      double y = page.topMargin + 40;
      for (int k = 0; k < perPage && row < rows; ++k, ++row, y += kRowHeight)
        for (int c = 0; c < 6; ++c)
          BoxedText(cr, page.leftMargin + kLefts[c], y, kWidths[c], 16, 10, Rows::Cell(row, kFields[c][0]));
      BoxedText(cr, page.leftMargin + 600, footer, 100, 16, 10, "Página: " + std::to_string(p));
      cairo_show_page(cr);
      continue;
    }
    cairo_set_font_size(cr, 14 * report::kUnitsPerPoint);
    cairo_move_to(cr, page.leftMargin, page.topMargin + 18);
    cairo_show_text(cr, "Relatório de manifestos");
    cairo_set_font_size(cr, 10 * report::kUnitsPerPoint);
    double y = page.topMargin + 40;
    for (int k = 0; k < perPage && row < rows; ++k, ++row, y += kRowHeight)
      for (int c = 0; c < 6; ++c) {
        cairo_move_to(cr, page.leftMargin + kLefts[c], y + 12);
        cairo_show_text(cr, Rows::Cell(row, kFields[c][0]).c_str());
      }
    cairo_move_to(cr, page.leftMargin + 600, footer + 12);
    cairo_show_text(cr, ("Página: " + std::to_string(p)).c_str());
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

void BM_Report500PagesToPdfAgainstDirectCairo(benchmark::State& state) {
  const int rows = RowsPerPage() * kPages;
  Rows data(rows);
  TppReport r(nullptr);
  r.DataPipeline = &data;
  r.DeviceType = dtPDFFile;
  const auto dir = std::filesystem::temp_directory_path();
  r.TextFileName = (dir / "bench_report_object.pdf").string();
  const std::string direct = (dir / "bench_report_cairo.pdf").string();
  Build(r);
  const auto t = bench::Interleave(
      state, [&] { r.Print(); }, [&] { DrawDirectly(direct, rows, false); }, [&] { DrawDirectly(direct, rows, true); });
  state.counters["pages"] = r.AbsolutePageCount();
  state.counters["report_ms"] = t.Ms(0);
  state.counters["cairo_ms"] = t.Ms(1);
  state.counters["ratio"] = t.Ratio(0, 1);
  state.counters["ratio_boxed"] = t.Ratio(0, 2);
  std::printf("report object %.1f ms; direct cairo %.1f ms (ratio %.2f); direct cairo, each text clipped to its "
              "box %.1f ms (ratio %.2f)\n",
              t.Ms(0), t.Ms(1), t.Ratio(0, 1), t.Ms(2), t.Ratio(0, 2));
  std::filesystem::remove(r.TextFileName);
  std::filesystem::remove(direct);
}
BENCHMARK(BM_Report500PagesToPdfAgainstDirectCairo)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
