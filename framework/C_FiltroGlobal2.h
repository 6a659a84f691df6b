#pragma once
// The criteria filter of list screens: rows of connector, column, operator and values become a
// WHERE clause between the markers of the list statement. Column names come only from the list
// of the statement's fields and operators only from the fixed list; every value is bound.
#include <string>
#include <vector>

#include "ui/Buttons.h"
#include "db/DataSource.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "db/Query.h"
#include "ui/StdCtrls.h"
#include "db/UpdateSQL.h"
#include "rtl/Variants.h"

class TDBCtrlGrid;
class TDBNavigator;
class TDBComboBox;
class TDBEdit;

class TF_FiltroGlobal2 : public TForm {
 public:
  explicit TF_FiltroGlobal2(TComponent* AOwner);
  std::string ClassName() const override { return "TF_FiltroGlobal2"; }

  TQuery* Q_Criterio;
  TUpdateSQL* Upd_Criterio;
  TDataSource* DS_Criterio;
  TQuery* QryTeste;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TDBCtrlGrid* DBCtrlGrid1;
  TDBNavigator* DBNavigator1;
  TDBComboBox* DBComboBox3;
  TDBComboBox* DBComboBox1;
  TDBComboBox* DBComboBox2;
  TDBEdit* DBEdit1;
  TDBEdit* DBEdit2;
  TSpeedButton* B_OK1;
  TSpeedButton* B_Cancela1;

  bool OK = false;
  std::string CampoDefault;
  std::vector<Variant> ParametersValues;

  // Shows the dialog over the criteria in Q_Criterio and, on OK, applies them to MTable.
  void Filtro(TQuery*& MTable);

  virtual void B_OK1Click(TObject* Sender);
  virtual void B_Cancela1Click(TObject* Sender);
  virtual void Q_CriterioAfterInsert(TDataSet* DataSet);
  virtual void DBEdit1Click(TObject* Sender);
  virtual void DBEdit2Click(TObject* Sender);
  virtual void DBComboBox2Change(TObject* Sender);

  // A criteria table: a query of DUAL returning no row, whose blank-padded text columns
  // CONECTOR (2), CAMPO (30), OPERADOR (15), VALOR1 (40) and VALOR2 (40) take rows in memory
  // through an update object whose statements are only comments.
  static void PreparaTabelaCriterios(TQuery* Tabela, TUpdateSQL* Atualizacao);

 private:
  struct Valor {
    std::string nome;
    TFieldType tipo;
    std::string texto;
    TDateTime data = 0;
  };
  bool MontaCriterios(TQuery* MTable, std::vector<std::string>& Linhas, std::vector<Valor>& Valores);
  static void Atribui(TQuery* Query, const std::vector<std::string>& Nomes, const std::vector<Variant>& Salvos,
                      const std::vector<Valor>& Valores);
};
