#pragma once
// The invoice-layout register: the layouts of NORVA_FIS.LAYOUT_NOTA_FISCAL (code and
// description), their editor with the designer, and the paper forms of the printer that the
// invoices print on.
#include <string>

#include "framework/C_EntryGrid5.h"
#include "ui/cxGrid.h"

class TF_LayoutNotaFiscal : public TF_EntryGrid5 {
 public:
  explicit TF_LayoutNotaFiscal(TComponent* AOwner);
  std::string ClassName() const override { return "TF_LayoutNotaFiscal"; }

  TcxGrid* cxGrid1;
  TcxGridDBTableView* cxGrid1DBTableView1;
  TcxGridLevel* cxGrid1Level1;
  TcxGridDBColumn* cxGrid1DBTableView1ID_LAYOUT_NOTA_FISCAL;
  TcxGridDBColumn* cxGrid1DBTableView1DESCRICAO;

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void B_AlteraClick(TObject* Sender) override;
  void B_ExcluiClick(TObject* Sender) override;
  virtual void B_NovoClick(TObject* Sender);
  virtual void MainTableAfterInsert(TDataSet* DataSet);
  // Refuses a layout without a description or with the description of another one.
  virtual void MainTableBeforePost(TDataSet* DataSet);

  // Registers (again) the form FormName of ax x ay centimetres for the current printer and
  // selects it for the application's printer object. Without a printer nothing happens.
  static void SetCustomForm(const std::string& FormName, int ax, int ay);
  // Makes the form FormName the current printer's default paper for this user.
  static void SetFormToPrinter(const std::string& FormName);
};

extern TF_LayoutNotaFiscal* F_LayoutNotaFiscal;
