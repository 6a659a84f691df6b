#pragma once
// The current generation of single-screen bases: TF_Global_Form5 (the white toolbar across the
// top) and TF_Single_Form5 (exit button, Esc clicks it, Enter moves to the next control).
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"

class TF_Global_Form5 : public TForm {
 public:
  explicit TF_Global_Form5(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Global_Form5"; }

  TPanel* Panel_ToolBar;
  TPanel* Panel_TopToolBar;
  TToolBar* ToolBar1;
  TBevel* Bevel_Panel;
  TPanel* Panel_Separator_1;
};

class TF_Single_Form5 : public TF_Global_Form5 {
 public:
  explicit TF_Single_Form5(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Single_Form5"; }

  TSpeedButton* B_Sair;
  TPopupMenu* PopupMenu3;
  TMenuItem* Sair1;

  virtual void FormCreate(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void FormKeyPress(TObject* Sender, char32_t& Key);
  virtual void FormShow(TObject* Sender);
  virtual void B_SairClick(TObject* Sender);
  virtual void Sair1Click(TObject* Sender);
};
