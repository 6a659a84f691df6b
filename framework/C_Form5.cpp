/*
 * Builds the newer screen bases in two steps, toolbar with a separator first and the single-screen
 * parts on top of it. From then on the form events keep the globals FormularioCriado and
 * NomeTelaAtual up to date, and the menu item exits by clicking B_Sair.
 */
#include "C_Form5.h"

#include "C_Componentes.h"
#include "C_TeclaEnter.h"
#include "host/U_RotinasGlobais.h"


TF_Global_Form5::TF_Global_Form5(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_Global_Form5");
  framework::CriaBarraFerramentas(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);
  // Sits on ToolBar1, so it can be created only after CriaBarraFerramentas.
  Panel_Separator_1 = framework::Cria<TPanel>(this, "Panel_Separator_1", ToolBar1);
  Panel_Separator_1->SetBounds(0, 0, 8, 26);
  Panel_Separator_1->SetColor(clWhite);
  Panel_Separator_1->SetBevelOuter(bvNone);
}

TF_Single_Form5::TF_Single_Form5(TComponent* AOwner) : TF_Global_Form5(AOwner) {
  SetName("F_Single_Form5");
  framework::MontaSingleForm(this, "Fechar a tela", "&Sair");
}

void TF_Single_Form5::FormCreate(TObject*) {
  Application->ProcessMessages();
  FormularioCriado = true;
}

void TF_Single_Form5::FormDestroy(TObject*) { NomeTelaAtual.clear(); }

void TF_Single_Form5::FormKeyPress(TObject*, char32_t& Key) {
  // QuebraLinha is the mode for Enter in a memo; TF_Single_Form passes ProximoCampo here.
  framework::TrataEnter(*this, Key, framework::EnterNoMemo::QuebraLinha);
}

void TF_Single_Form5::FormShow(TObject*) { NomeTelaAtual = Name(); }

void TF_Single_Form5::B_SairClick(TObject*) { Close(); }

void TF_Single_Form5::Sair1Click(TObject*) { B_Sair->Click(); }
