/*
 * Declares a form that joins a query and its grid with a report held by value, so screen and
 * print-out share one lifetime. Company and period appear both as plain strings and as report
 * labels. The handlers for creation, showing, the print button and the report's start are virtual,
 * so a derived form can replace one step.
 */
#pragma once
// The accounting inconsistencies that on-line accounting found, listed after a "CTB_ONLINE" error,
// with their report.
#include <string>

#include "C_DadosRelatorio.h"
#include "C_Form5.h"
#include "db/Query.h"
#include "report/Report.h"
#include "ui/cxGrid.h"

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
 public:
  explicit TF_ProcessarContabilizacaoInconsistencia(TComponent* AOwner);
  std::string ClassName() const override { return "TF_ProcessarContabilizacaoInconsistencia"; }

  TQuery* Q_Inconsistencia;
  TDataSource* DS_Inconsistencia;
  TcxGrid* cxGrid1;
  TcxGridLevel* cxGrid1Level1;
  TcxGridDBTableView* cxGrid1DBTableView1;
  TSpeedButton* B_Imprime;
  report::Report Relatorio;
  report::Label* pplbEmpresa;
  report::Label* pplbPeriodo;
  std::string sEmpresaContabil;
  std::string sPeriodoContabil;

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  virtual void B_ImprimeClick(TObject* Sender);
  virtual void RelatorioBeforePrint(report::Report& Sender, bool& PrintReport);

 private:
  framework::DadosRelatorio dados_;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
