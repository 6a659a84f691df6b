#include "bolLayout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rtl/DateUtils.h"
#include "rtl/Utf8.h"
#include "bolArquivos.h"
#include "bolCampos.h"
#include "bolRotinas.h"

namespace {

[[noreturn]] void Largo(const TbolRegistro& r, const TbolCampo& f, const std::string& valor) {
  throw Exception("%s, campo %s (posições %d a %d): o valor %s não cabe em %d posições",
                  {r.Nome, f.Nome, f.Inicio, f.Inicio + f.Tamanho - 1, valor, f.Tamanho});
}

// X(w) of a number: zeros beyond the width are dropped, significant characters never.
std::string Digitos(const TbolRegistro& r, const TbolCampo& f, std::string_view texto) {
  std::string_view t = texto;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  std::size_t w = static_cast<std::size_t>(f.Tamanho);
  while (t.size() > w && t.front() == '0') t.remove_prefix(1);
  if (t.size() > w && Length(t) > f.Tamanho) Largo(r, f, std::string(texto));
  return FormatarCampo(t, f.Tamanho, false, '0');
}

void DoisDigitos(char* p, int n) {
  p[0] = static_cast<char>('0' + n / 10 % 10);
  p[1] = static_cast<char>('0' + n % 10);
}

// n bytes of c at p: the fields' padding, a few bytes at a time, without a call.
inline void Preenche(char* p, char c, std::size_t n) {
  const std::uint64_t oito = 0x0101010101010101ull * static_cast<unsigned char>(c);
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) std::memcpy(p + i, &oito, 8);
    std::memcpy(p + n - 8, &oito, 8);
  } else if (n >= 4) {
    std::memcpy(p, &oito, 4);
    std::memcpy(p + n - 4, &oito, 4);
  } else if (n > 0) {
    p[0] = p[n / 2] = p[n - 1] = c;
  }
}

std::int64_t Centavos(Currency v) {
  std::int64_t bruto = v.Raw(), c = bruto / 100, resto = bruto % 100;
  if (resto > 50 || (resto == 50 && c % 2 != 0)) ++c;
  if (resto < -50 || (resto == -50 && c % 2 != 0)) --c;
  return c;
}

std::string Formata(const TbolRegistro& r, const TbolCampo& f, const TbolValor& v) {
  switch (f.Formato) {
    case TbolFormato::Fixo: return f.Fixo;
    case TbolFormato::Numero: return Digitos(r, f, v.Texto);
    case TbolFormato::Texto: return FormatarCampo(v.Texto, f.Tamanho, true, ' ');
    case TbolFormato::TextoZeros: return FormatarCampo(v.Texto, f.Tamanho, true, '0');
    case TbolFormato::TextoBranco: return FormatarCampo(v.Texto, f.Tamanho, false, ' ');
    case TbolFormato::Brancos: return std::string(static_cast<std::size_t>(f.Tamanho), ' ');
    case TbolFormato::Zeros: return std::string(static_cast<std::size_t>(f.Tamanho), '0');
    case TbolFormato::Valor: {
      std::int64_t c = Centavos(v.Valor);
      if (c < 0) Largo(r, f, FormatCurr("#,##0.00", v.Valor));
      std::string s = IntToStr(c);
      if (static_cast<int>(s.size()) > f.Tamanho) Largo(r, f, FormatCurr("#,##0.00", v.Valor));
      return std::string(static_cast<std::size_t>(f.Tamanho) - s.size(), '0') + s;
    }
    case TbolFormato::Data6:
    case TbolFormato::Data8: {
      bool seis = f.Formato == TbolFormato::Data6;
      if (v.Data == 0) return std::string(seis ? 6 : 8, '0');
      Word a, m, d;
      DecodeDate(v.Data, a, m, d);
      char texto[9];
      DoisDigitos(texto, d);
      DoisDigitos(texto + 2, m);
      if (seis) {
        DoisDigitos(texto + 4, a % 100);
        return std::string(texto, 6);
      }
      DoisDigitos(texto + 4, a / 100);
      DoisDigitos(texto + 6, a % 100);
      return std::string(texto, 8);
    }
    case TbolFormato::Hora6: return FormatDateTime("hhnnss", v.Data);
  }
  return "";
}

