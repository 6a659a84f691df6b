#pragma once
// The beneficiary (assignor) of a slip.
#include <string>

#include "bolPessoa.h"

class TbolCedente : public TbolPessoa {
 public:
  std::string ClassName() const override { return "TbolCedente"; }

  std::string CodigoConvenio;
  std::string IdentificacaoEmpresa;
  std::string CodigoEmpresaBanco;
  std::string CodigoCedente;
  std::string DigitoCodigoCedente;
  std::string LinhaDigitavelRecibPagador;
  bool Cedente7posicoes = false;

  // What TbolPessoa copies, then the agreement and assignor codes; not IdentificacaoEmpresa,
  // CodigoEmpresaBanco.
  void Assign(const TbolCedente& Source);
};
