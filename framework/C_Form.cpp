/*
 * Runs the older single-screen bases: creation raises FormularioCriado, showing puts the form's
 * name in the global NomeTelaAtual, and destruction empties it. TF_Single_Form builds on the
 * toolbar that its parent's constructor has already made.
 */
#include "C_Form.h"

#include "C_Componentes.h"
#include "C_TeclaEnter.h"
#include "host/U_RotinasGlobais.h"

TF_Global_Form::TF_Global_Form(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_Global_Form");
  framework::CriaBarraFerramentas(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);
}

void TF_Global_Form::B_SairClick(TObject*) { Close(); }

TF_Single_Form::TF_Single_Form(TComponent* AOwner) : TF_Global_Form(AOwner) {
  SetName("F_Single_Form");
  framework::MontaSingleForm(this, "Cerra la pantalla", "&Salir");
}

void TF_Single_Form::FormCreate(TObject*) {
  // Messages waiting in the queue are handled before the flag goes up.
  Application->ProcessMessages();
  FormularioCriado = true;
}

void TF_Single_Form::FormDestroy(TObject*) { NomeTelaAtual.clear(); }

void TF_Single_Form::FormKeyPress(TObject*, char32_t& Key) {
  framework::TrataEnter(*this, Key, framework::EnterNoMemo::ProximoCampo);
}

void TF_Single_Form::FormShow(TObject*) { NomeTelaAtual = Name(); }

void TF_Single_Form::B_SairClick(TObject* Sender) {
  TF_Global_Form::B_SairClick(Sender);
  Close();
}

// Goes through the button, so menu and button share one handler.
void TF_Single_Form::Sair1Click(TObject*) { B_Sair->Click(); }