// The ASCII fields written straight into the line, as Formata would write them; false where
// Formata must (texts outside ASCII, a field whose text would not be its width).
constexpr char Permitida(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  return c < 0x20 || c > 0x7E || c == '?' ? ' ' : static_cast<char>(c);
}

// What a field writes for each ASCII byte; 0 for the bytes above 0x7F.
constexpr std::array<char, 256> kAscii = [] {
  std::array<char, 256> t{};
  for (char32_t c = 0; c < 0x80; ++c) t[c] = Permitida(c);
  return t;
}();

// What a field writes for each two-byte letter (U+0080 to U+07FF): upper case, accents dropped.
const std::array<char, 0x800>& DoisBytes() {
  static const std::array<char, 0x800> t = [] {
    std::array<char, 0x800> r{};
    for (char32_t c = 0x80; c < 0x800; ++c) {
      const char32_t u = rtl::detail::ToUpper(c);
      r[c] = u < 0x80 ? Permitida(u) : Dobrado(u);
    }
    return r;
  }();
  return t;
}

// A trimmed text of ASCII and two-byte letters folded as the file writes it (upper case, accents
// dropped, one position a character), cut or padded to w; false for any other text.
bool Dobra(char* at, std::string_view texto, std::size_t w, bool esquerda, char fill) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  const std::array<char, 0x800>& dois = DoisBytes();
  // Left-aligned, the characters go straight into the field, the rest only checked; a
  // right-aligned field keeps the last, counted first.
  std::size_t caracteres = 0, pula = 0;
  if (!esquerda) {
    for (std::size_t i = 0; i < n; ++i, ++caracteres) {
      const unsigned b = p[i];
      if (b < 0x80) continue;
      if (b < 0xC2 || b > 0xDF || i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
      ++i;
    }
    pula = caracteres > w ? caracteres - w : 0;
  }
  char* saida = esquerda ? at : at + (w - std::min(caracteres, w));
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i, ++k) {
    const unsigned b = p[i];
    char c = kAscii[b];
    if (b >= 0x80) {
      if (b < 0xC2 || b > 0xDF || i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
      c = dois[(b & 0x1F) << 6 | (p[++i] & 0x3F)];
    }
    if (k >= pula && k - pula < w) *saida++ = c;
  }
  const std::size_t m = std::min(k, w);
  Preenche(esquerda ? at + m : at, fill, w - m);
  return true;
}

// ASCII bytes are mapped straight into the field; a text with any other byte is folded.
bool Ajusta(char* at, std::string_view texto, std::size_t w, bool esquerda, char fill) {
  const char* inicio = texto.data();
  const char* fim = inicio + texto.size();
  while (inicio < fim && static_cast<unsigned char>(*inicio) <= ' ') ++inicio;
  while (fim > inicio && static_cast<unsigned char>(fim[-1]) <= ' ') --fim;
  const auto n = static_cast<std::size_t>(fim - inicio), m = std::min(n, w);
  const auto* p = reinterpret_cast<const unsigned char*>(esquerda ? inicio : fim - m);
  char* saida = esquerda ? at : at + (w - m);
  unsigned bytes = 0;  // every byte or-ed: above 0x7F when one is not ASCII
  for (std::size_t i = 0; i < m; ++i) {
    bytes |= p[i];
    saida[i] = kAscii[p[i]];
  }
  const std::string_view resto = esquerda ? std::string_view(inicio + m, n - m) : std::string_view(inicio, n - m);
  if (bytes < 0x80 && (resto.empty() || TextoAscii(resto))) {
    Preenche(esquerda ? at + m : at, fill, w - m);
    return true;
  }
  return Dobra(at, std::string_view(inicio, n), w, esquerda, fill);
}

