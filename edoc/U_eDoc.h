#pragma once
#ifdef NORVA_EDOC_FAMILIA
#error "A document family reaches the screen through its view (U_eDoc_Vista.h), not through the form."
#endif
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
#include "U_eDoc_Vista.h"
#include "db/UpdateSQL.h"
#include "rtl/Variants.h"
#include "ui/cxGrid.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"

class TStringList;
class TeDoc_CTe;
class TeDoc_CartaFrete;
class TeDoc_Comprovantes;
class TeDoc_MDFe;
class TeDoc_NFe;
class TeDoc_NFSe;
class TeDoc_NFCe;
class TImpressaoNotaFormulario;

class TF_eDoc : public TF_Single_Form5, public TVistaEDoc {
 public:
  explicit TF_eDoc(TComponent* AOwner);
  ~TF_eDoc() override;
  std::string ClassName() const override { return "TF_eDoc"; }

  // ---- layout -------------------------------------------------------------------------------
  // Alerts, the certificate warning and the tabs.
  TPanel *pnlAlerta, *pnlVerificaCertificado, *Panel2, *Panel4;
  TShape* shpAlerta;
  TLabel *lblTextoDocumentosPendentes, *lblInfoCertificado, *lblDataCertificado, *lblInfoDataCertificado;
  TPageControl* PageControl1;
  TTabSheet *TabSheetNFe, *TabSheetCTe, *TabSheetNFSe, *TabSheetRomaneio, *TabSheetOrdemCompra, *TabSheetViagem,
      *TabSheetMDFe;
  TSpeedButton *btnContingencia, *b_SelecionarTodos, *b_DesmarcarTodos, *b_InverterSelecao, *btnExportaRomaneioExcel;
  // NF-e tab: the single note's labels (ID, Tipo, Documento, Chave de Acesso, Entidade, Razão Social,
  // Data Emissão, Valor, Situação, Modo, Protocolo, Feito por; the cancellation's Protocolo, Feito por).
  TDBText *DBText1, *DBText2, *DBText3, *DBText4, *DBText5, *DBText6, *DBText7, *DBText8, *DBText9, *DBText10,
      *DBText11, *DBText12, *DBText13, *DBText14;
  TGroupBox* GroupCancelamento;
  TPopupMenu* ppChaveAcesso;
  TMenuItem* CopiarChaveAcesso1;
  // The other tabs' grids and buttons.
  TcxGrid *cxGridCTeAvulso, *cxGridNFSe, *cxGrid2, *cxGridOrdemCompra, *cxGridViagem, *cxGridMDFe;
  TcxGridDBTableView *cxGridDBTCTeAvulso, *cxGridNFSeDBTb, *DBTVRomaneio, *DBTVOrdemCompra, *cxGridDBTViagem,
      *cxGridDBTVMDFe;
  TSpeedButton *btnAverbarSeguroManual, *btnObservacoesRomaneio, *btnDesfazer, *btnObservacoesCompraGado,
      *btnDesfazerFaturamentoCTe, *btnObservacoesViagem, *btnAverbarSeguro, *btnObservacaoMDFe, *btnInserirCondutor;

  // Operations panel, progress log, the Manager eDoc's environment, mode and contingency.
  TPanel *Panel1, *pnlGerenciador, *pnlStatusComunicacaoManager;
  TLabel *lblOperacoes, *LblDanfeDacte, *lblExtras, *lblAmbienteTitulo, *lblModoTitulo, *lblSefazTitulo,
      *lblScanTitulo, *lblAmbiente, *lblSituacao, *lblSefaz, *lblScan;
  TSpeedButton *btnEnvia, *btnResolve, *btnCancela, *btnImprime, *btnPreview, *btnReenvia, *btnExporta,
      *btnInutiliza, *btnDocumentos, *BtnCertificados, *btnComprovante, *btnEncerra, *BtnMonitoramento,
      *btnTermoCompromisso, *btnAtualizaStatus;
  TGroupBox *GroupBoxProgresso, *GroupBoxEdoc, *GroupBoxMotivoContingencia;
  TRichEdit* RichProgresso;
  TComboBox *comboModo, *ComboBoxMotivoContingencia, *ComboBoxImpressoras;
  TCheckBox* CheckUtilizaImpressaoEdoc;
  TMemo* MemoMensagemFalhaComunicacao;
  // Print-only layout.
  TPanel* Pnl_Impressao;
  TLabel *lblOperacoesPy, *lblCancelamentoPy, *lblExtrasPy;
  TSpeedButton *btnImprimeNota, *BtnCancelaIntegral, *BtnCancelaFormulario, *btnComprovantePy, *btnDocumentosPy;
  TTimer *TimerAtualizaStatus, *TimerStandBy;
  // The invoices printed on pre-printed forms behind "Imprime" of that panel.
  TImpressaoNotaFormulario* ImpressaoNotaFormulario = nullptr;

