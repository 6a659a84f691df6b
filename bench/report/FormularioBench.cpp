// 50 invoices of 20 items printed on the 18 x 18 cm form from a template (the template read for
// each invoice, as the form printing does, its pipelines bound by user name, the pages written to
// PDF), against cairo drawing the same texts at the same places, interleaved in the same run; the
// ratios are printed.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/Interleave.h"
#include "report/Renderer.h"
#include "report/ppReport.h"

namespace {

constexpr int kNotas = 50;
// Twenty rows of 5 mm exactly fill the form from the subreport's top at 50 mm to the footer's top
// at 150 mm (50 + 20 * 5), so one more item would run into the footer in the direct drawing. The
// printed summary spells 50 invoices and 20 items as literals and has to follow both constants.
constexpr int kItens = 20;

// The header fields (left and top in mm inside the detail band), the item fields (left and width),
// and the footer fields, as the template below places them.
struct Campo {
  const char* nome;
  double left, top, width;
};
constexpr Campo kCabecalho[] = {{"NUMERO_DOCUMENTO", 145, 4, 25}, {"MARCA_SAIDA", 120, 4, 5},
                                {"NATUREZA_OPERACAO_DESCRICAO", 0, 16, 90}, {"NATUREZA_OPERACAO_CODIGO", 95, 16, 20},
                                {"NOME_DESTINATARIO", 0, 26, 110}, {"DOCUMENTO_DESTINATARIO", 120, 26, 50},
                                {"CONDICAO_PAGAMENTO", 120, 34, 30}};
constexpr Campo kItem[] = {{"QUANTIDADE_ITEM", 0, 0, 15}, {"DESCRICAO_LINHA", 18, 0, 100},
                           {"VALOR_UNITARIO_TEXTO", 120, 0, 20}, {"VALOR_TOTAL_TEXTO", 142, 0, 28}};
constexpr Campo kRodape[] = {{"TOTAL_IVA_5", 0, 0, 40}, {"TOTAL_IVA_10", 45, 0, 40}, {"VALOR_TOTAL_TEXTO", 130, 0, 40},
                             {"VALOR_EXTENSO", 0, 8, 170}};

// Both arms take their texts from here, so they draw the same strings. An `item` of -1 stands for
// the header and footer: VALOR_TOTAL_TEXTO is both an item column and the invoice total, and gives
// "103.50000" for item 3 but "4321.00" for -1. The last return serves the two TOTAL_IVA fields,
// "13.25" for nota 4.
std::string Texto(const char* campo, int nota, int item) {
  const std::string c = campo;
  if (c == "NUMERO_DOCUMENTO") return std::to_string(1500 + nota);
  if (c == "MARCA_SAIDA") return "X";
  if (c == "NATUREZA_OPERACAO_DESCRICAO") return "VENDA DE MERCADORIA";
  if (c == "NATUREZA_OPERACAO_CODIGO") return "5102";
  if (c == "NOME_DESTINATARIO") return "MERCADO BOA VISTA LTDA " + std::to_string(nota);
  if (c == "DOCUMENTO_DESTINATARIO") return "9876543200019-8";
  if (c == "CONDICAO_PAGAMENTO") return nota % 2 ? "CREDITO" : "CONTADO";
  if (c == "QUANTIDADE_ITEM") return std::to_string(item + 1);
  if (c == "DESCRICAO_LINHA") return std::to_string(item + 1) + " UNID. PRODUTO " + std::to_string(item) + " 12,34 KG.";
  if (c == "VALOR_UNITARIO_TEXTO") return std::to_string(10 + item) + ".50";
  if (c == "VALOR_TOTAL_TEXTO") return item < 0 ? "4321.00" : std::to_string(100 + item) + ".50000";
  if (c == "VALOR_EXTENSO") return "CUATRO MIL TRESCIENTOS VEINTIUNO";
  return std::to_string(nota * 3 + 1) + ".25";
}

std::string Modelo() {
  auto item = [](const Campo& c, const char* pipeline, double size) {
    char buf[400];
    // Names go into the XML unescaped, so they must hold no quotes, ampersands or angle brackets;
    // snprintf would cut an element longer than 399 characters.
    std::snprintf(buf, sizeof buf,
                  "<dbtext left=\"%g\" top=\"%g\" width=\"%g\" height=\"5\" pipeline=\"%s\" field=\"%s\" "
                  "font=\"Liberation Mono\" size=\"%g\"/>",
                  c.left, c.top, c.width, pipeline, c.nome, size);
    return std::string(buf);
  };
  std::string m = "<norva-report version=\"1\" pipeline=\"RBpp_NotaFiscal\"><page width=\"180\" height=\"180\" "
                  "left=\"5\" top=\"5\" right=\"5\" bottom=\"5\"/><band kind=\"detail\" height=\"60\">";
  for (const Campo& c : kCabecalho) m += item(c, "RBpp_NotaFiscal", 9);
  m += "<subreport left=\"0\" top=\"45\" width=\"170\" height=\"5\" pipeline=\"RBpp_ItemNota\"><band kind=\"detail\" "
       "height=\"5\">";
  for (const Campo& c : kItem) m += item(c, "RBpp_ItemNota", 8);
  m += "</band></subreport></band><band kind=\"footer\" height=\"25\">";
  for (const Campo& c : kRodape) m += item(c, "RBpp_NotaFiscal", 9);
  return m + "</band></norva-report>";
}

// Rows held in memory, as a pipeline a template finds by its user name.
class Linhas : public TppDBPipeline {
 public:
  Linhas(TComponent* owner, const std::string& nome) : TppDBPipeline(owner) {
    SetName(nome);
    SetUserName(nome);
  }
  // Must be set before the first Text call, since calling an empty std::function throws; PorModelo
  // replaces it for each invoice.
  std::function<std::string(const std::string&, int)> texto;
  int linhas = 0;
  void First() override { i_ = 0; }
  bool Eof() const override { return i_ >= linhas; }
  void Next() override { ++i_; }
  // On the first row it returns false and stays there; otherwise the comma expression steps back
  // and yields true.
  bool Prior() override { return i_ > 0 && (--i_, true); }
  // Past the end the index is held at the last row, so a read after the 20 items, with i_ at 20,
  // still gives the text of row 19.
  std::string Text(const std::string& campo) const override { return texto(campo, std::min(i_, linhas - 1)); }

