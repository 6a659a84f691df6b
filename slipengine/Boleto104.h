#pragma once
// The slip form of bank 104: the general form's bands with the changes of this bank.
#include "Boleto.h"

class TBoleto104 : public TBoleto {
 public:
  explicit TBoleto104(TComponent* AOwner = nullptr);
  std::string ClassName() const override { return "TBoleto104"; }
};
