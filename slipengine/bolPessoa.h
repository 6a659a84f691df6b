#pragma once
// A party of a slip (payer, guarantor, and the base of the beneficiary). Plain properties of the
// slip model are public members under their names; properties with a rule are read by X() and
// written by SetX(). Each Assign copies onto an existing object and leaves what it does not list
// unchanged.
#include <string>

#include "rtl/Component.h"
#include "bolContaBancaria.h"
#include "bolEndereco.h"
#include "bolTipos.h"

class TbolPessoa : public TObject {
 public:
  std::string ClassName() const override { return "TbolPessoa"; }

  TTipoInscricao TipoInscricao = tiPessoaFisica;
  std::string NumeroCPFCGC;
  std::string Nome;
  std::string EnderecoCedente;
  std::string RazaoSocial;
  TbolEndereco Endereco;
  TbolContaBancaria ContaBancaria;

  void Assign(const TbolPessoa& Source);
};