bool EscreveCampo(const TbolRegistro& r, const TbolCampo& f, const TbolValor& v, char* at) {
  const std::size_t w = static_cast<std::size_t>(f.Tamanho);
  switch (f.Formato) {
    case TbolFormato::Fixo:
      if (std::char_traits<char>::length(f.Fixo) != w) return false;
      std::memcpy(at, f.Fixo, w);
      return true;
    case TbolFormato::Numero: {
      std::string_view t = v.Texto;
      while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
      while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
      while (t.size() > w && t.front() == '0') t.remove_prefix(1);
      if (t.size() > w) return false;
      // digits alone are written as they stand
      char* saida = at + (w - t.size());
      unsigned digitos = 0;
      for (std::size_t i = 0; i < t.size(); ++i) {
        saida[i] = t[i];
        digitos |= static_cast<unsigned char>(t[i] - '0') > 9;
      }
      if (digitos == 0) {
        Preenche(at, '0', w - t.size());
        return true;
      }
      return Ajusta(at, t, w, false, '0');
    }
    case TbolFormato::Texto: return Ajusta(at, v.Texto, w, true, ' ');
    case TbolFormato::TextoZeros: return Ajusta(at, v.Texto, w, true, '0');
    case TbolFormato::TextoBranco: return Ajusta(at, v.Texto, w, false, ' ');
    case TbolFormato::Brancos: Preenche(at, ' ', w); return true;
    case TbolFormato::Zeros: Preenche(at, '0', w); return true;
    case TbolFormato::Valor: {
      std::int64_t c = Centavos(v.Valor);
      if (c < 0) Largo(r, f, FormatCurr("#,##0.00", v.Valor));
      char* fim = at + w;
      do {
        if (fim == at) Largo(r, f, FormatCurr("#,##0.00", v.Valor));
        *--fim = static_cast<char>('0' + c % 10);
        c /= 10;
      } while (c > 0);
      Preenche(at, '0', static_cast<std::size_t>(fim - at));
      return true;
    }
    case TbolFormato::Data6:
    case TbolFormato::Data8: {
      const bool seis = f.Formato == TbolFormato::Data6;
      if (w != (seis ? 6u : 8u)) return false;
      if (v.Data == 0) {
        Preenche(at, '0', w);
        return true;
      }
      Word a, m, d;
      DecodeDate(v.Data, a, m, d);
      DoisDigitos(at, d);
      DoisDigitos(at + 2, m);
      if (seis) {
        DoisDigitos(at + 4, a % 100);
      } else {
        DoisDigitos(at + 4, a / 100);
        DoisDigitos(at + 6, a % 100);
      }
      return true;
    }
    case TbolFormato::Hora6: return false;
  }
  return false;
}

constexpr std::uint64_t kZeros = 0x3030303030303030ull;  // eight '0'

// Not zero when any of the eight bytes of x is not a digit.
[[gnu::always_inline]] inline std::uint64_t NaoDigitos(std::uint64_t x) {
  constexpr std::uint64_t altos = 0xF0F0F0F0F0F0F0F0ull;
  return ((x & altos) ^ kZeros) | (((x + 0x0606060606060606ull) & altos) ^ kZeros);
}

