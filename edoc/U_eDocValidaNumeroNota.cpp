/*
 * Builds a small dialog that asks for an invoice number and confirms only when the typed number
 * equals v_numero_nota, which the caller has to set beforehand. A blank or different number shows
 * an error and returns before TFilter5's own handler is reached, so the base class confirms
 * nothing on a refusal.
 */
#include "U_eDocValidaNumeroNota.h"

#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "rtl/SysUtils.h"

using framework::Cria;

TF_eDocValidaNumeroNota::TF_eDocValidaNumeroNota(TComponent* AOwner) : TFilter5(AOwner) {
  SetName("F_eDocValidaNumeroNota");
  SetCaption("Formulário de Confirmação");
  SetPosition(poScreenCenter);
  SetBounds(0, 0, 300, 130);
  GroupBox1 = Cria<TGroupBox>(this, "GroupBox1", this);
  GroupBox1->SetCaption("Informe o Número da Nota");
  GroupBox1->SetBounds(8, 44, 276, 52);
  Label1 = Cria<TLabel>(this, "Label1", GroupBox1);
  Label1->SetCaption("Número");
  Label1->SetBounds(10, 22, 50, 13);
  edNumero = Cria<TEdit>(this, "edNumero", GroupBox1);
  edNumero->SetBounds(64, 18, 120, 21);
}

void TF_eDocValidaNumeroNota::SpeedButton2Click(TObject* Sender) {
  const std::string digitado = Trim(edNumero->Text());
  if (digitado.empty()) {
    MessageDlg("É necessário informar o número da Nota!", mtError, {mbOK});
    if (edNumero->CanFocus()) edNumero->SetFocus();
    return;
  }
  // The comparison is numeric rather than textual, so "0015" is accepted when 15 is expected.
  if (StrToFloat(digitado) != v_numero_nota) {
    MessageDlg("O Número de Documento informado (" + digitado +
                   ") não corresponde com a Sequencia correta de Numeração das Notas (" + FloatToStr(v_numero_nota) +
                   "). Por favor, verifique!",
               mtError, {mbOK});
    return;
  }
  TFilter5::SpeedButton2Click(Sender);
}
