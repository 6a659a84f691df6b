/*
 * Builds two bases for parameter dialogs on the shared toolbar. Each constructor has the toolbar
 * made first and then puts an OK and a cancel button on ToolBar1, so that call has to stay ahead
 * of the buttons. Events go through lambdas that call virtual handlers, so a derived dialog
 * changes a button or the key handling by overriding the method.
 */
#include "C_Filter.h"

#include "C_Componentes.h"
#include "C_TeclaEnter.h"

TFilter::TFilter(TComponent* AOwner) : TForm(AOwner) {
  SetName("Filter");
  framework::CriaBarraFerramentas(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);
  SetCaption("Filter");
  B_OK = framework::CriaBotao(this, ToolBar1, "B_OK", "&OK", "");
  B_Cancela = framework::CriaBotao(this, ToolBar1, "B_Cancela", "&Cancela", "");
  SetBorderStyle(fbsSingle);
  // Key preview hands typed keys to the form ahead of the focused control, which FormKeyPress
  // needs to see Enter.
  SetKeyPreview(true);
  OnKeyPress = [this](TObject* s, char32_t& k) { FormKeyPress(s, k); };
  B_OK->OnClick = [this](TObject* s) { B_OKClick(s); };
  B_Cancela->OnClick = [this](TObject* s) { B_CancelaClick(s); };
}

void TFilter::FormKeyPress(TObject*, char32_t& Key) {
  framework::TrataEnter(*this, Key, framework::EnterNoMemo::QuebraLinha);
}

void TFilter::B_OKClick(TObject*) { Close(); }

void TFilter::B_CancelaClick(TObject*) { Close(); }

TFilter5::TFilter5(TComponent* AOwner) : TForm(AOwner) {
  SetName("Filter5");
  framework::CriaBarraFerramentas(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);
  SetCaption("Filter5");
  SpeedButton2 = framework::CriaBotao(this, ToolBar1, "SpeedButton2", "&OK", "");
  SpeedButton1 = framework::CriaBotao(this, ToolBar1, "SpeedButton1", "&Cancela", "");
  SetKeyPreview(true);
  OnKeyPress = [this](TObject* s, char32_t& k) { FormKeyPress(s, k); };
  SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
  SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
}

void TFilter5::FormKeyPress(TObject*, char32_t& Key) { framework::TrataEnterFilter5(*this, Key); }

void TFilter5::SpeedButton2Click(TObject*) {
  // The field being edited loses the focus before the dialog ends with its result.
  SetActiveControl(nullptr);
  SetModalResult(mrOk);
}

void TFilter5::SpeedButton1Click(TObject*) {
  SetActiveControl(nullptr);
  SetModalResult(mrCancel);
}
