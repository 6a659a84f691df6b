/*
 * Shows the rows of MainTable in a list screen and keeps buttons and menu items in step with the
 * data and the user's rights. On show the rights are read before MainTable opens, because its
 * AfterOpen event already uses them to set the buttons; posting and deleting set them again. The
 * filter dialog lives only during a click, so its criteria are copied in and out of
 * Q_Criterio_Filtro2, which keeps them between filterings. Printing and ordering work on the grid
 * or view that the screen uses.
 */
#include "C_EntryGrid5.h"
#include "C_Consultas.h"

#include "C_ClausulaSQL.h"
#include "C_Componentes.h"
#include "C_Direitos.h"
#include "C_FiltroGlobal2.h"
#include "C_TeclaEnter.h"
#include "ui/DBGrids.h"
#include "db/Field.h"
#include "host/U_Datamodule_Library.h"
#include "U_Listagem5.h"
#include "host/U_RotinasGlobais.h"
#include "ui/cxGrid.h"

using framework::Cria;
using framework::CriaBotao;
using framework::CriaItem;

namespace {

// Reopens `destino` empty and appends the rows of `origem`, field values by position.
void CopiaCriterios(TDataSet* origem, TDataSet* destino) {
  destino->Close();
  destino->Open();
  // A source that is not open counts as having no criteria: destino stays open and empty.
  if (!origem->Active()) return;
  for (origem->First(); !origem->Eof(); origem->Next()) {
    destino->Append();
    // Stops at the shorter field list. Fields pair up by position, so both tables need the same
    // column order.
    for (int i = 0; i < origem->FieldCount() && i < destino->FieldCount(); ++i)
      destino->Fields(i)->SetValue(origem->Fields(i)->Value());
    destino->Post();
  }
}

void SegueBotao(TMenuItem* item, TSpeedButton* botao) { item->SetEnabled(botao->Enabled()); }

}  // namespace

