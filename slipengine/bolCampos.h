#pragma once
// Fixed-width fields of the bank rules. The bar code and check-digit fields refuse a value longer
// than their width (it would lose significant characters on the left, and two titles could share
// one code); leading zeros beyond the width are dropped, since they do not change the number.
// The display fields of the slip boxes keep the plain cut.
#include <string>
#include <string_view>

#include "bolRotinas.h"

namespace bolCampos {

// X(w): right-aligned with zeros; raises when significant characters would be cut.
std::string Num(std::string_view Valor, int Tamanho, const char* Campo);
// X(w, left zeros): left-aligned with zeros; raises when the value is longer than w.
std::string NumEsquerda(std::string_view Valor, int Tamanho, const char* Campo);

// Display forms: X(w), X(w, blank), X(w, left).
inline std::string Zeros(std::string_view Valor, int Tamanho) { return FormatarCampo(Valor, Tamanho, false, '0'); }
inline std::string Brancos(std::string_view Valor, int Tamanho) { return FormatarCampo(Valor, Tamanho, false, ' '); }
inline std::string Esquerda(std::string_view Valor, int Tamanho) { return FormatarCampo(Valor, Tamanho, true, ' '); }

}  // namespace bolCampos
