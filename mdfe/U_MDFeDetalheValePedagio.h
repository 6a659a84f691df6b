#pragma once
// A toll voucher of a manifest: supplier, voucher number, paying party, value, kind and vehicle
// combination.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"

class TF_MDFeDetalheValePedagio : public TF_DetailGrid5 {
 public:
  explicit TF_MDFeDetalheValePedagio(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFeDetalheValePedagio"; }

  TPanel* pnlDados;
  TDBEdit* edtCnpjFornecedor;
  TDBEdit* edtNumeroComprovante;
  TDBEdit* edtCnpjResponsavelPagamento;
  TDBEdit* DBEditValor;
  TDBLookupComboBox* lcbTipo;
  TDBLookupComboBox* lcbCombinacaoVeicular;
  TQuery* Q_ViewTipo;
  TQuery* Q_ViewCombinacaoVeicular;
  TDataSource* DS_ViewTipo;
  TDataSource* DS_ViewCombinacaoVeicular;

  // Binds the controls to the record editor's toll-voucher rows.
  void Liga(TDataSource* Fonte);

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
};

extern TF_MDFeDetalheValePedagio* F_MDFeDetalheValePedagio;
