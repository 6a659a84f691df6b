/*
 * Asks which of the two papers to make and turns the button pressed into a modal result plus
 * vVisualiza. Preview and print both end in Escolhe, which refuses to finish while neither box is
 * ticked. Each showing starts again from a cancelled answer, so the result of an earlier showing
 * is not read as a new one; the boxes keep their last state.
 */
#include "U_eDoc_Impressao_Comprovantes.h"

#include "framework/C_Componentes.h"
#include "rtl/Exception.h"

using framework::Cria;

TF_eDoc_Impressao_Comprovantes* F_eDoc_Impressao_Comprovantes = nullptr;

TF_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes(TComponent* AOwner) : TF_Print_Form5(AOwner) {
  SetName("F_eDoc_Impressao_Comprovantes");
  SetCaption("Impressão Comprovantes");
  SetBounds(0, 0, 414, 151);
  B_Imprime->SetCaption("Im&prime");
  cbxComprovanteEntrega = Cria<TcxCheckBox>(this, "cbxComprovanteEntrega", this);
  cbxComprovanteEntrega->SetCaption("Comprovante de Entrega");
  cbxComprovanteEntrega->SetBounds(80, 65, 200, 21);
  cbxComprovanteEntrega->SetChecked(true);
  cbxRelacaoCanhotos = Cria<TcxCheckBox>(this, "cbxRelacaoCanhotos", this);
  cbxRelacaoCanhotos->SetCaption("Relação de Canhotos");
  cbxRelacaoCanhotos->SetBounds(80, 92, 200, 21);
  cbxRelacaoCanhotos->SetChecked(true);
}

void TF_eDoc_Impressao_Comprovantes::FormShow(TObject* Sender) {
  TF_Print_Form5::FormShow(Sender);
  SetModalResult(mrCancel);
  vVisualiza = false;
}

void TF_eDoc_Impressao_Comprovantes::Escolhe(bool visualiza) {
  if (!cbxComprovanteEntrega->Checked() && !cbxRelacaoCanhotos->Checked()) {
    MessageDlg("Não foi selecionado uma opção para impressão!", mtWarning, {mbOK});
    // Abort leaves by exception, so the form stays open for another choice.
    Abort();
  }
  vVisualiza = visualiza;
  Close();
  // Set after Close, since the VCL's Close puts mrCancel on a modal form.
  SetModalResult(mrOk);
}

void TF_eDoc_Impressao_Comprovantes::B_VisualizaClick(TObject* Sender) {
  TF_Print_Form5::B_VisualizaClick(Sender);
  Escolhe(true);
}

void TF_eDoc_Impressao_Comprovantes::B_ImprimeClick(TObject*) { Escolhe(false); }

void TF_eDoc_Impressao_Comprovantes::B_SairClick(TObject*) {
  Close();
  SetModalResult(mrCancel);
}
