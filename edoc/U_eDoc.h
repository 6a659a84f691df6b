#pragma once
// The electronic-document manager "Gerenciador e-Doc": one tab per document family with its
// selection grid, the operations panel, the progress log, the Manager eDoc's environment, mode and
// service situation, the communication-failure panel, the contingency strip, the certificate
// warning and the user's printing preference. The manager never speaks to the tax authority: it
// drives the Manager eDoc over HTTP (IdHTTP1, ServerURL, the cookie line, delimitador).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/C_Form5.h"
#include "ui/DBCtrls.h"
#include "db/DBTables.h"
#include "U_eDocTipos.h"
#include "U_eDoc_Nucleo.h"
#include "db/UpdateSQL.h"
#include "rtl/Variants.h"
#include "ui/cxGrid.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"

class TStringList;
class TeDoc_CTe;
class TeDoc_MDFe;
class TeDoc_NFe;
class TeDoc_NFSe;
class TppDBPipeline;
class TppReport;

class TF_eDoc : public TF_Single_Form5 {
 public:
  explicit TF_eDoc(TComponent* AOwner);
  ~TF_eDoc() override;
  std::string ClassName() const override { return "TF_eDoc"; }

  // ---- layout -------------------------------------------------------------------------------
  TPanel* pnlAlerta;
  TSpeedButton* btnContingencia;
  TShape* shpAlerta;
  TLabel* lblTextoDocumentosPendentes;
  TPanel* pnlVerificaCertificado;
  TLabel* lblInfoCertificado;
  TLabel* lblDataCertificado;
  TLabel* lblInfoDataCertificado;
  TPanel* Panel2;
  TPageControl* PageControl1;
  TTabSheet* TabSheetNFe;
  TTabSheet* TabSheetCTe;
  TTabSheet* TabSheetNFSe;
  TTabSheet* TabSheetRomaneio;
  TTabSheet* TabSheetOrdemCompra;
  TTabSheet* TabSheetViagem;
  TTabSheet* TabSheetMDFe;
  TPanel* Panel4;
  TSpeedButton* b_SelecionarTodos;
  TSpeedButton* b_DesmarcarTodos;
  TSpeedButton* b_InverterSelecao;
  TSpeedButton* btnExportaRomaneioExcel;

  // NF-e tab: the single note's labels.
  TDBText* DBText1;  // ID
  TDBText* DBText2;  // Tipo
  TDBText* DBText3;  // Documento
  TDBText* DBText4;  // Chave de Acesso
  TDBText* DBText5;  // Entidade
  TDBText* DBText6;  // Razão Social
  TDBText* DBText7;  // Data Emissão
  TDBText* DBText8;  // Valor
  TDBText* DBText9;  // Situação
  TDBText* DBText10;  // Modo
  TDBText* DBText11;  // Protocolo
  TDBText* DBText12;  // Feito por
  TGroupBox* GroupCancelamento;
  TDBText* DBText13;  // Protocolo do cancelamento
  TDBText* DBText14;  // Feito por
  TPopupMenu* ppChaveAcesso;
  TMenuItem* CopiarChaveAcesso1;

  TcxGrid* cxGridCTeAvulso;
  TcxGridDBTableView* cxGridDBTCTeAvulso;
  TSpeedButton* btnAverbarSeguroManual;
  TcxGrid* cxGridNFSe;
  TcxGridDBTableView* cxGridNFSeDBTb;
  TcxGrid* cxGrid2;
  TcxGridDBTableView* DBTVRomaneio;
  TSpeedButton* btnObservacoesRomaneio;
  TSpeedButton* btnDesfazer;
  TcxGrid* cxGridOrdemCompra;
  TcxGridDBTableView* DBTVOrdemCompra;
  TSpeedButton* btnObservacoesCompraGado;
  TcxGrid* cxGridViagem;
  TcxGridDBTableView* cxGridDBTViagem;
  TSpeedButton* btnDesfazerFaturamentoCTe;
  TSpeedButton* btnObservacoesViagem;
  TSpeedButton* btnAverbarSeguro;
  TcxGrid* cxGridMDFe;
  TcxGridDBTableView* cxGridDBTVMDFe;
  TSpeedButton* btnObservacaoMDFe;
  TSpeedButton* btnInserirCondutor;

