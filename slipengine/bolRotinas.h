#pragma once
// The engine's check digits and fixed-width texts, shared by the bar code, the bank rules and the
// collection files. Digit routines take texts of decimal digits; any other character raises the
// run time's conversion error.
#include <string>
#include <string_view>

#include "rtl/SysUtils.h"

// Days from 1997-10-07 to Data as decimal text, starting again at 1000 after 9999 (2025-02-22 is
// 1000 again). An unset date (0) or one before 1997-10-07 raises: it has no factor.
std::string CalcularFatorVencimento(TDateTime Data);

std::string Modulo10(std::string_view Valor);
// Weights 2..Base from the right; Resto gives the bare remainder (0..10), else 11 - R with 0 for
// R of 0 or 1.
std::string Modulo11(std::string_view Valor, int Base = 9, bool Resto = false);
std::string Modulo11Base9(std::string_view Valor);
// As Modulo11, but R = 0 gives 1 and R = 1 gives 0.
std::string Modulo11Alternativo(std::string_view Valor, int Base = 9, bool Resto = false);
// Weights "019731973197319731973" from the left; the sum modulo 10. At most 21 digits.
std::string Modulo10Pesos(std::string_view Valor);

// Upper-cased, trimmed, accents folded, other characters outside the allowed set blanked, then
// padded with Preenchimento (a digit or letter, else a blank) or cut to Tamanho characters:
// right-aligned keeps the last characters, left-aligned the first.
std::string FormatarCampo(std::string_view Texto, int Tamanho, bool AlinharEsquerda = false,
                          char Preenchimento = ' ');
// The letter an upper-case accented letter folds to in a field; a blank for any other character.
char Dobrado(char32_t c);
// Places the characters of Texto into the input positions of an edit mask
// ("999.999.999-99;0;_", "!##\.###\.###\/####\-##;0; ").
std::string FormatarComMascara(std::string_view Mascara, std::string_view Texto);
// A CPF (11 digits) or CNPJ (14 digits) as the registration office writes it ("999.999.999-99",
// "99.999.999/9999-99"), from the number's digits with leading zeros beyond the width dropped
// (the 15-digit form of the collection files prints as the 14 digits of the CNPJ). A number with
// more significant digits than the width is written as its digits.
std::string FormatarCPF(std::string_view Numero);
std::string FormatarCNPJ(std::string_view Numero);
// Whether the digits carry the check digits of a CPF, resp. a CNPJ (leading zeros beyond the width
// dropped first).
bool CPFValido(std::string_view Numero);
bool CNPJValido(std::string_view Numero);
// From the first '-' or digit 1-9 to the end; empty when there is none.
std::string RemoverZerosEsquerda(std::string_view Texto);