TF_EntryGrid5::TF_EntryGrid5(TComponent* AOwner) : TF_Global_Form5(AOwner), ReportFields(new TStringList) {
  SetName("F_EntryGrid5");
  MainTable = framework::CriaConsulta(this, "MainTable");
  UPD_MainTable = Cria<TUpdateSQL>(this, "UPD_MainTable");
  // Posted changes stay in memory until ApplyUpdates sends them through the statements of
  // UPD_MainTable.
  MainTable->SetCachedUpdates(true);
  MainTable->SetUpdateObject(UPD_MainTable);
  DS_MainTable = Cria<TDataSource>(this, "DS_MainTable");
  DS_MainTable->SetDataSet(MainTable);
  Q_Criterio_Filtro2 = Cria<TQuery>(this, "Q_Criterio_Filtro2");
  Upd_Criterio = Cria<TUpdateSQL>(this, "Upd_Criterio");
  // The filter dialog's Q_Criterio must keep the same columns in the same order as this table, or
  // CopiaCriterios would mix up the values.
  TF_FiltroGlobal2::PreparaTabelaCriterios(Q_Criterio_Filtro2, Upd_Criterio);
  siLang_F_EntryGrid5 = Cria<TsiLang>(this, "siLang_F_EntryGrid5");
  siLang_F_EntryGrid5->AddString("IDS_0", {"Listagem ", "Listado", "Report"});
  LigaTraducao(siLang_F_EntryGrid5);

  B_Novo = CriaBotao(this, ToolBar1, "B_Novo", "&Novo", "Cria um novo registro");
  B_Altera = CriaBotao(this, ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente");
  B_Exclui = CriaBotao(this, ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente");
  B_Localiza = CriaBotao(this, ToolBar1, "B_Localiza", "&Localiza", "Localiza um registro");
  B_Pesquisa_Principal = CriaBotao(this, ToolBar1, "B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro");
  B_Pesquisa_Principal->SetVisible(false);
  B_Filtro = CriaBotao(this, ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados");
  B_Print = CriaBotao(this, ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência");
  B_Sair = CriaBotao(this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
  PopupMenu1 = Cria<TPopupMenu>(this, "PopupMenu1");
  Novo1 = CriaItem(this, PopupMenu1, "Novo1", "&Novo", "Ins");
  Altera1 = CriaItem(this, PopupMenu1, "Altera1", "&Altera", "Alt+Enter");
  Exclui1 = CriaItem(this, PopupMenu1, "Exclui1", "&Exclui", "Ctrl+Del");
  Filtro1 = CriaItem(this, PopupMenu1, "Filtro1", "&Filtro", "Ctrl+F");
  Imprime1 = CriaItem(this, PopupMenu1, "Imprime1", "&Imprime", "Ctrl+P");
  Sair1 = CriaItem(this, PopupMenu1, "Sair1", "&Sair", "Alt+F4");
  SetPopupMenu(PopupMenu1);
  SetKeyPreview(true);

  // The events go through virtual methods, so a heir overrides the method and needs no new
  // assignment.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnKeyPress = [this](TObject* s, char32_t& k) { FormKeyPress(s, k); };
  MainTable->AfterOpen = [this](TDataSet* d) { MainTableAfterOpen(d); };
  MainTable->AfterPost = [this](TDataSet* d) { MainTableAfterPost(d); };
  MainTable->AfterDelete = [this](TDataSet* d) { MainTableAfterDelete(d); };
  B_Altera->OnClick = [this](TObject* s) { B_AlteraClick(s); };
  B_Exclui->OnClick = [this](TObject* s) { B_ExcluiClick(s); };
  B_Localiza->OnClick = [this](TObject* s) { B_LocalizaClick(s); };
  B_Filtro->OnClick = [this](TObject* s) { B_FiltroClick(s); };
  B_Print->OnClick = [this](TObject* s) { B_PrintClick(s); };
  B_Sair->OnClick = [this](TObject* s) { B_SairClick(s); };
  Novo1->OnClick = [this](TObject* s) { Novo1Click(s); };
  Altera1->OnClick = [this](TObject* s) { Altera1Click(s); };
  Exclui1->OnClick = [this](TObject* s) { Exclui1Click(s); };
  Filtro1->OnClick = [this](TObject* s) { Filtro1Click(s); };
  Imprime1->OnClick = [this](TObject* s) { Imprime1Click(s); };
  Sair1->OnClick = [this](TObject* s) { Sair1Click(s); };
}

TF_EntryGrid5::~TF_EntryGrid5() = default;

void TF_EntryGrid5::FormCreate(TObject*) { FormularioLista = true; }

void TF_EntryGrid5::FormShow(TObject*) {
  FormShowSemLista();
  MainTable->Open();
  // Needed when MainTable was open already: Open then does nothing and AfterOpen does not fire.
  Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormShowSemLista() {
  NomeTelaAtual = Name();
  // Reopening empties the criteria, so those of an earlier show are not carried over.
  Q_Criterio_Filtro2->Close();
  Q_Criterio_Filtro2->Open();
  Application->ProcessMessages();
  framework::Direitos d = framework::LeDireitos();
  NO_Insert = d.NO_Insert;
  NO_Update = d.NO_Update;
  NO_Delete = d.NO_Delete;
}

void TF_EntryGrid5::FormClose(TObject*, TCloseAction&) { Q_Criterio_Filtro2->Close(); }

void TF_EntryGrid5::FormDestroy(TObject*) { MainTable->Close(); }

void TF_EntryGrid5::FormKeyPress(TObject*, char32_t& Key) {
  framework::TrataEnter(*this, Key, framework::EnterNoMemo::ProximoCampo);
}

void TF_EntryGrid5::MainTableAfterOpen(TDataSet*) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost(TDataSet*) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete(TDataSet*) { Ativa_Desativa_Botoes(); }

// With rows present and NO_Delete set, B_Altera and B_Print are enabled and B_Exclui is not; with
// no rows all three are off, while B_Novo depends on NO_Insert alone. NO_Update does not disable
// B_Altera, since TF_DetailGrid5::AlteraRegistro answers that right with a read-only run.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
  auto ajusta = [](TSpeedButton* b, bool enabled) {
    // A hidden button keeps its enabled state, and its menu item copies that state below.
    if (b->Visible()) b->SetEnabled(enabled);
  };
  ajusta(B_Novo, !NO_Insert);
  // Active is tested first, so a closed table counts as having no record.
  bool registro = MainTable->Active() && !MainTable->IsEmpty();
  ajusta(B_Altera, registro);
  ajusta(B_Print, registro);
  ajusta(B_Exclui, registro && !NO_Delete);
  SegueBotao(Novo1, B_Novo);
  SegueBotao(Altera1, B_Altera);
  SegueBotao(Exclui1, B_Exclui);
  SegueBotao(Imprime1, B_Print);
}

// Empty here, so the button and its menu item do nothing until a heir overrides it; the same goes
// for B_ExcluiClick.
void TF_EntryGrid5::B_AlteraClick(TObject*) {}

void TF_EntryGrid5::B_ExcluiClick(TObject*) {}

// Dropping the focus makes the active control run its exit, which a click on a speed button does
// not do by itself.
void TF_EntryGrid5::B_LocalizaClick(TObject*) { SetActiveControl(nullptr); }

void TF_EntryGrid5::B_FiltroClick(TObject*) {
  F_FiltroGlobal2 = TCustomForm::Create<TF_FiltroGlobal2>(this);
  // Frees the dialog and clears the pointer on every way out, also when Filtro throws;
  // F_FiltroGlobal2 is valid only during this click.
  struct Libera {
    TF_EntryGrid5* f;
    ~Libera() {
      f->F_FiltroGlobal2->Free();
      f->F_FiltroGlobal2 = nullptr;
    }
  } libera{this};
  CopiaCriterios(Q_Criterio_Filtro2, F_FiltroGlobal2->Q_Criterio);
  F_FiltroGlobal2->Filtro(MainTable);
  // Only OK copies the criteria back; after a cancel the kept ones stay as they were.
  if (F_FiltroGlobal2->ModalResult() == mrOk) CopiaCriterios(F_FiltroGlobal2->Q_Criterio, Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick(TObject*) {
  if (!Grid && !cxGridTV && !cxGridBandTV) return;
  // Created without an owner, so the unique_ptr alone deletes it once Preview returns.
  std::unique_ptr<TF_Listagem5> listagem(new TF_Listagem5(nullptr));
  if (Grid) listagem->CriaRelatorio(Grid);
  else if (cxGridTV) listagem->CriaRelatorio(cxGridTV);
  else listagem->CriaRelatorio(cxGridBandTV);
  listagem->QRLabel1->caption = siLang_F_EntryGrid5->GetText("IDS_0") + Caption();
  listagem->Preview();
}

void TF_EntryGrid5::B_SairClick(TObject*) { Close(); }

void TF_EntryGrid5::Novo1Click(TObject*) { B_Novo->Click(); }
void TF_EntryGrid5::Altera1Click(TObject*) { B_Altera->Click(); }
void TF_EntryGrid5::Exclui1Click(TObject*) { B_Exclui->Click(); }
void TF_EntryGrid5::Filtro1Click(TObject*) { B_Filtro->Click(); }
void TF_EntryGrid5::Imprime1Click(TObject*) { B_Print->Click(); }
void TF_EntryGrid5::Sair1Click(TObject*) { B_Sair->Click(); }

void TF_EntryGrid5::CliqueTitulo(TColumn* Column) {
  framework::OrdenaGradePorColuna(Column, framework::WhereAoOrdenar::SemMarcadorWhere);
}

void TF_EntryGrid5::CliqueTituloCxGrid(TcxGridDBTableView* pGrid, TcxGridDBColumn*) {
  framework::CursorEspera cursor;
  // The view is looked up by name among this form's components; if none of that name and type
  // exists, the click does nothing.
  auto* view = dynamic_cast<TcxGridDBTableView*>(FindComponent(pGrid->Name()));
  if (!view) return;
  auto* query = dynamic_cast<TQuery*>(view->DataController()->DataSet());
  TcxGridDBColumn* coluna = view->Controller()->ClickedColumn();
  if (!query || !coluna) return;
  // A column shown ascending gets DESC; one shown descending or unsorted gets ASC.
  const std::string sufixo = coluna->SortOrder() == soAscending ? " DESC" : " ASC";
  const std::string campo = coluna->DataBinding()->FieldName();
  framework::OrdenaPorColuna(query->SQL(), campo, sufixo,
                             framework::WhereAoOrdenar::SemMarcadorWhere);
  // Changing the SQL closes the query, so it has to be opened again; for MainTable this also
  // refreshes the buttons through AfterOpen.
  query->Open();
}
