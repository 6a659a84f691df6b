#pragma once
// The module's exception handler: the user text of a database error from the server, shown in a
// borderless dialog, with the technical text kept for the clipboard. A message holding
// "CTB_ONLINE" lists the accounting inconsistencies instead.
#include <string>

#include "ui/Buttons.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

class TF_Erro : public TForm {
 public:
  explicit TF_Erro(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Erro"; }

  TImage* Image1;
  TImage* Image2;
  TMemo* Memo1;
  TSpeedButton* SpeedButton1;
  TPopupMenu* PopupMenu1;
  TMenuItem* Copiarinformaestcnicas1;
  TMenuItem* Fechar1;
  std::string sMensagemTecnica;

  // Application.OnException.
  void Translate(TObject* Sender, Exception& E);

  virtual void SpeedButton1Click(TObject* Sender);
  virtual void Copiarinformaestcnicas1Click(TObject* Sender);

 private:
  void Inconsistencias();
};

extern TF_Erro* F_Erro;
