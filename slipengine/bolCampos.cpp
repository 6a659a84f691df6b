/*
 * Fits values into fixed widths, raising through one shared error when the cut would lose
 * something. Digits are handled directly; other text is measured in characters before going to
 * FormatarCampo.
 */
#include "bolCampos.h"

#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"

namespace bolCampos {

namespace {

[[noreturn]] void Excede(std::string_view valor, int tamanho, const char* campo) {
  throw Exception("%s \"%s\" tem mais de %d posições: não cabe no seu campo do código de barras",
                  {campo, Trim(valor), tamanho});
}

}  // namespace

std::string Num(std::string_view Valor, int Tamanho, const char* Campo) {
  std::string_view t = Valor;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  std::size_t w = Tamanho > 0 ? static_cast<std::size_t>(Tamanho) : 0;
  bool digitos = true;
  for (char c : t) digitos = digitos && c >= '0' && c <= '9';
  if (digitos) {
    if (t.size() <= w) return std::string(w - t.size(), '0').append(t);
    // Only zeros may be cut: with width 3, "0012" gives "012" and "1012" raises.
    for (std::size_t i = 0; i < t.size() - w; ++i)
      if (t[i] != '0') Excede(Valor, Tamanho, Campo);
    return std::string(t.substr(t.size() - w));
  }
  if (t.size() > w) {
    // The width counts characters, so the cut is turned into a byte offset before the lost part is
    // checked.
    std::size_t n = rtl::detail::CharCount(t);
    std::size_t corte = n > static_cast<std::size_t>(Tamanho) ? rtl::detail::ByteOffset(t, n - static_cast<std::size_t>(Tamanho)) : 0;
    for (std::size_t i = 0; i < corte; ++i)
      if (t[i] != '0') Excede(Valor, Tamanho, Campo);
  }
  return FormatarCampo(Valor, Tamanho, false, '0');
}

std::string NumEsquerda(std::string_view Valor, int Tamanho, const char* Campo) {
  // Leading zeros count here: "0012" raises with width 3.
  if (Length(Trim(Valor)) > Tamanho) Excede(Valor, Tamanho, Campo);
  return FormatarCampo(Valor, Tamanho, true, '0');
}

}  // namespace bolCampos
