/*
 * Cuts state and postal code to their file widths on entry; a CEP must come without its hyphen,
 * which would take one of the eight places.
 */
#include "bolEndereco.h"

#include "rtl/SysUtils.h"

void TbolEndereco::SetEstado(const std::string& v) { estado_ = Copy(v, 1, 2); }

void TbolEndereco::SetCEP(const std::string& v) { cep_ = Copy(v, 1, 8); }

// Copies estado_ and cep_ directly, as the source's setters already cut them.
void TbolEndereco::Assign(const TbolEndereco& Source) {
  Rua = Source.Rua;
  Numero = Source.Numero;
  Complemento = Source.Complemento;
  Bairro = Source.Bairro;
  Cidade = Source.Cidade;
  estado_ = Source.estado_;
  cep_ = Source.cep_;
  EMail = Source.EMail;
}
