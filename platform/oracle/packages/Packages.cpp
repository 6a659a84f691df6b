/*
 * Runs the registration function of each server package and holds the text helpers for CNPJ
 * numbers and access keys. Punctuation is filtered out first, then one modulo 11 routine serves
 * both ValidCnpj and AccessKey. The helpers keep no state between calls.
 */
#include "Packages.h"

#include <cstdio>

namespace oracle {

void RegisterServerPackages() {
  packages::RegisterPkgNorva();
  packages::RegisterPkgErro();
  packages::RegisterNorvaFunctions();
  packages::RegisterPkgInconsistenciaContabil();
  packages::RegisterPkgRpl();
  packages::RegisterPkgMdfe();
  packages::RegisterPkgNfe();
  packages::RegisterPkgCte();
  packages::RegisterPkgItemPedidoLote();
  packages::RegisterPkgNfse();
  packages::RegisterPkgGeracaoNfe();
  packages::RegisterPkgComprovanteRetencaoIva();
  packages::RegisterPkgBoleto();
  packages::RegisterPkgPdv();
  packages::RegisterPkgPedido();
  packages::RegisterPkgDesfaturamento();
  packages::RegisterPkgSupplierPay();
}

}  // namespace oracle

namespace oracle::packages {

std::string Digits(std::string_view text) {
  std::string r;
  for (char c : text)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool DigitOrLetter(char c) { return Digit(c) || (c >= 'A' && c <= 'Z'); }

// Modulo 11 of the characters' values (code minus 48) weighted 2 to 9 from the right.
int Modulo11(std::string_view text) {
  int sum = 0, weight = 2;
  for (size_t i = text.size(); i-- > 0;) {
    sum += (text[i] - '0') * weight;
    // The ninth character from the right starts again at weight 2.
    weight = weight == 9 ? 2 : weight + 1;
  }
  const int rest = sum % 11;
  // A rest of 0 or 1 would give 11 or 10, which is not one digit. "15" sums 5*2 + 1*3 = 13, rest
  // 2, digit 9.
  return rest < 2 ? 0 : 11 - rest;
}

}  // namespace

std::string CnpjCharacters(std::string_view text) {
  std::string r;
  // Lower-case letters are dropped like punctuation, which shortens the result.
  for (char c : text)
    if (DigitOrLetter(c)) r += c;
  return r;
}

bool ValidCnpj(std::string_view text) {
  const std::string c = CnpjCharacters(text);
  // The length test comes first so that positions 12 and 13 exist.
  if (c.size() != 14 || !Digit(c[12]) || !Digit(c[13])) return false;
  return Modulo11(std::string_view(c).substr(0, 12)) == c[12] - '0' &&
         Modulo11(std::string_view(c).substr(0, 13)) == c[13] - '0';
}

int AccessKeyCheckDigit(std::string_view first43) { return Modulo11(first43); }

std::string AccessKey(int uf, int year, int month, std::string_view cnpj, int model, int64_t serie, int64_t numero,
                      int formaEmissao, int64_t codigoNumerico) {
  std::string emitente = CnpjCharacters(cnpj);
  if (emitente.size() > 14) emitente = emitente.substr(emitente.size() - 14);
  char text[64];
  // The remainders hold each non-negative number to its width, so the text has 43 characters.
  std::snprintf(text, sizeof text, "%02d%02d%02d%14s%02d%03lld%09lld%01d%08lld", uf % 100, year % 100, month % 100,
                emitente.c_str(), model % 100, static_cast<long long>(serie % 1000),
                static_cast<long long>(numero % 1000000000), formaEmissao % 10,
                static_cast<long long>(codigoNumerico % 100000000));
  std::string key = text;
  // %14s pads with blanks on the left: an 11-digit CPF gets three, turned into zeros before the
  // check digit is computed.
  for (size_t i = 6; i < 20 && key[i] == ' '; ++i) key[i] = '0';
  return key + static_cast<char>('0' + AccessKeyCheckDigit(key));
}

bool AccessKeyShape(std::string_view key) {
  if (key.size() != 44) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (!(i >= 6 && i < 20 ? DigitOrLetter(key[i]) : Digit(key[i]))) return false;
  return true;
}

}  // namespace oracle::packages
