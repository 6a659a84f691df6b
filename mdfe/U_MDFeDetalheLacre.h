#pragma once
// A seal of a manifest: its number only.
#include <string>

#include "framework/C_DetailGrid5.h"
#include "ui/DBCtrls.h"

class TF_MDFeDetalheLacre : public TF_DetailGrid5 {
 public:
  explicit TF_MDFeDetalheLacre(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MDFeDetalheLacre"; }

  TPanel* pnlDados;
  TDBEdit* DBEdit1;

  // Binds the box to the record editor's seal rows.
  void Liga(TDataSource* Fonte) { DBEdit1->SetDataSource(Fonte); }
};

extern TF_MDFeDetalheLacre* F_MDFeDetalheLacre;
