#pragma once
// TF_eDocImpressaoDocumentos: the trip documents of the CT-e listed under key 16: the contract
// with the subcontracted carrier (CO), the declaration for the freight payer (DE), both document
// models filled while key 17 holds their one CT-e, the freight letter (CA) and the trip fuelling
// report (AB), which the manager prints through the two operations it hands over.
#include <functional>
#include <string>
#include <vector>

#include "C_Print_Form5.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "report/ppDBPipeline.h"
#include "ui/StdCtrls.h"

class TF_eDocImpressaoDocumentos : public TF_Print_Form5 {
 public:
  explicit TF_eDocImpressaoDocumentos(TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDocImpressaoDocumentos"; }

  TQuery* ppQ_Reports;
  TDataSource* ppDS_Reports;
  TppDBPipeline* pp_Reports;
  TCheckBox* chkCartaFrete;
  TCheckBox* chkAbastecimento;
  TCheckBox* chkContrato;
  TCheckBox* chkDeclaracao;

  // The manager's freight letter and fuelling report, printed (true) or previewed (false).
  std::function<void(bool)> imprimeCartaFrete;
  std::function<void(bool)> previewAbastecimentoViagem;

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void B_VisualizaClick(TObject* Sender) override;
  virtual void AtualizarDetalhes(TDataSet* DataSet);

  // The documents filled in the last run, by slot.
  const std::vector<std::string>& Documentos() const { return DocOpenOffice; }

 private:
  void VerificarSoftware(std::string& Software);
  void VisualizarDocumentoTexto(TObject* Sender);
  void ImprimirDocumentoTexto(TObject* Sender);
  void IniciarOpenOffice();
  void AbrirModeloOpenOffice(TObject* Sender);
  void AbrirDocumentoOpenOffice(const std::string& Arquivo, TObject* Sender);
  void ImprimirOpenOffice(TObject* Sender);
  void PreencherDocumento(const std::string& Arquivo, TObject* Sender);
  void LiberarAutomacao();
  void CriarConsultas(double IdModelo);
  void RemoverConsultas(double IdModelo);
  TCheckBox* CaixaDoTipo(const std::string& tipo);

  std::string DiretorioTemp;
  std::string Software;
  std::string OpenOffice;                  // the LibreOffice program of the run
  std::vector<std::string> DocOpenOffice;  // the documents by slot, cont - 1 the current one
  int cont = 0;
  bool SaidaFalhou = false;  // a document of the run did not open or print
};

extern TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos;
