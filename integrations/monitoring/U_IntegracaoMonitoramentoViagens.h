#pragma once
// TF_IntegracaoMonitoramentoViagens: hands one load of one company to the trip-monitoring provider
// that the company's commercial parameters name, and follows its trip there. This build speaks the
// REST layout "X" (Ravex): authentication by an OAuth2 password grant, the master data, orders,
// the billed trip with its deliveries and invoices, and the routing return that makes loads from
// the provider's routes. Every call is logged in the integration console.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "db/DBTables.h"
#include "rtl/Variants.h"
#include "net/RESTClient.h"
#include "ui/ComCtrls.h"
#include "ui/DBCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"
#include "ui/StdCtrls.h"

class TF_IntegracaoMonitoramentoViagens : public TForm {
 public:
  explicit TF_IntegracaoMonitoramentoViagens(TComponent* AOwner);
  ~TF_IntegracaoMonitoramentoViagens() override;
  std::string ClassName() const override { return "TF_IntegracaoMonitoramentoViagens"; }

  TPanel* pnlRomaneio;
  TLabel* lblRomaneio;
  TDBText* dbRomaneio;
  TLabel* lblPlaca;
  TDBText* dbPlaca;
  TPanel* pnlOperacoes;
  TLabel* lblOperacoes;
  TButton* btn_Envia;
  TButton* btnCorrige;
  TButton* btnCancela;
  TButton* btnEnviaCarga;
  TButton* btnProcessaRetorno;
  TButton* btnCancelaRota;
  TButton* btnEnviaPedidos;
  TGroupBox* gbProgresso;
  TRichEdit* memoRetorno;

  std::unique_ptr<TRESTClient> restClient;
  std::unique_ptr<TRESTRequest> restRequest;
  std::unique_ptr<TRESTResponse> restResponse;
  std::unique_ptr<TOAuth2Authenticator> OAuth2Authenticator;

  TQuery* Q_Parametros;
  TQuery* Q_ParametrosIntegracao;
  TQuery* Q_ValidaToken;
  TQuery* Q_Romaneio;
  TDataSource* DS_Romaneio;
  // Ravex
  TQuery* Q_Pedido;
  TQuery* Q_ValidaClienteRavex;
  TQuery* Q_ItemPedido;
  TQuery* Q_Peso;
  TQuery* Q_TipoVeiculo;
  TQuery* Q_Veiculo;
  TQuery* Q_ViagemFaturada;
  TQuery* Q_Entregas;
  TQuery* Q_NotasFiscais;
  TQuery* Q_ItensNotasFiscais;
  TQuery* Q_PedidoIntegracao;

  // Set by the caller before FormShow.
  int vCodigoEmpresa = 0;
  double vSequencialRomaneio = 0;
  std::string vForm;
  // The current records of the calling load or routing screen, which this module never opens:
  // the vehicle of the load ("CODIGO"), the order, its customer type's description, the default
  // freight modality, and the route import the cancellations address.
  double vCodigoEquipamento = 0;
  double vPedidoCorrente = 0;
  std::string vDescricaoTipoCliente;
  std::string vFretePadrao;
  double vidRetornoRoteirizador = 0;

  int vIdApi = 0;
  std::string actionButton;
  int vStatusCode = 0;
  std::string vRecurso, vJsonEnvio, vJsonRetorno, vIdentificador;
  std::string accessToken;
  bool vErro = false;
  bool vViagemFaturada = false;
  bool vExisteTransportadora = false;
  double vCodigoCliente = 0, vSequencialTipoCliente = 0, vSequencialPedido = 0, vSequencialProduto = 0,
         vSequencialItemPedido = 0, vSequencialNota = 0, vSequencialItemNota = 0;
  std::string vIdRota;

  virtual void FormShow(TObject* Sender);
  virtual void btn_EnviaClick(TObject* Sender);
  virtual void btnCorrigeClick(TObject* Sender);
  virtual void btnCancelaClick(TObject* Sender);
  virtual void btnEnviaCargaClick(TObject* Sender);
  virtual void btnProcessaRetornoClick(TObject* Sender);
  virtual void btnCancelaRotaClick(TObject* Sender);
  virtual void btnEnviaPedidosClick(TObject* Sender);

