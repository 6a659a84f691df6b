/*
 * Draws a bank's code and name as black text in a frame on white, encodes the picture as PNG and
 * keeps it for later calls. LogotipoBanco looks in a map keyed by code, width and height, and
 * calls Desenha when the entry is empty. The name comes from the registered bank rules, so the
 * banks must be registered before a picture is first requested: what is drawn is kept.
 */
#include "bolLogotipos.h"

#include <cairo.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "report/Bitmaps.h"
#include "bolRegraBanco.h"

namespace {

std::string Desenha(int codigo, int w, int h) {
  char texto[8];
  std::snprintf(texto, sizeof texto, "%03d", codigo);
  const TbolRegraBanco* regra = ProcuraRegraBanco(texto);
  std::string nome = regra ? regra->GetNomeBanco() : std::string();
  report::Bitmap imagem;
  imagem.width = w;
  imagem.height = h;
  imagem.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  imagem.pixels.assign(static_cast<size_t>(imagem.stride) * h, 0);
  // The surface draws straight into imagem.pixels, so imagem is declared first and outlives it.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
      cairo_image_surface_create_for_data(imagem.pixels.data(), CAIRO_FORMAT_ARGB32, w, h, imagem.stride),
      &cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(s.get()), &cairo_destroy);
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  // Drawn on a grid of 132 x 32, the size of most slots.
  cairo_scale(cr.get(), w / 132.0, h / 32.0);
  cairo_set_line_width(cr.get(), 1.5);
  cairo_rectangle(cr.get(), 1.5, 1.5, 129, 29);
  cairo_stroke(cr.get());
  cairo_select_font_face(cr.get(), "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr.get(), 13);
  cairo_move_to(cr.get(), 5, 15);
  cairo_show_text(cr.get(), texto);
  cairo_select_font_face(cr.get(), "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  double tamanho = 9;
  cairo_text_extents_t te;
  // Shrinks the name by half a unit at a time until it fits 122 grid units; 4.5 is the smallest
  // size tried.
  do {
    cairo_set_font_size(cr.get(), tamanho);
    cairo_text_extents(cr.get(), nome.c_str(), &te);
    tamanho -= 0.5;
  } while (te.x_advance > 122 && tamanho > 4);
  cairo_move_to(cr.get(), 5, 27);
  cairo_show_text(cr.get(), nome.c_str());
  // Pending drawing must reach the pixels before they are read directly.
  cairo_surface_flush(s.get());
  return report::PngFromBitmap(imagem);
}

}  // namespace

std::shared_ptr<const report::ImageData> LogotipoBanco(int CodigoBanco, int Largura, int Altura) {
  static std::mutex mutex;
  static std::map<std::tuple<int, int, int>, std::shared_ptr<const report::ImageData>> feitos;
  // Held while drawing too, so threads asking for the same picture draw it once.
  std::lock_guard lock(mutex);
  auto& logo = feitos[{CodigoBanco, Largura, Altura}];
  if (!logo) logo = std::make_shared<report::ImageData>(Desenha(CodigoBanco, Largura, Altura));
  return logo;
}