 private:
  int i_ = 0;
};

void PorModelo(const std::string& modelo, const std::string& pdf) {
  TComponent dono(nullptr);
  auto* nota = new Linhas(&dono, "RBpp_NotaFiscal");
  auto* itens = new Linhas(&dono, "RBpp_ItemNota");
  nota->linhas = 1;
  itens->linhas = kItens;
  report::Document tudo;
  for (int n = 0; n < kNotas; ++n) {
    // The row index is dropped for -1, which selects the header and total texts; n is captured by
    // value, so the function doesn't depend on the loop variable.
    nota->texto = [n](const std::string& c, int) { return Texto(c.c_str(), n, -1); };
    itens->texto = [n](const std::string& c, int i) { return Texto(c.c_str(), n, i); };
    TppReport r(&dono);
    r.Template().SetText(modelo, "NOTA");
    // `doc` is a reference obtained from r, which dies at the end of this turn, so the pages are
    // copied into tudo first; the one PDF is written after the loop.
    const report::Document& doc = r.Generate();
    tudo.pages.insert(tudo.pages.end(), doc.pages.begin(), doc.pages.end());
  }
  report::WritePdf(tudo, pdf);
}

// One text at its place (the font face chosen once); `caixa` clips it to its box as well.
bool caixa = false;
void Caixa(cairo_t* cr, double xmm, double ymm, double wmm, double size, const std::string& text) {
  const double k = 72 / 25.4;
  // A cairo clip can only shrink, so without the save and restore each text would be cut to the
  // intersection of its box with the earlier ones, soon nothing.
  if (caixa) {
    cairo_save(cr);
    cairo_rectangle(cr, xmm * k, ymm * k, wmm * k, 5 * k);
    cairo_clip(cr);
  }
  cairo_set_font_size(cr, size);
  // cairo_show_text starts from the baseline, so the size in points is added to bring it down from
  // the top of the box.
  cairo_move_to(cr, xmm * k, ymm * k + size);
  cairo_show_text(cr, text.c_str());
  if (caixa) cairo_restore(cr);
}

void DiretoCairo(const std::string& pdf, bool recortado) {
  caixa = recortado;
  const double k = 72 / 25.4;
  cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 180 * k, 180 * k);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "Liberation Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (int n = 0; n < kNotas; ++n) {
    for (const Campo& c : kCabecalho) Caixa(cr, 5 + c.left, 5 + c.top, c.width, 9, Texto(c.nome, n, -1));
    for (int i = 0; i < kItens; ++i)
      for (const Campo& c : kItem) Caixa(cr, 5 + c.left, 50 + 5 * i, c.width, 8, Texto(c.nome, n, i));
    // 150 is the footer band's top: the 180 mm page less the 5 mm bottom margin and the band's 25
    // mm.
    for (const Campo& c : kRodape) Caixa(cr, 5 + c.left, 150 + c.top, c.width, 9, Texto(c.nome, n, -1));
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

void BM_FiftyInvoicesFromATemplateAgainstDirectCairo(benchmark::State& state) {
  const std::string modelo = Modelo();
  const auto dir = std::filesystem::temp_directory_path();
  const std::string porModelo = (dir / "bench_formulario_modelo.pdf").string();
  const std::string direto = (dir / "bench_formulario_cairo.pdf").string();
  // The arms' order fixes the indices used below: 0 the template, 1 plain cairo, 2 cairo with
  // clipping. The two cairo arms write the same file, each replacing the other's.
  const auto t = bench::Interleave(
      state, [&] { PorModelo(modelo, porModelo); }, [&] { DiretoCairo(direto, false); }, [&] { DiretoCairo(direto, true); });
  state.counters["template_ms"] = t.Ms(0);
  state.counters["cairo_ms"] = t.Ms(1);
  state.counters["ratio"] = t.Ratio(0, 1);
  state.counters["ratio_boxed"] = t.Ratio(0, 2);
  std::printf("50 invoices x 20 items: from the template %.1f ms; direct cairo %.1f ms (ratio %.2f); direct cairo, "
              "each text clipped to its box %.1f ms (ratio %.2f)\n",
              t.Ms(0), t.Ms(1), t.Ratio(0, 1), t.Ms(2), t.Ratio(0, 2));
  std::filesystem::remove(porModelo);
  std::filesystem::remove(direto);
}
BENCHMARK(BM_FiftyInvoicesFromATemplateAgainstDirectCairo)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
