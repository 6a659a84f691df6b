#include "bolLayout.h"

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
std::string Digitos(const TbolRegistro& r, const TbolCampo& f, const std::string& texto) {
  std::string_view t = texto;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  std::size_t w = static_cast<std::size_t>(f.Tamanho);
  while (t.size() > w && t.front() == '0') t.remove_prefix(1);
  if (t.size() > w && Length(t) > f.Tamanho) Largo(r, f, texto);
  return FormatarCampo(t, f.Tamanho, false, '0');
}

void DoisDigitos(char* p, int n) {
  p[0] = static_cast<char>('0' + n / 10 % 10);
  p[1] = static_cast<char>('0' + n % 10);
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

// The digits of s as a number; -1 when s is empty or holds anything else.
std::int64_t NumeroLido(std::string_view s) {
  if (s.empty() || s.size() > 17) return -1;
  std::int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

TDateTime LeData(std::string_view s, bool seis) {
  if (s.size() != (seis ? 6u : 8u)) throw EConvertError("'%s' is not a valid date", {s});
  // Zeros (or blanks) are a date the bank did not set, as the remittances write one.
  if (s.find_first_not_of('0') == std::string_view::npos || s.find_first_not_of(' ') == std::string_view::npos)
    return 0;
  std::int64_t dia = NumeroLido(s.substr(0, 2)), mes = NumeroLido(s.substr(2, 2)), ano = NumeroLido(s.substr(4));
  if (dia < 0 || mes < 0 || ano < 0) throw EConvertError("'%s' is not a valid date", {s});
  if (seis) ano += ano > 69 ? 1900 : 2000;
  TDateTime d;
  if (!TryEncodeDate(static_cast<Word>(ano), static_cast<Word>(mes), static_cast<Word>(dia), d))
    throw EConvertError("'%s' is not a valid date", {s});
  return d;
}

Currency LeValor(std::string_view s) {
  std::string_view t = s;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  std::int64_t n = NumeroLido(t);
  if (n < 0) throw EConvertError("'%s' is not a valid integer value", {s});
  return Currency::FromRaw(n * 100);
}

// A text decoded from the file holds a multi-byte sequence for each letter outside ASCII; the
// positions count characters.
std::string_view Trecho(std::string_view linha, bool ascii, int inicio, int fim) {
  std::size_t i = static_cast<std::size_t>(inicio - 1), n = static_cast<std::size_t>(fim - inicio + 1);
  if (!ascii) {
    i = rtl::detail::ByteOffset(linha, i);
    if (i >= linha.size()) return {};
    return linha.substr(i, rtl::detail::ByteOffset(linha.substr(i), n));
  }
  if (i >= linha.size()) return {};
  return linha.substr(i, n);
}

}  // namespace

std::string_view Posicoes(std::string_view Linha, int Inicio, int Fim) {
  return Trecho(Linha, rtl::detail::IsAscii(Linha), Inicio, Fim);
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
  std::string linha(static_cast<std::size_t>(Registro.Tamanho), ' ');
  for (const TbolCampo& f : Registro.Campos) {
    TbolValor v;
    if (f.Escreve) f.Escreve(Contexto, v);
    std::string texto = Formata(Registro, f, v);
    linha.replace(static_cast<std::size_t>(f.Inicio - 1), static_cast<std::size_t>(f.Tamanho), texto);
  }
  return linha;
}

void LeRegistro(const TbolRegistro& Registro, std::string_view Linha, TbolContextoRegistro& Contexto) {
  auto arquivo = [&] { return Contexto.Cobranca ? Contexto.Cobranca->NomeArquivo : std::string(); };
  const bool ascii = rtl::detail::IsAscii(Linha);
  const int tamanho = ascii ? static_cast<int>(Linha.size()) : static_cast<int>(rtl::detail::CharCount(Linha));
  if (tamanho != Registro.Tamanho)
    throw Exception("O arquivo %s, linha %d (%s): o registro tem %d posições em vez de %d",
                    {arquivo(), Contexto.LinhaLida, Registro.Nome, tamanho, Registro.Tamanho});
  for (const TbolCampo& f : Registro.Campos) {
    if (!f.Le) continue;
    std::string_view texto = Trecho(Linha, ascii, f.Inicio, f.Inicio + f.Tamanho - 1);
    try {
      TbolValor v;
      switch (f.Formato) {
        case TbolFormato::Valor: v.Valor = LeValor(texto); break;
        case TbolFormato::Data6: v.Data = LeData(texto, true); break;
        case TbolFormato::Data8: v.Data = LeData(texto, false); break;
        default: v.Texto = std::string(texto); break;
      }
      f.Le(Contexto, v);
    } catch (const EConvertError& e) {
      throw EConvertError("O arquivo %s, linha %d (%s), campo %s (posições %d a %d): %s",
                          {arquivo(), Contexto.LinhaLida, Registro.Nome, f.Nome, f.Inicio, f.Inicio + f.Tamanho - 1,
                           e.Message()});
    }
  }
}
