#pragma once
// The oldest search dialog: the caller prepares Query (with a parameter WordSearch), ResultField
// and WordSearch; Open answers field ResultField of the chosen row and keeps every field of it.
#include <string>
#include <vector>

#include "ui/Buttons.h"
#include "db/DataSource.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "db/Query.h"
#include "ui/StdCtrls.h"
#include "rtl/Variants.h"

class TDBGrid;
class TColumn;

class TF_PesquisaGlobal : public TForm {
 public:
  explicit TF_PesquisaGlobal(TComponent* AOwner);
  std::string ClassName() const override { return "TF_PesquisaGlobal"; }

  TQuery* Query;
  TDataSource* DataSource1;
  TDBGrid* DBGrid1;
  TPanel* Panel1;
  TLabel* Label1;
  TEdit* Edit_WordSearch;
  TRadioButton* RadioConteudo;
  TRadioButton* RadioIniciado;
  TRadioButton* RadioFinalizado;
  TSpeedButton* B_Pesquisa;
  TPanel* Panel_Botoes;
  TSpeedButton* B_OK;
  TSpeedButton* B_Cancela;

  int ResultField = 1;
  bool WordSearch = true;
  std::vector<Variant> Results;

  Variant Open();
  Variant GetResults(int Index) const;  // from 1; Null past the end

  virtual void FormShow(TObject* Sender);
  virtual void DBGrid1TitleClick(TColumn* Column);
  virtual void DBGrid1DblClick(TObject* Sender);
  virtual void B_PesquisaClick(TObject* Sender);
  virtual void B_OKClick(TObject* Sender);
  virtual void B_CancelaClick(TObject* Sender);

 private:
  void Pesquisa();
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
