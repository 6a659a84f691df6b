#pragma once
// TF_ImprimeDocumento: prints or previews a document model of the user's document groups. The
// parameter panel is built at run time from the model's parameter rows; the model's data sets are
// made as named components bound to the panel's values. A report model prints through its
// template; a word-processor model (.docx, .odt; .doc and .rtf converted first) is filled once
// per record of its top-level data set, then opened, or printed through PDF.
#include <string>
#include <vector>

#include "C_Print_Form5.h"
#include "db/DataSource.h"
#include "db/Param.h"
#include "db/Query.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"
#include "ui/Buttons.h"
#include "ui/ImgList.h"
#include "ui/StdCtrls.h"

class TF_ImprimeDocumento : public TF_Print_Form5 {
 public:
  explicit TF_ImprimeDocumento(TComponent* AOwner);
  std::string ClassName() const override { return "TF_ImprimeDocumento"; }

  TLabel* Label1;
  TEdit* edtDocumento;
  TSpeedButton* btnDocumento;
  TLabel* lblDocumento;
  TGroupBox* gbParametros;
  TQuery* qryParametros;
  TQuery* Q_Reports;
  TDataSource* ppDS_Reports;
  TppDBPipeline* pp_Reports;
  TImageList* ImageList;

  void FormCreate(TObject* Sender) override;
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  void B_VisualizaClick(TObject* Sender) override;
  virtual void btnDocumentoClick(TObject* Sender);
  virtual void edtDocumentoChange(TObject* Sender);
  virtual void edtDocumentoEnter(TObject* Sender);
  virtual void edtDocumentoExit(TObject* Sender);
  virtual void edtDocumentoKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  virtual void gbParametrosEnter(TObject* Sender);

  // Model ID with the values of Params (by parameter name), without showing the window.
  void ImprimeDocumentoSemTela(double ID, const TParams& Params, TObject* Sender);
  void VisualizaDocumentoSemTela(double ID, const TParams& Params, TObject* Sender);

  // The filled documents of the last word-processor output, one per record.
  const std::vector<std::string>& DocumentosPreenchidos() const { return DocOpenOffice; }

 private:
  void CriarParametros(double IdModelo);
  void LimparParametros();
  void CriarConsultas(const std::string& Tipo, double IdModelo);
  void AtribuirParametros(double IdModelo);
  void RemoverConsultas(double IdModelo);
  std::string RetornarComandoPesquisa(int IdModelo, const std::string& Nome);
  void ParametroKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  void ParametroExit(TObject* Sender);
  void PesquisaParametroClick(TObject* Sender);
  void ListaValoresKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  void PesquisaListaValoresClick(TObject* Sender);
  void ListasParaClausulaIn();

  void VerificarSoftware(std::string& Software);
  void VisualizarDocumentoTexto(TObject* Sender, double IdModelo);
  void ImprimirDocumentoTexto(TObject* Sender, double IdModelo);
  void IniciarOpenOffice();
  void AbrirModeloOpenOffice(TObject* Sender, double IdModelo);
  void AbrirDocumentoOpenOffice(const std::string& Arquivo, int Indice, TObject* Sender);
  void ImprimirOpenOffice(TObject* Sender, double IdModelo);
  void PreencherDocumento(const std::string& Arquivo, const std::string& Software, TObject* Sender, double IdModelo);
  void LiberarAutomacao();
  int ContarTrabalhosImpressao();
  void CriarRelatorio();
  void VisualizarRelatorio(double IdModelo);
  void ImprimirRelatorio(double IdModelo);
  // Steps 1, 2 and the removal of the data sets around one output; `imprimir` picks the output.
  void Documento(TObject* Sender, bool imprimir);
  void AplicarParametros(const TParams& Params);
  void SemTela(double ID, const TParams& Params, TObject* Sender, bool imprimir);
  // The report of the model with its data sets and the panel's values, ready for a device.
  void PrepararRelatorio(double IdModelo);
  // A fresh folder of this user's own for one output.
  std::string PastaDaSaida();
  // Waits, at most the configured time, for the printer's queue to empty.
  void EsperarFila();

  std::string NovoDocumento;
  std::string AntigoDocumento;
  std::string DiretorioTemp;
  TppReport* CurrentReport = nullptr;
  std::string OpenOffice;                  // the LibreOffice program of the current output
  std::vector<std::string> DocOpenOffice;  // the filled documents, one per record
  bool SaidaFalhou = false;                // a document of the current output did not open or print
};

extern TF_ImprimeDocumento* F_ImprimeDocumento;

// The commitment term of the loads of the notes listed under selection key 1, as the manager's
// "Termo Compromisso" button prints it: model IdModelo (the commercial parameters'
// ID_DOCUMENTO_TERMO_COMPROMISSO; null: the warning and a silent abort), its parameter
// "SEQUENCIAL_ROMANEIO" the loads joined by CR LF, through the window not shown, with its preview
// button as sender. Nothing is printed when the notes have no load.
void ImprimeTermoCompromisso(const Variant& IdModelo);
