// Interleaved 2 of 5 bars, the bar image, and the image read back by zbarimg.
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SlipFixture.h"

namespace {

// Follows the bar code from its narrow and wide elements to a scanned picture. A title gives a
// 44-digit code, GetBarras turns digits into a string of 0 (narrow) and 1 (wide), and Imagem draws
// that string. Each stage is checked against the one before: the image against GetBarras, the
// decoded PNG against the image, and the text read by zbarimg against Codigo().
class CodigoBarrasTest : public SlipTest {};

TEST_F(CodigoBarrasTest, PadraoDasBarras) {
  TbolCobCodBar cb;
  // With no code set, just the start pattern 0000 and the stop pattern 100 remain.
  EXPECT_EQ(cb.GetBarras(), "0000100");
  // 1 "10001" and 2 "01001" interleaved.
  cb.SetCodigo("12");
  // The first digit of a pair sets the bars and the second the spaces, taken alternately: 1,0 0,1
  // 0,0 0,0 1,1 gives 1001000011.
  EXPECT_EQ(cb.GetBarras(), "0000" "1001000011" "100");
  // An odd length gets a leading zero: 0 "00110" with 5 "10100".
  cb.SetCodigo("5");
  EXPECT_EQ(cb.GetBarras(), "0000" "0100111000" "100");
  cb.SetCodigo("12a4");
  EXPECT_EQ(cb.GetBarras(), "Erro");
  cb.SetCodigo(std::string(44, '7'));
  // 44 digits make 22 pairs of 10 elements, plus 4 for the start and 3 for the stop: 227.
  EXPECT_EQ(cb.GetBarras().size(), 227u);
}

// One slip of bank 341 worked by hand from the written rules, digit by digit.
TEST_F(CodigoBarrasTest, Itau341TrabalhadoAMao) {
  auto t = NovoTitulo("341");  // agency 1234, account 12345, portfolio 09, slip number 123, due 2025-03-01
  t->ValorDocumento = StrToCurr("1234,5");
  // Slip-number digit: modulo 10 of 1234 12345 009 00000123, products' digits summed from the
  // right (6+2+2+9+5+8+3+4+1+8+3+4+1 = 56): 10 - 6 = 4. Agency/account digit: modulo 10 of
  // 123412345 = 29: 1.
  EXPECT_EQ(t->CalcularDigitoNossoNumero(), "4");
  // Free field 009 00000123 4 1234 12345 1 000; factor of 2025-03-01 is 1007 (2025-02-22 is 1000
  // again); value 0000123450. General digit: weights 2..9 from the right over the 43 digits give
  // 521, remainder 4, digit 7.
  auto cb = t->CodigoBarra();
  EXPECT_EQ(cb->Codigo(), "3419" "7" "1007" "0000123450" "0090000012341234123451000");
  // Fields 341900900 + 0 (sum 30), 0001234123 + 6 (sum 24), 4123451000 + 0 (sum 20).
  EXPECT_EQ(cb->LinhaDigitavel(), "34190.09000 00012.341236 41234.510000 7 10070000123450");
  std::string ag, nn, cart, esp, uso;
  FormatarBoleto(*t, ag, nn, cart, esp, uso);
  EXPECT_EQ(nn, "009/00000123-4");
}

TEST_F(CodigoBarrasTest, ImagemComBarrasDeUmETresPontos) {
  auto t = NovoTitulo("341");
  auto cb = t->CodigoBarra();
  auto img = cb->Imagem();
  // A digit has two wide and three narrow elements, 2*3 + 3 = 9 pixels. 44 digits take 396, the
  // start 4 and the stop 3 + 1 + 1 = 5, so 405.
  EXPECT_EQ(img->Width(), 405);
  EXPECT_EQ(img->Height(), 50);
  std::string barras = cb->GetBarras();
  int x = 0;
  for (std::size_t i = 0; i < barras.size(); ++i) {
    int w = barras[i] == '1' ? 3 : 1;
    for (int k = 0; k < w; ++k, ++x) {
      // Elements alternate from a black bar, so an even index is black. The first and last rows
      // are both checked, since bars must run the full height.
      EXPECT_EQ(img->Preto(x, 0), i % 2 == 0);
      EXPECT_EQ(img->Preto(x, 49), i % 2 == 0);
    }
  }
  // A code with a non-digit: no bars, the text "Erro".
  TbolCobCodBar erro;
  erro.SetCodigo("x");
  auto vazia = erro.Imagem();
  EXPECT_EQ(vazia->Width(), 0);
  EXPECT_EQ(vazia->Texto(), "Erro");
  EXPECT_THROW(vazia->PNG(), Exception);
}

TEST_F(CodigoBarrasTest, PngAmpliadoSemTonsIntermediarios) {
  auto img = NovoTitulo("237")->CodigoBarra()->Imagem();
  std::string png = img->PNG(3, 20);
  struct Leitura {
    const std::string* png;
    std::size_t pos = 0;
  } leitura{&png};
  // Cairo expects exactly n bytes per call, so a request past the end must be an error and not a
  // short copy. The lambda captures nothing because it has to convert to a C function pointer; its
  // state comes through the closure argument.
  auto le = [](void* c, unsigned char* dados, unsigned int n) {
    auto* l = static_cast<Leitura*>(c);
    if (l->pos + n > l->png->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(dados, l->png->data() + l->pos, n);
    l->pos += n;
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(le, &leitura);
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  EXPECT_EQ(w, 405 * 3 + 40);
  EXPECT_EQ(h, 50 * 3 + 40);
  unsigned char* dados = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  int diferentes = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The stride is in bytes, so the row offset is added before the cast. The mask drops the top
      // byte, leaving the colour.
      std::uint32_t p = reinterpret_cast<std::uint32_t*>(dados + y * stride)[x] & 0xFFFFFF;
      // Removing the margin of 20 and dividing by 3 finds the source pixel: columns 20 to 22
      // belong to column 0, column 23 to column 1.
      bool esperado = x >= 20 && x < w - 20 && y >= 20 && y < h - 20 && img->Preto((x - 20) / 3, (y - 20) / 3);
      diferentes += p != (esperado ? 0x000000u : 0xFFFFFFu);
    }
  EXPECT_EQ(diferentes, 0);
  cairo_surface_destroy(s);
}

// Returns what the command prints to standard output, or an empty string if it cannot be started.
// The exit status is not reported.
std::string Executa(const std::string& comando) {
  std::string saida;
  FILE* p = popen(comando.c_str(), "r");
  if (!p) return "";
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) saida += buf.data();
  pclose(p);
  return saida;
}

TEST_F(CodigoBarrasTest, ZbarimgLeOsMesmos44Digitos) {
  // The process id in the folder name keeps test runs going on at the same time from overwriting
  // one another's pictures.
  auto pasta = std::filesystem::temp_directory_path() / ("slipengine-zbar-" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  struct Caso {
    const char* banco;
    const char* nosso;
    int valor;
  } casos[] = {{"341", "12345678", 150}, {"237", "2", 1}, {"104", "14000000000000123", 99999}, {"001", "77", 35}};
  for (const Caso& c : casos) {
    auto t = NovoTitulo(c.banco);
    t->NossoNumero = c.nosso;
    t->ValorDocumento = Currency(c.valor);
    t->Cedente.CodigoCedente = "123456";
    auto cb = t->CodigoBarra();
    std::string arquivo = (pasta / (std::string(c.banco) + ".png")).string();
    cb->Imagem()->SaveToFile(arquivo, 2, 40);
    // Every symbology is switched off before Interleaved 2 of 5 is enabled, and the length is
    // fixed at 44, so a partial read is not accepted as a code.
    std::string lido = Executa(std::string(NORVA_ZBARIMG) +
                               " --quiet --raw -Sdisable -Si25.enable -Si25.min-length=44 -Si25.max-length=44 '" +
                               arquivo + "' 2>/dev/null");
    while (!lido.empty() && (lido.back() == '\n' || lido.back() == '\r')) lido.pop_back();
    EXPECT_EQ(lido, cb->Codigo()) << c.banco;
  }
  std::filesystem::remove_all(pasta);
}

}  // namespace
