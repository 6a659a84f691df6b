#pragma once
// Building the components of the framework's forms: each named, owned by the form and placed on
// its parent, as the form files of the original lay them out.
#include <string>
#include <utility>

#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Controls.h"
#include "ui/Menus.h"

namespace framework {

template <class T>
T* Cria(TComponent* Owner, std::string Name, TWinControl* Parent = nullptr) {
  T* c = new T(Owner);
  c->SetName(std::move(Name));
  if constexpr (std::is_base_of_v<TControl, T>) {
    if (Parent) c->SetParent(Parent);
  }
  return c;
}

TSpeedButton* CriaBotao(TComponent* Owner, TWinControl* Parent, std::string Name,
                        const std::string& Caption, const std::string& Hint);
// An item of the menu with its caption and shortcut ("Esc", "Ctrl+P", "" for none).
TMenuItem* CriaItem(TComponent* Owner, TMenu* Menu, std::string Name, const std::string& Caption,
                    const std::string& ShortCut);

// The hourglass cursor while it lives; the default cursor again afterwards, also on failure.
class CursorEspera {
 public:
  CursorEspera() { Screen->SetCursor(crHourGlass); }
  ~CursorEspera() { Screen->SetCursor(crDefault); }
  CursorEspera(const CursorEspera&) = delete;
  CursorEspera& operator=(const CursorEspera&) = delete;
};

// Closes the dataset when it goes out of scope.
template <class D>
class FechaAoSair {
 public:
  explicit FechaAoSair(D* DataSet) : d_(DataSet) {}
  ~FechaAoSair() { d_->Close(); }
  FechaAoSair(const FechaAoSair&) = delete;
  FechaAoSair& operator=(const FechaAoSair&) = delete;

 private:
  D* d_;
};

// The toolbar layout of the global bases: Panel_ToolBar (white, 37 high) with the strip
// Panel_TopToolBar, ToolBar1 (buttons 70 x 26) and the bottom line Bevel_Panel.
void CriaBarraFerramentas(TForm* Form, TPanel*& Panel_ToolBar, TPanel*& Panel_TopToolBar, TToolBar*& ToolBar1,
                          TBevel*& Bevel_Panel);

// The exit button, the popup menu with its Esc item, and the handler bindings of the single-form
// bases (TF_Single_Form5 and the older TF_Single_Form).
template <class F>
void MontaSingleForm(F* Form, const std::string& HintSair, const std::string& CaptionMenu) {
  Form->B_Sair = CriaBotao(Form, Form->ToolBar1, "B_Sair", "&Sair", HintSair);
  Form->PopupMenu3 = Cria<TPopupMenu>(Form, "PopupMenu3");
  Form->Sair1 = CriaItem(Form, Form->PopupMenu3, "Sair1", CaptionMenu, "Esc");
  Form->SetPopupMenu(Form->PopupMenu3);
  Form->SetBorderStyle(fbsSizeable);
  Form->SetKeyPreview(true);
  Form->OnCreate = [Form](TObject* s) { Form->FormCreate(s); };
  Form->OnDestroy = [Form](TObject* s) { Form->FormDestroy(s); };
  Form->OnKeyPress = [Form](TObject* s, char32_t& k) { Form->FormKeyPress(s, k); };
  Form->OnShow = [Form](TObject* s) { Form->FormShow(s); };
  Form->B_Sair->OnClick = [Form](TObject* s) { Form->B_SairClick(s); };
  Form->Sair1->OnClick = [Form](TObject* s) { Form->Sair1Click(s); };
}

}  // namespace framework
