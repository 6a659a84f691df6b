/*
 * Builds a report dialog with preview, print and exit buttons and runs the first two under a
 * shared guard. The constructor wires the buttons to virtual handlers; FormCreate then stores
 * whatever handlers the buttons hold and puts the guard in their place. The order matters: a
 * handler assigned to one of these buttons after FormCreate replaces the guard instead of running
 * inside it.
 */
#include "C_Print_Form.h"

#include "C_Componentes.h"
#include "C_TeclaEnter.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;
using framework::CriaItem;

TF_Print_Form::TF_Print_Form(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_Print_Form");
  framework::CriaBarraFerramentas(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);
  SetCaption("Relatorio");
  B_Visualiza = framework::CriaBotao(this, ToolBar1, "B_Visualiza", "&Visualiza", "Exibe o relatório no vídeo");
  B_Imprime = framework::CriaBotao(this, ToolBar1, "B_Imprime", "&Imprime", "Imprime o relatório");
  B_Sair = framework::CriaBotao(this, ToolBar1, "B_Sair", "&Sair", "Fecha a tela");
  PrintDialog1 = Cria<TPrintDialog>(this, "PrintDialog1");
  PopupMenu1 = Cria<TPopupMenu>(this, "PopupMenu1");
  Visualiza1 = CriaItem(this, PopupMenu1, "Visualiza1", "&Visualiza", "Ctrl+L");
  Imprime1 = CriaItem(this, PopupMenu1, "Imprime1", "&Imprime", "Ctrl+P");
  N1 = CriaItem(this, PopupMenu1, "N1", "-", "");
  Sair1 = CriaItem(this, PopupMenu1, "Sair1", "&Sair", "Esc");
  SetPopupMenu(PopupMenu1);
  SetKeyPreview(true);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnKeyPress = [this](TObject* s, char32_t& k) { FormKeyPress(s, k); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // The lambda calls a virtual method, so an heir can either override it or assign another OnClick
  // before FormCreate runs.
  B_Visualiza->OnClick = [this](TObject* s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](TObject* s) { B_ImprimeClick(s); };
  B_Sair->OnClick = [this](TObject* s) { B_SairClick(s); };
}

void TF_Print_Form::FormCreate(TObject*) {
  Application->ProcessMessages();
  // Must run once per form. A second run would store the guard as the heir's handler, and the
  // nested call would then find BotaoClicado set and abort.
  EventoVisualizaFilho = B_Visualiza->OnClick;
  EventoImprimeFilho = B_Imprime->OnClick;
  B_Visualiza->OnClick = [this](TObject* s) { CliqueProtegido(s, EventoVisualizaFilho); };
  B_Imprime->OnClick = [this](TObject* s) { CliqueProtegido(s, EventoImprimeFilho); };
  BotaoClicado = false;
}

void TF_Print_Form::CliqueProtegido(TObject* Sender, const TNotifyEvent& Evento) {
  SetActiveControl(nullptr);
  // One flag serves both buttons, so printing is refused while a preview runs. Abort leaves before
  // the try block and so does not clear the flag of the click still running.
  if (BotaoClicado) Abort();
  BotaoClicado = true;
  try {
    if (Evento) Evento(Sender);
  } catch (...) {
    // Without this reset a failed report would leave both buttons refusing clicks until the form
    // is created anew.
    BotaoClicado = false;
    throw;
  }
  BotaoClicado = false;
}

void TF_Print_Form::FormShow(TObject*) {
  // The right is looked up under the form's Name, so an heir that sets its own name is checked
  // under that one.
  bool pode = VerificaDireitoTela("print", Name());
  B_Imprime->SetEnabled(pode);
  B_Visualiza->SetEnabled(pode);
}

void TF_Print_Form::FormKeyPress(TObject*, char32_t& Key) {
  framework::TrataEnter(*this, Key, framework::EnterNoMemo::ProximoCampo);
}

// Empty on purpose of the base: with no override and no handler of the heir, a click does nothing.
void TF_Print_Form::B_VisualizaClick(TObject*) {}

void TF_Print_Form::B_ImprimeClick(TObject*) {}

void TF_Print_Form::B_ConfiguraClick(TObject*) { PrintDialog1->Execute(); }

void TF_Print_Form::B_SairClick(TObject*) { Close(); }
