/*
 * Computes check digits, the due-date factor and fixed-width fields, and writes tax numbers and
 * masked texts. Modulo10 and Resto11 walk their text from the right and read each character
 * through Digito, which throws on a non-digit. Modulo11 and Modulo11Alternativo share the
 * remainder of Resto11 and differ only in how they map it to a digit. The tax-number functions
 * first bring their input to an exact width with DigitosInscricao, then punctuate it or recompute
 * its two check digits. No state is kept between calls.
 */
#include "bolRotinas.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "rtl/Utf8.h"

namespace {

const TDateTime DataBaseFator = 35710;  // 1997-10-07

[[noreturn]] void NaoNumerico(std::string_view valor) {
  throw EConvertError("'%s' is not a valid integer value", {valor});
}

inline int Digito(std::string_view valor, std::size_t i) {
  // The unsigned subtraction wraps for characters below '0', so the single test d > 9 rejects both
  // sides of the digit range.
  unsigned d = static_cast<unsigned char>(valor[i]) - unsigned('0');
  if (d > 9) NaoNumerico(valor);
  return static_cast<int>(d);
}

// 0..10 as text without going through the formatter.
std::string Numero(int n) { return n < 10 ? std::string(1, static_cast<char>('0' + n)) : "10"; }

// The result is a view into the caller's text and must not outlive it. Control characters are
// trimmed like blanks.
std::string_view Aparado(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Weights run from 2 up to base and start again at 2, from the last digit leftwards. With base 9,
// "123" gives 3*2 + 2*3 + 1*4 = 16, so the remainder is 5. An empty text gives 0.
int Resto11(std::string_view valor, int base) {
  if (base < 2) base = 2;
  int soma = 0, peso = 2;
  for (std::size_t i = valor.size(); i-- > 0;) {
    soma += Digito(valor, i) * peso;
    peso = peso >= base ? 2 : peso + 1;
  }
  return soma % 11;
}

bool Permitido(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '?'; }

char Maiuscula(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

// Only upper-case accented letters are known here, so callers must upper-case first; a plain ASCII
// letter also comes back as a blank.
char Dobrado(char32_t c) {
  switch (c) {
    case U'À': case U'Á': case U'Â': case U'Ã': case U'Ä': return 'A';
    case U'Ç': return 'C';
    case U'È': case U'É': case U'Ê': case U'Ë': return 'E';
    case U'Ì': case U'Í': case U'Î': case U'Ï': return 'I';
    case U'Ñ': return 'N';
    case U'Ò': case U'Ó': case U'Ô': case U'Õ': case U'Ö': return 'O';
    case U'Ù': case U'Ú': case U'Û': case U'Ü': return 'U';
    default: return ' ';
  }
}

std::string CalcularFatorVencimento(TDateTime Data) {
  if (Data == 0) throw Exception("A data de vencimento não foi informada: o título não tem fator de vencimento");
  std::int64_t dias = Trunc(Data - DataBaseFator);
  if (dias < 0)
    throw Exception("A data de vencimento %s é anterior a 07/10/1997, a data-base do fator de vencimento",
                    {DateToStr(Data)});
  // Day 9999 is kept, day 10000 becomes 1000 + 9000 % 9000 = 1000, and the cycle then repeats
  // every 9000 days.
  if (dias > 9999) dias = 1000 + (dias - 1000) % 9000;
  // The text is not padded, so days below 1000 give fewer than four digits; CodigoBarra pads them.
  return IntToStr(dias);
}

std::string Modulo10(std::string_view Valor) {
  // The digit sum of 2 x d for d = 0..9.
  static constexpr int dobro[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  int soma = 0;
  bool dois = true;
  // The last digit is doubled, then every second one to its left. For "18" the 8 counts as 7 and
  // the 1 as 1; the sum 8 gives the digit 2.
  for (std::size_t i = Valor.size(); i-- > 0; dois = !dois) {
    int d = Digito(Valor, i);
    soma += dois ? dobro[d] : d;
  }
  int r = soma % 10;
  return Numero(r == 0 ? 0 : 10 - r);
}

std::string Modulo11(std::string_view Valor, int Base, bool Resto) {
  int r = Resto11(Valor, Base);
  if (Resto) return Numero(r);
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0. Only
  // the bare remainder asked for with Resto can be two characters long, "10".
  return Numero(r <= 1 ? 0 : 11 - r);
}

std::string Modulo11Base9(std::string_view Valor) { return Modulo11(Valor, 9, false); }

std::string Modulo11Alternativo(std::string_view Valor, int Base, bool Resto) {
  int r = Resto11(Valor, Base);
  if (Resto) return Numero(r);
  return Numero(r == 0 ? 1 : r == 1 ? 0 : 11 - r);
}

std::string Modulo10Pesos(std::string_view Valor) {
  static constexpr std::string_view pesos = "019731973197319731973";
  if (Valor.size() > pesos.size())
    throw Exception("Modulo10Pesos: o valor %s tem mais de %d dígitos", {Valor, static_cast<int>(pesos.size())});
  int soma = 0;
  // Weights belong to positions counted from the left, so a leading zero added to the value shifts
  // them all. "123" gives 1*0 + 2*1 + 3*9 = 29, and the result is the 9 itself, not its complement
  // to 10.
  for (std::size_t i = 0; i < Valor.size(); ++i) soma += Digito(Valor, i) * (pesos[i] - '0');
  return Numero(soma % 10);
}

std::string FormatarCampo(std::string_view Texto, int Tamanho, bool AlinharEsquerda, char Preenchimento) {
  unsigned char p = static_cast<unsigned char>(Preenchimento);
  bool alfanumerico = (p >= '0' && p <= '9') || (p >= 'A' && p <= 'Z') || (p >= 'a' && p <= 'z');
  char fill = alfanumerico ? Maiuscula(Preenchimento) : ' ';

  std::size_t tamanho = Tamanho > 0 ? static_cast<std::size_t>(Tamanho) : 0;
  std::string texto;
  // In ASCII text one byte is one character, so it can be cut before conversion; other text must
  // be decoded first.
  if (rtl::detail::IsAscii(Texto)) {
    std::string_view t = Aparado(Texto);
    std::size_t n = std::min(t.size(), tamanho);
    std::string_view parte = AlinharEsquerda ? t.substr(0, n) : t.substr(t.size() - n);
    std::string r;
    r.reserve(tamanho);
    if (!AlinharEsquerda) r.append(tamanho - n, fill);
    for (char c : parte) r += Permitido(static_cast<unsigned char>(c)) ? Maiuscula(c) : ' ';
    if (AlinharEsquerda) r.append(tamanho - n, fill);
    return r;
  } else {
    // Upper-casing comes before folding because Dobrado has no lower-case letters.
    std::string maiusculo = Trim(AnsiUpperCase(Texto));
    texto.reserve(maiusculo.size());
    for (std::size_t i = 0; i < maiusculo.size();) {
      char32_t c = rtl::detail::Decode(maiusculo, i);
      // Each decoded character adds exactly one byte, so the size below counts characters and the
      // cut cannot split a UTF-8 sequence.
      texto += c < 0x80 && Permitido(static_cast<unsigned char>(c)) ? Maiuscula(static_cast<char>(c)) : Dobrado(c);
    }
  }
  if (texto.size() >= tamanho)
    return AlinharEsquerda ? texto.substr(0, tamanho) : texto.substr(texto.size() - tamanho);
  std::string preenchimento(tamanho - texto.size(), fill);
  return AlinharEsquerda ? texto + preenchimento : preenchimento + texto;
}

namespace {

// The digits of a tax number in `largura` places; '' when more significant digits than that.
std::string DigitosInscricao(std::string_view numero, size_t largura) {
  std::string d;
  for (char c : numero)
    if (c >= '0' && c <= '9') d += c;
  size_t zeros = 0;
  while (d.size() - zeros > largura && d[zeros] == '0') ++zeros;
  d.erase(0, zeros);
  // The empty result means only "too many digits". An input without digits comes back as a full
  // width of zeros.
  if (d.size() > largura) return "";
  return std::string(largura - d.size(), '0') + d;
}

// Each pair holds the number of digits before a mark and the mark; the pairs must be in ascending
// order and lie within d.
std::string Pontua(const std::string& d, std::initializer_list<std::pair<size_t, char>> sinais) {
  std::string r;
  size_t de = 0;
  for (const auto& [ate, sinal] : sinais) {
    r += d.substr(de, ate - de);
    r += sinal;
    de = ate;
  }
  return r + d.substr(de);
}

// Check digit of the first `n` digits with weights cycling from 2 up to `maximo`, right to left.
int DigitoInscricao(const std::string& d, size_t n, int maximo) {
  int soma = 0, peso = 2;
  for (size_t i = n; i-- > 0;) {
    soma += (d[i] - '0') * peso;
    peso = peso == maximo ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

bool Confere(std::string_view numero, size_t largura, int maximo) {
  const std::string d = DigitosInscricao(numero, largura);
  // All zeros would satisfy the check-digit arithmetic, so they are refused here, which also
  // refuses an input without digits.
  if (d.empty() || d.find_first_not_of('0') == std::string::npos) return false;
  // The second check digit is computed over the first one as well, hence largura - 1 digits.
  return DigitoInscricao(d, largura - 2, maximo) == d[largura - 2] - '0' &&
         DigitoInscricao(d, largura - 1, maximo) == d[largura - 1] - '0';
}

std::string ApenasDigitos(std::string_view numero) {
  std::string d;
  for (char c : numero)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

}  // namespace

std::string FormatarCPF(std::string_view Numero) {
  const std::string d = DigitosInscricao(Numero, 11);
  return d.empty() ? ApenasDigitos(Numero) : Pontua(d, {{3, '.'}, {6, '.'}, {9, '-'}});
}

std::string FormatarCNPJ(std::string_view Numero) {
  const std::string d = DigitosInscricao(Numero, 14);
  return d.empty() ? ApenasDigitos(Numero) : Pontua(d, {{2, '.'}, {5, '.'}, {8, '/'}, {12, '-'}});
}

// Weights reach 11 for a CPF, so they never restart over its ten digits; for a CNPJ they restart
// after 9.
bool CPFValido(std::string_view Numero) { return Confere(Numero, 11, 11); }
bool CNPJValido(std::string_view Numero) { return Confere(Numero, 14, 9); }

// The mask is parsed into input and literal positions, then filled character by character. With
// "99-99;0;_" the text "123" gives "12-3_"; with a '!' in front it gives "_1-23". Input positions
// accept any character, and surplus characters are dropped.
std::string FormatarComMascara(std::string_view Mascara, std::string_view Texto) {
  std::string_view mascara = Mascara;
  char branco = '_';
  if (std::size_t s = Mascara.find(';'); s != std::string_view::npos) {
    mascara = Mascara.substr(0, s);
    std::size_t s2 = Mascara.find(';', s + 1);
    // The blank is the character after the second ';'; without one it stays '_'.
    if (s2 != std::string_view::npos && s2 + 1 < Mascara.size()) branco = Mascara[s2 + 1];
  }
  bool aDireita = false;
  struct Posicao {
    bool entrada;
    char literal;
  };
  std::vector<Posicao> posicoes;
  for (std::size_t i = 0; i < mascara.size(); ++i) {
    char c = mascara[i];
    switch (c) {
      case '!': aDireita = true; break;
      case '>': case '<': break;
      case '\\':
        if (i + 1 < mascara.size()) posicoes.push_back({false, mascara[++i]});
        break;
      case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': case '0': case '9': case '#':
        posicoes.push_back({true, 0});
        break;
      case '_': posicoes.push_back({false, ' '}); break;
      default: posicoes.push_back({false, c}); break;
    }
  }
  std::vector<std::string> caracteres;
  for (std::size_t i = 0; i < Texto.size();) {
    std::size_t inicio = i;
    // Decode is called only to advance i, so a multi-byte character is kept whole and fills one
    // position.
    rtl::detail::Decode(Texto, i);
    caracteres.emplace_back(Texto.substr(inicio, i - inicio));
  }
  std::size_t entradas = 0;
  for (const Posicao& p : posicoes) entradas += p.entrada;
  // A shorter text fills the last positions when the mask starts with '!', else the first.
  std::size_t falta = caracteres.size() < entradas ? entradas - caracteres.size() : 0;
  std::size_t antes = aDireita ? falta : 0;
  std::string resultado;
  std::size_t n = 0, k = 0;
  for (const Posicao& p : posicoes) {
    if (!p.entrada) {
      resultado += p.literal;
      continue;
    }
    // n counts input positions and k the characters used; the first antes positions stay blank
    // without using up a character.
    if (n++ < antes || k >= caracteres.size())
      resultado += branco;
    else
      resultado += caracteres[k++];
  }
  return resultado;
}

// Everything before the first match goes, not only zeros: "00-5" gives "-5" and "000" gives "".
std::string RemoverZerosEsquerda(std::string_view Texto) {
  for (std::size_t i = 0; i < Texto.size(); ++i)
    if (Texto[i] == '-' || (Texto[i] >= '1' && Texto[i] <= '9')) return std::string(Texto.substr(i));
  return "";
}
