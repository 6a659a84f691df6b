#pragma once
// The number-range voiding of CT-e ("Inutilização CTe"): one entry row per range of a chosen
// company and issuing carrier, sent to that company's Manager eDoc with the carrier's tax number
// and stored with its protocol only after the server accepted it; the carrier's voiding history.
#include <memory>
#include <string>
#include <vector>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"
#include "db/DBTables.h"
#include "net/HttpClient.h"
#include "framework/NumEdit.h"
#include "db/UpdateSQL.h"
#include "ui/cxGrid.h"

class TF_Inutilizacao_CTe : public TF_DetailGrid5 {
 public:
  explicit TF_Inutilizacao_CTe(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Inutilizacao_CTe"; }

  TPanel* pnlDados;
  TDBLookupComboBox* DBLookupComboBox1;
  TNumEdit* edtEmitente;
  TSpeedButton* sbEmitente;
  TLabel* lblNomeEmitente;
  TDBEdit* edtSerie;
  TDBEdit* edtFaixaInicial;
  TDBEdit* edtFaixaFinal;
  TDBEdit* edtMotivo;
  TcxGrid* cxGridHistorico;
  TcxGridDBTableView* cxGridHistoricoDBTV;

  TQuery* Q_inutilizacaoCTe;
  TUpdateSQL* UPD_inutilizacaoCTe;
  TDataSource* DS_inutilizacaoCTe;
  TQuery* Q_Historico;
  TDataSource* DS_Historico;
  TQuery* Q_Empresas;
  TDataSource* DS_Empresas;
  TQuery* Q_Parametros;

  std::unique_ptr<net::HttpClient> IdHTTP1;
  std::string ServerURL;
  std::string delimitador;

  // The last accepted voiding's protocol and answer text, and the default emitter of the chosen
  // company, kept until the module unloads.
  static void setarProtocolo(const std::string& protocolo);
  static void setarRetorno(const std::string& retorno);
  static const std::string& protocolo();
  static const std::string& retorno();
  static double emitenteDefault();

  void gerenciaChamadaInutilizacao(double codigoEmpresa, double id_entidade);
  void inutiliza();
  void validaException(const std::string& retorno);
  void validaRetornoInutilizacao(const std::string& retorno);
  void setarEmitenteDefault();
  void atualizaGrid();
  double empresaEscolhida() const;

  void FormShow(TObject* Sender) override;
  void B_GravaClick(TObject* Sender) override;
  // A range is stored only once the Manager voided it: closing drops the entry row unasked.
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  virtual void Q_inutilizacaoCTeAfterInsert(TDataSet* DataSet);
  virtual void Q_inutilizacaoCTeBeforePost(TDataSet* DataSet);
  virtual void DBLookupComboBox1CloseUp(TObject* Sender);
  virtual void edtEmitenteExit(TObject* Sender);
  virtual void edtEmitenteKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  virtual void sbEmitenteClick(TObject* Sender);

 private:
  void abreEntrada();
  // Reads the chosen company's parameters with the emitter's tax number; false when none exist.
  bool leParametros();
  std::vector<std::string> montaRequisicao();
};

extern TF_Inutilizacao_CTe* F_Inutilizacao_CTe;
