/*
 * Declares a modal-style search form: a query feeds a grid, and a word box with column and
 * operator lists narrows the search. It includes the header of TF_PesquisaGlobal5 because Open
 * takes the pgStyle declared there. The event handlers are virtual, so an heir can replace one
 * step.
 */
#pragma once
// The twin of TF_PesquisaGlobal5 without an order field: "Contendo" first among the operators,
// the search button always enabled, ROWID kept, and a search never confirms by itself.
#include <string>

#include "C_PesquisaGlobal5.h"

class TF_PesquisaGlobal2 : public TForm {
 public:
  explicit TF_PesquisaGlobal2(TComponent* AOwner);
  std::string ClassName() const override { return "TF_PesquisaGlobal2"; }

  // These pointers have no initialisers, so they hold nothing usable until the constructor has
  // assigned them.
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
  TSpeedButton* B_Pesquisa;
  TPopupMenu* PopupMenu1;
  TMenuItem* Pesquisar1;
  TMenuItem* OK1;
  TMenuItem* Cancela1;
  TPopupMenu* PopupMenu2;
  TMenuItem* Localizar1;

  // There is no order parameter here: a caller who needs sorted rows has to write the order into
  // SQL.
  Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

  virtual void FormShow(TObject* Sender);
  virtual void DBGrid1TitleClick(TColumn* Column);
  virtual void DBGrid1DblClick(TObject* Sender);
  virtual void DBGrid1KeyPress(TObject* Sender, char32_t& Key);
  virtual void B_OKClick(TObject* Sender);
  virtual void B_CancelaClick(TObject* Sender);
  virtual void B_PesquisaClick(TObject* Sender);
  virtual void Pesquisar1Click(TObject* Sender);
  virtual void OK1Click(TObject* Sender);
  virtual void Cancela1Click(TObject* Sender);
  virtual void Localizar1Click(TObject* Sender);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
