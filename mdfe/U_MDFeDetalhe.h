#pragma once
// The manifest record editor over the list screen's MainTable. This unit holds what the list
// screen reads of it while a manifest is being edited: the loading and unloading states and the
// predominant product box. Its tabs, sub-editors and save checks are built with the editor.
#include <string>

#include "C_DetailGrid5.h"
#include "DBCtrls.h"
#include "DataSource.h"
#include "Query.h"

class TF_MDFeDetalhe : public TF_DetailGrid5 {
 public:
  explicit TF_MDFeDetalhe(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFeDetalhe"; }

  TPanel* pnlTopo;
  TQuery* Q_UFInicial;
  TQuery* Q_UFFinal;
  TDataSource* DS_UFInicial;
  TDataSource* DS_UFFinal;
  TDBLookupComboBox* lcbUFInicial;
  TDBLookupComboBox* lcbUFFinal;
  TDBEdit* edtProdutoPredominante;
  TDBEdit* edtProdutoPredominanteDesc;

  void FormShow(TObject* Sender) override;

 private:
  // The editor's controls show the list screen's record.
  void LigaRegistro();
};

extern TF_MDFeDetalhe* F_MDFeDetalhe;
