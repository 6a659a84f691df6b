#pragma once
// The base of list screens: the rows of MainTable in the heir's grid, with new, edit, delete,
// search, filter, print and exit on the toolbar, the user's rights, the criteria filter kept
// between filterings, the printed listing of the grid and ordering by a clicked column.
#include <memory>
#include <string>

#include "C_Form5.h"
#include "rtl/Classes.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/UpdateSQL.h"
#include "ui/siLang.h"

class TDBGrid;
class TColumn;
class TcxGridDBTableView;
class TcxGridDBBandedTableView;
class TcxGridDBColumn;
class TF_FiltroGlobal2;
class TF_Listagem5;

class TF_EntryGrid5 : public TF_Global_Form5 {
 public:
  explicit TF_EntryGrid5(TComponent* AOwner);
  ~TF_EntryGrid5() override;
  std::string ClassName() const override { return "TF_EntryGrid5"; }

  TQuery* MainTable;
  TDataSource* DS_MainTable;
  TUpdateSQL* UPD_MainTable;
  TQuery* Q_Criterio_Filtro2;
  TUpdateSQL* Upd_Criterio;
  TsiLang* siLang_F_EntryGrid5;

  TSpeedButton* B_Novo;
  TSpeedButton* B_Altera;
  TSpeedButton* B_Exclui;
  TSpeedButton* B_Localiza;
  TSpeedButton* B_Pesquisa_Principal;
  TSpeedButton* B_Filtro;
  TSpeedButton* B_Print;
  TSpeedButton* B_Sair;
  TPopupMenu* PopupMenu1;
  TMenuItem* Novo1;
  TMenuItem* Altera1;
  TMenuItem* Exclui1;
  TMenuItem* Filtro1;
  TMenuItem* Imprime1;
  TMenuItem* Sair1;

  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
  TDBGrid* Grid = nullptr;
  TcxGridDBTableView* cxGridTV = nullptr;
  TcxGridDBBandedTableView* cxGridBandTV = nullptr;
  TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
  TF_Listagem5* Report = nullptr;
  std::unique_ptr<TStringList> ReportFields;
  std::string Log_Norva;

  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  // The show without opening the list: a heir whose own show ends by searching opens it once there.
  void FormShowSemLista();
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  virtual void FormDestroy(TObject* Sender);
  virtual void FormKeyPress(TObject* Sender, char32_t& Key);
  virtual void MainTableAfterOpen(TDataSet* DataSet);
  virtual void MainTableAfterPost(TDataSet* DataSet);
  virtual void MainTableAfterDelete(TDataSet* DataSet);
  virtual void B_AlteraClick(TObject* Sender);
  virtual void B_ExcluiClick(TObject* Sender);
  virtual void B_LocalizaClick(TObject* Sender);
  virtual void B_FiltroClick(TObject* Sender);
  virtual void B_PrintClick(TObject* Sender);
  virtual void B_SairClick(TObject* Sender);
  virtual void Novo1Click(TObject* Sender);
  virtual void Altera1Click(TObject* Sender);
  virtual void Exclui1Click(TObject* Sender);
  virtual void Filtro1Click(TObject* Sender);
  virtual void Imprime1Click(TObject* Sender);
  virtual void Sair1Click(TObject* Sender);

  void Ativa_Desativa_Botoes();
  void CliqueTitulo(TColumn* Column);
  void CliqueTituloCxGrid(TcxGridDBTableView* pGrid, TcxGridDBColumn* Column);
};
