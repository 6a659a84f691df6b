// The delivery receipt of a 500-item invoice (39 pages of 13 items, the manager's own report over
// the demo database, its pages' items read for each page, written to PDF), against cairo drawing
// the same texts of the same pages, interleaved in the same run; the ratio is printed.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/edoc/TX2BenchApoio.h"
#include "bench/support/Interleave.h"
#include "db/Field.h"
#include "edoc/U_eDoc_Comprovantes.h"
#include "host/U_RotinasGlobais.h"
#include "report/Spool.h"
#include "report/ppReport.h"

namespace {

constexpr int kItens = 500;
constexpr int kLinhas = 13;

struct Coluna {
  const char* campo;
  double left;
};
constexpr Coluna kColunas[] = {{"NUMERO_ITEM", 0},         {"CODIGO_MATERIAL", 36}, {"DESCRICAO", 90},
                               {"UNIDADE_MEDIDA", 344},    {"QUANTIDADE", 376},     {"QUANTIDADE_VOLUMES", 448},
                               {"PESO", 506},              {"VALOR_TOTAL", 568}};

// The texts of the items as the report prints them, read once.
std::vector<std::vector<std::string>> LeItens(TeDoc_Comprovantes& c) {
  std::vector<std::vector<std::string>> linhas;
  TQuery* q = c.Q_Comprovante;
  q->Close();
  q->ParamByName("id_nota_fiscal")->SetAsInteger(9302);
  for (q->Open(); !q->Eof(); q->Next()) {
    std::vector<std::string> l;
    for (const Coluna& col : kColunas) l.push_back(q->FieldByName(col.campo)->DisplayText());
    linhas.push_back(std::move(l));
  }
  q->Close();
  return linhas;
}

void Texto(cairo_t* cr, double x, double y, const std::string& t) {
  const double k = 72.0 / 96;
  cairo_move_to(cr, (38 + x) * k, (38 + y) * k + 8);
  cairo_show_text(cr, t.c_str());
}

// The same pages drawn straight: the title, the note's fields, the column captions, the page's
// items, the continuation or the totals, and after the last page the sentence.
void DiretoCairo(const std::vector<std::vector<std::string>>& itens, const std::string& pdf) {
  const double k = 72.0 / 96;
  cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 794 * k, 1123 * k);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 8);
  const int paginas = (kItens + kLinhas - 1) / kLinhas;
  for (int p = 0; p < paginas; ++p) {
    for (const char* t : {"COMPROVANTE DE ENTREGA", "1a. Via", "Nota Fiscal", "9302", "Série", "1", "Emissão",
                          "19/12/2026", "Cliente", "PORTO SECO ITAJAÍ ARMAZÉNS GERAIS"})
      Texto(cr, 0, 0, t);
    Texto(cr, 560, 26, "Página " + std::to_string(p + 1) + " de " + std::to_string(paginas));
    for (const Coluna& c : kColunas) Texto(cr, c.left, 74, c.campo);
    double y = 90;
    for (int i = p * kLinhas; i < std::min(kItens, (p + 1) * kLinhas); ++i, y += 15)
      for (size_t c = 0; c < itens[static_cast<size_t>(i)].size(); ++c)
        Texto(cr, kColunas[c].left, y, itens[static_cast<size_t>(i)][c]);
    if (p + 1 < paginas) {
      Texto(cr, 0, y + 4, "...............");
    } else {
      for (const char* t : {"Itens", "500", "Total Geral", "5.000", "50.000", "142.500,00"}) Texto(cr, 0, y + 4, t);
      Texto(cr, 0, y + 120, "RECEBEMOS DE TRANSPORTES SERRA AZUL LTDA OS PRODUTOS DA NOTA FISCAL 9302 ...");
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

void BM_Receipt500ItemsAgainstDirectCairo(benchmark::State& state) {
  const auto file = tx2bench::ArquivoDemo("bench-comprovante");
  {
    auto s = tx2bench::DemoComNumeros(file, 1, kItens);
    s->Execute("DELETE FROM NORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 9302");
    s->Execute(tx2bench::Copia(*s, "NORVA_NFE.ITEM_NOTA", "ID_ITEM_NOTA = 930101",
                               {{"ID_ITEM_NOTA", "940000 + B.N"}, {"ID_NOTA_FISCAL", "9302"}, {"NUMERO_ITEM", "B.N"},
                                {"DESCRICAO", "'CAIXA DE CORTES BOVINOS ' || TO_CHAR(B.N)"}},
                               "B.N <= 500"));
  }
  tx2bench::Tela tela(file);
  TeDoc_Comprovantes& c = *tela.tela->Comprovantes;
  LimpaClausulaIn(1);
  InsereClausulaIn(1, Variant(9302));
  const auto itens = LeItens(c);
  const auto dir = std::filesystem::temp_directory_path();
  const std::string direto = (dir / "bench_comprovante_cairo.pdf").string();
  // the receipt goes to the spool folder, and the print request to a record instead of lp
  const auto spool = dir / ("bench-comprovante-spool-" + std::to_string(getpid()));
  report::Spool::SetFolder(spool.string());
  setenv("NORVA_SHELL_RECORD", (spool.string() + ".log").c_str(), 1);
  int paginas = 0;
  const auto t = bench::Interleave(
      state,
      [&] {
        c.imprimeComprovante(kLinhas, false);
        paginas = c.ppComprovante->AbsolutePageCount();
      },
      [&] { DiretoCairo(itens, direto); });
  state.counters["report_ms"] = t.Ms(0);
  state.counters["cairo_ms"] = t.Ms(1);
  state.counters["ratio"] = t.Ratio(0, 1);
  std::printf("receipt of %d items on %d pages: the report %.1f ms; direct cairo %.1f ms (ratio %.2f)\n", kItens,
              paginas, t.Ms(0), t.Ms(1), t.Ratio(0, 1));
  std::filesystem::remove(direto);
  std::filesystem::remove_all(spool);
  std::filesystem::remove(spool.string() + ".log");
  unsetenv("NORVA_SHELL_RECORD");
  report::Spool::SetFolder("");
}
BENCHMARK(BM_Receipt500ItemsAgainstDirectCairo)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
