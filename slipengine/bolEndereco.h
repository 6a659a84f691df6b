#pragma once
// A postal address of a slip's party.
#include <string>

#include "rtl/Component.h"
#include "bolTipos.h"

class TbolEndereco : public TObject {
 public:
  std::string ClassName() const override { return "TbolEndereco"; }

  std::string Rua;
  std::string Numero;
  std::string Complemento;
  std::string Bairro;
  std::string Cidade;
  const TEstado& Estado() const { return estado_; }
  void SetEstado(const std::string& v);  // cut to 2 characters
  const TCEP& CEP() const { return cep_; }
  void SetCEP(const std::string& v);  // cut to 8 characters
  std::string EMail;

  void Assign(const TbolEndereco& Source);

 private:
  TEstado estado_;
  TCEP cep_;
};
