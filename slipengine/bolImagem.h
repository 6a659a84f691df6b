#pragma once
// A black-and-white picture of bars (one byte a pixel), written to PNG through cairo. Scaling is
// by whole factors, each pixel becoming a block, so bar edges stay sharp.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Component.h"

class TbolImagem : public TObject {
 public:
  TbolImagem(int Width, int Height);
  std::string ClassName() const override { return "TbolImagem"; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Preto(int x, int y) const { return pixels_[Index(x, y)] != 0; }
  // Paints column x black or white over the full height.
  void PintaColuna(int x, bool preto);
  // Text written at the top-left corner (the bar code's "Erro").
  const std::string& Texto() const { return texto_; }
  void SetTexto(std::string texto) { texto_ = std::move(texto); }

  // PNG bytes; each pixel becomes Escala x Escala pixels, with Margem white pixels (after scaling)
  // on every side. An image without pixels raises.
  std::string PNG(int Escala = 1, int Margem = 0) const;
  void SaveToFile(const std::string& FileName, int Escala = 1, int Margem = 0) const;

 private:
  std::size_t Index(int x, int y) const;
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::string texto_;
};
