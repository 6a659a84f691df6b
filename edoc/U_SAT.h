#pragma once
// The CF-e SAT client: a point-of-sale coupon of NORVA_PDV.CUPOM issued as a CF-e through the
// Manager eDoc instance beside the shop's SAT device (its own address, delimiter and cookie line).
// One TSAT per operation; each client owns its query form and HTTP client.
#include <memory>
#include <string>

#include "db/DBTables.h"
#include "db/FDQuery.h"
#include "net/HttpClient.h"
#include "rtl/Exception.h"
#include "U_eDocTipos.h"
#include "U_eDoc_NFCe.h"

class TStringList;
class TRichEdit;

// The SAT instance does not know the coupon.
NORVA_RTL_EXCEPTION(TRegistroNaoEncontrado, Exception);

// Accented letters lose their accent; º and ª become ".".
std::string ReplaceCaracteres(const std::string& value);

// The query holder of the client (caption "SAT"): the FireDAC datasets run on the point-of-sale
// connection, Q_PDV_CUPOM_DBE on the module's database.
class TF_SAT : public TComponent {
 public:
  explicit TF_SAT(TComponent* AOwner);
  std::string ClassName() const override { return "TF_SAT"; }
  std::string Caption() const { return "SAT"; }

  TFDQuery* Q_PDV_CUPOM = nullptr;
  TQuery* Q_PDV_CUPOM_DBE = nullptr;
  TFDQuery* Q_PARAMETRO_PDV = nullptr;
  TFDQuery* Q_TagsSAT = nullptr;
  TFDQuery* Q_TagsSatItem = nullptr;
  TFDQuery* Q_TagsRecebCupom = nullptr;
  TFDQuery* Q_TagsSAT_Soma_Totais = nullptr;
  std::unique_ptr<net::HttpClient> IdHTTP1;

  // The current row's columns up to "FIM", null ones skipped, as "NAME=value" lines.
  void GerarTags(TStringList* arquivo, TDataSet* Q_Tags);
  static std::string ReplaceCaracteres(const std::string& value) { return ::ReplaceCaracteres(value); }
  // The FireDAC query bound to the point-of-sale connection, closed.
  TFDQuery* naConexaoPDV(TFDQuery* q);
  void FecharConsultas();
};

class TSAT {
 public:
  // Reads the coupon's SAT settings (tcDBE on the point-of-sale connection, tcBDE on the module's database)
  // and checks them.
  TSAT(double id_cupom, TTipoConexao tipoConexao);
  // Reads only the terminal's address, printer, series and print form.
  explicit TSAT(double sequencialPDV);
  ~TSAT();
  TSAT(const TSAT&) = delete;
  TSAT& operator=(const TSAT&) = delete;

  void GerarTX2Sat(int vExisteCST900, TNFCe& rCFe, TDataSet* q_Parametros, TRichEdit* mmFita);
  TRetornoManager enviarCFESat(int vExisteCST900, TNFCe& rCFe, TDataSet* q_Parametros, TRichEdit* mmFita);
  TRetornoManager ConsultarCFeSAT();
  TRetornoManager CancelarCFESAT(const std::string& Chave_Acesso, const std::string& justificativa);
  std::string ImprimirCFE(const std::string& chaveAcesso);

  void interpretarRetornoEnvioSAT(const std::string& retorno);
  void interpretarRetornoCancelamentoSAT(const std::string& retorno);
  void interpretarRetornoConsultaSAT(const std::string& retorno);
  void validarExcecaoSAT(const std::string& retorno);

  std::string descricao() const { return FDescricao; }
  std::string chave() const { return FChave; }
  std::string numeroCupom() const { return FNumeroCupom; }
  std::string protocolo() const { return FProtocolo; }
  std::string delimitador() const { return FDelimitador; }
  void setDelimitador(const std::string& d) { FDelimitador = d; }
  std::string Stat() const { return FStat; }
  std::string NomeImpressora() const { return FNomeImpressora; }
  std::string Serie() const { return FSerie; }
  std::string dataEmissao() const { return FDataEmissao; }
  std::string horaEmissao() const { return FHoraEmissao; }
  std::string numeroCupomConsulta() const { return FNumeroCupomConsulta; }
  // The print failure of the last send that the device authorised, empty when it printed.
  std::string erroImpressao() const { return FErroImpressao; }

  TF_SAT& Form() { return *F_SAT; }

 private:
  bool atualizarCupom(const std::string& situacao);
  bool gravarTX2Cupom(const std::string& tx2);
  void criarForm();
  void lerEndereco(TDataSet* q);
  std::string url(const std::string& caminho) const;

  std::unique_ptr<TF_SAT> F_SAT;
  std::string FPortaSat, FIpSat, FSerie;
  double FSequencialPDV = 0;
  std::string FIdCupom, FDelimitador, FDescricao, FChave, FNumeroCupom, FProtocolo, FStat, FNumeroCupomConsulta;
  std::string FNomeImpressora, FFormaImpressao, FDataEmissao, FHoraEmissao;
  std::string FErroImpressao;
};
