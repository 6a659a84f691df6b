// The reversible text scrambler.
#include <random>

#include "U_Configuracao.h"
#include "U_RotinasGlobais.h"
#include "rtl/Utf8.h"

namespace {

std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) out += rtl::detail::Decode(utf8, i);
  return out;
}

std::string Hex2(unsigned v) {
  static const char kHex[] = "0123456789ABCDEF";
  return {kHex[(v >> 4) & 0xF], kHex[v & 0xF]};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

unsigned ParHex(const std::string& texto, size_t at) {
  int hi = HexDigit(texto[at]), lo = HexDigit(texto[at + 1]);
  if (hi < 0 || lo < 0)
    throw EConvertError("'%s' is not a valid integer value", {"$" + texto.substr(at, 2)});
  return static_cast<unsigned>(hi * 16 + lo);
}

}  // namespace

std::string CriptografaTexto(const std::string& Modo, const std::string& Texto,
                             const std::string& Chave) {
  const std::u32string chave = CodePoints(Chave + ChaveCriptografiaInterna());
  size_t p = chave.size() - 1;  // before the first character: the first step wraps to it
  auto proxima = [&]() -> unsigned {
    p = (p + 1) % chave.size();
    return static_cast<unsigned>(chave[p]);
  };
  std::string out;
  if (Modo == "E") {
    static std::mt19937 gerador{std::random_device{}()};
    unsigned b = std::uniform_int_distribution<unsigned>(0, 255)(gerador);
    out = Hex2(b);
    for (char32_t c : CodePoints(Texto)) {
      b = ((b + static_cast<unsigned>(c)) % 255) ^ proxima();
      out += Hex2(b);
    }
  } else if (Modo == "D") {
    if (Texto.size() < 2) return out;
    unsigned anterior = ParHex(Texto, 0);
    for (size_t at = 2; at + 1 < Texto.size(); at += 2) {
      unsigned v = ParHex(Texto, at);
      unsigned d = v ^ proxima();
      unsigned codigo = anterior < d ? d - anterior : d + 255 - anterior;
      rtl::detail::Append(out, static_cast<char32_t>(codigo));
      anterior = v;
    }
  }
  return out;
}
