/*
 * Lists the invoice layouts of NORVA_FIS.LAYOUT_NOTA_FISCAL in a read-only grid and lets the user
 * add, change and delete them through a detail window. The constructor sets up the SQL, the events
 * and the grid; FormCreate then makes the detail window, so the button handlers may run only after
 * it. Both windows work on the same MainTable, whose events supply the key of a new row and check
 * the description before a post. Two further methods, independent of the table, register a paper
 * form with the print spooler and make a form the printer's default.
 */
#include "U_LayoutNotaFiscal.h"
#include "framework/C_Consultas.h"

#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "rtl/Exception.h"
#include "db/Field.h"
#include "report/Printer.h"
#include "U_LayoutNotaFiscalDetalhe.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;

TF_LayoutNotaFiscal* F_LayoutNotaFiscal = nullptr;

TF_LayoutNotaFiscal::TF_LayoutNotaFiscal(TComponent* AOwner) : TF_EntryGrid5(AOwner) {
  SetName("F_LayoutNotaFiscal");
  SetCaption("Layout Nota Fiscal");
  SetBounds(0, 0, 680, 420);
  MainTable->SQL().Add("SELECT l.*");
  MainTable->SQL().Add("  FROM NORVA_FIS.LAYOUT_NOTA_FISCAL l");
  MainTable->SQL().Add("/* Clausula WHERE */");
  MainTable->SQL().Add("/* Clausula ORDER BY */");
  MainTable->SQL().Add("ORDER BY l.ID_LAYOUT_NOTA_FISCAL");
  // The OLD_ parameter carries the key as it was read. The key is absent from the SET list, so an
  // edit changes only the description.
  UPD_MainTable->ModifySQL().Add(
      "UPDATE NORVA_FIS.LAYOUT_NOTA_FISCAL SET DESCRICAO = :DESCRICAO WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL");
  UPD_MainTable->InsertSQL().Add(
      "INSERT INTO NORVA_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO) VALUES (:ID_LAYOUT_NOTA_FISCAL, :DESCRICAO)");
  UPD_MainTable->DeleteSQL().Add(
      "DELETE FROM NORVA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL");
  MainTable->AfterInsert = [this](TDataSet* d) { MainTableAfterInsert(d); };
  MainTable->BeforePost = [this](TDataSet* d) { MainTableBeforePost(d); };
  B_Novo->OnClick = [this](TObject* s) { B_NovoClick(s); };
  B_Localiza->SetVisible(false);
  B_Print->SetVisible(false);

  cxGrid1 = Cria<TcxGrid>(this, "cxGrid1", this);
  cxGrid1->SetAlign(alClient);
  cxGrid1DBTableView1 = Cria<TcxGridDBTableView>(this, "cxGrid1DBTableView1");
  cxGrid1DBTableView1->DataController()->SetDataSource(DS_MainTable);
  cxGrid1DBTableView1->DataController()->SetKeyFieldNames("ID_LAYOUT_NOTA_FISCAL");
  cxGrid1DBTableView1->OptionsView().GroupByBox = false;
  cxGrid1DBTableView1->OnDblClick = [this](TObject* s) { B_AlteraClick(s); };
  cxGrid1Level1 = cxGrid1->AddLevel();
  cxGrid1Level1->SetName("cxGrid1Level1");
  cxGrid1Level1->SetGridView(cxGrid1DBTableView1);
  cxGridTV = cxGrid1DBTableView1;
  auto coluna = [this](const char* nome, const char* titulo, const char* campo, int largura) {
    TcxGridDBColumn* c = cxGrid1DBTableView1->CreateColumn();
    c->SetName(nome);
    c->SetCaption(titulo);
    c->DataBinding()->SetFieldName(campo);
    c->SetWidth(largura);
    // Cells are never edited in place; a double click goes to B_AlteraClick and the detail window
    // instead.
    c->Options().Editing = false;
    c->SetHeaderAlignmentHorz(taCenter);
    return c;
  };
  cxGrid1DBTableView1ID_LAYOUT_NOTA_FISCAL =
      coluna("cxGrid1DBTableView1ID_LAYOUT_NOTA_FISCAL", "Código", "ID_LAYOUT_NOTA_FISCAL", 143);
  cxGrid1DBTableView1DESCRICAO = coluna("cxGrid1DBTableView1DESCRICAO", "Descrição", "DESCRICAO", 493);
}

void TF_LayoutNotaFiscal::FormCreate(TObject* Sender) {
  TF_EntryGrid5::FormCreate(Sender);
  F_LayoutNotaFiscalDetalhe = TCustomForm::Create<TF_LayoutNotaFiscalDetalhe>(this);
  F_LayoutNotaFiscalDetalhe->Liga(DS_MainTable);
}

void TF_LayoutNotaFiscal::FormShow(TObject* Sender) {
  TF_EntryGrid5::FormShow(Sender);
  // Closing first forces the query to run again, so each showing lists the current rows.
  MainTable->Close();
  MainTable->Open();
}

