#pragma once
// An instalment of a term freight payment: due date and value.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"
#include "ui/cxDateTimeEdit.h"

class TF_DetalhesInfoPagPrazo : public TF_DetailGrid5 {
 public:
  explicit TF_DetalhesInfoPagPrazo(TComponent* AOwner);
  std::string ClassName() const override { return "TF_DetalhesInfoPagPrazo"; }

  TPanel* pnlDados;
  TcxDBDateTimeEdit* DBDE_Vencimento;
  TDBEdit* DBEValorContrato;

  void Liga(TDataSource* Fonte);
};

extern TF_DetalhesInfoPagPrazo* F_DetalhesInfoPagPrazo;