// Eight digits in x (the first in its lowest byte) as their number.
[[gnu::always_inline]] inline std::int64_t OitoDigitos(std::uint64_t x) {
  x -= kZeros;
  x = x * 10 + (x >> 8);  // pairs of digits
  x = ((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
       ((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >> 32;
  return static_cast<std::int64_t>(x);
}

std::uint64_t Oito(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// The digits of s as a number; -1 when s is empty or holds anything else. From 8 to 16 digits
// they are read as two words of eight, the first padded in front with zeros, checked together.
std::int64_t NumeroLido(std::string_view s) {
  const std::size_t n = s.size();
  if (std::endian::native == std::endian::little && n >= 8 && n <= 16) {
    const std::size_t cabeca = n - 8, falta = 8 - cabeca;  // the digits before the last eight
    const std::uint64_t alto = cabeca == 0 ? kZeros
                               : falta == 0 ? Oito(s.data())
                                            : Oito(s.data()) << (8 * falta) | kZeros >> (8 * cabeca);
    const std::uint64_t baixo = Oito(s.data() + cabeca);
    if (NaoDigitos(alto) | NaoDigitos(baixo)) return -1;
    return OitoDigitos(alto) * 100000000 + OitoDigitos(baixo);
  }
  if (n == 0 || n > 17) return -1;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

TDateTime LeData(std::string_view s, bool seis) {
  if (s.size() != (seis ? 6u : 8u)) throw EConvertError("'%s' is not a valid date", {s});
  // day, month and year (in two pairs when eight digits), read a pair of digits at a time
  int pares[4] = {};
  bool digitos = true;
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const unsigned a = static_cast<unsigned char>(s[i]) - unsigned('0'), b = static_cast<unsigned char>(s[i + 1]) - unsigned('0');
    digitos = digitos && a <= 9 && b <= 9;
    pares[i / 2] = static_cast<int>(a * 10 + b);
  }
  // Zeros (or blanks) are a date the bank did not set, as the remittances write one.
  if (digitos && (pares[0] | pares[1] | pares[2] | pares[3]) == 0) return 0;
  if (!digitos) {
    if (s.find_first_not_of(' ') == std::string_view::npos) return 0;
    throw EConvertError("'%s' is not a valid date", {s});
  }
  const int dia = pares[0], mes = pares[1];
  int ano = seis ? pares[2] : pares[2] * 100 + pares[3];
  if (seis) ano += ano > 69 ? 1900 : 2000;
  TDateTime d;
  if (!TryEncodeDate(static_cast<Word>(ano), static_cast<Word>(mes), static_cast<Word>(dia), d))
    throw EConvertError("'%s' is not a valid date", {s});
  return d;
}

#if defined(__SSE2__)
// The n digits (1 to 16) that end at fim, the sixteen bytes before fim being readable, as their
// number; -1 when any is not a digit. The bytes before the digits are taken for zeros.
std::int64_t DezesseisDigitos(const char* fim, std::size_t n) {
  alignas(16) static constexpr unsigned char kAntes[32] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const __m128i antes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kAntes + n));  // 16 - n bytes
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fim - 16));
  const __m128i d = _mm_andnot_si128(antes, _mm_sub_epi8(x, _mm_set1_epi8('0')));
  if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi8(d, _mm_set1_epi8(9)), _mm_cmplt_epi8(d, _mm_setzero_si128()))))
    return -1;
  // pairs, fours and eights of digits, each step multiplying the first of two by its weight
  const __m128i zero = _mm_setzero_si128();
  const __m128i dez = _mm_set1_epi32(0x0001000A), cem = _mm_set1_epi32(0x00010064), dezMil = _mm_set1_epi32(0x00012710);
  const __m128i pares = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(d, zero), dez),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(d, zero), dez));
  const __m128i quatros = _mm_madd_epi16(pares, cem);
  const __m128i oitos = _mm_madd_epi16(_mm_packs_epi32(quatros, quatros), dezMil);
  const auto alto = static_cast<std::uint32_t>(_mm_cvtsi128_si32(oitos));
  const auto baixo = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(oitos, 4)));
  return static_cast<std::int64_t>(alto) * 100000000 + baixo;
}
#endif

// An amount of the line: its field's digits, read in one step when the line has sixteen bytes
// up to the field's end.
Currency LeValor(std::string_view s, std::string_view linha) {
#if defined(__SSE2__)
  const std::size_t largura = s.size();
  if (largura >= 1 && largura <= 16 && static_cast<std::size_t>(s.data() + largura - linha.data()) >= 16) {
    const std::int64_t valor = DezesseisDigitos(s.data() + largura, largura);
    if (valor >= 0) return Currency::FromRaw(valor * 100);
  }
#endif
  std::int64_t n = NumeroLido(s);  // digits alone, as the files write amounts
  if (n < 0) {  // else trimmed first
    std::string_view t = s;
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    n = NumeroLido(t);
    if (n < 0) throw EConvertError("'%s' is not a valid integer value", {s});
  }
  return Currency::FromRaw(n * 100);
}

// A text decoded from the file holds a multi-byte sequence for each letter outside ASCII; the
// positions count characters.
inline std::string_view Trecho(std::string_view linha, bool ascii, int inicio, int fim) {
  std::size_t i = static_cast<std::size_t>(inicio - 1), n = static_cast<std::size_t>(fim - inicio + 1);
  if (!ascii) [[unlikely]] {
    i = rtl::detail::ByteOffset(linha, i);
    if (i >= linha.size()) return {};
    return linha.substr(i, rtl::detail::ByteOffset(linha.substr(i), n));
  }
  if (i >= linha.size()) return {};
  return linha.substr(i, n);
}

}  // namespace

