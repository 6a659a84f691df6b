/*
 * Keeps a bitmap of one byte a pixel and renders it to PNG in memory, which SaveToFile then writes
 * out. Reads and writes of single pixels go through Index, which refuses points outside the
 * picture. The text set with SetTexto is not drawn into the PNG.
 */
#include "bolImagem.h"

#include <cairo.h>

#include <fstream>
#include <memory>

#include "rtl/SysUtils.h"

// Negative sizes become 0; pixels_ is sized from width_ and height_, so it must stay declared
// after them.
TbolImagem::TbolImagem(int Width, int Height)
    : width_(Width < 0 ? 0 : Width),
      height_(Height < 0 ? 0 : Height),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

std::size_t TbolImagem::Index(int x, int y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_)
    throw Exception("Ponto (%d, %d) fora da imagem de %d x %d", {x, y, width_, height_});
  // Row by row: in a picture 405 wide, point (3, 2) is at 2 x 405 + 3 = 813.
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
}

void TbolImagem::PintaColuna(int x, bool preto) {
  for (int y = 0; y < height_; ++y) pixels_[Index(x, y)] = preto ? 1 : 0;
}

std::string TbolImagem::PNG(int Escala, int Margem) const {
  if (width_ == 0 || height_ == 0) throw Exception("A imagem não tem pontos para gravar");
  if (Escala < 1) Escala = 1;
  if (Margem < 0) Margem = 0;
  // The margin is not scaled: 405 x 50 with Escala 2 and Margem 10 gives 830 x 120.
  int w = width_ * Escala + 2 * Margem, h = height_ * Escala + 2 * Margem;
  // The deleter frees the surface on the throwing paths too.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), &cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw Exception("Não foi possível criar a imagem de %d x %d pontos", {w, h});
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
  cairo_surface_flush(surface.get());
  unsigned char* dados = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < h; ++y) {
    // The stride is in bytes and may exceed w x 4, so each row is found through it.
    auto* linha = reinterpret_cast<std::uint32_t*>(dados + static_cast<std::ptrdiff_t>(y) * stride);
    int py = (y - Margem) / Escala;
    // Division truncates towards zero, so with Margem 10 and Escala 2, y = 9 gives py = 0; without
    // the margin test row 0 would spill into the margin.
    bool dentroY = y >= Margem && py < height_;
    for (int x = 0; x < w; ++x) {
      int px = (x - Margem) / Escala;
      bool preto = dentroY && x >= Margem && px < width_ && Preto(px, py);
      linha[x] = preto ? 0x000000u : 0xFFFFFFu;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  std::string png;
  // Cairo hands over the PNG in pieces, so each is appended; without captures the lambda converts
  // to the C callback.
  auto escreve = [](void* destino, const unsigned char* bytes, unsigned int n) {
    static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(bytes), n);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(surface.get(), escreve, &png) != CAIRO_STATUS_SUCCESS)
    throw Exception("Não foi possível gravar a imagem em PNG");
  return png;
}

void TbolImagem::SaveToFile(const std::string& FileName, int Escala, int Margem) const {
  // Rendered before the file is opened, so a failure here leaves an existing file untouched.
  std::string png = PNG(Escala, Margem);
  std::ofstream arquivo(FileName, std::ios::binary | std::ios::trunc);
  if (!arquivo) throw EFCreateError("Cannot create file \"%s\"", {FileName});
  arquivo.write(png.data(), static_cast<std::streamsize>(png.size()));
  if (!arquivo) throw EFCreateError("Cannot create file \"%s\"", {FileName});
}