  // Operations panel.
  TPanel* Panel1;
  TLabel* lblOperacoes;
  TLabel* LblDanfeDacte;
  TLabel* lblExtras;
  TSpeedButton* btnEnvia;
  TSpeedButton* btnResolve;
  TSpeedButton* btnCancela;
  TSpeedButton* btnImprime;
  TSpeedButton* btnPreview;
  TSpeedButton* btnReenvia;
  TSpeedButton* btnExporta;
  TSpeedButton* btnInutiliza;
  TSpeedButton* btnDocumentos;
  TSpeedButton* BtnCertificados;
  TSpeedButton* btnComprovante;
  TSpeedButton* btnEncerra;
  TSpeedButton* BtnMonitoramento;
  TSpeedButton* btnTermoCompromisso;
  TPanel* pnlGerenciador;
  TGroupBox* GroupBoxProgresso;
  TRichEdit* RichProgresso;
  TGroupBox* GroupBoxEdoc;
  TLabel* lblAmbienteTitulo;
  TLabel* lblModoTitulo;
  TLabel* lblSefazTitulo;
  TLabel* lblScanTitulo;
  TLabel* lblAmbiente;
  TLabel* lblSituacao;
  TLabel* lblSefaz;
  TLabel* lblScan;
  TComboBox* comboModo;
  TSpeedButton* btnAtualizaStatus;
  TGroupBox* GroupBoxMotivoContingencia;
  TComboBox* ComboBoxMotivoContingencia;
  TCheckBox* CheckUtilizaImpressaoEdoc;
  TComboBox* ComboBoxImpressoras;
  TPanel* pnlStatusComunicacaoManager;
  TMemo* MemoMensagemFalhaComunicacao;

  // Print-only layout.
  TPanel* Pnl_Impressao;
  TLabel* lblOperacoesPy;
  TLabel* lblCancelamentoPy;
  TLabel* lblExtrasPy;
  TSpeedButton* btnImprimeNota;
  TSpeedButton* BtnCancelaIntegral;
  TSpeedButton* BtnCancelaFormulario;
  TSpeedButton* btnComprovantePy;
  TSpeedButton* btnDocumentosPy;

  TTimer* TimerAtualizaStatus;
  TTimer* TimerStandBy;

  // ---- datasets -----------------------------------------------------------------------------
  // The tabs' datasets; their statements belong to the family entries.
  TQuery* Q_UsuarioPreferencias;
  TUpdateSQL* UPD_UsuarioPreferencias;

  // The Manager eDoc connection, the answers' reading, the TX2 writer and the log every family shares.
  TNucleoEDoc* Nucleo = nullptr;
  // The document families, each with its datasets and operations.
  TeDoc_MDFe* MDFe = nullptr;
  TeDoc_CTe* CTe = nullptr;
  TeDoc_NFe* NFe = nullptr;
  TeDoc_NFSe* NFSe = nullptr;

  // ---- fields several operations share ---------------------------------------------------------
  bool FSemControle = false;
  TTipoConexao FtipoConexao = tcBDE;
  TOrigemEnvio_Log fOrigemEnvioNota = oeGerenciadoreDOC;
  int v_id_viagem_romaneio = 0;
  int v_sequencial_romaneio_viagem = 0;
  int v_sequencial_romaneio_selecionado = 0;
  int v_sequencial_viagem_selecionada = 0;
  int FcontrolaExibicaoMSGExpedicao = 0;
  bool vExisteAutoTexto = false;
  bool vPermiteContigenciaFSDA = true;
  bool exceptionStandBy = false;
  int vParametroDataFaturamento = 0;
  int vCodigoEmpresa = 0;
  std::string vDataFaturamento;

