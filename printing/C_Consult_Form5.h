#pragma once
// TF_Consult_Form5: the base of read-only consultation screens: a search button, detail, print and
// chart buttons for heirs, and a grid-title handler that re-orders the grid's query by a column.
#include "framework/C_Form5.h"
#include "ui/DBGrids.h"
#include "ui/Dialogs.h"

class TF_Consult_Form5 : public TF_Single_Form5 {
 public:
  explicit TF_Consult_Form5(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Consult_Form5"; }

  TToolButton* ToolButton1;
  TSpeedButton* B_Localiza;
  TSpeedButton* b_detalhe;
  TSpeedButton* b_imprime;
  TSpeedButton* b_grafico;
  TPrintDialog* PrintDialog1;

  virtual void B_LocalizaClick(TObject* Sender);
  // Re-orders the query behind the column's grid by the column's field, ascending.
  virtual void CliqueTitulo(TColumn* Column);
};
