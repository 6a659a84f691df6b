#pragma once
// The MDF-e list screen as it stands until its own unit is built: an empty screen of the
// framework with its caption, so that opening it runs end to end.
#include "C_Form5.h"
#include "siLang.h"

class TF_MDFe : public TF_Single_Form5 {
 public:
  explicit TF_MDFe(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFe"; }

  TsiLang* siLang_F_MDFe;
};

extern TF_MDFe* F_MDFe;
