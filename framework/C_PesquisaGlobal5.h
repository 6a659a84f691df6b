#pragma once
// The search dialog most screens use: the rows of a statement in a grid, optionally with a word
// search over one column, and one column of the chosen row as the answer.
#include <string>

#include "ui/Buttons.h"
#include "db/DataSource.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "db/Query.h"
#include "ui/StdCtrls.h"
#include "rtl/Variants.h"

class TDBGrid;
class TColumn;

enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaGlobal5 : public TForm {
 public:
  explicit TF_PesquisaGlobal5(TComponent* AOwner);
  std::string ClassName() const override { return "TF_PesquisaGlobal5"; }

  TQuery* Query;
  TDataSource* DataSource1;
  TDBGrid* DBGrid1;
  TPanel* Panel1;
  TEdit* Word_Search;
  TComboBox* ComboBox1;
  TComboBox* ComboBox2;
  TRadioButton* RadioMaiuscula;
  TRadioButton* RadioMinuscula;
  TRadioButton* RadioIdentico;
  TPanel* Panel_Botoes;
  TSpeedButton* B_OK;
  TSpeedButton* B_Cancela;
  TSpeedButton* B_Localiza;
  TPopupMenu* PopupMenu1;
  TMenuItem* Pesquisar1;
  TMenuItem* OK1;
  TMenuItem* Cancela1;
  TPopupMenu* PopupMenu2;
  TMenuItem* Localizar1;

  // Shows the rows of SQL; on OK the value of field number ResultField (from 1) of the chosen row,
  // else Null. DefaultField and DefaultOperator (from 1) preselect the word search's column and
  // operator; OrderField, when not empty, orders the rows.
  Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
               const std::string& OrderField);

  virtual void FormShow(TObject* Sender);
  virtual void QueryAfterOpen(TDataSet* DataSet);
  virtual void DBGrid1TitleClick(TColumn* Column);
  virtual void DBGrid1DblClick(TObject* Sender);
  virtual void B_OKClick(TObject* Sender);
  virtual void B_CancelaClick(TObject* Sender);
  virtual void B_LocalizaClick(TObject* Sender);
  virtual void Word_SearchChange(TObject* Sender);
  virtual void Pesquisar1Click(TObject* Sender);
  virtual void OK1Click(TObject* Sender);
  virtual void Cancela1Click(TObject* Sender);
  virtual void Localizar1Click(TObject* Sender);

 private:
  pgStyle FStyle = pgSingle;
  std::string FUltimaPesquisa;  // the statement of the last search: another one starts without a word
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