bool TextoAscii(std::string_view Texto) {
  const char* p = Texto.data();
  std::size_t n = Texto.size();
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  const auto bloco = [](const char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  for (; n >= 64; p += 64, n -= 64) {
    const __m128i w = _mm_or_si128(_mm_or_si128(bloco(p), bloco(p + 16)), _mm_or_si128(bloco(p + 32), bloco(p + 48)));
    if (_mm_movemask_epi8(w)) return false;
  }
  for (; n >= 16; p += 16, n -= 16)
    if (_mm_movemask_epi8(bloco(p))) return false;
#else
  for (; n >= 64; p += 64, n -= 64) {
    std::uint64_t w[8];
    std::memcpy(w, p, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) & 0x8080808080808080ull) return false;
  }
#endif
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    bits |= w;
  }
  for (; n > 0; ++p, --n) bits |= static_cast<unsigned char>(*p);
  return (bits & 0x8080808080808080ull) == 0;
}

std::string_view Posicoes(std::string_view Linha, int Inicio, int Fim) {
  return Trecho(Linha, TextoAscii(Linha), Inicio, Fim);
}

void ConfereRegistro(const TbolRegistro& Registro) {
  int proxima = 1;
  for (const TbolCampo& f : Registro.Campos) {
    if (f.Inicio < proxima || f.Tamanho < 1 || f.Inicio + f.Tamanho - 1 > Registro.Tamanho)
      throw Exception("%s: o campo %s (posição %d, %d posições) sai da ordem ou do registro",
                      {Registro.Nome, f.Nome, f.Inicio, f.Tamanho});
    if (f.Formato == TbolFormato::Fixo && (!f.Fixo || static_cast<int>(std::string_view(f.Fixo).size()) != f.Tamanho))
      throw Exception("%s: o texto fixo do campo %s não tem %d posições", {Registro.Nome, f.Nome, f.Tamanho});
    proxima = f.Inicio + f.Tamanho;
  }
}

std::string MontaRegistro(const TbolRegistro& Registro, const TbolContextoRegistro& Contexto) {
  const std::size_t tamanho = static_cast<std::size_t>(Registro.Tamanho);
  std::string linha(tamanho, ' ');
  thread_local TbolValor v;  // one for every field of every line, its text's memory kept
  for (const TbolCampo& f : Registro.Campos) {
    v.Texto.clear();
    v.Valor = Currency();
    v.Data = 0;
    if (f.Escreve) f.Escreve(Contexto, v);
    const std::size_t inicio = static_cast<std::size_t>(f.Inicio - 1), largura = static_cast<std::size_t>(f.Tamanho);
    if (linha.size() == tamanho && inicio + largura <= tamanho && EscreveCampo(Registro, f, v, linha.data() + inicio))
      continue;
    linha.replace(inicio, largura, Formata(Registro, f, v));
  }
  return linha;
}

void LeRegistro(const TbolRegistro& Registro, std::string_view Linha, TbolContextoRegistro& Contexto) {
  auto arquivo = [&] { return Contexto.Cobranca ? Contexto.Cobranca->NomeArquivo : std::string(); };
  const bool ascii = Contexto.LinhasAscii || TextoAscii(Linha);
  const int tamanho = ascii ? static_cast<int>(Linha.size()) : static_cast<int>(rtl::detail::CharCount(Linha));
  if (tamanho != Registro.Tamanho)
    throw Exception("O arquivo %s, linha %d (%s): o registro tem %d posições em vez de %d",
                    {arquivo(), Contexto.LinhaLida, Registro.Nome, tamanho, Registro.Tamanho});
  for (const TbolCampo& f : Registro.Campos) {
    if (!f.Le) continue;
    std::string_view texto = Trecho(Linha, ascii, f.Inicio, f.Inicio + f.Tamanho - 1);
    try {
      TbolLido v;
      if (f.Formato == TbolFormato::Valor)
        v.Valor = LeValor(texto, Linha);
      else if (f.Formato == TbolFormato::Data6 || f.Formato == TbolFormato::Data8)
        v.Data = LeData(texto, f.Formato == TbolFormato::Data6);
      else
        v.Texto = texto;
      f.Le(Contexto, v);
    } catch (const EConvertError& e) {
      throw EConvertError("O arquivo %s, linha %d (%s), campo %s (posições %d a %d): %s",
                          {arquivo(), Contexto.LinhaLida, Registro.Nome, f.Nome, f.Inicio, f.Inicio + f.Tamanho - 1,
                           e.Message()});
    }
  }
}
