/*
 * Keeps a bank's code in one three-digit form and works out its check digit and name from that
 * code when asked.
 */
#include "bolBanco.h"

#include "rtl/SysUtils.h"
#include "bolRegraBanco.h"
#include "bolRotinas.h"

void TbolBanco::SetCodigo(const std::string& v) {
  std::string codigo = FormatarCampo(v, 3, false, '0');
  // Digito tests for this empty text and then gives no digit.
  codigo_ = codigo == "000" ? "" : codigo;
}

std::string TbolBanco::Digito() const { return codigo_.empty() ? "" : Modulo11(codigo_, 9, false); }

std::string TbolBanco::Nome() const {
  const TbolRegraBanco* regra = ProcuraRegraBanco(codigo_);
  if (!regra) throw Exception("O banco %s não está disponível", {FormatarCampo(codigo_, 3, false, '0')});
  return regra->GetNomeBanco();
}