  // ---- the screen ---------------------------------------------------------------------------
  void exibirRetorno(const TRetornoManager& retorno, const std::string& prefixo);
  void habilitarBotoes(bool Habilitar, bool SemComunicacao);
  void verificarManagerAtivo();
  void exibirFalhaComunicacao(bool Exibir, const std::string& Mensagem);
  bool verificarCertificadoVencido(const std::string& Retorno);
  // Warns with the refusal of an operation (Envio, Cancelamento, Resolver, Averbação) and aborts
  // when the Manager eDoc did not answer at show.
  void verificarSemControle(const std::string& Operacao);
  void carregarPreferenciasImpressao();
  void gravarPreferenciasImpressao();
  void preencherImpressoras();
  void VerificaVencimentoCertificado(const std::string& tipo);
  std::string GetNomeDiretorioTemp();


  // ---- the Manager eDoc connection ----------------------------------------------------------
  TQuery* datasetAbaAtiva(TQuery* padrao);
  void verificarStatusServico();
  std::string validarStatus(const std::string& retorno);
  std::string retornaModoCTe();
  // The service status of the active family.
  void atualizarStatusFacade();
  bool ladoCTeAtivo();

  // ---- emission modes and contingency -------------------------------------------------------
  void formaEmissaoAtual(TFormaEmissao& Forma);
  void formaEmissaoCTe(TFormaEmissao& Forma);
  void formaEmissaoMDFe(TFormaEmissao& Forma);
  std::string lerMotivoContingencia();
  void preencherMotivosContingencia(const std::string& Motivos);
  void preencherModosNFe();
  void preencherModosCTe();
  void preencherModosMDFe();
  void solicitarModoEmissao();
  void solicitarModoNFe(const std::string& Modo);
  void solicitarModoCTe(const std::string& Modo);
  void solicitarModoMDFe(const std::string& Modo);
  void validarModo(const std::string& retorno);
  void TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao);
  void HabilitarControleContingenciaEPEC(bool Habilitar);
  bool permiteContingenciaFSDA(double CodigoEmpresa);
  void desabilitarItemModo(TComboBox* Combo, int Indice, bool Desabilitar);

  // ---- MDF-e entry, selection and status ---------------------------------------------------
  // Shows only the MDF-e tab with the released manifests listed under key 16 and opens the screen
  // modally; a warning instead when none is listed.
  void gerenciarMDFe();
  bool abaMDFeVisivel();
  void consultarStatusServicoMDFe();
  void exibirStatusServicoMDFe(const std::string& retorno);

  // ---- MDF-e sending ---------------------------------------------------------------------------
  // The send of the active tab's family (the other families come with their own sends).
  void enviarFacade();
  // The check above for each invoice of the load grid in normal emission, when the billing-date
  // control is on (first step of Envia, Resolve and Cancela).
  void validarDataFaturamentoRomaneio();
  TQuery* Q_Observacoes = nullptr;
  TUpdateSQL* UPD_Observacoes = nullptr;
  TDataSource* DS_Observacoes = nullptr;
  // What the cancellation dialog handed over (dadosCancelamento), and the last cancellation answer.
  std::string cancJustificativa;
  std::string cancMotivo;
  int cancReimprime = 0;
  bool cancelamento_nota = false;
  int cancRecepcaoProduto = 0;
  int cancPedidoDestino = 0;
  std::string reimprimeSelecao = "0";
  void dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                         int id_recepcao_produto, int sequencial_pedido_destino, bool confirmado);
  void resolverFacade();
  void encerrarFacade();
  // "ImprimirUnidadeTributada" for the NF-e listed under key 1, told to the Manager of the
  // previous request.
  void configurarImpressaoUnidadeTributada();
  virtual void btnEncerraClick(TObject* Sender);
  virtual void btnInserirCondutorClick(TObject* Sender);
  virtual void btnObservacaoMDFeClick(TObject* Sender);
  // Runs an MDF-e action of the panel: an error goes into the log in red (after re-ticking the
  // selection when `remarca`), and the action buttons are enabled again in every case.
  void acaoComBotoes(bool remarca, const std::function<void()>& acao);

  // ---- NF-e entries: the invoice, purchase-order and load tabs --------------------------------
  // Open the manager on one invoice, on the invoices of a cattle purchase order, or on the exit
  // invoices of the loads listed under key 14 (key 14 is cleared on return).
  TNFe gerenciarNFe(int id_nota_fiscal);
  void gerenciarOrdemCompra(int id_ordem_compra);
  void gerenciarRomaneio();
  // The CT-e of a load's exit notes on the Viagem tab, shown when it has rows.
  void verificarCTeRomaneio(int sequencial_romaneio);
  // The "emaildestinatario=" line of a CT-e's TX2 lines (`CTe`): the billing e-mails of its taker.
  void incluirEmailDestinatarioCTe(int id_cte, std::vector<std::string>& CTe);
  void observacoes();
  virtual void btnObservacoesRomaneioClick(TObject* Sender);
  virtual void btnObservacoesCompraGadoClick(TObject* Sender);
  // ---- CT-e and trips: the entries and the CT-e status ------------------------------------------
  // Shows only the CT-e tab (key 15) or the trip tab (key 14) and opens the screen modally; a
  // warning instead when nothing is listed.
  void gerenciarCTe();
  void gerenciarViagem();
  bool abaCTeVisivel();
  void atualizarStatusCTe();
  void interpretarStatusCTe(const std::string& retorno);
  // One request per e-mail address of the entity; envia posts to one address, confirmacao makes the
  // green line of an accepted answer.
  void enviarParaEmailsEntidade(double id_entidade, const std::string& semEmail,
                                const std::function<std::string(const std::string&)>& envia,
                                const std::function<std::string(const std::string&)>& confirmacao);
  // ---- cancellation: the manifests a document is in, the dialog --------------------------------
  TQuery* Q_MDFeDocumentos = nullptr;
  void CriaConsultasCancelamento();
  bool documentoEmMDFeAtivo(double id_cte, double id_nota_fiscal);
  // Shows the cancellation dialog; true when it was confirmed.
  bool abrirDialogoCancelamento();
  // ---- the action buttons of every family: Inutiliza, Exporta XML, Reenvia Email, Imprime, Cancela, Preview ----
  void inutilizarFacade();
  void exportarXmlFacade();
  void reenviarEmailFacade();
  void imprimeFacade();
  void cancelarFacade();
  // The NF-e (or CT-e) branch of the cancellation: check, question, dialog, flow.
  void cancelarFacadeDocumentos(bool cte);
  // The NF-e branch of the XML export: check, question, folder, loop.
  void exportarXmlNFeFacade();
  void previewFacade();
  // The Manager printer of a print request: the list's text when "Utilizar Gerenciador eDoc" is
  // ticked and an item other than the first is chosen, else empty (the Manager's default).
  std::string impressoraManager();
  // Fetches a document the Manager handed out by its address into `arquivo`; an address off the
  // Manager's own host and port is refused, naming `documento` ("do MDFe 12").
  void baixarDocumentoManager(const std::string& endereco, const std::string& arquivo, const std::string& documento);
  // The PDF the Manager hands out for the request `pedido` (its answer is the PDF's address)
  // fetched into `arquivo` and added to `arquivos`; a document the Manager cannot hand out is left
  // out and the failure's text returned (empty when fetched).
  std::string baixarPDFManager(const std::string& pedido, const std::string& arquivo, const std::string& documento,
                               TStringList& arquivos);
  // The closing message of a print run: the refused numbers (", "), and whether any was printed.
  void avisarImpressao(const std::string& recusados, int impressos);
  void imprimirMDFe();
  // The NFS-e tab's preview (the NF-e family's).
  void previewNFSe();
  // The billing e-mails of an entity (NF-e and CT-e e-mail).
  TQuery* Q_email = nullptr;
  // The conference reports of documents the Manager cannot print yet: NFS-e listed under key 5
  // (with the NF-e family's DANFE details), CT-e under key 5 (issued) or 25 (manual), over the CT-e
  // family's Q_DacteConferencia.
  TQuery* Q_DanfeConferenciaNFSe = nullptr;
  TppDBPipeline* ppDanfeConferenciaNFSe = nullptr;
  TppReport* RelatorioNFSe = nullptr;
  void CriaConsultasImpressao();
  // The NFS-e conference report's bands: the current NFS-e's duplicates and its items reopened.
  void ppGroupHeaderBand9BeforePrint(TObject* Sender);
  void ppDetailBand19BeforePrint(TObject* Sender);
  // A conference report on screen in a preview window of its own, the buttons disabled meanwhile.
  void mostrarRelatorioConferencia(TppReport* relatorio);
  virtual void btnImprimeClick(TObject* Sender);
  virtual void btnInutilizaClick(TObject* Sender);
  virtual void btnExportaClick(TObject* Sender);
  virtual void btnReenviaClick(TObject* Sender);
  virtual void btnPreviewClick(TObject* Sender);
  // Shows only the NFS-e tab with the invoices listed under key `chave` and opens the screen
  // modally; a warning instead when none is listed.
  void gerenciarNFSe(int chave);
  bool abaNFSeVisivel();
  void atualizarStatusNFSe();
  // The sales order of the invoice's outgoing note has a return occurrence.
  bool VerificaBO(double AID_NFe);
  // A receivable title of the CT-e has an amount received.
  bool verificarTituloRecebidoCTe(double id_cte);


  // ---- handlers -----------------------------------------------------------------------------
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  virtual void PageControl1Change(TObject* Sender);
  virtual void b_SelecionarTodosClick(TObject* Sender);
  virtual void b_DesmarcarTodosClick(TObject* Sender);
  virtual void b_InverterSelecaoClick(TObject* Sender);
  virtual void btnExportaRomaneioExcelClick(TObject* Sender);
  virtual void btnAtualizaStatusClick(TObject* Sender);
  virtual void BtnCertificadosClick(TObject* Sender);
  virtual void btnEnviaClick(TObject* Sender);
  virtual void btnResolveClick(TObject* Sender);
  virtual void btnCancelaClick(TObject* Sender);
  virtual void btnAverbarSeguroClick(TObject* Sender);
  virtual void TimerAtualizaStatusTimer(TObject* Sender);
  virtual void TimerStandByTimer(TObject* Sender);
  virtual void CheckUtilizaImpressaoEdocClick(TObject* Sender);
  virtual void ComboBoxImpressorasCloseUp(TObject* Sender);
  virtual void Q_UsuarioPreferenciasAfterPost(TDataSet* DataSet);
  virtual void comboModoChange(TObject* Sender);
  virtual void comboModoDropDown(TObject* Sender);
  virtual void comboModoCloseUp(TObject* Sender);
  virtual void comboModoDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  virtual void btnContingenciaClick(TObject* Sender);
  virtual void DBText4Click(TObject* Sender);
  virtual void CopiarChaveAcesso1Click(TObject* Sender);
  // The load grid's formats and the load of its first row; a row of another load brings that
  // load's CT-e (Viagem tab) and MDF-e.
  virtual void Q_RomaneioAfterOpen(TDataSet* DataSet);
  virtual void Q_RomaneioAfterScroll(TDataSet* DataSet);

 private:
  void CriaConsultas();
  // The operations panel and the Manager eDoc connection, or the printing panel when the company
  // prints its invoices on paper.
  void configurarPaineisNFe(int altura);
  void CriaAlertas();
  void CriaAbas();
  void CriaPainelOperacoes();
  void CriaPainelImpressao();
  void LigaEventos();
  void ajustarAbaAtiva();
  // Asks the Manager for a mode; on success shows the reason group and the notice of a
  // contingency or a normal mode, on failure puts the selector back (and refreshes the status).
  void aplicarModo(const std::string& Endereco, bool Contingencia, const std::string& AvisoContingencia,
                   const std::string& AvisoNormal, bool RefrescaStatus);
  // Ticks (1), unticks (0) or flips (-1) every row of the active tab's grid.
  void marcarSelecao(int Marca);
  int indiceModoAnterior_ = 0;
  double entidadeUsuario_ = 0;
};

extern TF_eDoc* F_eDoc;
// Module-wide: the Manager eDoc's CT-e side answered in contingency at the last reachability check.
extern bool CTeEmContingencia;
