#pragma once
// "Formulário de Confirmação": before invoices are printed on pre-printed forms the user confirms
// the number of the first one; OK closes the dialog with the OK result only when it matches.
#include <string>

#include "framework/C_Filter.h"
#include "ui/StdCtrls.h"

class TF_eDocValidaNumeroNota : public TFilter5 {
 public:
  explicit TF_eDocValidaNumeroNota(TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDocValidaNumeroNota"; }

  TGroupBox* GroupBox1;
  TLabel* Label1;
  TEdit* edNumero;
  // The number the caller expects.
  double v_numero_nota = 0;

  void SpeedButton2Click(TObject* Sender) override;
};
