/*
 * Turns the stored digits into the line a person types and the bars a scanner reads.
 * LinhaDigitavel and GetBarras each start from codigo_, and Imagem paints the string GetBarras
 * returns. The setter checks nothing, so a bad code shows only when one of these is called.
 */
#include "bolCodBar.h"

#include "rtl/SysUtils.h"
#include "bolRotinas.h"

namespace {

// Indexed by digit; two of the five elements in each row are wide.
constexpr const char* Padroes[10] = {"00110", "10001", "01001", "11000", "00101",
                                     "10100", "01100", "00011", "10010", "01010"};

// A field of the line: the digits, their Modulo10, a point after the first five.
void Campo(std::string& linha, std::string_view digitos) {
  std::string d = Modulo10(digitos);
  linha.append(digitos.substr(0, 5)).append(".").append(digitos.substr(5)).append(d);
}

}  // namespace

std::string TbolCobCodBar::LinhaDigitavel() const {
  const std::string& c = codigo_;
  if (c.size() != 44) throw Exception("O código de barras \"%s\" não tem 44 dígitos", {c});
  std::string linha;
  linha.reserve(54);
  // Skips c[4], which stands alone as the fourth field below.
  std::string campo1 = c.substr(0, 4) + c.substr(19, 5);
  Campo(linha, campo1);
  linha += ' ';
  Campo(linha, std::string_view(c).substr(24, 10));
  linha += ' ';
  Campo(linha, std::string_view(c).substr(34, 10));
  linha += ' ';
  linha += c.substr(4, 1);
  linha += ' ';
  linha += c.substr(5, 14);
  return linha;
}

std::string TbolCobCodBar::GetBarras() const {
  for (char ch : codigo_)
    if (ch < '0' || ch > '9') return "Erro";
  // Digits are encoded in pairs, so an odd count gets a leading zero.
  std::string digitos = codigo_.size() % 2 ? "0" + codigo_ : codigo_;
  std::string barras = "0000";
  barras.reserve(4 + digitos.size() * 5 + 3);
  for (std::size_t i = 0; i < digitos.size(); i += 2) {
    const char* a = Padroes[digitos[i] - '0'];
    const char* b = Padroes[digitos[i + 1] - '0'];
    for (int k = 0; k < 5; ++k) {
      // The pair's first digit sets the bars, its second the spaces: "01" gives 0100101001.
      barras += a[k];
      barras += b[k];
    }
  }
  barras += "100";
  return barras;
}

std::unique_ptr<TbolImagem> TbolCobCodBar::Imagem() const {
  std::string barras = GetBarras();
  if (barras == "Erro") {
    // Zero width leaves no pixels, so PNG raises on this image.
    auto imagem = std::make_unique<TbolImagem>(0, 50);
    imagem->SetTexto("Erro");
    return imagem;
  }
  int largura = 0;
  // For 44 digits: 4 + 44 x 9 + 5 = 405 pixels.
  for (char e : barras) largura += e == '1' ? 3 : 1;
  auto imagem = std::make_unique<TbolImagem>(largura, 50);
  int x = 0;
  for (std::size_t i = 0; i < barras.size(); ++i) {
    bool barra = i % 2 == 0;
    for (int k = barras[i] == '1' ? 3 : 1; k > 0; --k) imagem->PintaColuna(x++, barra);
  }
  return imagem;
}