// The global pointer is cleared after the release, so that nothing later finds a dangling detail
// window.
void TF_LayoutNotaFiscal::FormDestroy(TObject* Sender) {
  TF_EntryGrid5::FormDestroy(Sender);
  if (F_LayoutNotaFiscalDetalhe) {
    F_LayoutNotaFiscalDetalhe->Free();
    F_LayoutNotaFiscalDetalhe = nullptr;
  }
}

// The key is set as soon as the row is inserted, because the duplicate check before the post
// compares by it.
void TF_LayoutNotaFiscal::MainTableAfterInsert(TDataSet*) {
  MainTable->FieldByName("ID_LAYOUT_NOTA_FISCAL")->SetAsFloat(RetornaSequence("NORVA_FIS.SQ_LAYOUT_NOTA_FISCAL"));
}

void TF_LayoutNotaFiscal::MainTableBeforePost(TDataSet*) {
  std::string descricao = MainTable->FieldByName("DESCRICAO")->AsString();
  // For a description of spaces only, the search returns npos and erase removes everything, so
  // blanks count as empty.
  descricao.erase(0, descricao.find_first_not_of(' '));
  if (descricao.empty()) {
    MessageDlg("É necessário preencher o campo Descrição! Por favor, verifique!", mtError, {mbOK});
    // Abort raises a silent exception: the post is cancelled and the row stays in edit with the
    // message already shown.
    Abort();
  }
  auto q = framework::ConsultaAvulsa("");
  q->SQL().Add("SELECT COUNT(1) QTDE FROM NORVA_FIS.LAYOUT_NOTA_FISCAL L");
  // The row's own key is excluded, so saving an existing layout with its description unchanged
  // does not count as a duplicate.
  q->SQL().Add(" WHERE L.DESCRICAO = :DESCRICAO AND L.ID_LAYOUT_NOTA_FISCAL <> :ID_LAYOUT_NOTA_FISCAL");
  q->ParamByName("DESCRICAO")->SetAsString(MainTable->FieldByName("DESCRICAO")->AsString());
  q->ParamByName("ID_LAYOUT_NOTA_FISCAL")->SetAsFloat(MainTable->FieldByName("ID_LAYOUT_NOTA_FISCAL")->AsFloat());
  q->Open();
  if (q->FieldByName("QTDE")->AsInteger() > 0) {
    MessageDlg("Já existe um layout com a descrição " + MainTable->FieldByName("DESCRICAO")->AsString() +
                   "! Por favor, verifique!",
               mtError, {mbOK});
    Abort();
  }
}

void TF_LayoutNotaFiscal::B_NovoClick(TObject*) { F_LayoutNotaFiscalDetalhe->NovoRegistro(MainTable); }

void TF_LayoutNotaFiscal::B_AlteraClick(TObject* Sender) {
  TF_EntryGrid5::B_AlteraClick(Sender);
  F_LayoutNotaFiscalDetalhe->AlteraRegistro(MainTable);
}

void TF_LayoutNotaFiscal::B_ExcluiClick(TObject* Sender) {
  TF_EntryGrid5::B_ExcluiClick(Sender);
  F_LayoutNotaFiscalDetalhe->ExcluiRegistro(MainTable, true, 0);
}

// Replaces the spooler form FormName with one of the given size and selects it in the current
// printer's device mode. It returns silently when there is no printer, no device mode or the
// spooler cannot be opened.
void TF_LayoutNotaFiscal::SetCustomForm(const std::string& FormName, int ax, int ay) {
  report::TPrinter& printer = report::Printer();
  if (printer.Printers().empty()) return;
  std::string device, driver, port;
  report::DeviceMode* mode = nullptr;
  printer.GetPrinter(device, driver, port, mode);
  if (!mode || !report::SpoolerForms::Open(device)) return;
  int count = static_cast<int>(report::SpoolerForms::Enum(device).size());
  if (report::SpoolerForms::Delete(device, FormName)) --count;
  // Sizes are scaled by 10000: 21 by 30 is registered as 210000 by 300000.
  report::SpoolerForms::Add(device, {FormName, ax * 10000, ay * 10000});
  mode->useFormName = true;
  mode->formName = FormName.substr(0, report::DeviceMode::kFormNameSize);
  mode->usePaperSize = true;
  // This equals the number of forms after the addition: with 120 forms, a new name gives 121,
  // while a replaced one drops the count to 119 and gives 120.
  mode->paperSize = count + 1;
  printer.SetPrinter(device, driver, port, mode);
}

// Makes an already registered form the default of the current printer. Unlike SetCustomForm, it
// throws when the spooler cannot be opened, the form is not found or the change is refused.
void TF_LayoutNotaFiscal::SetFormToPrinter(const std::string& FormName) {
  report::TPrinter& printer = report::Printer();
  std::string device, driver, port;
  report::DeviceMode* mode = nullptr;
  printer.GetPrinter(device, driver, port, mode);
  if (!report::SpoolerForms::Open(device)) throw Exception("OpenPrinter() failed.");
  const std::optional<report::PaperForm> form = report::SpoolerForms::Find(device, FormName);
  if (!form || !report::TPrinter::SetDefaultForm(device, *form)) throw Exception("Falha no WinSpool.SetPrinter().");
  // Null is passed instead of the mode fetched above, so the earlier settings are not handed back
  // over the new default.
  printer.SetPrinter(device, driver, port, nullptr);
}
