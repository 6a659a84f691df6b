#pragma once
// TF_IntegracaoMonitoramentoViagens: hands one load of one company to the trip-monitoring provider
// that the company's commercial parameters name, and follows its trip there. Three REST layouts:
// "P" (Pathfind: a bearer token from a JSON login, the route's loading, its release, its
// consultation and revert), "T" (Trafegus: HTTP Basic with the application header, the vehicle,
// driver, helper and carrier looked up or created, the trip inserted and its status moved) and "X"
// (Ravex: an OAuth2 password grant, the master data, orders, the billed trip with its deliveries
// and invoices, and the routing return that makes loads from the provider's routes). Every call is
// logged in the integration console.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
  TLabel* lblTransportador;
  TDBText* dbCodTransportador;
  TDBText* dbTransportador;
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
  TButton* Button1;
  TGroupBox* gbProgresso;
  TRichEdit* memoRetorno;

  std::unique_ptr<TRESTClient> restClient;
  std::unique_ptr<TRESTRequest> restRequest;
  std::unique_ptr<TRESTResponse> restResponse;
  std::unique_ptr<THTTPBasicAuthenticator> HTTPBasicAuthenticator;
  std::unique_ptr<TOAuth2Authenticator> OAuth2Authenticator;

  TQuery* Q_Parametros;
  TQuery* Q_ParametrosIntegracao;
  TQuery* Q_ValidaToken;
  TQuery* Q_Romaneio;
  TDataSource* DS_Romaneio;
  TQuery* Q_ValidaStatusRomaneio;
  TQuery* Q_ValidaRotaIdRomaneio;
  TQuery* Q_ValidaRotaMonitoramentoPOI;
  // Trafegus
  TQuery* Q_BuscaAjudanteRomaneio;
  TQuery* Q_InserirViagemTrafegus;
  TDataSource* DS_InserirViagemTrafegus;
  TQuery* Q_VeiculoTrafegus;
  TQuery* Q_MotoristaTrafegus;
  TQuery* Q_OrigemEmpresaTrafegus;
  TQuery* Q_LocalEntregaTrafegus;
  TQuery* Q_ClienteUltimaEntregaTrafegus;
  TQuery* Q_ConhecimentosTrafegus;
  TQuery* Q_ConhecimentoUltimaEntregaTrafegus;
  TQuery* Q_NFeConhecimentosTrafegus;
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
  // Set by the manager that creates the screen: takes a progress line while the manager is shown
  // (true), so that the line goes to the manager's log instead of memoRetorno.
  std::function<bool(const std::string&, TColor)> LogGerenciador;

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

  // Pathfind
  bool ConfirmarCarregamento(double AIdAPI, const std::string& ARecurso);
  bool LiberarViagem(double AIdAPI, const std::string& ARecurso);
  bool ConsultarLiberacaoViagem(double AIdAPI, const std::string& ARecurso);
  bool ReverterLiberacaoViagem(double AIdAPI, const std::string& ARecurso);
  // Trafegus master data
  bool BuscarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso);
  bool BuscarMotorista(double AIdAPI, const std::string& ARecurso);
  bool BuscarAjudante(double AIdAPI, const std::string& ARecurso);
  bool BuscarTransportador(double AIdAPI, const std::string& ARecurso);
  bool EnviarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso);
  bool EnviarMotorista(double AIdAPI, const std::string& ARecurso);
  bool EnviarAjudante(double AIdAPI, const std::string& ARecurso);
  bool EnviarTransportador(double AIdAPI, const std::string& ARecurso);
  bool AtualizarVeiculo(double AIdAPI, const std::string& ARecurso);
  bool AtualizarMotorista(double AIdAPI, const std::string& ARecurso);
  bool AtualizarAjudante(double AIdAPI, const std::string& ARecurso);
  // Trafegus trips
  bool InserirViagem(double AIdAPI, const std::string& ARecurso);
  bool AtualizarViagem(double AIdAPI, const std::string& ARecurso);
  bool CancelarViagem(double AIdAPI, const std::string& ARecurso);
  // The trip document InserirViagem posts: the load's datasets opened and written, indented.
  std::string DocumentoViagemTrafegus();
  // The load's monitoring state as a number (null and letters count as 0).
  int StatusMonitoramento();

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
  // The Trafegus date form: yyyy-mm-ddThh:nn:ss.zzz and the local offset from UTC ("Z" when none).
  static std::string DataTrafegus(TDateTime data);

 private:
  void Dispoe();
  // One call of the resource operation pattern.
  struct Chamada;
  struct Busca;
  struct Inclusao;
  struct Alteracao;
  struct Pathfind;
  struct StatusViagem;
  enum class Pendencia { nenhuma, autenticacao, recurso };
  // The call log of one resource (its row looked up once): rows written by one prepared insert,
  // the resource's pointer moved when asked.
  class LogRecurso {
   public:
    LogRecurso(const std::string& ARecurso, double AIdAPI);
    ~LogRecurso();
    bool Existe() const { return existe_; }
    void Grava(int AOperacao, int AStatus, const std::string& AChave, const std::string& AJsonEnvio,
               const std::string& AJsonRetorno, const std::string& AIdentificador);
    // The pointer to the moment of the last row written (none written: it stays).
    void MovePonteiro();

   private:
    bool existe_ = false;
    bool escrito_ = false;
    double id_ = 0;
    TDateTime ultimo_ = 0;
    std::unique_ptr<TQuery> insere_;
    bool ligado_ = false;
    std::string envio_, retorno_;  // the texts bound to the insert
  };
  // What a routing return prepares once per run: its statements, the user, the vehicles found
  // by plate and the order rows' log, whose pointer moves once at the end.
  struct Importacao;
  std::unique_ptr<Importacao> importacao_;
  Importacao& PreparaImportacao(double AIdAPI);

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
  // getCamposJsonString of the call's answer, the answer parsed once for all its look-ups.
  std::string CampoResposta(const Chamada& c, const std::string& chave) const;
  // One Ravex operation: progress line, pending checks, the request `pedido` builds, the success
  // test, the refusal, `grava` (the writes of a success, answering the log row's key), the green
  // line and the log row, or the failure record and red line of its style.
  struct Ravex;
  bool ChamaRavex(const Ravex& r, double AIdAPI, const std::string& ARecurso, const std::function<Chamada()>& pedido,
                  const std::function<std::string(const Chamada&)>& grava);
  // A cancellation of the route import `vidRetornoRoteirizador` (its route or its orders): `depois`
  // runs on success, before the log row.
  bool CancelaRoteirizacao(Ravex r, double AIdAPI, const std::string& ARecurso, const std::function<void()>& depois);
  // The answer's `membro` written by `sql` into the row of :chave; the id written.
  std::string GravaIdRavex(const Chamada& c, const char* membro, const std::string& sql, const Variant& chave);
  // The log row of a call: its body (or `envio`), its answer and status.
  void Registra(const Chamada& c, const std::string& ARecurso, double AIdAPI, const std::string& AChave,
                const std::string& AIdentificador, int AOperacao = 0);
  void Registra(const Chamada& c, const std::string& ARecurso, double AIdAPI, const std::string& AChave,
                const std::string& AIdentificador, int AOperacao, int AStatus, const std::string& AEnvio);
  // A Trafegus call on the resource's address: the application header rides along.
  Chamada ChamadaTrafegus(std::string url, TRESTRequestMethod metodo, std::string corpo) const;
  bool OperacaoPathfind(const Pathfind& p, double AIdAPI, const std::string& ARecurso);
  bool Buscar(const Busca& b, double AIdAPI, const std::string& ARecurso);
  bool Incluir(const Inclusao& i, double AIdAPI, const std::string& ARecurso);
  bool Alterar(const Alteracao& a, double AIdAPI, const std::string& ARecurso);
  bool MudaStatusViagem(const StatusViagem& s, double AIdAPI, const std::string& ARecurso);
  void GravaStatusMonitoramento(int status);
  void AbreConsulta(TQuery* q, const std::vector<std::pair<std::string, Variant>>& extras = {});
  // The customers of the load whose invoices have authorised CT-e.
  std::set<double> ClientesComConhecimento();
  void Falha(const Chamada& c, const std::string& ARecurso, const std::string& AIdentificador,
             const std::string& ALinha);
  std::string Recurso() const;
  void Atualiza(const std::string& sql, const std::string& valor, const std::string& chaveNome, const Variant& chave);
  bool PedidoForaDaEmpresa(const std::string&, double, double APedido, double AEmpresa);
  bool PedidoVinculadoRomaneio(const std::string&, double, double APedido, double AEmpresa);
  bool PedidoCancelado(const std::string&, double, double APedido, double AEmpresa);
  bool Verifica(const std::string& sql, double APedido, double AEmpresa, const std::string& mensagem);
  // The three checks of each order of a route, the orders read by one query: for each, in turn,
  // the first check that fails writes its line; true where one failed.
  std::vector<bool> PedidosRecusados(const std::vector<double>& APedidos, double AEmpresa);
  void LimpaIdsViagem();
  void HabilitaBotoes(bool habilita);
};

extern TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens;

// The value put into a URL path: every byte but letters, digits and - . _ ~ percent-encoded.
std::string CodificaValorUrl(const std::string& valor);
// `texto` with every ":nome" replaced by the encoded `valor` (letter case counts).
std::string SubstituiParametroUrl(std::string texto, const std::string& nome, const std::string& valor);
