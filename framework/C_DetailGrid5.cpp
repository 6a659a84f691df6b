/*
 * Edits one record of the caller's query in a modal window and saves it in a database transaction.
 * Each entry method first stores the query in MainTable, which the buttons, the save and the close
 * question then work on. Saving runs Post, ApplyUpdates, OnCommit, Commit and last CommitUpdates,
 * so a failure leaves the changes in the cache for another try. For a user without the update
 * right, SaveObjectsNow makes the next activation record the controls' states in SavedObjects and
 * lock them, and RestauraObjetos puts them back on a later run.
 */
#include "C_DetailGrid5.h"

#include "C_ClausulaSQL.h"
#include "C_Componentes.h"
#include "C_Direitos.h"
#include "C_TeclaEnter.h"
#include "ui/DBCtrls.h"
#include "ui/DBGrids.h"
#include "db/DBDatabase.h"
#include "ui/Dialogs.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;
using framework::CriaBotao;
using framework::CriaItem;

TF_DetailGrid5::TF_DetailGrid5(TComponent* AOwner) : TF_Global_Form5(AOwner) {
  SetName("F_DetailGrid5");
  B_Novo = CriaBotao(this, ToolBar1, "B_Novo", "&Novo", "Gravar e inserir um registro");
  B_Grava = CriaBotao(this, ToolBar1, "B_Grava", "&Grava", "Gravar e fechar a tela");
  B_Sair = CriaBotao(this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
  PopupMenu1 = Cria<TPopupMenu>(this, "PopupMenu1");
  Novo1 = CriaItem(this, PopupMenu1, "Novo1", "&Novo", "Ins");
  Grava1 = CriaItem(this, PopupMenu1, "Grava1", "&Grava", "Ctrl+S");
  Sair1 = CriaItem(this, PopupMenu1, "Sair1", "&Sair", "Esc");
  SetPopupMenu(PopupMenu1);
  PopupMenu2 = Cria<TPopupMenu>(this, "PopupMenu2");
  Adiciona1 = CriaItem(this, PopupMenu2, "Adiciona1", "Adiciona", "Ins");
  Modifica1 = CriaItem(this, PopupMenu2, "Modifica1", "Modifica", "Enter");
  Exclui1 = CriaItem(this, PopupMenu2, "Exclui1", "Exclui", "Ctrl+Del");
  siLang_F_DetailGrid5 = Cria<TsiLang>(this, "siLang_F_DetailGrid5");
  static const std::pair<const char*, TsiTexts> textos[] = {
      {"IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"}},
      {"IDS_1", {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?", "Do you save record?"}},
  };
  static const auto tabelaTextos = TsiTable::Make(textos);  // one table for every creation
  siLang_F_DetailGrid5->AddStrings(tabelaTextos);
  // the base's own buttons and menus speak the screen's language too
  static const std::pair<const char*, TsiTexts> legendas[] = {
      {"B_Novo", {"&Novo", "&Nuevo", "&New"}},      {"B_Grava", {"&Grava", "&Graba", "&Save"}},
      {"B_Sair", {"&Sair", "&Salir", "E&xit"}},     {"Novo1", {"&Novo", "&Nuevo", "&New"}},
      {"Grava1", {"&Grava", "&Graba", "&Save"}},    {"Sair1", {"&Sair", "&Salir", "E&xit"}},
      {"Adiciona1", {"Adiciona", "Añade", "Add"}}, {"Modifica1", {"Modifica", "Modifica", "Edit"}},
      {"Exclui1", {"Exclui", "Borra", "Delete"}},
  };
  static const auto tabelaLegendas = TsiTable::Make(legendas);  // one table for every creation
  siLang_F_DetailGrid5->AddCaptions(tabelaLegendas);
  static const std::pair<const char*, TsiTexts> dicas[] = {
      {"B_Novo", {"Gravar e inserir um registro", "Graba e inserta un registro", "Saves and inserts a record"}},
      {"B_Grava", {"Gravar e fechar a tela", "Graba y cierra la pantalla", "Saves and closes the screen"}},
      {"B_Sair", {"Fechar a janela", "Cerrar la ventana", "Close the window"}},
  };
  static const auto tabelaDicas = TsiTable::Make(dicas);
  siLang_F_DetailGrid5->AddHints(tabelaDicas);
  LigaTraducao(siLang_F_DetailGrid5);
  SetKeyPreview(true);

  // The lambdas call virtual methods, so a heir changes a reaction by overriding the method,
  // without assigning the event again.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnKeyPress = [this](TObject* s, char32_t& k) { FormKeyPress(s, k); };
  B_Novo->OnClick = [this](TObject* s) { B_NovoClick(s); };
  B_Grava->OnClick = [this](TObject* s) { B_GravaClick(s); };
  B_Sair->OnClick = [this](TObject* s) { B_SairClick(s); };
  Novo1->OnClick = [this](TObject* s) { Novo1Click(s); };
  Grava1->OnClick = [this](TObject* s) { Grava1Click(s); };
  Sair1->OnClick = [this](TObject* s) { Sair1Click(s); };
}

void TF_DetailGrid5::FormCreate(TObject*) {
  // Grava and ExcluiRegistro call OnCommit without a test, and an empty std::function throws when
  // called, so a heir's FormCreate must still give it a value.
  OnCommit = [](int) {};
  OnCancel = [] {};
  FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow(TObject*) {
  // FirstTabField is null if no control was active at creation; focusing a hidden or disabled
  // control raises an exception, hence CanFocus.
  if (FirstTabField && FirstTabField->CanFocus()) SetActiveControl(FirstTabField);
}

void TF_DetailGrid5::FormKeyPress(TObject*, char32_t& Key) {
  framework::TrataEnter(*this, Key, framework::EnterNoMemo::QuebraLinha);
}

void TF_DetailGrid5::LeDireitos() {
  framework::Direitos d = framework::LeDireitos();
  NO_Insert = d.NO_Insert;
  NO_Update = d.NO_Update;
  NO_Delete = d.NO_Delete;
}

void TF_DetailGrid5::Novo() { MainTable->Insert(); }

void TF_DetailGrid5::Altera() { MainTable->Edit(); }

void TF_DetailGrid5::Cancela() { MainTable->CancelUpdates(); }

// A transaction already open is joined, and then committed or rolled back here with whatever else
// was done in it.
void TF_DetailGrid5::Grava() {
  TDatabase* db = MainTable->Database();
  if (!db->InTransaction()) db->StartTransaction();
  try {
    if (MainTable->State() == dsEdit || MainTable->State() == dsInsert) MainTable->Post();
    MainTable->ApplyUpdates();
    OnCommit(0);
    if (db->InTransaction()) db->Commit();
  } catch (...) {
    if (db->InTransaction()) db->Rollback();
    // Back to editing, so that the user can correct the record; the cache still holds the changes,
    // since CommitUpdates was not reached.
    MainTable->Edit();
    throw;
  }
  // The cache is cleared only after the database commit; done earlier, a failed commit would lose
  // the changes.
  MainTable->CommitUpdates();
}

// With Pergunta the user's answer replaces Retorno; without it the caller's Retorno decides. So
// (false, mrYes) deletes with no question, and (false, mrNo) returns before MainTable changes.
void TF_DetailGrid5::ExcluiRegistro(TQuery*& MTable, bool Pergunta, int Retorno) {
  if (Pergunta) Retorno = MessageDlg(siLang_F_DetailGrid5->GetText("IDS_0"), mtConfirmation, mbYesNo, 0);
  if (Retorno != mrYes) return;
  MainTable = MTable;
  TDatabase* db = MainTable->Database();
  // Taken before Delete, which moves the cursor to another record; DesfazExclusao needs it to find
  // the deleted one.
  const TBookmark registro = MainTable->Bookmark();
  if (!db->InTransaction()) db->StartTransaction();
  try {
    MainTable->Delete();
    MainTable->ApplyUpdates();
    OnCommit(1);
    if (db->InTransaction()) db->Commit();
  } catch (...) {
    if (db->InTransaction()) db->Rollback();
    DesfazExclusao(registro);
    throw;
  }
  MainTable->CommitUpdates();
}

// Only the cached deletion goes: the record comes back as it was (with its own cached edit or
// insert) and the caller's other pending changes stay in the cache.
void TF_DetailGrid5::DesfazExclusao(const TBookmark& registro) {
  if (MainTable->State() == dsEdit || MainTable->State() == dsInsert) MainTable->Cancel();
  const TUpdateRecordTypes tipos = MainTable->UpdateRecordTypes();
  // Deleted records are normally hidden from the cursor; showing only those lets the bookmark
  // reach this one for RevertRecord.
  MainTable->SetUpdateRecordTypes({rtDeleted});
  if (MainTable->BookmarkValid(registro)) {
    MainTable->GotoBookmark(registro);
    MainTable->RevertRecord();
  }
  MainTable->SetUpdateRecordTypes(tipos);
  if (MainTable->BookmarkValid(registro)) MainTable->GotoBookmark(registro);
}

// Undoes FormActivate. Slot 0 holds only the form's OnShow and the controls start at slot 1; with
// a count of 0 only the flag is cleared.
void TF_DetailGrid5::RestauraObjetos() {
  for (int i = 0; i < SavedObjectsCount; ++i) {
    TSavedObject& s = SavedObjects[static_cast<size_t>(i)];
    if (i == 0) {
      OnShow = s.OnShow;
      continue;
    }
    if (s.SavedClass == "TSpeedButton") static_cast<TSpeedButton*>(s.SavedObject)->SetEnabled(s.Enabled);
    else if (s.SavedClass == "TMenuItem") static_cast<TMenuItem*>(s.SavedObject)->SetEnabled(s.Enabled);
    else if (s.SavedClass == "TDBGrid") static_cast<TDBGrid*>(s.SavedObject)->SetReadOnly(s.ReadOnly);
  }
  SavedObjectsCount = 0;
  SaveObjectsNow = false;
}

// An edit still open after the window closes is dropped, so that the caller's query does not stay
// in insert or edit state.
void TF_DetailGrid5::FechaModal() {
  if (MainTable->State() == dsInsert || MainTable->State() == dsEdit) MainTable->Cancel();
}

void TF_DetailGrid5::NovoRegistro(TQuery*& MTable) {
  MainTable = MTable;
  LeDireitos();
  // An earlier read-only run leaves the controls locked and OnShow empty, so they are restored
  // before the window shows.
  RestauraObjetos();
  Novo();
  SetModalResult(mrNone);
  ShowModal();
  FechaModal();
}

void TF_DetailGrid5::AlteraRegistro(TQuery*& MTable) {
  MainTable = MTable;
  LeDireitos();
  // A second read-only run must not save the states the first one left (all disabled): put the
  // saved ones back first.
  if (SavedObjectsCount > 0) RestauraObjetos();
  if (!OnShow) OnShow = SavedObjects[0].OnShow;
  // FormActivate does the locking once the window is up; Altera still opens the edit, which
  // FechaModal cancels at the end.
  SaveObjectsNow = NO_Update;
  Altera();
  SetModalResult(mrNone);
  ShowModal();
  FechaModal();
}

void TF_DetailGrid5::ConsultaRegistro(TQuery*& MTable) {
  MainTable = MTable;
  const bool grava = B_Grava->Enabled(), novo = B_Novo->Enabled();
  const bool grava1 = Grava1->Enabled(), novo1 = Novo1->Enabled();
  B_Grava->SetEnabled(false);
  B_Novo->SetEnabled(false);
  Grava1->SetEnabled(false);
  Novo1->SetEnabled(false);
  // The destructor gives the four enabled states back even when ShowModal throws.
  struct Devolve {
    TF_DetailGrid5* f;
    bool grava, novo, grava1, novo1;
    ~Devolve() {
      f->B_Grava->SetEnabled(grava);
      f->B_Novo->SetEnabled(novo);
      f->Grava1->SetEnabled(grava1);
      f->Novo1->SetEnabled(novo1);
    }
  } devolve{this, grava, novo, grava1, novo1};
  SetModalResult(mrNone);
  ShowModal();
}

void TF_DetailGrid5::FormActivate(TObject*) {
  if (!SaveObjectsNow) return;
  Show();
  SavedObjects[0] = TSavedObject{};
  SavedObjects[0].OnShow = OnShow;
  OnShow = nullptr;
  SavedObjectsCount = 1;
  // Slot 0 is taken, so at most 512 controls fit in the 513 slots. B_Sair and Sair1 are left alone
  // so that the user can still leave.
  for (int i = 0; i < ComponentCount() && SavedObjectsCount < static_cast<int>(SavedObjects.size()); ++i) {
    TComponent* c = Components(i);
    const std::string classe = c->ClassName();
    TSavedObject s;
    s.SavedObject = c;
    s.SavedClass = classe;
    if (classe == "TSpeedButton" && c != B_Sair) {
      auto* b = static_cast<TSpeedButton*>(c);
      s.Enabled = b->Enabled();
      b->SetEnabled(false);
    } else if (classe == "TMenuItem" && c != Sair1) {
      auto* m = static_cast<TMenuItem*>(c);
      s.Enabled = m->Enabled();
      m->SetEnabled(false);
    } else if (classe == "TDBGrid") {
      auto* g = static_cast<TDBGrid*>(c);
      s.ReadOnly = g->ReadOnly();
      g->SetReadOnly(true);
    } else {
      continue;
    }
    SavedObjects[static_cast<size_t>(SavedObjectsCount++)] = s;
  }
  // Otherwise the next activation would save the locked states over the real ones.
  SaveObjectsNow = false;
}

// A click on a speed button does not move the focus, so typed text may not have reached its field
// yet; dropping the focus makes the control hand it over. A TDBEdit's OnExit is detached meanwhile
// and called once afterwards; if it throws, B_GravaClick never reaches Grava.
void TF_DetailGrid5::ExecutaOnExit() {
  TWinControl* anotado = ActiveControl();
  auto* edit = dynamic_cast<TDBEdit*>(anotado);
  TNotifyEvent saida;
  if (edit) {
    saida = edit->OnExit;
    edit->OnExit = nullptr;
  }
  // Being declared after saida, devolve is destroyed first, so the handler it puts back is still
  // alive, also after an exception.
  struct Devolve {
    TF_DetailGrid5* f;
    TWinControl* anotado;
    TDBEdit* edit;
    TNotifyEvent& saida;
    ~Devolve() {
      if (edit) edit->OnExit = saida;
      if (anotado && anotado->CanFocus()) f->SetActiveControl(anotado);
    }
  } devolve{this, anotado, edit, saida};
  SetActiveControl(nullptr);
  if (edit && saida) saida(edit);
}

void TF_DetailGrid5::FormClose(TObject*, TCloseAction& Action) {
  if (!MainTable || NO_Update) return;
  if (MainTable->State() == dsInsert || MainTable->State() == dsEdit) ExecutaOnExit();
  // After B_GravaClick the record is posted and the cache cleared, so its Close passes here
  // without a question.
  if (!MainTable->CachedUpdates() || !(MainTable->UpdatesPending() || RegistroModificado(MainTable))) return;
  int resposta = MessageDlg(siLang_F_DetailGrid5->GetText("IDS_1"), mtConfirmation, mbYesNoCancel, 0);
  if (resposta == mrCancel) {
    Action = caNone;
  } else if (resposta == mrYes) {
    try {
      Grava();
    } catch (Exception& e) {
      // caNone keeps the window open after a failed save, with the data still in it.
      Action = caNone;
      Application->HandleException(this, e);
    }
  } else if (resposta == mrNo) {
    // CancelUpdates empties the whole cache, so changes pending from before the editor opened go
    // too.
    Cancela();
  }
}

void TF_DetailGrid5::B_NovoClick(TObject*) {
  ExecutaOnExit();
  Grava();
  Novo();
  // The window is already visible and will not fire OnShow itself; the call puts the focus on the
  // first field for the new record.
  if (OnShow) OnShow(this);
}

void TF_DetailGrid5::B_GravaClick(TObject*) {
  ExecutaOnExit();
  Grava();
  Close();
}

void TF_DetailGrid5::B_SairClick(TObject*) { Close(); }

void TF_DetailGrid5::Novo1Click(TObject*) { B_Novo->Click(); }
void TF_DetailGrid5::Grava1Click(TObject*) { B_Grava->Click(); }
void TF_DetailGrid5::Sair1Click(TObject*) { B_Sair->Click(); }

void TF_DetailGrid5::CliqueTitulo(TColumn* Column) {
  framework::OrdenaGradePorColuna(Column, framework::WhereAoOrdenar::SemMarcadorOrderBy);
}