  // ---- datasets -----------------------------------------------------------------------------
  // The tabs' datasets and statements are the families'; the form keeps the user's printing
  // preference and the observations dialog's dataset.
  TQuery* Q_UsuarioPreferencias;
  TQuery* Q_Observacoes = nullptr;
  TDataSource* DS_Observacoes = nullptr;

  // The Manager eDoc connection, the answers' reading, the TX2 writer and the log every family shares.
  TNucleoEDoc* Nucleo = nullptr;
  // The document families, each with its datasets and operations.
  TeDoc_MDFe* MDFe = nullptr;
  TeDoc_CTe* CTe = nullptr;
  TeDoc_NFe* NFe = nullptr;
  TeDoc_NFSe* NFSe = nullptr;
  // The point of sale's operations (no screen of the module calls them).
  TeDoc_NFCe* NFCe = nullptr;
  // The freight letters of the CT-e, and the notes' delivery receipts and stub lists.
  TeDoc_CartaFrete* CartaFrete = nullptr;
  TeDoc_Comprovantes* Comprovantes = nullptr;

  // ---- fields several operations share ---------------------------------------------------------
  bool FSemControle = false;
  int v_id_viagem_romaneio = 0;
  int v_sequencial_romaneio_viagem = 0;
  bool vPermiteContigenciaFSDA = true;
  // What the cancellation dialog handed over (into the view's Cancelamento).
  void dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                         int id_recepcao_produto, int sequencial_pedido_destino, bool confirmado);

  // ---- the screen ---------------------------------------------------------------------------
  void exibirRetorno(const TRetornoManager& retorno, const std::string& prefixo) override;
  void habilitarBotoes(bool Habilitar, bool SemComunicacao) override;
  void exibirFalhaComunicacao(bool Exibir, const std::string& Mensagem);
  bool verificarCertificadoVencido(const std::string& Retorno) override;
  void VerificaVencimentoCertificado(const std::string& tipo);
  std::string GetNomeDiretorioTemp() override;
  std::string ambiente() const override { return lblAmbiente->Caption(); }
  // What the families ask of the screen (see TVistaEDoc).
  bool visivel() const override { return Visible(); }
  bool abaVisivel(TAbaEDoc aba) const override;
  bool abaAtiva(TAbaEDoc aba) const override;
  void coletarMarcados(TAbaEDoc aba, TDataSet* dados, const char* coluna, int* reentregas) override;
  std::vector<Variant> colunaDaGrade(TAbaEDoc aba, const char* coluna) override;
  void marcarLinhas(TAbaEDoc aba, TQuery* dados, const char* chave, int Marca) override;
  TQuery* preferenciasUsuario() override { return Q_UsuarioPreferencias; }
  int impressoraEscolhida() const override { return ComboBoxImpressoras->ItemIndex(); }
  bool variosDocumentosComLeitor() const override;
  void habilitarBotoesCTePapel() override;
  void habilitarCancelamento() override;
  void limparProgresso() override;
  void mostrarAba(TAbaEDoc aba) override;
  void mostrarCancelamentoNFe(bool Mostrar) override;
  bool statusMDFeLivre() const override;
  void segurarStatusMDFe(bool Segurar) override;
  void agendarStatus(int intervalo) override;
  std::string tipoRemessaBoletos() override;
  void registrarBoletos() override;
  bool abaMDFeVisivel() override;
  bool abaCTeVisivel();
  bool abaNFSeVisivel() override;
  bool ladoCTeAtivo() override;
  bool abaNFSeAtiva() override { return PageControl1->ActivePage() == TabSheetNFSe; }
  TDataSet* datasetAtivo() override;
  std::string titulo() override { return Caption(); }
  TQuery* datasetAbaAtiva(TQuery* padrao) override;
  void exibirStatusServicoMDFe(const std::string& retorno) override;
  // The print caption and the shown buttons after it as a tab of `documento` ("DANFE", "DACTE",
  // "DAMDFE") puts them: the manifests' Preview before Imprime, the others' Imprime first; the
  // shown extras side by side under their heading.
  void posicionarBotoesImpressao(const std::string& documento);
  void interpretarStatusCTe(const std::string& retorno);

  // ---- the Manager eDoc's service status, emission modes and contingency --------------------
  void verificarStatusServico() override;
  std::string validarStatus(const std::string& retorno);
  // The service status of the active family.
  void atualizarStatusFacade();
  void atualizarStatusCTe() override;
  // "NORMAL" or "CONTINGENCIA" (FS-DA) of the Manager's CT-e configuration.
  std::string retornaModoCTe();
  void atualizarStatusNFSe() override;
  void formaEmissaoAtual(TFormaEmissao& Forma) override;
  void formaEmissaoCTe(TFormaEmissao& Forma) override;
  void formaEmissaoMDFe(TFormaEmissao& Forma) override;
  std::string lerMotivoContingencia() override;
  void preencherMotivosContingencia(const std::string& Motivos);
  void preencherModosNFe();
  void preencherModosCTe();
  void preencherModosMDFe();
  void validarModo(const std::string& retorno);
  void TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao);
  void HabilitarControleContingenciaEPEC(bool Habilitar);
  bool permiteContingenciaFSDA(double CodigoEmpresa);
  void desabilitarItemModo(TComboBox* Combo, int Indice, bool Desabilitar);

  // ---- the entries: one invoice, a cattle purchase order, loads (key 14, cleared on return), the
  // CT-e tab (key 15), the trip tab (key 14), the NFS-e tab (key `chave`); each shows only its tab
  // and opens the screen modally, or warns when nothing is listed; the manifests (key 16).
  TNFe gerenciarNFe(int id_nota_fiscal);
  void gerenciarOrdemCompra(int id_ordem_compra);
  void gerenciarRomaneio();
  void gerenciarCTe();
  void gerenciarViagem();
  void gerenciarNFSe(int chave);
  void gerenciarMDFe();

  // ---- what the families' operations ask of the screen ----------------------------------------
  // Shows the cancellation dialog; true when it was confirmed.
  bool abrirDialogoCancelamento() override;
  // The Manager printer of a print request: the list's text when "Utilizar Gerenciador eDoc" is
  // ticked and an item other than the first is chosen, else empty (the Manager's default).
  std::string impressoraManager() override;
  // The closing message of a print run: the refused numbers (", "), and whether any was printed;
  // the jobs given to the Manager (`noManager`) are told on its printer and address.
  void avisarImpressao(const std::string& recusados, int impressos, bool noManager) override;
  // A conference report on screen in a preview window of its own, the buttons disabled meanwhile.
  void mostrarRelatorioConferencia(TppReport* relatorio) override;
  // The sales order of the invoice's outgoing note has a return occurrence.
  bool VerificaBO(double AID_NFe);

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
  // The trip documents of the ticked CT-e; the delivery papers of the ticked notes.
  virtual void btnDocumentosClick(TObject* Sender);
  virtual void btnComprovanteClick(TObject* Sender);
  virtual void BtnMonitoramentoClick(TObject* Sender);
  // Undo the billing of the load's ticked notes, or of the trip's ticked CT-e.
  virtual void btnDesfazerClick(TObject* Sender);
  virtual void btnDesfazerFaturamentoCTeClick(TObject* Sender);
  virtual void btnEnviaClick(TObject* Sender);
  virtual void btnResolveClick(TObject* Sender);
  virtual void btnCancelaClick(TObject* Sender);
  virtual void btnEncerraClick(TObject* Sender);
  virtual void btnImprimeClick(TObject* Sender);
  virtual void btnInutilizaClick(TObject* Sender);
  virtual void btnExportaClick(TObject* Sender);
  virtual void btnReenviaClick(TObject* Sender);
  virtual void btnPreviewClick(TObject* Sender);
  virtual void btnAverbarSeguroClick(TObject* Sender);
  virtual void btnInserirCondutorClick(TObject* Sender);
  virtual void btnObservacaoMDFeClick(TObject* Sender);
  virtual void btnObservacoesRomaneioClick(TObject* Sender);
  virtual void btnObservacoesCompraGadoClick(TObject* Sender);
  virtual void btnObservacoesViagemClick(TObject* Sender);
  virtual void btnTermoCompromissoClick(TObject* Sender);
  // The printing panel: the ticked invoices printed on forms, and their cancellation, whole
  // ("Integral", 0) or of the form only ("Formulário", 1).
  virtual void btnImprimeNotaClick(TObject* Sender);
  virtual void BtnCancelaIntegralClick(TObject* Sender);
  virtual void BtnCancelaFormularioClick(TObject* Sender);
  void cancelarImpressao(int pImprime);
  void habilitaControlesImpressao(bool habilitar, bool habilitarCasoException);
  // A tick in the trip CT-e grid or the standalone CT-e grid: the buttons follow the CT-e ticked.
  virtual void cxGridDBTViagemSelPropertiesEditValueChanged(TObject* Sender);
  virtual void cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(TObject* Sender);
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
  TUpdateSQL *UPD_UsuarioPreferencias = nullptr, *UPD_Observacoes = nullptr;
  int v_sequencial_romaneio_selecionado = 0;
  int indiceModoAnterior_ = 0;
  double entidadeUsuario_ = 0;
  void CriaConsultas();
  // The conference reports' datasets (each family's report; the DANFE's details also serve the NFS-e's).
  void CriaConsultasImpressao();
  // The operations panel and the Manager eDoc connection, or the printing panel when the company
  // prints its invoices on paper.
  void configurarPaineisNFe(int altura);
  void CriaAlertas(); void CriaAbas(); void CriaPainelOperacoes(); void CriaPainelImpressao(); void LigaEventos();
  void ajustarAbaAtiva();
  TTabSheet* aba(TAbaEDoc a) const;
  TcxGridDBTableView* grade(TAbaEDoc a) const;
  void verificarManagerAtivo();
  // Warns with the refusal of an operation (Envio, Cancelamento, Resolver, Averbação) and aborts
  // when the Manager eDoc did not answer at show.
  void verificarSemControle(const std::string& Operacao);
  void carregarPreferenciasImpressao(); void gravarPreferenciasImpressao(); void preencherImpressoras();
  void solicitarModoEmissao();
  void solicitarModoNFe(const std::string& Modo); void solicitarModoCTe(const std::string& Modo);
  void solicitarModoMDFe(const std::string& Modo);
  // Asks the Manager for a mode; on success shows the reason group and the notice of a
  // contingency or a normal mode, on failure puts the selector back (and refreshes the status).
  void aplicarModo(const std::string& Endereco, bool Contingencia, const std::string& AvisoContingencia,
                   const std::string& AvisoNormal, bool RefrescaStatus);
  // Ticks (1), unticks (0) or flips (-1) every row of the active tab's grid.
  void marcarSelecao(int Marca);
  // The CT-e of a load's exit notes on the Viagem tab, shown when it has rows.
  void verificarCTeRomaneio(int sequencial_romaneio);
  void observacoes();
  // Q_Observacoes opened on the document `id` by its parameter `parametro` alone, then the
  // observations dialog shown modally and released.
  void mostrarObservacoes(const char* parametro, const Variant& id);
  // The facades of the panel's buttons, dispatching by the active tab.
  void enviarFacade(); void resolverFacade(); void encerrarFacade(); void inutilizarFacade();
  void exportarXmlFacade(); void reenviarEmailFacade(); void imprimeFacade(); void cancelarFacade();
  void previewFacade();
  // The NF-e (or CT-e) branch of the cancellation: check, question, dialog, flow.
  void cancelarFacadeDocumentos(bool cte);
  // The NF-e branch of the XML export: check, question, folder, loop.
  void exportarXmlNFeFacade();
  // The NFS-e tab's preview (the NF-e family's).
  void previewNFSe();
  // Runs an MDF-e action of the panel: an error goes into the log in red (after re-ticking the
  // selection when `remarca`), and the action buttons are enabled again in every case.
  void acaoComBotoes(bool remarca, const std::function<void()>& acao);
  // "Documentos": false when the remittance type of the slips stops it here (the registration
  // service run from the invoices' side); `acao` with the buttons held.
  bool documentosPelaRemessa(bool notas);
  void comBotoesDocumentos(const std::function<void()>& acao);
};

extern TF_eDoc* F_eDoc;
// Module-wide: the Manager eDoc's CT-e side answered in contingency at the last reachability check.
extern bool CTeEmContingencia;
