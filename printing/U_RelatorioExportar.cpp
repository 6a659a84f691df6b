/*
 * Builds a dialog that takes a format and a path and has a second form, F_Print_Form5, do the
 * export. FormCreate makes that form and FormDestroy releases it, while Notification clears the
 * pointer if the form goes first. The opener must set Q_Registro for Excel or ppRelatorio for PDF
 * before B_LocalizaClick runs, because both pointers start null and no method here fills them.
 */
#include "U_RelatorioExportar.h"

#include "framework/C_Componentes.h"
#include "C_Print_Form5.h"

using framework::Cria;

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(TComponent* AOwner) : TF_Consult_Form5(AOwner) {
  SetName("F_RelatorioExportar");
  SetCaption("Exportar");
  SetBounds(0, 0, 489, 168);
  Label1 = Cria<TLabel>(this, "Label1", this);
  Label1->SetCaption("Formato");
  Label1->SetBounds(8, 50, 60, 14);
  cxComboFormaExportar = Cria<TcxComboBox>(this, "cxComboFormaExportar", this);
  cxComboFormaExportar->SetStyle(csDropDownList);
  cxComboFormaExportar->Items()->Add("Excel");
  cxComboFormaExportar->Items()->Add("PDF");
  cxComboFormaExportar->SetBounds(8, 66, 120, 21);
  cxComboFormaExportar->SetTabOrder(0);
  Label2 = Cria<TLabel>(this, "Label2", this);
  Label2->SetCaption("Caminho");
  Label2->SetBounds(8, 94, 60, 14);
  caminho = Cria<TEdit>(this, "caminho", this);
  caminho->SetBounds(8, 110, 440, 21);
  caminho->SetTabOrder(1);
  b_arquivo = Cria<TSpeedButton>(this, "b_arquivo", this);
  b_arquivo->SetBounds(452, 110, 23, 21);
  b_arquivo->Glyph()->LoadFromResourceName("folder");
  SaveDialog1 = Cria<TSaveDialog>(this, "SaveDialog1");
  SaveDialog1->SetDefaultExt("xlsx");
  B_Localiza->SetCaption("&Salvar");
  B_Localiza->SetHint("Salvar");
  b_detalhe->SetVisible(false);
  b_imprime->SetVisible(false);
  b_arquivo->OnClick = [this](TObject* s) { b_arquivoClick(s); };
}

void TF_RelatorioExportar::FormCreate(TObject* Sender) {
  TF_Consult_Form5::FormCreate(Sender);
  F_Print_Form5 = TCustomForm::Create<TF_Print_Form5>(Application);
  // Application owns the print form, so this request makes sure Notification hears of its
  // destruction, whoever owns the dialog.
  FreeNotification(F_Print_Form5);
}

void TF_RelatorioExportar::FormDestroy(TObject* Sender) {
  TF_Consult_Form5::FormDestroy(Sender);
  if (F_Print_Form5) F_Print_Form5->Release();
  F_Print_Form5 = nullptr;
}

// The print form belongs to the application, which may free it first (at its end): it is not
// released twice.
void TF_RelatorioExportar::Notification(TComponent* AComponent, TOperation Operation) {
  TF_Consult_Form5::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == F_Print_Form5) F_Print_Form5 = nullptr;
}

void TF_RelatorioExportar::FormShow(TObject* Sender) {
  TF_Consult_Form5::FormShow(Sender);
  // Each showing starts again at item 0, Excel; with no item chosen, neither branch of the save
  // would match.
  cxComboFormaExportar->SetItemIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick(TObject*) {
  // Cancelling the dialog leaves a path typed earlier untouched.
  if (SaveDialog1->Execute()) caminho->SetText(SaveDialog1->FileName());
}

void TF_RelatorioExportar::B_LocalizaClick(TObject* Sender) {
  TF_Consult_Form5::B_LocalizaClick(Sender);
  if (caminho->Text().empty()) {
    MessageDlg("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!", mtInformation,
               TMsgDlgButtons{mbOK}, 0);
    caminho->SetFocus();
    return;
  }
  // The texts must stay equal to the items added in the constructor: a format renamed there alone
  // would export nothing and give no message.
  if (cxComboFormaExportar->Text() == "PDF")
    F_Print_Form5->exportar_pdf(ppRelatorio, caminho->Text() + ".pdf");
  else if (cxComboFormaExportar->Text() == "Excel")
    F_Print_Form5->exportar_excel2(Q_Registro, caminho->Text());
}
