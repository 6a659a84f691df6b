/*
 * Offers stand-alone text helpers: filtering, trimming and padding, number parsing, hashing and
 * encoding. Most take a text and return a new one, leaving the argument alone. The hashing and
 * 6-bit routines first reduce the text to one byte per character, so their results depend on
 * character codes and not on UTF-8 bytes. The access-key hash builds on the SHA-1 routine and adds
 * standard Base64, which is a different encoding from the 6-bit one here.
 */
#include "U_FuncoesTexto.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <climits>
#include <cstdlib>

#include "rtl/DateUtils.h"
#include "rtl/Utf8.h"

namespace {

// One byte per character: the low byte of each character's code (the callers pass ASCII). Bytes
// that do not form a UTF-8 character are taken one by one.
std::string OneBytePerCharacter(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Decode moves i forward itself, hence the empty step. An "é" takes two bytes in UTF-8 but
  // yields the single byte E9.
  for (size_t i = 0; i < utf8.size();) out += static_cast<char>(rtl::detail::Decode(utf8, i) & 0xFF);
  return out;
}

}  // namespace

std::string SomenteNumeros(const std::string& Texto) {
  std::string digits;
  for (char c : Texto)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// Lower-case letters are dropped along with the mask, so "12.abc" gives "12"; convert to upper
// case first if they matter.
std::string SemMascaraCNPJ(const std::string& Texto) {
  std::string r;
  for (char c : Texto)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) r += c;
  return r;
}

std::string CompletaEsquerda(const std::string& Texto, int Tamanho) {
  int blanks = Tamanho - Length(Texto);
  return (blanks > 0 ? std::string(static_cast<size_t>(blanks), ' ') : std::string()) +
         RemoveBrancos(Texto);
}

std::string RemoveBrancosDireita(const std::string& Texto) {
  // Only blanks count, not tabs or line breaks. A text made of blanks alone finds nothing and
  // gives an empty result.
  size_t end = Texto.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : Texto.substr(0, end + 1);
}

std::string RemoveBrancosEsquerda(const std::string& Texto) {
  size_t start = Texto.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : Texto.substr(start);
}

std::string RemoveBrancos(const std::string& Texto) {
  return RemoveBrancosEsquerda(RemoveBrancosDireita(Texto));
}

std::string RepeteCaractere(Char Caractere, int Quantidade) {
  // The test also guards the cast: a negative count would turn into a huge size.
  return Quantidade > 0 ? std::string(static_cast<size_t>(Quantidade), Caractere) : std::string();
}

// Kept as text so that access keys of 44 digits never overflow a number.
std::string ZerosEsquerda15(const std::string& Texto) {
  // Leading zeros go first, then the padding: "000123" becomes "000000000000123". More than 15
  // significant digits are returned whole, never cut, and a text with no digits gives 15 zeros.
  std::string digits = SomenteNumeros(Texto);
  size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? std::string() : digits.substr(first);
  if (digits.size() < 15) digits.insert(0, 15 - digits.size(), '0');
  return digits;
}

std::string TrocaCaractere(const std::string& Texto, Char De, Char Para) {
  std::string out = Texto;
  for (char& c : out)
    if (c == De) c = Para;
  return out;
}

double TextoParaFloat(const std::string& Texto, double Padrao) {
  double value = 0;
  // With a decimal comma every point is taken as a thousands mark: "1.234,56" reads as 1234.56,
  // and "1.5" as 15. With another separator the text is parsed as it stands.
  if (FormatSettings.DecimalSeparator == ',') {
    std::string plain;
    for (char c : Texto)
      if (c != '.') plain += c;
    TFormatSettings comma = FormatSettings;
    comma.DecimalSeparator = ',';
    return TryStrToFloat(plain, value, comma) ? value : Padrao;
  }
  return TryStrToFloat(Texto, value) ? value : Padrao;
}

void DecodificaDataHora(TPartesDataHora& Partes, TDateTime Valor) {
  DecodeDateTime(Valor, Partes.Ano, Partes.Mes, Partes.Dia, Partes.Hora, Partes.Minuto,
                 Partes.Segundo, Partes.Milissegundo);
}

void CalculaSHA1(const std::string& Texto, TSHA1Digest& Digest) {
  std::string bytes = OneBytePerCharacter(Texto);
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), Digest.data());
}

std::string DigestParaHex(const TSHA1Digest& Digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(40);
  // The high half of each byte comes first, so 20 bytes give 40 lower-case digits.
  for (std::uint8_t b : Digest) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

// Not standard Base64: digits lead the alphabet and no padding is added. "A" is 01000001, so the
// first six bits give 16, "G", and the remaining 01 is filled to 010000, again "G"; the result is
// "GG".
std::string Codifica64(const std::string& Texto) {
  static const char kAlfabeto[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
  std::string out;
  unsigned acumulador = 0;
  int pendentes = 0;
  for (char c : OneBytePerCharacter(Texto)) {
    acumulador = (acumulador << 8) | static_cast<unsigned char>(c);
    pendentes += 8;
    while (pendentes >= 6) {
      pendentes -= 6;
      out += kAlfabeto[(acumulador >> pendentes) & 0x3F];
      // Keeps only the bits not yet written, so the accumulator stays small however long the text
      // is.
      acumulador &= (1u << pendentes) - 1;
    }
  }
  if (pendentes > 0) out += kAlfabeto[(acumulador << (6 - pendentes)) & 0x3F];
  return out;
}

std::string CalculaHashCSRT(const std::string& CSRT, const std::string& ChaveAcesso) {
  TSHA1Digest digest;
  // The code comes before the key; swapping them gives a different hash.
  CalculaSHA1(CSRT + ChaveAcesso, digest);
  // For 20 bytes this is 4 * 7 + 1 = 29: 28 characters and the terminating zero that
  // EVP_EncodeBlock writes but does not count in n.
  unsigned char base64[4 * ((sizeof digest + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(base64, digest.data(), static_cast<int>(digest.size()));
  return std::string(reinterpret_cast<const char*>(base64), static_cast<size_t>(n));
}

std::string NomeArquivoModulo() {
  Dl_info info{};
  // Asks which loaded file contains this very function, so inside a shared library the answer is
  // the library and not the host program.
  if (dladdr(reinterpret_cast<void*>(&NomeArquivoModulo), &info) == 0 || !info.dli_fname)
    return {};
  char resolved[PATH_MAX];
  return realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string(info.dli_fname);
}

std::string RemoveTrecho(const std::string& Texto, int Posicao, int Quantidade) {
  std::string out = Texto;
  Delete(out, Posicao, Quantidade);
  return out;
}
