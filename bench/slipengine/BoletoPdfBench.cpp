// 1 000 slips (the general form, filled from 1 000 titles of six banks) laid out and written to one
// PDF, against 1 000 pages drawing the same items straight with cairo: the same texts in the same
// fonts, the lines, the rectangles and the frames of boxes, and the same pictures (logos and each
// slip's bar image). Each iteration times both, one after the other (the order turning), and
// reports the ratio as "x_cairo" (of the processor time this thread used, "x_cairo_cpu"), the
// slips' pages a second, and the part of their time spent filling and laying out the forms
// ("preparo_ms").
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "slipengine/Boleto.h"
#include "rtl/DateUtils.h"
#include "report/Renderer.h"
#include "slipengine/bolCobranca.h"

namespace {

constexpr int kBoletos = 1000;

struct Dados {
  std::vector<std::unique_ptr<TbolTitulo>> titulos;
  std::string pasta;
  Dados() {
    slipengine::RegistraBancos();
    const char* bancos[] = {"341", "237", "001", "748", "756", "033"};
    for (int i = 0; i < kBoletos; ++i) {
      auto t = std::make_unique<TbolTitulo>();
      TbolContaBancaria& c = t->Cedente.ContaBancaria;
      c.Banco.SetCodigo(bancos[i % 6]);
      c.CodigoAgencia = IntToStr(1000 + i % 9000);
      c.NumeroConta = IntToStr(10000 + i);
      c.DigitoConta = IntToStr(i % 10);
      t->Cedente.CodigoCedente = IntToStr(12345 + i);
      t->Cedente.Nome = "Transportes Exemplo " + IntToStr(i % 97);
      t->Cedente.EnderecoCedente = "Avenida Exemplo, " + IntToStr(i) + " - Curitiba - PR";
      t->Sacado.Nome = "Cliente " + IntToStr(i);
      t->Sacado.NumeroCPFCGC = "12345678909";
      t->Sacado.Endereco.Rua = "Rua das Flores";
      t->Sacado.Endereco.Numero = IntToStr(i);
      t->Sacado.Endereco.Cidade = "Curitiba";
      t->Sacado.Endereco.SetCEP("80010000");
      t->Carteira = "09";
      t->NossoNumero = IntToStr(1000 + i);
      t->NumeroDocumento = "NF" + IntToStr(i);
      t->DataDocumento = EncodeDate(2025, 1, 2);
      t->DataVencimento = EncodeDate(2025, 3, 1) + i % 60;
      t->ValorDocumento = Currency(100 + i);
      t->GeraObsevacaoPadraoVariaveis = 1;
      t->ValorMoraJuros = Currency::FromRaw(5000);
      t->Instrucoes().Add("Não receber após 30 dias do vencimento");
      titulos.push_back(std::move(t));
    }
    pasta = (std::filesystem::temp_directory_path() / ("bench-boleto-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(pasta);
  }
  ~Dados() { std::filesystem::remove_all(pasta); }
};

Dados& D() {
  static Dados d;
  return d;
}

// The slips: every form filled, laid out and its page added to one document.
report::Document Boletos() {
  report::Document doc;
  for (const auto& t : D().titulos) {
    TBoleto form;
    t->Preencher(form);
    report::Document um = form.Prepare();
    for (auto& p : um.pages) doc.pages.push_back(std::move(p));
  }
  return doc;
}

// The same texts and lines, drawn straight on a cairo PDF surface page by page.
void DiretoComCairo(const report::Document& doc, const std::string& arquivo) {
  const double pontos = 72.0 / report::kUnitsPerInch;
  cairo_surface_t* s = cairo_pdf_surface_create(arquivo.c_str(), 595.28, 841.89);
  cairo_t* cr = cairo_create(s);
  for (const report::PageContent& page : doc.pages) {
    cairo_save(cr);
    cairo_scale(cr, pontos, pontos);
    for (const report::DrawOp& op : page.ops) {
      if (const auto* t = std::get_if<report::TextOp>(&op)) {
        if (!t->text.empty()) {
          cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL,
                                 t->font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
          cairo_set_font_size(cr, t->font.size * report::kUnitsPerPoint);
          cairo_move_to(cr, t->x, t->y + t->height * 0.8);
          cairo_show_text(cr, t->text.c_str());
        }
        if (t->frame) {  // a framed box: its four sides
          cairo_set_line_width(cr, 1);
          cairo_rectangle(cr, t->x, t->y, t->width, t->height);
          cairo_stroke(cr);
        }
      } else if (const auto* l = std::get_if<report::LineOp>(&op)) {
        cairo_set_line_width(cr, l->penWidth);
        cairo_move_to(cr, l->x1, l->y1);
        cairo_line_to(cr, l->x2, l->y2);
        cairo_stroke(cr);
      } else if (const auto* r = std::get_if<report::RectOp>(&op)) {
        cairo_set_line_width(cr, r->penWidth);
        cairo_rectangle(cr, r->x, r->y, r->width, r->height);
        cairo_stroke(cr);
      } else if (const auto* i = std::get_if<report::ImageOp>(&op)) {
        // The same pictures (logos, the bar image), scaled to their boxes.
        auto* img = i->image ? static_cast<cairo_surface_t*>(i->image->Surface()) : nullptr;
        if (!img) continue;
        double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
        cairo_save(cr);
        cairo_translate(cr, i->x, i->y);
        if (i->stretch) cairo_scale(cr, i->width / iw, i->height / ih);
        cairo_set_source_surface(cr, img, 0, 0);
        if (i->nearest) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
      }
    }
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
}

double Desde(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Seconds of processor this thread has used: on a loaded machine, less moved by the others' work
// than the wall clock.
double Processador() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void BM_MilBoletosEmUmPdf(benchmark::State& state) {
  D();
  // The baseline draws what the slips draw, so take their texts once, outside the timing.
  const report::Document modelo = Boletos();
  const std::string pdf = D().pasta + "/boletos.pdf", direto = D().pasta + "/direto.pdf";
  double boletos = 0, cairo = 0, preparo = 0, boletosCpu = 0, cairoCpu = 0;
  int volta = 0;
  for (auto _ : state) {
    auto baseline = [&] {
      auto t0 = std::chrono::steady_clock::now();
      double c0 = Processador();
      DiretoComCairo(modelo, direto);
      cairo += Desde(t0);
      cairoCpu += Processador() - c0;
    };
    // The arms' order turns from one iteration to the next, so that neither always comes first.
    if (volta % 2 == 0) baseline();
    auto t0 = std::chrono::steady_clock::now();
    double c0 = Processador();
    report::Document doc = Boletos();
    preparo += Desde(t0);
    report::WritePdf(doc, pdf);
    double b = Desde(t0);
    boletos += b;
    boletosCpu += Processador() - c0;
    state.SetIterationTime(b);
    if (volta++ % 2 == 1) baseline();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["paginas"] = static_cast<double>(modelo.PageCount());
  state.counters["paginas_s"] = modelo.PageCount() * n / boletos;
  state.counters["cairo_ms"] = cairo * 1000 / n;
  state.counters["preparo_ms"] = preparo * 1000 / n;
  state.counters["x_cairo"] = boletos / cairo;
  state.counters["x_cairo_cpu"] = boletosCpu / cairoCpu;
}
BENCHMARK(BM_MilBoletosEmUmPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
