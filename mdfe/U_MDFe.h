#pragma once
// The MDF-e list: the manifests of one company and emitter, filtered by situation, emission
// period, driver, number, embarked CT-e and vehicle; the record being edited by the manifest
// editor; the checks before a manifest row is posted; closing and reopening; and the hand-over
// of the ticked manifests to the electronic-document manager through selection list 16.
#include <functional>
#include <string>

#include "framework/C_EntryGrid5.h"
#include "ui/DBCtrls.h"
#include "framework/NumEdit.h"
#include "db/StoredProc.h"
#include "ui/cxEdit.h"
#include "ui/cxGrid.h"

class TF_MDFe : public TF_EntryGrid5 {
 public:
  explicit TF_MDFe(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFe"; }

  TSpeedButton* B_eDoc;
  TQuery* Q_Empresa;
  TDataSource* DS_Empresa;
  TQuery* Q_Parametros;
  TStoredProc* SP_DESCRICAO_SITUACAO_TELAS;

  TPanel* pnlPesquisa;
  TLabel* lblEmpresa;
  TDBLookupComboBox* dblEmpresa;
  TLabel* lblEmitente;
  TNumEdit* edtEmitente;
  TSpeedButton* b_emitente;
  TLabel* lblEmitenteNome;
  TLabel* lblMotorista;
  TNumEdit* edtMotorista;
  TSpeedButton* btnMotorista;
  TLabel* txtMotorista;
  TLabel* lblMDFe;
  TNumEdit* edtMDFe;
  TSpeedButton* btnMDFe;
  TLabel* txtMDFe;
  TLabel* lblVeiculo;
  TNumEdit* edtVeiculo;
  TSpeedButton* btnVeiculo;
  TLabel* txtVeiculo;
  TLabel* lblCTeEmbarcado;
  TNumEdit* edtCTeEmbarcado;
  TGroupBox* gbSituacao;
  TCheckBox* ckbAbertos;
  TCheckBox* ckbEmitidos;
  TCheckBox* ckbDenegados;
  TCheckBox* ckbCancelados;
  TCheckBox* ckbEncerrados;
  TCheckBox* ckbPeriodo;
  TcxDateEdit* edtDataInicial;
  TcxDateEdit* edtDataFinal;

  TcxGrid* grdMDFe;
  TcxGridLevel* grdMDFeLevel1;
  TcxGridDBTableView* grdMDFeDBTableView1;
  TcxGridDBColumn* DBTVSelecao;
  TcxGridDBColumn* DBTVChave;
  TcxGridDBColumn* DBTVModelo;
  TcxGridDBColumn* DBTVEspecie;
  TcxGridDBColumn* DBTVSerie;
  TcxGridDBColumn* DBTVDocumento;
  TcxGridDBColumn* DBTVSituacao;
  TcxGridDBColumn* DBTVModo;
  TcxGridDBColumn* DBTVEmissao;
  TcxGridDBColumn* DBTVEmitente;
  TcxGridDBColumn* DBTVValorTotal;
  TcxGridDBColumn* DBTVPesoTotal;
  TcxStyleRepository* cxStyleRepository1;
  TcxGridTableViewStyleSheet* Default2;

  TsiLang* siLang_F_MDFe;

  TPanel* pnlBotoesSelecao;
  TSpeedButton* b_SelecionarTodos;
  TSpeedButton* b_DesmarcarTodos;
  TSpeedButton* b_InverterSelecao;

  // Services of the screen that the record editor and the document line editors call.
  bool validaEmpresaEmitente();
  std::string BuscaGTINProduto(int vCodigoEmpresa, int vCodigoProduto);
  void fecharReabrirMDFe(const std::string& Operacao, int id_mdfe);
  void validaContratante();
  void validaAverbacao();
  void btnPesquisa(const std::string& SQL, TDBEdit* DBEdit, bool ExecOnExit);
  void DBEditOnExit(const std::string& tabela, const std::string& campo, const std::string& chave,
                    const std::string& criterio, const Variant& valor, TDBText* DBText, const std::string& vSQL);
  void ApertaF3(TKey Key, TSpeedButton* btnPesquisa);
  void SelecionarMDFes(int selecao);
  void InverterSelecao();

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  virtual void B_NovoClick(TObject* Sender);
  void B_AlteraClick(TObject* Sender) override;
  void B_ExcluiClick(TObject* Sender) override;
  void B_LocalizaClick(TObject* Sender) override;
  virtual void B_eDocClick(TObject* Sender);
  virtual void MainTableBeforeOpen(TDataSet* DataSet);
  void MainTableAfterOpen(TDataSet* DataSet) override;
  virtual void MainTableAfterInsert(TDataSet* DataSet);
  virtual void MainTableBeforePost(TDataSet* DataSet);
  virtual void dblEmpresaCloseUp(TObject* Sender);
  virtual void b_emitenteClick(TObject* Sender);
  virtual void edtEmitenteExit(TObject* Sender);
  virtual void edtEmitenteKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  virtual void btnMotoristaClick(TObject* Sender);
  virtual void edtMotoristaExit(TObject* Sender);
  virtual void edtMotoristaKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  virtual void btnVeiculoClick(TObject* Sender);
  virtual void edtVeiculoExit(TObject* Sender);
  virtual void edtVeiculoKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  virtual void btnMDFeClick(TObject* Sender);
  virtual void edtMDFeExit(TObject* Sender);
  virtual void edtMDFeKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  virtual void ckbAbertosClick(TObject* Sender);
  virtual void ckbEmitidosClick(TObject* Sender);
  virtual void ckbDenegadosClick(TObject* Sender);
  virtual void ckbCanceladosClick(TObject* Sender);
  virtual void ckbEncerradosClick(TObject* Sender);
  virtual void ckbPeriodoClick(TObject* Sender);
  // A period date changed to a whole date: the list searches again, as the situation boxes do.
  virtual void edtDataPeriodoChange(TObject* Sender);
  virtual void grdMDFeDBTableView1DblClick(TObject* Sender);
  virtual void grdMDFeDBTableView1CustomDrawCell(TcxCustomGridTableView* Sender, TcxCanvas* ACanvas,
                                                 TcxGridTableDataCellViewInfo* AViewInfo, bool& ADone);
  virtual void b_SelecionarTodosClick(TObject* Sender);
  virtual void b_DesmarcarTodosClick(TObject* Sender);
  virtual void b_InverterSelecaoClick(TObject* Sender);

 private:
  void CriaFiltros();
  void CriaGrade();
  void CriaConsultas();
  // The screen's captions and hints in the three languages, linked to the module's dispatcher.
  void CriaTraducao();
  // The default emitter of the company in the company box.
  void CarregaEmitentePadrao();
  // Caption and font colour of a situation box, from the server's screen caption of `Situacao`.
  void SituacaoTela(const std::string& Situacao, TCheckBox* Caixa);
  // Each grid row's tick becomes Marca of its current value (the rows are posted one by one).
  void MarcaLinhas(const std::function<int(int)>& Marca);
  // The current value of the company box's list (0 when none).
  double EmpresaEscolhida() const;
  // The box whose colour a row's cells take, found from its situation text at its first cell.
  struct CorDaLinha {
    TcxCustomGridTableView::TextMark marca;
    TField* campo = nullptr;
    int linha = -1;
    TCheckBox* caixa = nullptr;
  } corDaLinha_;
};

extern TF_MDFe* F_MDFe;
