/*
 * Plain data with public fields and no checks of its own. The CNAB400 layouts read the agency from
 * here, and the bank's code decides whether a title belongs to the bank being written.
 */
#pragma once
// The beneficiary's bank account, with its bank.
#include <string>

#include "rtl/Component.h"
#include "bolBanco.h"

class TbolContaBancaria : public TObject {
 public:
  std::string ClassName() const override { return "TbolContaBancaria"; }

  TbolBanco Banco;
  // Text, so leading zeros survive; the CNAB400 detail gives it four positions and pads with zeros
  // in front.
  std::string CodigoAgencia;
  std::string DigitoAgencia;
  std::string PostoAgencia;
  std::string NumeroConta;
  std::string DigitoConta;
  std::string BancoCorrespondente;
  std::string CodigoAgenciaCorrespondente;
  std::string DigitoAgenciaCorrespondente;
  std::string NumeroContaCorrespondente;
  std::string DigitoContaCorrespondente;
  std::string CIP;
  std::string NomeCliente;
  std::string TipoConta;
  std::string UsoBanco;
  std::string TipoContrato;
  std::string NumeroContrato;
  std::string DigitoContrato;
  int ImprimirDigitoBoleto = 0;
  int NossoNumeroRegraPadrao = 0;
  std::string BoletoResponsabilidade;

  // Not the correspondent fields, CIP, ImprimirDigitoBoleto, NossoNumeroRegraPadrao,
  // BoletoResponsabilidade.
  void Assign(const TbolContaBancaria& Source);
};
