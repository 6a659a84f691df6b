/*
 * Declares two layers of screen base: the lower holds the toolbar controls and an exit handler,
 * the upper adds an exit button, a popup menu and the form events. The handlers are virtual, so a
 * derived screen can replace one of them.
 */
#pragma once
// The older single-screen bases: TF_Global_Form (toolbar layout) and TF_Single_Form.
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"

class TF_Global_Form : public TForm {
 public:
  explicit TF_Global_Form(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Global_Form"; }

  // No initialiser: these may be read only once CriaBarraFerramentas has run in the constructor.
  TPanel* Panel_ToolBar;
  TPanel* Panel_TopToolBar;
  TToolBar* ToolBar1;
  TBevel* Bevel_Panel;

  virtual void B_SairClick(TObject* Sender);
};

class TF_Single_Form : public TF_Global_Form {
 public:
  explicit TF_Single_Form(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Single_Form"; }

  TSpeedButton* B_Sair;
  TPopupMenu* PopupMenu3;
  TMenuItem* Sair1;

  virtual void FormCreate(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void FormKeyPress(TObject* Sender, char32_t& Key);
  virtual void FormShow(TObject* Sender);
  void B_SairClick(TObject* Sender) override;
  virtual void Sair1Click(TObject* Sender);
};
