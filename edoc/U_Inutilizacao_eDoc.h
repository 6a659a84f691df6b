#pragma once
// The number-range voiding of NF-e and NFS-e ("Inutilização"): one entry row of a cached dataset
// (series, first and last number, reason, operation), sent to the Manager eDoc of the current
// company and stored with its protocol only after the server accepted it, and the history of the
// company's voided ranges. Also the answer handling the CT-e voiding shares.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"
#include "db/DBTables.h"
#include "net/HttpClient.h"
#include "U_eDocApoio.h"
#include "db/UpdateSQL.h"
#include "ui/cxGrid.h"

namespace inutilizacao {

using edoc::Campo;  // one form field, the value URL-encoded on its own
// Accepts an answer that holds the status 102 between two delimiters and neither "EXCEPTION" nor
// a rejection ("REJEICAO" or "Rejeição" in any letter case); otherwise raises the answer with
// everything up to its second comma removed.
void ValidaResposta(const std::string& retorno, const std::string& delimitador);
// The answer trimmed, "|", ";" and the delimiter as blanks; the protocol (the text before the first
// blank) is taken out with that blank and the rest is returned.
std::string SeparaProtocolo(const std::string& retorno, const std::string& delimitador, std::string& protocolo);
// The checks before a request (the emitter's only for CT-e); each failure shows its box and aborts.
void ValidaCampos(TDataSet* q, const std::string& titulo, bool semEmitente);
// Posts the entry row and writes it with its insert statement in a transaction of its own (unless
// one is open); a failure rolls back and leaves the row in edit.
void GravaEntrada(TQuery* q);
// Points the client at the Manager of a parameters row (EDOC_HOST, EDOC_PORTA, EDOC_GRUPO,
// EDOC_USUARIO, EDOC_SENHA, EDOC_DELIMITADOR, CNPJ: the tax number of the cookie line).
void ConfiguraConexao(TDataSet* parametros, net::HttpClient& cliente, std::string& url, std::string& delimitador);
// Runs the request and its answer; a failure other than an abort shows
// "Problemas ao inutilizar faixa de numeração!" with its message.
void ExecutaRequisicao(const std::string& titulo, const std::function<void()>& passo);
// An entry box with its label above it, bound to a field of the entry row.
TDBEdit* Entrada(TComponent* Owner, TWinControl* Parent, const char* Nome, const char* Rotulo, const char* Campo,
                 int Left, int Top, int Width, TDataSource* Fonte);
// The entry dataset: cached updates written by its own insert statement, with its data source.
TQuery* CriaEntrada(TComponent* Owner, const std::string& Nome, const std::string& SQL, const std::string& Insert,
                    TUpdateSQL*& Upd, TDataSource*& Fonte);
// The record editor's Save button as the voiding's "&Inutilizar".
void RotulaBotaoInutilizar(TF_DetailGrid5* Form);
// Drops the entry row that was not voided (its insert and every pending change).
void DescartaEntrada(TQuery* q);
// A history grid over a dataset with the listed columns (field, caption, width).
struct ColunaHistorico {
  const char* campo;
  const char* titulo;
  int largura;
};
TcxGridDBTableView* GradeHistorico(TComponent* Owner, TWinControl* Parent, TDataSource* Fonte,
                                   std::initializer_list<ColunaHistorico> colunas);

}  // namespace inutilizacao

class TF_Inutilizacao_eDoc : public TF_DetailGrid5 {
 public:
  explicit TF_Inutilizacao_eDoc(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Inutilizacao_eDoc"; }

  TPanel* pnlDados;
  TDBEdit* edtSerie;
  TDBEdit* edtFaixaInicial;
  TDBEdit* edtFaixaFinal;
  TDBEdit* edtMotivo;
  TComboBox* cmbOperacao;
  TcxGrid* cxGridHistorico;
  TcxGridDBTableView* cxGridHistoricoDBTV;

  TQuery* Q_inutilizacaoEdoc;
  TUpdateSQL* UPD_inutilizacaoEdoc;
  TDataSource* DS_inutilizacaoEdoc;
  TQuery* Q_Historico;
  TDataSource* DS_Historico;
  TQuery* Q_Parametros;

  std::unique_ptr<net::HttpClient> IdHTTP1;
  std::string ServerURL;
  std::string delimitador;

  // 0 NF-e, non-zero NFS-e; set before the dialog shows.
  void setarTipoInutilizacao(double pnota_servico_eletronica) { tipoInutilizacao_ = pnota_servico_eletronica; }
  double tipoInutilizacao() const { return tipoInutilizacao_; }

  // The last accepted voiding's protocol and answer text, kept until the module unloads.
  static void setarProtocolo(const std::string& protocolo);
  static void setarRetorno(const std::string& retorno);
  static const std::string& protocolo();
  static const std::string& retorno();

  void inutiliza();
  void validaException(const std::string& retorno);
  void validaRetornoInutilizacao(const std::string& retorno);
  void abreHistorico();
  void abreEntrada();

  void FormShow(TObject* Sender) override;
  void B_GravaClick(TObject* Sender) override;
  // A range is stored only once the Manager voided it: closing drops the entry row unasked.
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  virtual void Q_inutilizacaoEdocAfterInsert(TDataSet* DataSet);
  virtual void cmbOperacaoKeyPress(TObject* Sender, char32_t& Key);
  virtual void cmbOperacaoKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);

 private:
  // Reads the company's Manager parameters, points the client at them and gives the form lines.
  std::vector<std::string> montaRequisicao(const Variant& empresa);
  double tipoInutilizacao_ = 0;
};

extern TF_Inutilizacao_eDoc* F_Inutilizacao_eDoc;
