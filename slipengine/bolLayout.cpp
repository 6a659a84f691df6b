#include "bolLayout.h"

#include "DateUtils.h"
#include "bolCampos.h"
#include "bolRotinas.h"

namespace {

[[noreturn]] void Largo(const TbolRegistro& r, const TbolCampo& f, const std::string& valor) {
  throw Exception("%s, campo %s (posições %d a %d): o valor %s não cabe em %d posições",
                  {r.Nome, f.Nome, f.Inicio, f.Inicio + f.Tamanho - 1, valor, f.Tamanho});
}

std::string Digitos(const TbolRegistro& r, const TbolCampo& f, std::string texto) {
  std::string_view t = texto;
  while (!t.empty() && t.front() == '0' && t.size() > static_cast<std::size_t>(f.Tamanho)) t.remove_prefix(1);
  if (Length(Trim(t)) > f.Tamanho) Largo(r, f, texto);
  return FormatarCampo(t, f.Tamanho, false, '0');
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
      return v.Data == 0 ? std::string(6, '0') : FormatDateTime("ddmmyy", v.Data);
    case TbolFormato::Data8:
      return v.Data == 0 ? std::string(8, '0') : FormatDateTime("ddmmyyyy", v.Data);
    case TbolFormato::Hora6: return FormatDateTime("hhnnss", v.Data);
  }
  return "";
}

int Inteiro(std::string_view s) {
  std::string t(s);
  return StrToInt(t);
}

TDateTime LeData(std::string_view s, bool seis) {
  if (s.size() != (seis ? 6u : 8u)) throw EConvertError("'%s' is not a valid date", {s});
  for (char c : s)
    if (c < '0' || c > '9') throw EConvertError("'%s' is not a valid date", {s});
  int dia = Inteiro(s.substr(0, 2)), mes = Inteiro(s.substr(2, 2));
  int ano = seis ? Inteiro(s.substr(4, 2)) : Inteiro(s.substr(4, 4));
  if (seis) ano += ano > 69 ? 1900 : 2000;
  TDateTime d;
  if (!TryEncodeDate(static_cast<Word>(ano), static_cast<Word>(mes), static_cast<Word>(dia), d))
    throw EConvertError("'%s' is not a valid date", {s});
  return d;
}

Currency LeValor(std::string_view s) {
  std::string t = Trim(s);
  if (t.empty()) throw EConvertError("'%s' is not a valid integer value", {s});
  for (char c : t)
    if (c < '0' || c > '9') throw EConvertError("'%s' is not a valid integer value", {s});
  if (t.size() > 17) throw EConvertError("'%s' is not a valid integer value", {s});
  return Currency::FromRaw(std::stoll(t) * 100);
}

}  // namespace

std::string_view Posicoes(std::string_view Linha, int Inicio, int Fim) {
  std::size_t i = static_cast<std::size_t>(Inicio - 1);
  if (i >= Linha.size()) return {};
  return Linha.substr(i, static_cast<std::size_t>(Fim - Inicio + 1));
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
  for (const TbolCampo& f : Registro.Campos) {
    if (!f.Le) continue;
    std::string_view texto = Posicoes(Linha, f.Inicio, f.Inicio + f.Tamanho - 1);
    TbolValor v;
    switch (f.Formato) {
      case TbolFormato::Valor: v.Valor = LeValor(texto); break;
      case TbolFormato::Data6: v.Data = LeData(texto, true); break;
      case TbolFormato::Data8: v.Data = LeData(texto, false); break;
      default: v.Texto = std::string(texto); break;
    }
    f.Le(Contexto, v);
  }
}
