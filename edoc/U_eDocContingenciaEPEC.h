#pragma once
// "Documentos em Contingência EPEC não Autorizados": the NF-e issued in EPEC contingency that the
// authority has not authorised yet, ticked and handed to the manager's NF-e resolve, optionally
// after regenerating each invoice's electronic data; the manager's log is copied back here.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/ComCtrls.h"
#include "db/DBTables.h"
#include "ui/StdCtrls.h"
#include "ui/cxGrid.h"

class TF_eDocContingenciaEPEC : public TF_DetailGrid5 {
 public:
  explicit TF_eDocContingenciaEPEC(TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDocContingenciaEPEC"; }

  TSpeedButton* btnGrava;      // "&Grava"
  TSpeedButton* b_Resolver;   // "&Resolver"
  TSpeedButton* b_localiza;   // "&Localiza"
  TSpeedButton* btnSair;       // "&Sair"
  TSpeedButton* b_SelecionarTodos;
  TSpeedButton* b_DesmarcarTodos;
  TSpeedButton* b_InverterSelecao;
  TSpeedButton* btnExportaRomaneioExcel;
  TLabel* lblEnviados;
  TLabel* lblAutorizados;
  TLabel* lblErros;
  TcxGrid* cxGridNotas;
  TcxGridDBTableView* cxGridNotasDBTV;
  TRichEdit* RichProgressoEPEC;
  TQuery* Q_Nota;
  TDataSource* DS_Nota;
  TQuery* Q_Regera;

  bool vEnviandoSefaz = false;  // an operation is running
  int qtdEnvio = 0;             // documents passed so far

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void B_GravaClick(TObject* Sender) override;
  void B_SairClick(TObject* Sender) override;
  virtual void b_ResolverClick(TObject* Sender);
  virtual void b_localizaClick(TObject* Sender);
  virtual void b_SelecionarTodosClick(TObject* Sender);
  virtual void b_DesmarcarTodosClick(TObject* Sender);
  virtual void b_InverterSelecaoClick(TObject* Sender);
  virtual void btnExportaRomaneioExcelClick(TObject* Sender);
  virtual void Q_NotaAfterOpen(TDataSet* DataSet);
  virtual void Q_NotaAfterScroll(TDataSet* DataSet);

  // Ticks (1), unticks (0) or inverts (2) every row of the list, in the grid's order.
  void marcarNotas(int modo);
  // Hands the ticked notes to the manager's resolve, regenerating each one first when asked.
  void processarNotas(bool regerar);

 private:
  void abrirNotas();
  void exibirProgresso(const std::string& texto, TColor cor);
  void regerarNota(double idNotaFiscal);
  void habilitarAcoes(bool habilitar);
};

extern TF_eDocContingenciaEPEC* F_eDocContingenciaEPEC;
