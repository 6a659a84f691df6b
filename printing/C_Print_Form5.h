#pragma once
// TF_Print_Form5: the base of the module's print dialogs. Its preview and print buttons run the
// heir's handlers behind a guard against a second click; it shows reports in the preview window
// and exports a query's rows to a spreadsheet and a report to a PDF file.
#include <string>

#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "db/Query.h"
#include "ui/siLang.h"
#include "report/ppReport.h"

class TF_Print_Form5 : public TForm {
 public:
  explicit TF_Print_Form5(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Print_Form5"; }

  TPanel* Panel_ToolBar;
  TPanel* Panel_TopToolBar;
  TToolBar* ToolBar1;
  TBevel* Bevel_Panel;
  TSpeedButton* B_Visualiza;
  TSpeedButton* B_Imprime;
  TSpeedButton* B_Exportar;
  TSpeedButton* B_Envia;
  TSpeedButton* B_Sair;
  TToolButton* ToolButton1;
  TPrintDialog* PrintDialog1;
  TsiLang* siLang_F_Print_Form5;

  TQuery* MainTable = nullptr;
  TppReport* ppRelatorio = nullptr;
  int QuantidadeColunas = 0;
  int forma_exportar = 0;
  std::string caminho;

  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void B_VisualizaClick(TObject* Sender);
  virtual void B_ImprimeClick(TObject* Sender);
  virtual void FormKeyPress(TObject* Sender, char32_t& Key);
  virtual void B_SairClick(TObject* Sender);
  virtual void ToolButton6Click(TObject* Sender);
  virtual void B_ConfiguraClick(TObject* Sender);
  virtual void Preview(TObject* Sender, TppReport* Report);

  void exportar_excel(TQuery* Q_Registro, const std::string& caminho, int NumeroTotalColunas);
  void exportar_excel2(TQuery* Q_Registro, const std::string& caminho);
  void exportar_pdf(TppReport* ppRelatorio, const std::string& caminho);
  void exportar_relatorio(TQuery* Q_Registro, TppReport* ppRelatorio, int NumeroTotalColunas);

 private:
  void VisualizaFilhoClick(TObject* Sender);
  void ImprimeFilhoClick(TObject* Sender);
  void Protegido(TObject* Sender, const TNotifyEvent& Evento);
  // False when the file exists and the user keeps it.
  bool PodeSobrescrever(const std::string& arquivo);
  void abrirPlanilha(const std::string& arquivo);

  bool BotaoClicado = false;
  TNotifyEvent EventoVisualizaFilho;
  TNotifyEvent EventoImprimeFilho;
};

extern TF_Print_Form5* F_Print_Form5;
