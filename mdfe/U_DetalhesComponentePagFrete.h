#pragma once
// A value component of a freight payment: its type, value and, for type 99, a description.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"
#include "db/DataSource.h"
#include "db/Query.h"

class TF_DetalhesComponentePagFrete : public TF_DetailGrid5 {
 public:
  explicit TF_DetalhesComponentePagFrete(TComponent* AOwner);
  std::string ClassName() const override { return "TF_DetalhesComponentePagFrete"; }

  TPanel* pnlDados;
  TDBLookupComboBox* DBLK_Tipo;
  TDBEdit* DBEValorComponente;
  TDBEdit* DBEDescricao;
  TQuery* Q_Tipo;
  TDataSource* DS_Tipo;

  void Liga(TDataSource* Fonte);
  void FormShow(TObject* Sender) override;
  virtual void DBLK_TipoCloseUp(TObject* Sender);
};

extern TF_DetalhesComponentePagFrete* F_DetalhesComponentePagFrete;
