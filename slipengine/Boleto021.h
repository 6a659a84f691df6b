#pragma once
// The slip form of bank 021: the general form's bands with the changes of this bank.
#include "Boleto.h"

class TBoleto021 : public TBoleto {
 public:
  explicit TBoleto021(TComponent* AOwner = nullptr);
  std::string ClassName() const override { return "TBoleto021"; }
};
