#pragma once
// Parameter-dialog bases: TFilter (OK and Cancela both close the dialog) and TFilter5 (OK and
// Cancela end it with their own modal results).
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"

class TFilter : public TForm {
 public:
  explicit TFilter(TComponent* AOwner);
  std::string ClassName() const override { return "TFilter"; }

  TPanel* Panel_ToolBar;
  TPanel* Panel_TopToolBar;
  TToolBar* ToolBar1;
  TBevel* Bevel_Panel;
  TSpeedButton* B_OK;
  TSpeedButton* B_Cancela;

  virtual void FormKeyPress(TObject* Sender, char32_t& Key);
  virtual void B_OKClick(TObject* Sender);
  virtual void B_CancelaClick(TObject* Sender);
};

class TFilter5 : public TForm {
 public:
  explicit TFilter5(TComponent* AOwner);
  std::string ClassName() const override { return "TFilter5"; }

  TPanel* Panel_ToolBar;
  TPanel* Panel_TopToolBar;
  TToolBar* ToolBar1;
  TBevel* Bevel_Panel;
  TSpeedButton* SpeedButton2;
  TSpeedButton* SpeedButton1;

  virtual void FormKeyPress(TObject* Sender, char32_t& Key);
  virtual void SpeedButton2Click(TObject* Sender);
  virtual void SpeedButton1Click(TObject* Sender);
};
