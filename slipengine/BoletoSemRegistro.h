#pragma once
// The slip form of unregistered collection (bank 399): the older captions, an instalment box and
// the beneficiary's address in the payer's receipt.
#include "Boleto.h"

class TBoletoSemRegistro : public TBoleto {
 public:
  explicit TBoletoSemRegistro(TComponent* AOwner = nullptr);
  std::string ClassName() const override { return "TBoletoSemRegistro"; }
};
