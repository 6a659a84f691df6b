#pragma once
// TF_RelatorioExportar: the export dialog. A format (spreadsheet or PDF) and a path; "&Salvar"
// exports through a hidden print form and the dialog stays open.
#include "C_Consult_Form5.h"
#include "db/Query.h"
#include "ui/StdCtrls.h"
#include "ui/cxEdit.h"
#include "report/ppReport.h"

class TF_RelatorioExportar : public TF_Consult_Form5 {
 public:
  explicit TF_RelatorioExportar(TComponent* AOwner);
  std::string ClassName() const override { return "TF_RelatorioExportar"; }

  TLabel* Label1;
  TcxComboBox* cxComboFormaExportar;
  TLabel* Label2;
  TEdit* caminho;
  TSpeedButton* b_arquivo;
  TSaveDialog* SaveDialog1;

  TQuery* Q_Registro = nullptr;
  TppReport* ppRelatorio = nullptr;
  int NumeroTotalColunas = 0;

  void FormCreate(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void B_LocalizaClick(TObject* Sender) override;
  virtual void b_arquivoClick(TObject* Sender);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
};

extern TF_RelatorioExportar* F_RelatorioExportar;
