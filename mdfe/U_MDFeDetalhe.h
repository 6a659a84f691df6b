#pragma once
// The manifest record editor over the list screen's MainTable: the header panel (company,
// emitter, access key, category), the tabs Dados, Documentos, Transporte, Totais and
// Observações, the emitter with its series and number, the product and fiscal classification,
// the postal codes, the read-only rules, release and return, and the transport tab's vehicles,
// drivers, CIOT, toll vouchers, route, contracting parties, freight payments, totals and seals.
// The header layout and its handlers are in U_MDFeDetalhe.cpp, the transport tab's in
// U_MDFeDetalheTransporte.cpp.
#include <functional>
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/UpdateSQL.h"
#include "ui/cxDateTimeEdit.h"
#include "ui/cxGrid.h"

class TF_MDFeDetalhe : public TF_DetailGrid5 {
 public:
  explicit TF_MDFeDetalhe(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFeDetalhe"; }

  TSpeedButton* b_Fechar;

  // ---- header panel
  TPanel* pnlPrincipal;
  TPanel* pnlTopo;
  TDBLookupComboBox* lcbEmpresa;
  TDBEdit* edtEmitente;
  TSpeedButton* btnPesquisaEntidade;
  TDBText* txtEmitenteRazaoSocial;
  TDBText* txtEmitenteCNPJ;
  TDBText* txtEmitenteInscricao;
  TDBText* txtEmitenteCEP;
  TDBText* txtEmitenteEndereco;
  TDBText* txtEmitenteNumero;
  TDBText* txtEmitenteBairro;
  TDBText* txtEmitenteCidade;
  TDBText* txtEmitenteUF;
  TDBText* txtEmitentePais;
  TDBEdit* edtChaveAcesso;
  TDBEdit* edtCodigoCategoria;
  TSpeedButton* btnPesquisaCategoria;
  TDBText* txtCategoria;

  TPageControl* pgcPrincipal;
  TTabSheet* tabDados;
  TTabSheet* tabDocumentos;
  TTabSheet* tabTransporte;
  TTabSheet* tabTotais;
  TTabSheet* tabObservacao;

  // ---- Dados
  TDBEdit* edtSerie;
  TDBEdit* edtNumero;
  TcxDBDateTimeEdit* edtDataEmissao;
  TDBLookupComboBox* lcbModalidade;
  TDBText* txtModoEmissao;
  TcxDBDateTimeEdit* edtDataSaida;
  TDBLookupComboBox* lcbTipoEmitente;
  TDBLookupComboBox* lcbUFFinal;
  TDBLookupComboBox* lcbTipoTransportador;
  TDBEdit* edtCEPFinal;
  TSpeedButton* btnCEPFinal;
  TDBLookupComboBox* lcbTipoCarga;
  TDBEdit* edtProdutoPredominante;
  TSpeedButton* btnProdutoPredominante;
  TDBEdit* edtProdutoPredominanteDesc;
  TDBEdit* edtClassificacaoFiscal;
  TSpeedButton* btnClassificacaoFiscal;
  TDBText* txtClassificacaoFiscal;
  TDBText* txtCodigoNCM;
  TDBEdit* edtGTIN;
  TPanel* pnlCEPCarregamento;
  TDBLookupComboBox* lcbUFInicial;
  TDBEdit* edtCEPInicial;
  TSpeedButton* btnCEP_INICIAL;

  // ---- Observações
  TGroupBox* gbObservacoesGerais;
  TDBMemo* mmoInformacaoComplementar;
  TGroupBox* gbInformacoesFisco;
  TDBMemo* mmoInformacaoFisco;

  // ---- Transporte
  TPageControl* pgcTransporte;
  TTabSheet* tabVeiculo;
  TTabSheet* tabValePedagio;
  TTabSheet* tabPercurso;
  TTabSheet* tabContratante;
  TTabSheet* tabSeguro;
  TTabSheet* tabPagamentoFrete;
  // One vehicle slot: code box, search button, description and the three labelled displays.
  struct TSlotVeiculo {
    TDBEdit* edt;
    TSpeedButton* btn;
    TDBText* txtNome;
    TLabel* lblPlaca;
    TDBText* txtPlaca;
    TLabel* lblRenavam;
    TDBText* txtRenavam;
    TLabel* lblProprietario;
    TDBText* txtProprietario;
  };
  TSlotVeiculo Slots[4];
  TDBEdit* edtVeiculo;
  TDBEdit* edtVeiculo2;
  TDBEdit* edtVeiculo3;
  TDBEdit* edtVeiculo4;
  TSpeedButton* btnVeiculo;
  TSpeedButton* btnVeiculo2;
  TSpeedButton* btnVeiculo3;
  TSpeedButton* btnVeiculo4;
  TLabel* txtRNTRC;
  TDBEdit* edtRNTRC;
  TPageControl* pgcMotoristaCiot;
  TTabSheet* tabMotorista;
  TTabSheet* tabCIOT;
  TSpeedButton* btnNovoMotorista;
  TSpeedButton* btnAlteraMotorista;
  TSpeedButton* btnExcluiMotorista;
  TSpeedButton* btnNovoCiot;
  TSpeedButton* btnExcluiCiot;
  TSpeedButton* btnNovoValePedagio;
  TSpeedButton* btnAlteraValePedagio;
  TSpeedButton* btnExcluiValePedagio;
  TSpeedButton* btnNovoPercurso;
  TSpeedButton* btnExcluiPercurso;
  TSpeedButton* btnNovoContratante;
  TSpeedButton* btnExcluiContratante;
  TSpeedButton* B_AddPagFrete;
  TSpeedButton* B_ModPagFrete;
  TSpeedButton* B_ExcluiPagFrete;

  // ---- Documentos (U_MDFeDetalheDocumentos.cpp)
  TTabControl* tbcDocumentos;
  TcxGrid* grdDocumentos;
  TcxGridDBTableView* tvDocumentos;
  TSpeedButton* btnExcluirDoc;
  TSpeedButton* btnAlterarDoc;
  TSpeedButton* btnInserirDoc;
  TSpeedButton* btnIncluirRomaneioViagem;
  TQuery* Q_Documentos;
  TUpdateSQL* UPD_Documentos;
  TDataSource* DS_Documentos;
  TQuery* Q_VinculoDocumento;

  // ---- Seguro
  TSpeedButton* btnNovoSeguro;
  TSpeedButton* btnAlteraSeguro;
  TSpeedButton* btnExcluiSeguro;
  TcxGrid* grdSeguro;
  TcxGridDBTableView* tvSeguro;
  TQuery* Q_mdfe_seguro;
  TUpdateSQL* UPD_mdfe_seguro;
  TDataSource* DS_mdfe_seguro;

  // ---- Totais
  TDBText* txtQuantidadeCTe;
  TDBText* txtQuantidadeCT;
  TDBText* txtQuantidadeNFe;
  TDBText* txtQuantidadeNF;
  TDBEdit* edtValorMercadorias;
  TDBLookupComboBox* lcbUnidadeMedida;
  TDBEdit* edtPesoBruto;
  TGroupBox* gbLacres;
  TSpeedButton* btnNovoLacre;
  TSpeedButton* btnExcluiLacre;

  // ---- grids (one view each, all with the list screen's style sheet)
  TcxGrid* grdMotorista;
  TcxGridDBTableView* tvMotorista;
  TcxGrid* grdCiot;
  TcxGridDBTableView* tvCiot;
  TcxGrid* grdValePedagio;
  TcxGridDBTableView* tvValePedagio;
  TcxGrid* grdPercurso;
  TcxGridDBTableView* tvPercurso;
  TcxGrid* grdContratante;
  TcxGridDBTableView* tvContratante;
  TcxGrid* grdPagamentoFrete;
  TcxGridDBTableView* tvPagamentoFrete;
  TcxGrid* grdLacre;
  TcxGridDBTableView* tvLacre;

  // ---- lookup lists and queries
  TQuery* Q_TipoEmitente;
  TQuery* Q_Modalidade;
  TQuery* Q_UFInicial;
  TQuery* Q_UFFinal;
  TQuery* Q_TipoTransportador;
  TQuery* Q_TipoCarga;
  TQuery* Q_UnidadeMedida;
  TDataSource* DS_TipoEmitente;
  TDataSource* DS_Modalidade;
  TDataSource* DS_UFInicial;
  TDataSource* DS_UFFinal;
  TDataSource* DS_TipoTransportador;
  TDataSource* DS_TipoCarga;
  TDataSource* DS_UnidadeMedida;
  TQuery* Q_Emitente;
  TQuery* Q_BuscaVeiculo;
  TQuery* Q_MotoristaVeiculo;
  TQuery* Q_EquipamentoVinculado;
  TQuery* Q_Totais;

  // ---- child datasets
  TQuery* Q_Motorista;
  TUpdateSQL* UPD_Motorista;
  TDataSource* ds_Motorista;
  TQuery* Q_MDfeCiot;
  TUpdateSQL* UPD_MDfeCiot;
  TDataSource* ds_MDfeCiot;
  TQuery* Q_ValePedagio;
  TUpdateSQL* UPD_ValePedagio;
  TDataSource* ds_ValePedagio;
  TQuery* Q_Percurso;
  TUpdateSQL* UPD_Percurso;
  TDataSource* ds_Percurso;
  TQuery* Q_Contratante;
  TUpdateSQL* UPD_Contratante;
  TDataSource* ds_Contratante;
  TQuery* Q_PagamentoFrete;
  TUpdateSQL* UPD_PagamentoFrete;
  TDataSource* ds_PagamentoFrete;
  TQuery* Q_Lacre;
  TUpdateSQL* UPD_Lacre;
  TDataSource* ds_Lacre;

  TsiLang* siLang_F_MDFeDetalhe;

  // The freight-payment editor made for one payment action with this editor as owner (the
  // module's own unless one is set before the editor is created).
  static std::function<TF_DetailGrid5*(TComponent*)> CriaEditorPagamentoFrete;

  double GeraNumeroMdfe(double vEntidade, const std::string& vSerie, const std::string& vEspecie);
  void CarregaDadosEmitente();
  void ControlaEdicao();
  void HabilitaControles(TWinControl* Container, bool Habilitar);
  void AtualizaTotais();
  void ExcluiFilhosPagamentoFrete(double IdPagamentoFrete);
  void AbrePagamentosFrete();
  // The contract pair of the current contracting-party row: "" when it holds, else the message.
  std::string ValidaParContrato();

  // Documents: the grid of the selected type, the line checks, imports and grouped deletions.
  void ConfiguraGradeDocumentos();
  void AbreDocumentos();
  void IncluiRomaneioViagem(double Codigo);
  void ExcluiDocumentosRomaneio(double Romaneio);
  void ExcluiDocumentosViagem(double ViagemPedido);
  void CopiaDadosCTe();
  // MODELO_TIPO of the selected documents tab: 1 CT-e, 2 paper CT, 3 NF-e.
  int TipoDocumento() const;
  // A write that goes to the database at once is refused, as the editor's save would be, when
  // the user lacks the right.
  void VerificaDireito(bool Negado, TDataSet* DataSet);

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  void B_NovoClick(TObject* Sender) override;
  virtual void FormDestroy(TObject* Sender);
  virtual void b_FecharClick(TObject* Sender);
  virtual void pgcPrincipalChange(TObject* Sender);
  virtual void pgcTransporteChange(TObject* Sender);
  virtual void edtEmitenteExit(TObject* Sender);
  virtual void btnPesquisaEntidadeClick(TObject* Sender);
  virtual void edtCodigoCategoriaExit(TObject* Sender);
  virtual void btnPesquisaCategoriaClick(TObject* Sender);
  virtual void edtProdutoPredominanteExit(TObject* Sender);
  virtual void btnProdutoPredominanteClick(TObject* Sender);
  virtual void edtClassificacaoFiscalExit(TObject* Sender);
  virtual void btnClassificacaoFiscalClick(TObject* Sender);
  virtual void edtCEPInicialExit(TObject* Sender);
  virtual void edtCEPFinalExit(TObject* Sender);
  virtual void btnCEP_INICIALClick(TObject* Sender);
  virtual void btnCEPFinalClick(TObject* Sender);
  virtual void lcbUFInicialCloseUp(TObject* Sender);
  virtual void lcbUFFinalCloseUp(TObject* Sender);

  virtual void edtVeiculoEnter(TObject* Sender);
  virtual void edtVeiculoExit(TObject* Sender);
  virtual void edtVeiculo2Exit(TObject* Sender);
  virtual void edtVeiculo3Exit(TObject* Sender);
  virtual void edtVeiculo4Exit(TObject* Sender);
  virtual void btnVeiculoClick(TObject* Sender);
  virtual void btnVeiculo2Click(TObject* Sender);
  virtual void btnVeiculo3Click(TObject* Sender);
  virtual void btnVeiculo4Click(TObject* Sender);
  virtual void btnNovoMotoristaClick(TObject* Sender);
  virtual void btnAlteraMotoristaClick(TObject* Sender);
  virtual void btnExcluiMotoristaClick(TObject* Sender);
  virtual void btnNovoCiotClick(TObject* Sender);
  virtual void btnExcluiCiotClick(TObject* Sender);
  virtual void btnNovoValePedagioClick(TObject* Sender);
  virtual void btnAlteraValePedagioClick(TObject* Sender);
  virtual void btnExcluiValePedagioClick(TObject* Sender);
  virtual void btnNovoPercursoClick(TObject* Sender);
  virtual void btnExcluiPercursoClick(TObject* Sender);
  virtual void btnNovoContratanteClick(TObject* Sender);
  virtual void btnExcluiContratanteClick(TObject* Sender);
  virtual void B_AddPagFreteClick(TObject* Sender);
  virtual void B_ModPagFreteClick(TObject* Sender);
  virtual void B_ExcluiPagFreteClick(TObject* Sender);
  virtual void btnNovoLacreClick(TObject* Sender);
  virtual void btnExcluiLacreClick(TObject* Sender);

  virtual void Q_MotoristaAfterInsert(TDataSet* DataSet);
  virtual void Q_MotoristaBeforePost(TDataSet* DataSet);
  virtual void Q_MDfeCiotAfterInsert(TDataSet* DataSet);
  virtual void Q_ValePedagioAfterInsert(TDataSet* DataSet);
  virtual void Q_PercursoAfterInsert(TDataSet* DataSet);
  virtual void Q_ContratanteAfterInsert(TDataSet* DataSet);
  virtual void Q_ContratanteBeforePost(TDataSet* DataSet);
  virtual void Q_PagamentoFreteAfterInsert(TDataSet* DataSet);
  virtual void Q_PagamentoFreteBeforePost(TDataSet* DataSet);
  virtual void Q_PagamentoFreteBeforeDelete(TDataSet* DataSet);
  virtual void Q_LacreAfterInsert(TDataSet* DataSet);
  virtual void tbcDocumentosChange(TObject* Sender);
  virtual void btnInserirDocClick(TObject* Sender);
  virtual void btnAlterarDocClick(TObject* Sender);
  virtual void btnExcluirDocClick(TObject* Sender);
  virtual void btnIncluirRomaneioViagemClick(TObject* Sender);
  virtual void Q_DocumentosAfterInsert(TDataSet* DataSet);
  virtual void Q_DocumentosBeforePost(TDataSet* DataSet);
  virtual void btnNovoSeguroClick(TObject* Sender);
  virtual void btnAlteraSeguroClick(TObject* Sender);
  virtual void btnExcluiSeguroClick(TObject* Sender);
  virtual void Q_mdfe_seguroAfterInsert(TDataSet* DataSet);
  virtual void Q_mdfe_seguroBeforePost(TDataSet* DataSet);

 private:
  // Building the form (U_MDFeDetalhe.cpp, U_MDFeDetalheTransporte.cpp).
  void CriaCabecalho();
  void CriaDados();
  void CriaObservacoes();
  void CriaConsultas();
  void CriaTransporte();
  void CriaVeiculos(TWinControl* Parent);
  void CriaTotais();
  void CriaDocumentos();
  void CriaSeguro(TWinControl* Parent);
  void LigaEventosDocumentos();
  // The import's rows, each posted through its checks; false when a check refused one.
  bool ImportaNotas(double Romaneio);
  bool ImportaConhecimentos(double Viagem);
  void ImportaMotoristas(TQuery* Motoristas, bool Viagem);
  // The load's or trip's lines and drivers deleted in one transaction, then the totals.
  void ExcluiGrupo(const std::string& Pergunta, const std::function<void(TQuery*)>& Exclui);
  void CriaDadosFilhos();
  void CriaTraducao();
  void LigaEventos();
  void LigaEventosTransporte();
  // The header controls show the list screen's record (bound once, when the list is there).
  void LigaRegistro();
  TQuery* Main() const;
  TField* Campo(const std::string& Nome) const;
  bool EmEdicao() const;
  // The manifest is saved and put back in edit when it is being edited (or only when inserted).
  void GravaAntes(bool SomenteInserindo);
  void LiberaCamposProduto(bool Liberar);
  void CarregaClassificacao(const Variant& IdClassificacao);
  void DescricaoClassificacao(TQuery* q);
  void PesquisaCEP(TDBEdit* Caixa, TDBLookupComboBox* Estado);
  void VerificaCEP(TDBEdit* Caixa);
  void PosicionaEstados();
  void ReabreFilhos();
  // Vehicle slots (U_MDFeDetalheTransporte.cpp).
  void PesquisaVeiculo(int Slot);
  void SaidaReboque(int Slot);
  void LimpaSlot(int Slot, bool ComCodigo);
  void MostraRotulos(int Slot, bool Mostrar);
  void HabilitaReboques(bool Habilitar);
  bool VeiculoEmOutroSlot(int Slot);
  void PreencheSlot(int Slot);
  void TrocaMotoristaVeiculo();
  void CarregaVinculados();
  std::string ValidaContratante(TDataSet* DataSet);
  void MostraContratante();
  void PostaContratante();
  void AcaoPagamento(int Acao);
  void AcaoSubEditor(TSpeedButton* Botao, TF_DetailGrid5* Editor, TQuery* Dados, int Acao);
  void AplicaMotoristasPendentes();
  // The four counts from the stored document lines, and the two sums when Sempre or while 0.
  void CarregaTotais(bool Sempre);

  std::string MASK_CNPJ;
  std::string MASK_CPF;
  double veiculoOld = 0;
  double ultimoMunicipio = 0;
  bool veiculoDigitado = false;
};

extern TF_MDFeDetalhe* F_MDFeDetalhe;
