#pragma once
// The editor of an invoice layout: its code and description, and the designer of its template
// over the invoice, item and IVA withholding receipt data the layouts print.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"
#include "db/UpdateSQL.h"
#include "report/ppDesigner.h"
#include "report/ppReport.h"

class TF_LayoutNotaFiscalDetalhe : public TF_DetailGrid5 {
 public:
  explicit TF_LayoutNotaFiscalDetalhe(TComponent* AOwner);
  std::string ClassName() const override { return "TF_LayoutNotaFiscalDetalhe"; }

  TLabel* L_Codigo;
  TDBText* DBTextCodigo;
  TLabel* L_Descricao;
  TDBEdit* DBEditDescricao;
  TGroupBox* GroupLayout;
  TButton* B_AbrirArquivo;

  TQuery* Q_NotaFiscal;
  TDataSource* DS_NotaFiscal;
  TQuery* Q_ItemNota;
  TDataSource* DS_ItemNota;
  TQuery* Q_Imprime_Comprovante_Retencao;
  TDataSource* DS_Imprime_Comprovante_Retencao;
  // The layout's row: found by its id (parameter ID_LAYOUT_NOTA_FISCAL), its template written
  // through ppUpd_Reports.
  TQuery* ppQ_Reports;
  TUpdateSQL* ppUpd_Reports;
  TDataSource* ppDS_Reports;
  TppDBPipeline* pp_Reports;

  TppDesigner* RB_Designer = nullptr;
  TppReport* CurrentReport = nullptr;

  // Binds the edits to the register's rows.
  void Liga(TDataSource* Fonte);

  virtual void B_AbrirArquivoClick(TObject* Sender);
  void DesignReport();
  void LoadReport();
  void NewReport();
  void AtualizaQuerysReport();
  void DestroiFonteDados();
  virtual void DesignerClose(TObject* Sender, TCloseAction& Action);
  virtual void ppQ_ReportsAfterPost(TDataSet* DataSet);
  void FormClose(TObject* Sender, TCloseAction& Action) override;
};

extern TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe;
