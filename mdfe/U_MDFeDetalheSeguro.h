#pragma once
// A cargo insurance of a manifest with its endorsement numbers; each endorsement is written at
// once and its number is carried in the manifest's complementary information.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/UpdateSQL.h"
#include "ui/cxGrid.h"

class TF_MDFeDetalheSeguro : public TF_DetailGrid5 {
 public:
  explicit TF_MDFeDetalheSeguro(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFeDetalheSeguro"; }

  TPanel* pnlDados;
  TDBLookupComboBox* lcbResponsavelSeguro;
  TDBEdit* edtSeguradora;
  TDBEdit* edtNumeroApolice;
  TDBEdit* DBEditcnpjresp;
  TDBEdit* DBEdit1;
  TGroupBox* gbAverbacao;
  TcxGrid* cxGridAverbacao;
  TcxGridDBTableView* tvAverbacao;
  TSpeedButton* SpeedButton4;
  TSpeedButton* SpeedButton3;
  TQuery* Q_Responsavel;
  TDataSource* DS_Responsavel;
  TQuery* Q_Averbacao;
  TUpdateSQL* Upd_Averbacao;
  TDataSource* DS_Averbacao;

  // Binds the insurance controls to the record editor's insurance rows.
  void Liga(TDataSource* Fonte);
  // The complementary information with one endorsement's text: Anterior's taken out (when
  // given), Novo's put in (when given), each " NUMERO DE AVERBACAO: " + the number.
  static std::string TextoAverbacao(const std::string& Informacao, const std::string& Anterior,
                                    const std::string& Novo);

  void FormShow(TObject* Sender) override;
  void B_GravaClick(TObject* Sender) override;
  virtual void SpeedButton4Click(TObject* Sender);
  virtual void SpeedButton3Click(TObject* Sender);
  virtual void Q_AverbacaoAfterInsert(TDataSet* DataSet);
  virtual void Q_AverbacaoBeforePost(TDataSet* DataSet);
  virtual void Q_AverbacaoAfterPost(TDataSet* DataSet);
  virtual void Q_AverbacaoBeforeDelete(TDataSet* DataSet);
  virtual void Q_AverbacaoAfterDelete(TDataSet* DataSet);

 private:
  TDataSet* Seguro() const;
  void GravaSeguroInserido();
  void AplicaAverbacao();
  void AtualizaInformacao(const std::string& Anterior, const std::string& Novo);
  std::string numeroAnterior;
};

extern TF_MDFeDetalheSeguro* F_MDFeDetalheSeguro;
