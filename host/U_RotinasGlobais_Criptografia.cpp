// The reversible text scrambler.
#include <random>

#include "U_Configuracao.h"
#include "U_RotinasGlobais.h"
#include "rtl/Utf8.h"

namespace {

// Whether the bytes are well-formed UTF-8.
bool Utf8Valido(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if (!rtl::detail::IsContinuation(static_cast<unsigned char>(s[i + k]))) return false;
    i += n;
  }
  return true;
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
  // Text and key go byte by byte (UTF-8), so that every character comes back, "€" as well.
  const std::string chave = Chave + ChaveCriptografiaInterna();
  size_t p = chave.size() - 1;  // before the first character: the first step wraps to it
  auto proxima = [&]() -> unsigned {
    p = (p + 1) % chave.size();
    return static_cast<unsigned char>(chave[p]);
  };
  std::string out;
  if (Modo == "E") {
    static std::mt19937 gerador{std::random_device{}()};
    unsigned b = std::uniform_int_distribution<unsigned>(0, 255)(gerador);
    out = Hex2(b);
    for (unsigned char c : Texto) {
      b = ((b + c) % 255) ^ proxima();
      out += Hex2(b);
    }
  } else if (Modo == "D") {
    if (Texto.size() < 2) return out;
    unsigned anterior = ParHex(Texto, 0);
    for (size_t at = 2; at + 1 < Texto.size(); at += 2) {
      unsigned v = ParHex(Texto, at);
      unsigned d = v ^ proxima();
      unsigned codigo = anterior < d ? d - anterior : d + 255 - anterior;
      out += static_cast<char>(codigo);
      anterior = v;
    }
    // A text scrambled one character a code (up to 255) is not UTF-8 as bytes: those codes are
    // the characters themselves.
    if (!Utf8Valido(out)) {
      std::string texto;
      for (unsigned char c : out) rtl::detail::Append(texto, c);
      out = std::move(texto);
    }
  }
  return out;
}
