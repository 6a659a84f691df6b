/*
 * Runs data-aware controls and grids against an in-memory database, checking what the user sees
 * together with what the dataset holds. The fixture creates two tables, registers the session
 * under the database name that the form's queries use, and builds a small list form whose queries
 * open when it is shown. A test may therefore change the SQL or add controls first, then show the
 * form and act on it through objects or through script text given to `user`. Results are read back
 * from the dataset, the grid view, the transcript of the script, and the small records the form's
 * own handlers keep. Grid rows count from zero, while record numbers of the dataset count from
 * one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oracle/Database.h"
#include "ui/DBCtrls.h"
#include "db/DBDatabase.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"
#include "db/Query.h"
#include "UiFixture.h"
#include "ui/DBGrids.h"
#include "ui/cxDBEdit.h"
#include "ui/cxDateTimeEdit.h"
#include "ui/cxGrid.h"
#include "tests/support/TestDatabase.h"

namespace {

// A list screen in small: a grid over a query of the test database, with a selection column,
// a data-aware edit, a company lookup and a button that asks before it hands the ticks over.
class TF_Lista : public TForm {
 public:
  std::string ClassName() const override { return "TF_Lista"; }
  // Wires everything but opens nothing. The view has to exist before Column() is called, because
  // Column() creates its columns on grdListaDBTableView1. Columns and edits are bound by field
  // name, which works while the queries are still closed.
  explicit TF_Lista(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_Lista");
    SetCaption("Lista");
    MainTable = new TQuery(this);
    MainTable->SetName("MainTable");
    MainTable->SetDatabaseName("Data_Base");
    // SELECAO is the constant 0 of the select and no column of UI_TESTE, so a tick has no place in
    // the table. With cached updates a post stays in the dataset until the updates are applied,
    // which nothing here does.
    MainTable->SetCachedUpdates(true);
    MainTable->SQL().SetText(
        "SELECT 0 SELECAO, ID, NOME, SITUACAO, CODIGO_EMPRESA FROM NORVA.UI_TESTE ORDER BY ID");
    MainTable->BeforePost = [this](TDataSet* ds) { MainTableBeforePost(ds); };
    DS_MainTable = new TDataSource(this);
    DS_MainTable->SetDataSet(MainTable);
    Q_Empresa = new TQuery(this);
    Q_Empresa->SetDatabaseName("Data_Base");
    Q_Empresa->SQL().SetText("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM NORVA.UI_EMPRESA ORDER BY CODIGO_EMPRESA");
    DS_Empresa = new TDataSource(this);
    DS_Empresa->SetDataSet(Q_Empresa);

    grdLista = new TcxGrid(this);
    grdLista->SetName("grdLista");
    grdLista->SetParent(this);
    grdListaDBTableView1 = new TcxGridDBTableView(this);
    grdListaDBTableView1->SetName("grdListaDBTableView1");
    grdListaDBTableView1->DataController()->SetDataSource(DS_MainTable);
    grdListaDBTableView1->OptionsView().GroupByBox = false;
    auto* level = grdLista->AddLevel();
    level->SetGridView(grdListaDBTableView1);
    DBTVSelecao = Column("DBTVSelecao", "", "SELECAO");
    DBTVSelecao->SetPropertiesClassName("TcxCheckBoxProperties");
    DBTVChave = Column("DBTVChave", "Chave", "ID");
    DBTVNome = Column("DBTVNome", "Nome", "NOME");
    DBTVSituacao = Column("DBTVSituacao", "Situação", "SITUACAO");
    // The check column is left out of this list and so stays editable, which the tick commands
    // need. The insert test turns Editing back on for the key and the name before it types into
    // them.
    for (auto* c : {DBTVChave, DBTVNome, DBTVSituacao}) c->Options().Editing = false;
    grdListaDBTableView1->OnCustomDrawCell = [this](TcxCustomGridTableView* s, TcxCanvas* c,
                                                   TcxGridTableDataCellViewInfo* i, bool& d) {
      grdListaDBTableView1CustomDrawCell(s, c, i, d);
    };

    edtNome = new TDBEdit(this);
    edtNome->SetName("edtNome");
    edtNome->SetParent(this);
    edtNome->SetDataSource(DS_MainTable);
    edtNome->SetDataField("NOME");
    // Keeps the value the field holds at the moment the handler runs, not the text of the edit, so
    // a test can tell whether the edit wrote its field before its OnExit.
    edtNome->OnExit = [this](TObject*) { nomeAtSaida = MainTable->FieldByName("NOME")->AsString(); };
    dblEmpresa = new TDBLookupComboBox(this);
    dblEmpresa->SetName("dblEmpresa");
    dblEmpresa->SetParent(this);
    dblEmpresa->SetDataSource(DS_MainTable);
    dblEmpresa->SetDataField("CODIGO_EMPRESA");
    dblEmpresa->SetListSource(DS_Empresa);
    dblEmpresa->SetKeyField("CODIGO_EMPRESA");
    dblEmpresa->SetListField("RAZAO_SOCIAL");
    dblEmpresa->OnCloseUp = [this](TObject*) { closeUps++; };

    B_eDoc = new TButton(this);
    B_eDoc->SetName("B_eDoc");
    B_eDoc->SetParent(this);
    B_eDoc->OnClick = [this](TObject* s) { B_eDocClick(s); };
    // Opening waits for the form to be shown, so a test can still replace the SQL of MainTable
    // after SetUp has built the form.
    OnShow = [this](TObject*) {
      Q_Empresa->Open();
      MainTable->Open();
    };
  }
  // Adds a column at the end of the view and binds it by field name. A test also calls it on a
  // shown form, with the dataset already open.
  TcxGridDBColumn* Column(const char* name, const char* caption, const char* field) {
    auto* c = grdListaDBTableView1->CreateColumn();
    c->SetName(name);
    c->SetCaption(caption);
    c->DataBinding()->SetFieldName(field);
    return c;
  }
  // Notes the key before it checks the row, so `posts` lists attempts and a refused post is in it
  // too. For SITUACAO "X" the message comes first, then Abort() raises the silent exception that
  // stops the post and leaves the row in edit.
  void MainTableBeforePost(TDataSet* ds) {
    posts.push_back(ds->FieldByName("ID")->AsString());
    if (ds->FieldByName("SITUACAO")->AsString() == "X") {
      MessageDlg("Atenção! É Necessário Informar a Classificação Fiscal. Por favor Verifique! ", mtError, {mbOK});
      Abort();
    }
  }
  // The text is taken from the SITUACAO column whichever cell is being drawn, so the whole row
  // gets one colour: "A" blue, "C" red, other values such as "D" green. A selected row returns
  // early and keeps its highlight colour.
  void grdListaDBTableView1CustomDrawCell(TcxCustomGridTableView*, TcxCanvas* ACanvas,
                                          TcxGridTableDataCellViewInfo* AViewInfo, bool&) {
    if (AViewInfo->Selected()) return;
    std::string s = AViewInfo->GridRecord()->DisplayTexts(DBTVSituacao->Index());
    ACanvas->Font()->SetColor(s == "A" ? clBlue : s == "C" ? clRed : clGreen);
  }
  // Posts first, because the last tick is still an edit in progress and has to pass the BeforePost
  // check. If that check aborts, the exception leaves this handler before the question is asked.
  // The ids are collected in the order the grid shows its rows: ticks on IDs 1 and 3 in ID order
  // give "1, 3".
  void B_eDocClick(TObject*) {
    if (MainTable->State() == dsEdit || MainTable->State() == dsInsert) MainTable->Post();
    std::vector<std::string> ids;
    auto* view = grdListaDBTableView1;
    for (int i = 0; i < view->ViewData()->RowCount(); ++i)
      if (view->ViewData()->Rows(i)->Values(DBTVSelecao->Index()) == Variant(1))
        ids.push_back(view->ViewData()->Rows(i)->DisplayTexts(DBTVChave->Index()));
    std::string list;
    for (auto& id : ids) list += (list.empty() ? "" : ", ") + id;
    // `handedOver` is replaced only on Yes; with another answer it keeps what it had.
    if (MessageDlg("Gerenciar os MDFe " + list + "?", mtConfirmation, mbYesNo) == mrYes) handedOver = ids;
  }

  TQuery* MainTable;
  TDataSource* DS_MainTable;
  TQuery* Q_Empresa;
  TDataSource* DS_Empresa;
  TcxGrid* grdLista;
  TcxGridDBTableView* grdListaDBTableView1;
  TcxGridDBColumn *DBTVSelecao, *DBTVChave, *DBTVNome, *DBTVSituacao;
  TDBEdit* edtNome;
  TDBLookupComboBox* dblEmpresa;
  TButton* B_eDoc;
  // `posts` has the ID of each row that reached BeforePost, in order; `handedOver` has the ids
  // confirmed at the last Yes.
  std::vector<std::string> posts, handedOver;
  std::string nomeAtSaida;
  int closeUps = 0;
};

class DataAwareTest : public UiTest {
 protected:
  // The order matters: the tables are there and the session is attached to "Data_Base" before the
  // form is made, since the form's queries refer to the database by that name. The form has no
  // owner, and the TDatabase belongs to Application.
  void SetUp() override {
    UiTest::SetUp();
    session = oracle::test::OpenTestDatabase(":memory:");
    session->Execute("CREATE TABLE NORVA.UI_TESTE (ID NUMBER(10) NOT NULL, NOME VARCHAR2(60), SITUACAO VARCHAR2(1), "
                     "CODIGO_EMPRESA NUMBER(4))");
    session->Execute("CREATE TABLE NORVA.UI_EMPRESA (CODIGO_EMPRESA NUMBER(4), RAZAO_SOCIAL VARCHAR2(60))");
    // Inserted out of key order on purpose of the ORDER BY: the form shows Ana (1, "A") at row 0,
    // Bruno (2, "D") at row 1 and Carla (3, "C") at row 2. Most expected values below rest on
    // this.
    for (const char* row : {"3, 'Carla', 'C', 1", "1, 'Ana', 'A', 1", "2, 'Bruno', 'D', 2"})
      session->Execute(std::string("INSERT INTO NORVA.UI_TESTE VALUES (") + row + ")");
    session->Execute("INSERT INTO NORVA.UI_EMPRESA VALUES (1, '(01) Matriz')");
    session->Execute("INSERT INTO NORVA.UI_EMPRESA VALUES (2, '(02) Filial')");
    database = new TDatabase(Application);
    database->SetDatabaseName("Data_Base");
    database->SetLoginPrompt(false);
    database->SetHandle(session.get());
    form = TCustomForm::Create<TF_Lista>(nullptr);
  }
  // The TDatabase was given the bare pointer of `session`, which does not keep it alive. The user
  // interface is therefore finalized while the session still exists, and the session is destroyed
  // after it.
  void TearDown() override {
    ui::Finalize();
    session.reset();
    user.reset();
  }
  std::unique_ptr<oracle::Session> session;
  TDatabase* database = nullptr;
  TF_Lista* form = nullptr;
};

TEST_F(DataAwareTest, TheGridShowsDisplayTextsByRowAndColumn) {
  form->Show();
  auto* view = form->grdListaDBTableView1;
  ASSERT_EQ(view->ViewData()->RowCount(), 3);
  EXPECT_EQ(view->ViewData()->Rows(0)->DisplayTexts(form->DBTVNome->Index()), "Ana");
  EXPECT_EQ(view->DataController()->DisplayTexts(2, form->DBTVChave->Index()), "3");
  user->Run("grid F_Lista.grdLista");
  const auto& t = user->Transcript();
  // One line for the grid, one for the headings and three for the rows. The heading line starts
  // with a tab because the check column has an empty caption, while its cells print as "[ ]" or
  // "[x]".
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0], "GRID F_Lista.grdLista 3 rows");
  EXPECT_EQ(t[1], "\tChave\tNome\tSituação");
  EXPECT_EQ(t[2], "[ ]\t1\tAna\tA");
}

// A column keeps the field it found only while the dataset's fields stay the same ones.
TEST_F(DataAwareTest, AColumnFollowsItsFieldAcrossReopeningsRenamesAndNewBindings) {
  form->Show();
  auto* view = form->grdListaDBTableView1;
  const int nome = form->DBTVNome->VisibleIndex();
  EXPECT_EQ(view->UserDisplayText(0, nome), "Ana");
  // the same name at another place of the list, after the dataset opens on another statement
  form->MainTable->Close();
  // NOME moves from the third place of the select to the fourth, and ID takes the third. A column
  // that remembered a position would now show "1". UPPER makes the new text differ from the old,
  // so a stale text would be noticed as well.
  form->MainTable->SQL().SetText(
      "SELECT 0 SELECAO, SITUACAO, ID, UPPER(NOME) NOME, CODIGO_EMPRESA FROM NORVA.UI_TESTE ORDER BY ID");
  form->MainTable->Open();
  EXPECT_EQ(view->UserDisplayText(0, nome), "ANA");
  EXPECT_EQ(form->DBTVNome->Field(), form->MainTable->FieldByName("NOME"));
  // a field renamed away leaves the column without it; renamed back, the column finds it again
  TField* campo = form->MainTable->FieldByName("NOME");
  campo->SetFieldName("NOME_ANTIGO");
  EXPECT_EQ(form->DBTVNome->Field(), nullptr);
  campo->SetFieldName("NOME");
  EXPECT_EQ(form->DBTVNome->Field(), campo);
  // renamed in another letter case, it stays the column's field; a same-sized other name does not
  campo->SetFieldName("Nome");
  EXPECT_EQ(form->DBTVNome->Field(), campo);
  EXPECT_EQ(view->UserDisplayText(0, nome), "ANA");
  campo->SetFieldName("NOMX");
  EXPECT_EQ(form->DBTVNome->Field(), nullptr);
  campo->SetFieldName("NOME");
  EXPECT_EQ(form->DBTVNome->Field(), campo);
  // another field name for the column
  form->DBTVNome->DataBinding()->SetFieldName("SITUACAO");
  EXPECT_EQ(view->UserDisplayText(0, nome), "A");
  form->MainTable->Close();
  EXPECT_EQ(form->DBTVNome->Field(), nullptr);
}

// The columns the grid shows, in their order, after columns are hidden, moved, shown, added and
// removed; their texts come from the column at each place.
TEST_F(DataAwareTest, TheShownColumnsFollowColumnsHiddenMovedShownAddedAndRemoved) {
  form->Show();
  auto* view = form->grdListaDBTableView1;
  // Joins the component names of the visible columns in shown order, so one comparison checks the
  // count, the order and which columns are hidden.
  auto shown = [view] {
    std::string names;
    for (int c = 0; c < view->VisibleColumnCount(); ++c) names += (c ? "," : "") + view->UserColumnName(c);
    return names;
  };
  EXPECT_EQ(shown(), "DBTVSelecao,DBTVChave,DBTVNome,DBTVSituacao");
  form->DBTVChave->SetVisible(false);
  EXPECT_EQ(shown(), "DBTVSelecao,DBTVNome,DBTVSituacao");
  EXPECT_EQ(view->UserDisplayText(0, 1), "Ana");
  // The hidden column keeps its place among all the columns. With it counted, the order becomes
  // Situacao, Selecao, (Chave), Nome, which is why showing it again puts it between Selecao and
  // Nome and not at the end.
  view->MoveColumn(form->DBTVSituacao, 0);
  EXPECT_EQ(shown(), "DBTVSituacao,DBTVSelecao,DBTVNome");
  EXPECT_EQ(view->UserDisplayText(0, 0), "A");
  form->DBTVChave->SetVisible(true);
  EXPECT_EQ(shown(), "DBTVSituacao,DBTVSelecao,DBTVChave,DBTVNome");
  EXPECT_EQ(view->UserDisplayText(2, 2), "3");
  TcxGridDBColumn* empresa = form->Column("DBTVEmpresa", "Empresa", "CODIGO_EMPRESA");
  EXPECT_EQ(shown(), "DBTVSituacao,DBTVSelecao,DBTVChave,DBTVNome,DBTVEmpresa");
  EXPECT_EQ(view->UserDisplayText(1, 4), "2");
  // Destroying the column has to take it out of the view's list as well; otherwise the next call
  // would read a deleted object.
  delete empresa;
  EXPECT_EQ(shown(), "DBTVSituacao,DBTVSelecao,DBTVChave,DBTVNome");
  // Four columns are visible here, so 0 to 3 are the valid places and 4 is the first one past the
  // end.
  EXPECT_THROW(view->VisibleColumns(4), EListError);
  EXPECT_THROW(view->VisibleColumns(-1), EListError);
}

TEST_F(DataAwareTest, ATitleClickSortsAndReversesAndTheControllerNotesTheColumn) {
  form->Show();
  auto* view = form->grdListaDBTableView1;
  std::vector<std::string> clicked;
  view->OnColumnHeaderClick = [&](TcxCustomGridTableView*, TcxGridDBColumn* c) { clicked.push_back(c->Name()); };
  user->Run("click F_Lista.DBTVNome");
  EXPECT_EQ(view->ViewData()->Rows(0)->DisplayTexts(form->DBTVNome->Index()), "Ana");
  EXPECT_EQ(form->DBTVNome->SortOrder(), soAscending);
  // The first click sorts ascending by name, the second reverses it to Carla, Bruno, Ana.
  user->Run("click F_Lista.DBTVNome");
  EXPECT_EQ(view->ViewData()->Rows(0)->DisplayTexts(form->DBTVNome->Index()), "Carla");
  EXPECT_EQ(view->Controller()->ClickedColumn(), form->DBTVNome);
  EXPECT_EQ(clicked, (std::vector<std::string>{"DBTVNome", "DBTVNome"}));
  // The dataset keeps its own order: display rows map to its records.
  EXPECT_EQ(view->ViewData()->Rows(0)->RecordIndex(), 2);
}

TEST_F(DataAwareTest, TheCheckColumnEditsTheRowAndPostsWhenTheFocusLeavesIt) {
  form->Show();
  user->Run("tick F_Lista.grdLista 1");
  EXPECT_EQ(form->MainTable->State(), dsEdit);
  EXPECT_EQ(form->MainTable->FieldByName("SELECAO")->AsInteger(), 1);
  EXPECT_TRUE(form->posts.empty());
  // Moving the focus to row 2 is what posts row 1, so ID "2" is logged now and not at the first
  // tick. Row 2 is then in edit itself, and the next tick on it goes from 1 back to 0 without a
  // further post.
  user->Run("tick F_Lista.grdLista 2 DBTVSelecao");
  EXPECT_EQ(form->posts, (std::vector<std::string>{"2"}));
  user->Run("tick F_Lista.grdLista 2");
  EXPECT_EQ(form->MainTable->FieldByName("SELECAO")->AsInteger(), 0);
  user->Run("grid F_Lista.grdLista");
  const auto& t = user->Transcript();
  EXPECT_EQ(t[t.size() - 2], "[x]\t2\tBruno\tD");
  EXPECT_EQ(t.back(), "[ ]\t3\tCarla\tC");
  // DBTVNome has no check box properties, so a tick aimed at it is an error of the script and not
  // an edit.
  EXPECT_THROW(user->Run("tick F_Lista.grdLista 0 DBTVNome"), ui::ScriptError);
}

TEST_F(DataAwareTest, TickAndDoubleClickCountRowsAsTheGridShowsThemFromZero) {
  form->Show();
  std::vector<int> opened;
  form->grdListaDBTableView1->OnDblClick = [&](TObject*) { opened.push_back(form->MainTable->FieldByName("ID")->AsInteger()); };
  user->Run("click F_Lista.DBTVNome\nclick F_Lista.DBTVNome");  // Carla, Bruno, Ana
  user->Run("tick F_Lista.grdLista 0\ndblclick F_Lista.grdLista 2");
  EXPECT_EQ(opened, std::vector<int>{1});
  // Display row 0 is Carla after the two clicks, so the tick belongs to ID 3. Lookup reads her
  // value without moving the dataset, which has to stay on Ana, reached by the double click, for
  // the key commands that follow.
  EXPECT_EQ(form->MainTable->Lookup("ID", 3, "SELECAO").AsInteger(), 1);
  // Space ticks the focused row; Enter is a double click there.
  user->Run("key F_Lista.grdLista Space\nkey F_Lista.grdLista Enter");
  EXPECT_EQ(opened, (std::vector<int>{1, 1}));
  EXPECT_EQ(form->MainTable->FieldByName("SELECAO")->AsInteger(), 1);
  // With three rows the last valid number is 2. The next line names a control that is no grid,
  // which is refused in the same way.
  EXPECT_THROW(user->Run("dblclick F_Lista.grdLista 3"), ui::ScriptError);
  EXPECT_THROW(user->Run("dblclick F_Lista.edtNome 0"), ui::ScriptError);
}

TEST_F(DataAwareTest, AFailedPostShowsItsMessageAndKeepsTheRowInEdit) {
  form->Show();
  form->MainTable->Locate("ID", 1);
  form->MainTable->Edit();
  form->MainTable->FieldByName("SITUACAO")->SetAsString("X");
  // The tick has to leave row 0 first, and so has to post ID 1. The BeforePost handler refuses the
  // "X", so the focus does not move and the dataset is still on ID 1 in edit. The script command
  // itself does not throw; the user learns of the refusal from the message.
  user->Run("tick F_Lista.grdLista 2");
  EXPECT_EQ(form->MainTable->State(), dsEdit);
  EXPECT_EQ(form->MainTable->FieldByName("ID")->AsInteger(), 1);
  user->Run("expect Classificação Fiscal");
}

TEST_F(DataAwareTest, ARowBeingInsertedShowsTakesTypingAndEnterOrDownPostsItEscCancelsIt) {
  form->Show();
  // The form creates these columns with editing off, and the cell commands below type into both.
  for (auto* c : {form->DBTVChave, form->DBTVNome}) c->Options().Editing = true;
  // The form's menu closes it with Esc, unless the grid is editing a row.
  auto* menu = new TPopupMenu(form);
  auto* sair = new TMenuItem(form);
  sair->SetShortCut(TextToShortCut("Esc"));
  menu->Items()->Add(sair);
  form->SetPopupMenu(menu);
  int fechou = 0;
  sair->OnClick = [&](TObject*) { ++fechou; };
  auto* view = form->grdListaDBTableView1;
  user->Run("click F_Lista.DBTVNome\nclick F_Lista.DBTVNome");  // Carla, Bruno, Ana
  // Each key ends one insertion; `posted` says whether the row must survive it.
  const struct {
    const char* key;
    bool posted;
  } casos[] = {{"Enter", true}, {"Down", true}, {"Esc", false}};
  // `rows` is the number of rows before the insertion and so also the index of the appended one.
  // Both counters advance on a post: 3 and 4 for Enter, 4 and 5 for Down, 5 and 6 for Esc, which
  // leaves them as they are. That is why the posts expected after the loop are "4" and "5".
  int rows = 3, id = 4;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.key);
    form->MainTable->Append();
    // The appended row shows last, outside the sort, and has the focus.
    ASSERT_EQ(view->RowCount(), rows + 1);
    EXPECT_EQ(view->Controller()->FocusedRowIndex(), rows);
    EXPECT_EQ(view->UserDisplayText(rows, 2), "");
    const std::string row = std::to_string(rows);
    // The first cell is named by its column's component name and the second by the caption "Nome";
    // the command accepts both.
    user->Run("cell F_Lista.grdLista " + row + " DBTVChave " + std::to_string(id) + "\ncell F_Lista.grdLista " + row +
              " Nome Zé " + c.key);
    EXPECT_EQ(form->MainTable->State(), dsInsert);
    EXPECT_EQ(view->UserDisplayText(rows, 2), std::string("Zé ") + c.key);
    user->Run(std::string("key F_Lista.grdLista ") + c.key);
    EXPECT_EQ(form->MainTable->State(), dsBrowse);
    if (c.posted) ++rows, ++id;
    EXPECT_EQ(view->RowCount(), rows);
    EXPECT_EQ(form->MainTable->RecordCount(), rows);
  }
  EXPECT_EQ(form->posts, (std::vector<std::string>{"4", "5"}));
  EXPECT_EQ(fechou, 0);
  // Posted, the rows take their places in the sort.
  EXPECT_EQ(view->UserDisplayText(0, 2), "Zé Enter");
  EXPECT_EQ(view->UserDisplayText(1, 2), "Zé Down");
  // A row inserted in front of the focused one shows there.
  view->FocusRow(3);  // Bruno
  // The sort is still descending: Zé Enter, Zé Down, Carla, Bruno, Ana. The new record takes row 3
  // and pushes Bruno to row 4 until it is cancelled.
  form->MainTable->Insert();
  EXPECT_EQ(view->Controller()->FocusedRowIndex(), 3);
  EXPECT_EQ(view->UserDisplayText(3, 2), "");
  EXPECT_EQ(view->UserDisplayText(4, 2), "Bruno");
  user->Run("key F_Lista.grdLista Esc");
  EXPECT_EQ(view->UserDisplayText(3, 2), "Bruno");
  EXPECT_EQ(fechou, 0);
  // The first Esc was used up by cancelling the insertion. Now no row is being edited, so the same
  // key reaches the menu item.
  user->Run("key F_Lista.grdLista Esc");
  EXPECT_EQ(fechou, 1);
}

TEST_F(DataAwareTest, CustomDrawGivesTheFontColourOfEachCell) {
  form->Show();
  auto* view = form->grdListaDBTableView1;
  // Selects Bruno's row, so that rows 0 and 2 are drawn by the handler and row 1 shows the case in
  // which it returns early.
  form->grdListaDBTableView1->FocusRow(1);
  EXPECT_EQ(view->CellLook(0, form->DBTVNome).fontColor, clBlue);   // "A"
  EXPECT_EQ(view->CellLook(2, form->DBTVNome).fontColor, clRed);    // "C"
  EXPECT_EQ(view->CellLook(1, form->DBTVNome).fontColor, clHighlightText);  // the selected row keeps its look
}

TEST_F(DataAwareTest, ARowsColourFollowsItsTextThroughEditsPostsCancelsAndDisabledControls) {
  form->Show();
  auto* view = form->grdListaDBTableView1;
  TQuery* q = form->MainTable;
  // Asks for the name cell although the colour depends on SITUACAO, so the answer has to come from
  // the row's other column.
  auto colour = [&](int row) { return view->CellLook(row, form->DBTVNome).fontColor; };
  // `recNo` counts from one, so record 1 is grid row 0. Moving there also selects that row, and a
  // selected row shows the highlight colour; this is why the test focuses row 1 again before it
  // asks for the colour of row 0.
  auto edit = [&](int recNo, const char* situacao, bool post) {
    q->SetRecNo(recNo);
    q->Edit();
    q->FieldByName("SITUACAO")->SetAsString(situacao);
    if (post) q->Post();
    else q->Cancel();
  };
  view->FocusRow(1);
  ASSERT_EQ(colour(0), clBlue);  // "A", its other cells asked again
  ASSERT_EQ(colour(0), clBlue);
  edit(1, "C", true);
  view->FocusRow(1);
  EXPECT_EQ(colour(0), clRed);
  // The cancelled "A" must leave no trace: the row goes back to the posted "C" and stays red.
  edit(1, "A", false);
  view->FocusRow(1);
  EXPECT_EQ(colour(0), clRed);
  // while the controls hear nothing the row is read again at each cell
  q->DisableControls();
  edit(1, "D", true);
  // Moves the dataset off the edited record, so the text of row 0 has to be read from a record
  // that is not the current one. "D" is neither "A" nor "C", hence green.
  q->SetRecNo(2);
  EXPECT_EQ(colour(0), clGreen);
  q->EnableControls();
  EXPECT_EQ(colour(0), clGreen);
}

TEST_F(DataAwareTest, ADataAwareEditWritesItsFieldOnExitBeforeOnExitRuns) {
  form->Show();
  user->Run("type F_Lista.edtNome Ana Maria");
  EXPECT_EQ(form->MainTable->State(), dsEdit);
  EXPECT_EQ(form->MainTable->FieldByName("NOME")->AsString(), "Ana Maria");
  // The form's OnExit handler copied this from the field, so it can equal the typed text only if
  // the edit wrote the field before the handler ran.
  EXPECT_EQ(form->nomeAtSaida, "Ana Maria");
  form->MainTable->Post();
  form->MainTable->Next();
  EXPECT_EQ(form->edtNome->Text(), "Bruno");
}

TEST_F(DataAwareTest, ALookupBoxWritesTheKeyAndMovesItsList) {
  form->Show();
  EXPECT_EQ(form->dblEmpresa->Text(), "(01) Matriz");
  // The box shows RAZAO_SOCIAL but stores CODIGO_EMPRESA: choosing "(02) Filial" writes 2 to the
  // current record and moves the list's own dataset to that company too.
  user->Run("choose F_Lista.dblEmpresa (02) Filial");
  EXPECT_EQ(form->MainTable->FieldByName("CODIGO_EMPRESA")->AsInteger(), 2);
  EXPECT_EQ(form->Q_Empresa->FieldByName("CODIGO_EMPRESA")->AsInteger(), 2);
  EXPECT_EQ(form->dblEmpresa->KeyValue(), Variant(2));
  EXPECT_EQ(form->closeUps, 1);
  // A text that is not in the list is refused.
  EXPECT_THROW(user->Run("choose F_Lista.dblEmpresa (03) Nenhuma"), ui::ScriptError);
}

TEST_F(DataAwareTest, AScriptTicksARowPressesAButtonAndAnswersTheConfirmation) {
  // ShowModal() does not return until the form closes, so the steps must be queued beforehand. The
  // answer also comes before the click, because the question is asked and answered inside the
  // click.
  user->QueueScript(R"(# the list opens modally; the steps run inside its loop
tick F_Lista.grdLista 0
tick F_Lista.grdLista 2
answer Yes
click F_Lista.B_eDoc
expect Gerenciar os MDFe 1, 3?
close F_Lista
)");
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // The tick on row 2 was still being edited when the button was pressed; the handler's own Post
  // completed it before the ids were gathered.
  EXPECT_EQ(form->handedOver, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(user->Messages(), (std::vector<std::string>{"MESSAGE confirmation Confirmação: Gerenciar os MDFe 1, 3?"}));
  EXPECT_EQ(user->Transcript().back(), "ANSWER Yes");
}

TEST_F(DataAwareTest, DataAwareClassNamesAreThoseOfTheOriginalPlatform) {
  // The cases hold functions, so each component is created when its turn comes. Owned by `form`,
  // they are freed with it and need no delete here.
  const std::vector<std::pair<std::function<TComponent*()>, std::string>> cases = {
      {[&] { return new TDBEdit(form); }, "TDBEdit"},
      {[&] { return new TDBText(form); }, "TDBText"},
      {[&] { return new TDBMemo(form); }, "TDBMemo"},
      {[&] { return new TDBCheckBox(form); }, "TDBCheckBox"},
      {[&] { return new TDBComboBox(form); }, "TDBComboBox"},
      {[&] { return new TDBLookupComboBox(form); }, "TDBLookupComboBox"},
      {[&] { return new TDBRadioGroup(form); }, "TDBRadioGroup"},
      {[&] { return new TDBDateEdit(form); }, "TDBDateEdit"},
      {[&] { return new TDBNavigator(form); }, "TDBNavigator"},
      {[&] { return new TDBGrid(form); }, "TDBGrid"},
      {[&] { return new TDBCtrlGrid(form); }, "TDBCtrlGrid"},
      {[&] { return new TRxDBRichEdit(form); }, "TRxDBRichEdit"},
      {[&] { return new TcxDBTextEdit(form); }, "TcxDBTextEdit"},
      {[&] { return new TcxDBDateEdit(form); }, "TcxDBDateEdit"},
      {[&] { return new TcxDBCalcEdit(form); }, "TcxDBCalcEdit"},
      {[&] { return new TcxDBMemo(form); }, "TcxDBMemo"},
      {[&] { return new TcxGrid(form); }, "TcxGrid"},
      {[&] { return new TcxGridLevel(form); }, "TcxGridLevel"},
      {[&] { return new TcxGridDBTableView(form); }, "TcxGridDBTableView"},
      {[&] { return new TcxGridDBBandedTableView(form); }, "TcxGridDBBandedTableView"},
      {[&] { return new TcxGridDBColumn(form); }, "TcxGridDBColumn"},
      {[&] { return new TcxGridDBBandedColumn(form); }, "TcxGridDBBandedColumn"},
      {[&] { return new TcxStyleRepository(form); }, "TcxStyleRepository"},
      {[&] { return new TcxGridTableViewStyleSheet(form); }, "TcxGridTableViewStyleSheet"},
  };
  for (const auto& [make, name] : cases) EXPECT_EQ(make()->ClassName(), name);
  EXPECT_EQ(form->DBTVSelecao->PropertiesClassName(), "TcxCheckBoxProperties");
  // The form sets no properties class for this column, so this is the default of a column.
  EXPECT_EQ(form->DBTVNome->PropertiesClassName(), "TcxTextEditProperties");
}

// Controls of a record editor over the list's dataset.
struct Editor {
  // The controls are owned by the form as well as placed on it, so the struct holds plain pointers
  // and has nothing to free. The date edit expects a field EMISSAO, which the form's own select
  // lacks; tests that use it replace the SQL first.
  explicit Editor(TF_Lista* f) {
    auto add = [f](auto* c, const char* name, const char* field) {
      c->SetName(name);
      c->SetParent(f);
      c->SetDataSource(f->DS_MainTable);
      c->SetDataField(field);
      return c;
    };
    ativo = add(new TDBCheckBox(f), "ckbAtivo", "SITUACAO");
    ativo->SetValueChecked("A");
    // A semicolon separates several values that all count as unchecked; the first one is what gets
    // written when the box is cleared.
    ativo->SetValueUnchecked("D;C");
    tipo = add(new TDBRadioGroup(f), "rgSituacao", "SITUACAO");
    // Items and Values run in parallel: the caption at an index stands for the value at the same
    // index. "A" is the second value, so it selects index 1, "Emitido".
    tipo->Items()->SetText("Aberto\nEmitido\nCancelado");
    tipo->Values()->SetText("D\nA\nC");
    data = add(new TcxDBDateEdit(f), "edtEmissao", "EMISSAO");
    grid = new TDBGrid(f);
    grid->SetName("DBGrid1");
    grid->SetParent(f);
    grid->SetDataSource(f->DS_MainTable);
  }
  TDBCheckBox* ativo;
  TDBRadioGroup* tipo;
  TcxDBDateEdit* data;
  TDBGrid* grid;
};

TEST_F(DataAwareTest, CheckBoxesAndRadioGroupsReadAndWriteTheirValues) {
  // Has to come before Show(), which opens the query. SYSDATE supplies the EMISSAO field that the
  // editor's date edit is bound to.
  form->MainTable->SQL().SetText("SELECT ID, NOME, SITUACAO, CODIGO_EMPRESA, SYSDATE EMISSAO FROM NORVA.UI_TESTE ORDER BY ID");
  Editor e(form);
  form->Show();
  EXPECT_TRUE(e.ativo->Checked());           // "A"
  EXPECT_EQ(e.tipo->ItemIndex(), 1);
  form->MainTable->Next();
  EXPECT_FALSE(e.ativo->Checked());          // "D" is among the unchecked values
  EXPECT_EQ(e.tipo->ItemIndex(), 0);
  // Clicking the check box takes the focus from the radio group, and that is when "C" is written.
  // "C" is an unchecked value, so the click then checks the box, but its "A" is still waiting for
  // the box to lose the focus.
  user->Run("choose F_Lista.rgSituacao Cancelado\nclick F_Lista.ckbAtivo");
  EXPECT_EQ(form->MainTable->FieldByName("SITUACAO")->AsString(), "C");  // the radio group wrote on exit
  // Pressing the button moves the focus first, so the check box writes its "A", and the handler
  // then posts the row with it. The other order would post the "C".
  user->Run("click F_Lista.B_eDoc\nexpect Gerenciar");
  EXPECT_EQ(form->posts.back(), "2");
  EXPECT_EQ(form->MainTable->FieldByName("SITUACAO")->AsString(), "A");  // the check box wrote before the post
}

TEST_F(DataAwareTest, ADateEditOverAFieldKeepsTheFocusOnABadDate) {
  form->MainTable->SQL().SetText("SELECT ID, NOME, SITUACAO, CODIGO_EMPRESA, SYSDATE EMISSAO FROM NORVA.UI_TESTE ORDER BY ID");
  Editor e(form);
  form->Show();
  // The text is read as day, month, year, so 13 is an impossible month. The edit reports it and
  // keeps the focus, so the user can correct the text.
  user->Run("type F_Lista.edtEmissao 31/13/2024");
  EXPECT_EQ(form->ActiveControl(), e.data);
  user->Run("expect is not a valid date");
  user->Run("type F_Lista.edtEmissao 01/02/2024");
  EXPECT_EQ(form->MainTable->FieldByName("EMISSAO")->AsDateTime(), EncodeDate(2024, 2, 1));
  // Once the editor is read-only, typing raises no error but must leave the field at 1 February.
  e.data->Properties()->SetReadOnly(true);
  user->Run("type F_Lista.edtEmissao 05/02/2024");
  EXPECT_EQ(form->MainTable->FieldByName("EMISSAO")->AsDateTime(), EncodeDate(2024, 2, 1));
}

TEST_F(DataAwareTest, TheVclGridShowsEveryFieldAndEditsCells) {
  Editor e(form);
  std::vector<std::string> titles;
  e.grid->OnTitleClick = [&](TColumn* c) { titles.push_back(c->FieldName()); };
  form->Show();
  // No columns were defined for this grid, so it makes one for each of the five fields of the
  // select.
  EXPECT_EQ(e.grid->ColumnCount(), 5);
  user->Run("cell F_Lista.DBGrid1 2 NOME Carla Souza\nclick F_Lista.DBTVNome\ngrid F_Lista.DBGrid1");
  EXPECT_EQ(form->MainTable->FieldByName("NOME")->AsString(), "Carla Souza");
  const auto& t = user->Transcript();
  EXPECT_EQ(t[1], "SELECAO\tID\tNOME\tSITUACAO\tCODIGO_EMPRESA");
  EXPECT_EQ(t[4], "0\t3\tCarla Souza\tC\t1");
  e.grid->SetReadOnly(true);
  EXPECT_THROW(user->Run("cell F_Lista.DBGrid1 0 NOME X"), ui::ScriptError);
  // Titles count from zero, so 2 is NOME. The earlier click on DBTVNome went to the other grid and
  // must not appear in `titles`.
  e.grid->UserTitleClick(2);
  EXPECT_EQ(titles, (std::vector<std::string>{"NOME"}));
}

TEST_F(DataAwareTest, TheFooterCountsAndSumsTheRows) {
  form->Show();
  auto* view = form->grdListaDBTableView1;
  view->OptionsView().Footer = true;
  view->DataController()->Summary()->AddFooterSummaryItem(skCount, form->DBTVNome, "Total:,0");
  // In the format the comma asks for thousands separators and the point marks the decimals; the
  // result uses the separators of the locale. The keys 1 + 2 + 3 therefore show as "6,00".
  view->DataController()->Summary()->AddFooterSummaryItem(skSum, form->DBTVChave, ",0.00");
  EXPECT_EQ(view->FooterText(form->DBTVNome), "Total:3");
  EXPECT_EQ(view->FooterText(form->DBTVChave), "6,00");
  EXPECT_EQ(view->FooterText(form->DBTVSituacao), "");
}

// A list longer than a screen: the grid counts every row, shows, ticks and sorts rows the
// dataset fetches as they are reached, and its footer covers them all.
TEST_F(DataAwareTest, AListLongerThanAScreenShowsTicksSortsAndSumsEveryRow) {
  // One transaction for the 397 inserts, committed before the form opens its query. With the three
  // rows of the fixture this makes 400.
  session->StartTransaction();
  for (int id = 4; id <= 400; ++id)
    session->Execute("INSERT INTO NORVA.UI_TESTE VALUES (" + std::to_string(id) + ", 'Nome " + std::to_string(1000 + id) +
                     "', 'A', 1)");
  session->Commit();
  form->Show();
  auto* view = form->grdListaDBTableView1;
  ASSERT_EQ(view->RowCount(), 400);
  EXPECT_EQ(view->UserDisplayText(349, 1), "350");
  EXPECT_EQ(view->UserDisplayText(349, 2), "Nome 1350");
  // Rows 299 and 310 are IDs 300 and 311. The second tick posts the first; the row of the second
  // is still in edit, so only "300" is logged.
  user->Run("tick F_Lista.grdLista 299\ntick F_Lista.grdLista 310");
  EXPECT_EQ(form->posts, (std::vector<std::string>{"300"}));
  EXPECT_EQ(form->MainTable->Lookup("ID", 300, "SELECAO").AsInteger(), 1);
  view->OptionsView().Footer = true;
  view->DataController()->Summary()->AddFooterSummaryItem(skCount, form->DBTVNome, "Total:,0");
  view->DataController()->Summary()->AddFooterSummaryItem(skSum, form->DBTVChave, ",0");
  EXPECT_EQ(view->FooterText(form->DBTVNome), "Total:400");
  EXPECT_EQ(view->FooterText(form->DBTVChave), "80.200");  // 1 + 2 + ... + 400
  user->Run("click F_Lista.DBTVNome\nclick F_Lista.DBTVNome");
  EXPECT_EQ(view->UserDisplayText(0, 2), "Nome 1400");
  // Descending, the names starting with "Nome" come first and Ana, the lowest text, ends at the
  // last row.
  EXPECT_EQ(view->UserDisplayText(399, 2), "Ana");
}

// Unsorted, the grid of a long list reaches its rows as it shows them and counts them all only
// when asked; a record being inserted takes its row among them.
TEST_F(DataAwareTest, AnUnsortedGridReachesItsRowsAsItShowsThem) {
  session->StartTransaction();
  for (int id = 4; id <= 400; ++id)
    session->Execute("INSERT INTO NORVA.UI_TESTE VALUES (" + std::to_string(id) + ", 'N" + std::to_string(id) + "', 'A', 1)");
  session->Commit();
  form->Show();
  auto* view = form->grdListaDBTableView1;
  // Asks for no more than the first 30 rows. The result is capped by what exists: further down, a
  // limit of 1000 gives 401 during the insertion and 400 after it.
  EXPECT_EQ(view->RowsUpTo(30), 30);
  // Record numbers count from one and rows from zero, so record 350 is row 349; RowRecNo is the
  // way back.
  EXPECT_EQ(view->RowOfRecNo(350), 349);
  EXPECT_EQ(view->RowRecNo(349), 350);
  view->FocusRow(349);
  EXPECT_EQ(form->MainTable->FieldByName("ID")->AsInteger(), 350);
  EXPECT_EQ(view->Controller()->FocusedRowIndex(), 349);

  // The new record takes row 349, where the focus was, and ID 350 moves down to row 350.
  // Cancelling restores the 400 rows.
  form->MainTable->Insert();
  EXPECT_EQ(view->RowCount(), 401);
  EXPECT_EQ(view->RowsUpTo(1000), 401);
  EXPECT_EQ(view->UserDisplayText(349, 1), "");
  EXPECT_EQ(view->UserDisplayText(350, 1), "350");
  form->MainTable->Cancel();
  EXPECT_EQ(view->RowCount(), 400);
  EXPECT_EQ(view->RowsUpTo(1000), 400);
  // Past the end the two directions differ: looking for an unknown record gives -1, while asking
  // for a row that does not exist throws.
  EXPECT_EQ(view->RowOfRecNo(401), -1);
  EXPECT_THROW(view->RowRecNo(400), std::out_of_range);
  EXPECT_THROW(view->ViewData()->Rows(400), EListError);
  try {
    user->Run("tick F_Lista.grdLista 400");
    // Reached only if the command did not throw. EXPECT_THROW would not show the message, whose
    // row count is checked in the handler.
    ADD_FAILURE() << "row 400 ticked";
  } catch (const ui::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("has 400 rows, no row 400"), std::string::npos) << e.what();
  }
}

TEST_F(DataAwareTest, StylesComeFromTheStyleSheetByName) {
  auto* repository = new TcxStyleRepository(form);
  auto* even = repository->CreateStyle("cxStyle1");
  even->SetColor(clCream);
  auto* sheet = new TcxGridTableViewStyleSheet(repository);
  sheet->SetName("Default2");
  sheet->SetCaption("Windows Standard");
  sheet->Styles()->SetStyle("ContentEven", even);
  auto* view = form->grdListaDBTableView1;
  form->OnCreate = nullptr;
  form->Show();
  // The sheet is found by its caption, not by its component name "Default2". An unknown caption
  // returns false and leaves the current sheet in place, as the check after it shows.
  EXPECT_TRUE(view->ApplyStyleSheet("Windows Standard"));
  EXPECT_FALSE(view->ApplyStyleSheet("Nenhuma"));
  EXPECT_EQ(view->Styles()->StyleSheet(), sheet);
  EXPECT_EQ(view->Styles()->ContentEven(), even);
  // Row 2 is even counted from zero, and it is not the focused row, so it takes the ContentEven
  // colour.
  EXPECT_EQ(view->CellLook(2, form->DBTVNome).brushColor, clCream);
}

TEST_F(DataAwareTest, AViewsOwnStyleOfARoleComesBeforeItsSheetsOfAnyRole) {
  auto* repository = new TcxStyleRepository(form);
  auto* own = repository->CreateStyle("cxStyle1");
  auto* shared = repository->CreateStyle("cxStyle2");
  auto* sheet = new TcxGridTableViewStyleSheet(repository);
  TcxGridTableViewStyles* styles = form->grdListaDBTableView1->Styles();
  styles->SetStyleSheet(sheet);
  for (const char* role : {"Content", "ContentEven", "ContentOdd", "Header", "Footer", "Selection", "Inactive",
                           "GroupByBox", "Background", "Indicator"}) {
    // Four steps for each role: nothing set gives null, the sheet's style then shows through, the
    // view's own style covers it, and clearing the own style uncovers the sheet's again. The
    // accessors checked after the loop rely on that last step.
    EXPECT_EQ(styles->Style(role), nullptr) << role;
    sheet->Styles()->SetStyle(role, shared);
    EXPECT_EQ(styles->Style(role), shared) << role;
    styles->SetStyle(role, own);
    EXPECT_EQ(styles->Style(role), own) << role;
    styles->SetStyle(role, nullptr);
    EXPECT_EQ(styles->Style(role), shared) << role;
  }
  EXPECT_EQ(styles->Style("content"), nullptr);  // roles are named exactly
  EXPECT_EQ(styles->Content(), shared);
  EXPECT_EQ(styles->ContentOdd(), shared);
  EXPECT_EQ(styles->Header(), shared);
  EXPECT_EQ(styles->Selection(), shared);
}

TEST_F(DataAwareTest, TheNavigatorMovesAndEditsItsDataset) {
  auto* nav = new TDBNavigator(form);
  nav->SetName("DBNavigator1");
  nav->SetParent(form);
  nav->SetDataSource(form->DS_MainTable);
  form->Show();
  // The dataset opens on its first record, so there is nothing before it to move to.
  EXPECT_FALSE(nav->ButtonEnabled(nbPrior));
  user->Run("choose F_Lista.DBNavigator1 Last");
  EXPECT_EQ(form->MainTable->FieldByName("ID")->AsInteger(), 3);
  user->Run("choose F_Lista.DBNavigator1 Insert");
  EXPECT_EQ(form->MainTable->State(), dsInsert);
  // Edit is not available while a record is being inserted, and choosing a disabled button is an
  // error of the script.
  EXPECT_THROW(user->Run("choose F_Lista.DBNavigator1 Edit"), ui::ScriptError);
  user->Run("choose F_Lista.DBNavigator1 Cancel");
  EXPECT_EQ(form->MainTable->State(), dsBrowse);
}

TEST_F(DataAwareTest, MultiSelectKeepsTheChosenRowsAndFocusMovesTheDataset) {
  auto* view = form->grdListaDBTableView1;
  auto* controller = view->Controller();
  std::vector<std::pair<int, int>> moves;
  // Attached before Show(), so the first focus change, from no row (-1) to row 0, is recorded as
  // well.
  view->OnFocusedRecordChanged = [&](TcxCustomGridTableView*, int from, int to) { moves.emplace_back(from, to); };
  form->Show();
  view->OptionsSelection().MultiSelect = true;
  controller->SetFocusedRowIndex(2);
  EXPECT_EQ(form->MainTable->FieldByName("ID")->AsInteger(), 3);
  // Adds row 0 to the focused row 2. The selected rows are listed by their place in the grid and
  // not by the order of selection, so Ana comes before Carla.
  view->ViewData()->Rows(0)->SetSelected(true);
  ASSERT_EQ(controller->SelectedRowCount(), 2);
  EXPECT_EQ(controller->SelectedRows(0)->DisplayTexts(form->DBTVNome->Index()), "Ana");
  EXPECT_EQ(controller->SelectedRows(1)->DisplayTexts(form->DBTVNome->Index()), "Carla");
  controller->ClearSelection();
  EXPECT_EQ(controller->SelectedRowCount(), 0);
  // Clearing the selection left the focus on row 2, so Up leads to row 1.
  user->Run("key F_Lista.grdLista Up");
  EXPECT_EQ(controller->FocusedRowIndex(), 1);
  EXPECT_EQ(view->DataController()->FocusedRecordIndex(), 1);
  form->MainTable->First();
  // The last pair, from 1 to 0, comes from the dataset's First(): the focus follows the dataset
  // just as the dataset follows the focus.
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{-1, 0}, {0, 2}, {2, 1}, {1, 0}}));
}

// Every data-aware control tells it is one without a cross cast, and no other control does.
TEST_F(DataAwareTest, AControlSaysWhetherItIsDataAware) {
  // Hides the fixture's form of the same name. A plain TForm is enough because no data is read. It
  // owns the controls of the table below but has no owner itself, so the test frees it at the end.
  auto* form = TCustomForm::Create<TForm>(nullptr);
  const std::vector<std::pair<TControl*, bool>> cases = {
      {new TDBEdit(form), true},           {new TDBText(form), true},       {new TDBCheckBox(form), true},
      {new TDBComboBox(form), true},       {new TDBRadioGroup(form), true}, {new TDBLookupComboBox(form), true},
      {new TDBMemo(form), true},           {new TDBDateEdit(form), true},   {new TcxDBDateTimeEdit(form), true},
      {new TEdit(form), false},            {new TLabel(form), false},       {new TCheckBox(form), false},
      {new TPanel(form), false},           {new TMemo(form), false},
  };
  for (const auto& [control, aware] : cases) {
    SCOPED_TRACE(control->ClassName());
    EXPECT_EQ(control->AsDataAware() != nullptr, aware);
    // Not just non-null: the pointer must be the very one the cross cast gives, and null for the
    // plain controls.
    EXPECT_EQ(control->AsDataAware(), dynamic_cast<ui::DataAware*>(control));
  }
  form->Free();
}

}  // namespace