  bool ValidaParametrizacao(double AIdAPI, const std::string& AIntegracao);
  bool Autenticacao(double AIdAPI, const std::string& ARecurso);
  std::string OperacaoEnvia(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoResolve(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoCancela(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoEnviaCarga(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoEnviaPedido(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoRoteirizadorRetorno(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoRoteirizadorCancelaRotas(double AIdAPI, const std::string& AIntegracao);
  std::string OperacaoRoteirizadorCancelaPedidos(double AIdAPI, const std::string& AIntegracao);
  void openQuerys(const std::string& vProcesso);
  void exibirLog(const std::string& texto, TColor cor);
  static std::string getCamposJsonString(const std::string& json, const std::string& value);
  double Sequence(const std::string& ANome_Sequence);

  // Ravex master data
  bool enviarGrupoReferencia(double AIdAPI, const std::string& ARecurso);
  bool ObterEstado(double AIdAPI, const std::string& ARecurso);
  bool ObterCidade(double AIdAPI, const std::string& ARecurso);
  bool enviarPontoReferencia(double AIdAPI, const std::string& ARecurso);
  bool alterarPontoReferencia(double AIdAPI, const std::string& ARecurso);
  bool enviarProdutos(double AIdAPI, const std::string& ARecurso);
  bool enviarTipoVeiculo(double AIdAPI, const std::string& ARecurso);
  bool localizarTransportadora(double AIdAPI, const std::string& ARecurso);
  bool enviarVeiculoRavex(double AIdAPI, const std::string& ARecurso);
  bool alterarVeiculoRavex(double AIdAPI, const std::string& ARecurso);
  // Ravex orders, billed trip, deliveries and invoices
  bool enviarPedido(double AIdAPI, const std::string& ARecurso);
  bool enviarItensPedido(double AIdAPI, const std::string& ARecurso);
  bool localizarViagemFaturadaIdentificador(double AIdAPI, const std::string& ARecurso);
  bool enviarViagemFaturada(double AIdAPI, const std::string& ARecurso);
  bool localizarEntrega(double AIdAPI, const std::string& ARecurso);
  bool enviarEntrega(double AIdAPI, const std::string& ARecurso);
  bool enviarNotasFiscais(double AIdAPI, const std::string& ARecurso);
  bool enviarItensNotasFiscais(double AIdAPI, const std::string& ARecurso);
  bool cancelarViagemFaturada(double AIdAPI, const std::string& ARecurso);
  // Ravex routing return
  bool obterRotas(double AIdAPI, const std::string& ARecurso);
  bool obterItensRota(double AIdAPI, const std::string& ARecurso, const std::string& APlaca,
                      double idRetornoRoterizador);
  int localizarVeiculoPlaca(const std::string& APlaca, double ACodigoEmpresa, double ASequencialRomaneio);
  bool cancelarRota(double AIdAPI, const std::string& ARecurso);
  bool cancelarPedido(double AIdAPI, const std::string& ARecurso);

  // The provider's date form: ISO 8601 with milliseconds and the letter Z, the date and time
  // written as the clock holds them.
  static std::string DataRavex(TDateTime data);

 private:
  // One call of the resource operation pattern.
  struct Chamada;
  enum class Pendencia { nenhuma, autenticacao, recurso };

  void Executa(const std::string& acao, std::string (TF_IntegracaoMonitoramentoViagens::*dispatcher)(double, const std::string&),
             bool recursoDaFalha);
  void GravaLogIntegracao(const std::string& ARecurso, int AOperacao, double AIdAPI, int AStatus,
                          const std::string& AChave, const std::string& AJsonEnvio, const std::string& AJsonRetorno,
                          const std::string& AIdentificador);
  // Opens the resource row and tells whether a pending check fails; the red line and the failure
  // record are written for it.
  Pendencia VerificaRecurso(double AIdAPI, const std::string& ARecurso, const std::string& ANome);
  // Sets the client up on the resource's address (`url`), sends `corpo` with `metodo`, and fills
  // `c`. A transport failure or a status of 500 or more raises; `c.status` is then 0.
  void Executa(Chamada& c);
  bool Sucesso(const Chamada& c) const;
  void Falha(const Chamada& c, const std::string& ARecurso, const std::string& AIdentificador,
             const std::string& ALinha);
  std::string Recurso() const;
  void Atualiza(const std::string& sql, const std::string& valor, const std::string& chaveNome, const Variant& chave);
  bool PedidoForaDaEmpresa(const std::string&, double, double APedido, double AEmpresa);
  bool PedidoVinculadoRomaneio(const std::string&, double, double APedido, double AEmpresa);
  bool PedidoCancelado(const std::string&, double, double APedido, double AEmpresa);
  bool Verifica(const std::string& sql, double APedido, double AEmpresa, const std::string& mensagem);
  void LimpaIdsViagem();
};

extern TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens;

// The value put into a URL path: every byte but letters, digits and - . _ ~ percent-encoded.
std::string CodificaValorUrl(const std::string& valor);
// `texto` with every ":nome" replaced by the encoded `valor` (letter case counts).
std::string SubstituiParametroUrl(std::string texto, const std::string& nome, const std::string& valor);
