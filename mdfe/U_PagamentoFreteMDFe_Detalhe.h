/*
 * Declares the form that edits one freight payment, with two child lists under it: value
 * components and instalments. Both lists have the same chain of query, update SQL, data source and
 * grid view, and the same three buttons, so AcaoFilho can serve both through a flag. The bool
 * checks take amounts and ids as arguments instead of reading controls, while Pagamento and Campo
 * give the handlers one way to the payment's dataset and its fields.
 */
#pragma once
// A freight payment of a manifest: who pays, cash or term, the payee's bank account or payment
// institution (IPEF), PIX key, contract value and advance, with its value components and, for a
// term payment, its instalments. It cannot be closed while these do not add up.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/UpdateSQL.h"
#include "ui/cxGrid.h"

class TF_PagamentoFreteMDFe_Detalhe : public TF_DetailGrid5 {
 public:
  explicit TF_PagamentoFreteMDFe_Detalhe(TComponent* AOwner);
  // Overrides a virtual destructor, so deleting the form through a base pointer also runs this
  // one.
  ~TF_PagamentoFreteMDFe_Detalhe() override;
  // The text is a literal, so renaming the class means changing it here too.
  std::string ClassName() const override { return "TF_PagamentoFreteMDFe_Detalhe"; }

  TPanel* PNLMain;
  TDBEdit* DBEResponsavel;
  TSpeedButton* B_Entidade;
  TDBText* DBTEntidade;
  TDBLookupComboBox* DBLK_TipoPagamento;
  TDBEdit* DBEValorFrete;
  TDBEdit* DBECNPJ;
  TDBEdit* DBEBanco;
  TSpeedButton* B_Banco;
  TDBText* DBT_Banco;
  TDBEdit* DBEAgencia;
  TDBEdit* DBEDigito;
  TDBEdit* DBEChavePix;
  TDBEdit* DBEValorContrato;
  TDBEdit* DBEVALORADIANTAMENTO;
  TDBCheckBox* DBCHK_TranspAltoDesempenho;
  TDBCheckBox* DBCkB_AntecipaAdiantamento;
  TDBLookupComboBox* DBLookupComboBox1;
  TPageControl* PGC_Informacoes;
  TTabSheet* TBS_Componentes;
  TTabSheet* TBS_PagamentoPrazo;
  TcxGrid* grdComponentesPagFrete;
  TcxGridDBTableView* tvComponentesPagFrete;
  TSpeedButton* B_AddCompPag;
  TSpeedButton* B_ModPagFrete;
  TSpeedButton* B_ExcluiPagFrete;
  TcxGrid* grdInformacoesPagPrazo;
  TcxGridDBTableView* tvInformacoesPagPrazo;
  TSpeedButton* B_AddInfoPrazo;
  TSpeedButton* B_ModPagPrazo;
  TSpeedButton* B_ExcluiPagPrazo;

  TQuery* Q_TipoPagamento;
  TDataSource* DS_TipoPagamento;
  TQuery* QR_AntecipacaoParcela;
  TDataSource* DS_AntecipacaoParcela;
  TQuery* Q_ComponentesPagFrete;
  // A TUpdateSQL holds the insert, modify and delete statements that write a query's cached
  // changes back to the database.
  TUpdateSQL* UPD_ComponentesPagFrete;
  TDataSource* DS_ComponentesPagFrete;
  TQuery* Q_InformacoesPagPrazo;
  TUpdateSQL* UPD_InformacoesPagPrazo;
  TDataSource* DS_InformacoesPagPrazo;

  bool validaTotalComponentes(double valor, double id);
  bool validaParcelas(double tipo, double id);
  // Amounts are doubles, so sums carry binary rounding: 0.10 + 0.20 is not exactly 0.30.
  bool validaTotalParcelas(double adiantamento, double contrato, double tipo, double id);
  // A TDateTime keeps the day in its whole part and the time in its fraction, so 45000.0 and
  // 45000.5 are the same day yet compare as different.
  bool validaVencimento(TDateTime data, double id_prazo, double id_frete);

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  virtual void DBEResponsavelExit(TObject* Sender);
  virtual void B_EntidadeClick(TObject* Sender);
  virtual void DBLK_TipoPagamentoCloseUp(TObject* Sender);
  virtual void DBEBancoExit(TObject* Sender);
  virtual void B_BancoClick(TObject* Sender);
  virtual void DBECNPJExit(TObject* Sender);
  virtual void DBEAgenciaExit(TObject* Sender);
  virtual void DBEVALORADIANTAMENTOExit(TObject* Sender);
  virtual void B_AddCompPagClick(TObject* Sender);
  virtual void B_ModPagFreteClick(TObject* Sender);
  virtual void B_ExcluiPagFreteClick(TObject* Sender);
  virtual void B_AddInfoPrazoClick(TObject* Sender);
  virtual void B_ModPagPrazoClick(TObject* Sender);
  virtual void B_ExcluiPagPrazoClick(TObject* Sender);
  virtual void Q_ComponentesPagFreteAfterInsert(TDataSet* DataSet);
  // BeforePost fires before the record is written; an exception raised in it stops the post.
  virtual void Q_ComponentesPagFreteBeforePost(TDataSet* DataSet);
  virtual void Q_InformacoesPagPrazoAfterInsert(TDataSet* DataSet);
  virtual void Q_InformacoesPagPrazoBeforePost(TDataSet* DataSet);

 private:
  void habilitaCNPJEPEF(bool a);
  void habilitaDadosBancarios(bool a);
  void habilitaAntecipaAdiantamento(bool a);
  TDataSet* Pagamento() const;
  // The field is found by its name at run time, so the compiler cannot catch a misspelt one.
  TField* Campo(const std::string& Nome) const;
  bool EmEdicao() const;
  void AbreListas();
  // A component (Componentes) or an instalment action: 0 new, 1 change, 2 delete.
  void AcaoFilho(bool Componentes, int Acao);
};

extern TF_PagamentoFreteMDFe_Detalhe* F_PagamentoFreteMDFe_Detalhe;
