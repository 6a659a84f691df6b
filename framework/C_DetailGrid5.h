#pragma once
// The base of modal record editors over the caller's cached-updates query: insert or edit its
// current record, show modally, save in a transaction with the query's update object; delete,
// view only, the question on closing a changed record, and a read-only mode for users without
// the right to change records.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "C_Form5.h"
#include "db/Query.h"
#include "ui/siLang.h"

class TColumn;

struct TSavedObject {
  TComponent* SavedObject = nullptr;
  std::string SavedClass;
  bool Enabled = false;
  bool ReadOnly = false;
  TNotifyEvent OnShow;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
};
// The 513 saved states of a read-only run, made at the first one saved or read: most editors never
// run read-only, and the whole array is the larger part of a new editor.
class TSavedObjects {
 public:
  TSavedObject& operator[](size_t i) {
    if (!items_) items_ = std::make_unique<std::array<TSavedObject, 513>>();
    return (*items_)[i];
  }
  static constexpr size_t size() { return 513; }

 private:
  std::unique_ptr<std::array<TSavedObject, 513>> items_;
};

class TF_DetailGrid5 : public TF_Global_Form5 {
 public:
  explicit TF_DetailGrid5(TComponent* AOwner);
  std::string ClassName() const override { return "TF_DetailGrid5"; }

  TSpeedButton* B_Novo;
  TSpeedButton* B_Grava;
  TSpeedButton* B_Sair;
  TPopupMenu* PopupMenu1;
  TMenuItem* Novo1;
  TMenuItem* Grava1;
  TMenuItem* Sair1;
  TPopupMenu* PopupMenu2;
  TMenuItem* Adiciona1;
  TMenuItem* Modifica1;
  TMenuItem* Exclui1;
  TsiLang* siLang_F_DetailGrid5;

  TQuery* MainTable = nullptr;
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
  TWinControl* FirstTabField = nullptr;
  std::function<void(int)> OnCommit;  // 0 save, 1 delete; inside the transaction
  std::function<void()> OnCancel;
  bool SaveObjectsNow = false;
  TSavedObjects SavedObjects;
  int SavedObjectsCount = 0;
  TModalResult ButtonResult = mrNone;
  std::string LogNorva;

  void NovoRegistro(TQuery*& MTable);
  void AlteraRegistro(TQuery*& MTable);
  void ConsultaRegistro(TQuery*& MTable);
  void ExcluiRegistro(TQuery*& MTable, bool Pergunta, int Retorno);
  void Grava();
  void Cancela();
  void Novo();
  void Altera();
  void ExecutaOnExit();
  void CliqueTitulo(TColumn* Column);

  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormActivate(TObject* Sender);
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  virtual void FormKeyPress(TObject* Sender, char32_t& Key);
  virtual void B_NovoClick(TObject* Sender);
  virtual void B_GravaClick(TObject* Sender);
  virtual void B_SairClick(TObject* Sender);
  virtual void Novo1Click(TObject* Sender);
  virtual void Grava1Click(TObject* Sender);
  virtual void Sair1Click(TObject* Sender);

 private:
  void LeDireitos();
  void RestauraObjetos();
  void FechaModal();
  void DesfazExclusao(const TBookmark& registro);
};
