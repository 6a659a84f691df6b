// The grid and the lookup box of the Qt widget set over a query of the embedded database.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>

#include "ui/DBCtrls.h"
#include "ui/DBGrids.h"
#include "db/DBDatabase.h"
#include "oracle/Database.h"
#include "db/Query.h"
#include "ui/cxGrid.h"

#include "QtFixture.h"
#include "tests/support/TestDatabase.h"

namespace {

// Runs a form with two grids and a lookup box over queries on an in-memory database, and checks
// that the Qt widgets and the datasets follow each other both ways. The fixture fills the tables,
// registers the session under the name the queries use, and shows the form, which opens the
// queries. Tests then act on the Qt side and read the dataset, or the reverse. The row count must
// stay larger than what the table model fetches at first, or the test of fetching by scrolling has
// nothing to show.
constexpr int kRows = 1000;

// The form is built in code, with component names that the fixture later uses to find the Qt
// widgets. Everything is owned by the form, so the raw pointers below need no deletes.
class TF_Lista : public TForm {
 public:
  explicit TF_Lista(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_Lista");
    SetCaption("Manifestos");
    SetBounds(0, 0, 640, 400);
    MainTable = new TQuery(this);
    MainTable->SetDatabaseName("Data_Base");
    MainTable->SetCachedUpdates(true);
    // SELECAO is a constant 0 in the query and no column of the table, so every row starts
    // unticked. The order by ID_MDFE gives the tests their arithmetic: row r shows key r + 1, so
    // row 4 is key 5.
    MainTable->SQL().SetText("SELECT 0 SELECAO, ID_MDFE, SITUACAO, EMPRESA FROM NORVA.QT_MDFE ORDER BY ID_MDFE");
    DS_MainTable = new TDataSource(this);
    DS_MainTable->SetDataSet(MainTable);
    // One query feeds both the lookup box's list and the plain grid, so moving in that grid moves
    // this dataset and not MainTable.
    Q_Empresa = new TQuery(this);
    Q_Empresa->SetDatabaseName("Data_Base");
    Q_Empresa->SQL().SetText("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM NORVA.QT_EMPRESA ORDER BY CODIGO_EMPRESA");
    DS_Empresa = new TDataSource(this);
    DS_Empresa->SetDataSet(Q_Empresa);

    grdMDFe = new TcxGrid(this);
    grdMDFe->SetName("grdMDFe");
    grdMDFe->SetParent(this);
    grdMDFe->SetAlign(alClient);
    view = new TcxGridDBTableView(this);
    view->DataController()->SetDataSource(DS_MainTable);
    grdMDFe->AddLevel()->SetGridView(view);
    // The order of these calls sets the column numbers the tests use in the table model: 0 for the
    // tick, 1 for the key, 2 for the situation.
    DBTVSelecao = Column("DBTVSelecao", "", "SELECAO", 30);
    DBTVSelecao->SetPropertiesClassName("TcxCheckBoxProperties");
    DBTVChave = Column("DBTVChave", "Chave", "ID_MDFE", 80);
    DBTVSituacao = Column("DBTVSituacao", "Situação", "SITUACAO", 120);
    // With editing off the model reports these cells as not editable; the test that types into a
    // new row switches it on again for the situation.
    DBTVChave->Options().Editing = false;
    DBTVSituacao->Options().Editing = false;
    view->OnCustomDrawCell = [this](TcxCustomGridTableView*, TcxCanvas* canvas, TcxGridTableDataCellViewInfo* info,
                                    bool&) {
      // A selected row keeps the font colour it came with; the colour checks therefore read rows
      // other than the focused first one.
      if (info->Selected()) return;
      // Reads the situation of the record and not the text of the cell being drawn, so the whole
      // row takes one colour.
      const std::string s = info->GridRecord()->DisplayTexts(DBTVSituacao->Index());
      canvas->Font()->SetColor(s == "Cancelado" ? clRed : clGreen);
    };

    grdEmpresas = new TDBGrid(this);
    grdEmpresas->SetName("grdEmpresas");
    grdEmpresas->SetParent(this);
    grdEmpresas->SetAlign(alBottom);
    grdEmpresas->SetHeight(80);
    grdEmpresas->SetDataSource(DS_Empresa);
    grdEmpresas->OnTitleClick = [this](TColumn* c) { titleClicked = c->FieldName(); };

    dblEmpresa = new TDBLookupComboBox(this);
    dblEmpresa->SetName("dblEmpresa");
    dblEmpresa->SetParent(this);
    dblEmpresa->SetAlign(alTop);
    dblEmpresa->SetHeight(24);
    dblEmpresa->SetDataSource(DS_MainTable);
    dblEmpresa->SetDataField("EMPRESA");
    dblEmpresa->SetListSource(DS_Empresa);
    dblEmpresa->SetKeyField("CODIGO_EMPRESA");
    dblEmpresa->SetListField("RAZAO_SOCIAL");
    // The queries open on show and not in the constructor, and the company list is open before the
    // main table delivers its first row.
    OnShow = [this](TObject*) {
      Q_Empresa->Open();
      MainTable->Open();
    };
  }
  TcxGridDBColumn* Column(const char* name, const char* caption, const char* field, int width) {
    auto* c = view->CreateColumn();
    c->SetName(name);
    c->SetCaption(caption);
    c->SetWidth(width);
    c->DataBinding()->SetFieldName(field);
    return c;
  }

  TQuery* MainTable;
  TDataSource* DS_MainTable;
  TQuery* Q_Empresa;
  TDataSource* DS_Empresa;
  TcxGrid* grdMDFe;
  TcxGridDBTableView* view;
  TcxGridDBColumn *DBTVSelecao, *DBTVChave, *DBTVSituacao;
  TDBLookupComboBox* dblEmpresa;
  TDBGrid* grdEmpresas;
  std::string titleClicked;
};

class Grid : public QtTest {
 protected:
  // The order matters: the tables must exist and the database must be registered as Data_Base
  // before the form is shown, since showing it opens both queries.
  void SetUp() override {
    QtTest::SetUp();
    session_ = oracle::test::OpenTestDatabase(":memory:");
    session_->Execute("CREATE TABLE NORVA.QT_MDFE (ID_MDFE NUMBER(10), SITUACAO VARCHAR2(20), EMPRESA NUMBER(4))");
    session_->Execute("CREATE TABLE NORVA.QT_EMPRESA (CODIGO_EMPRESA NUMBER(4), RAZAO_SOCIAL VARCHAR2(60))");
    // One transaction holds all the inserts, so the rows are committed once and not one at a time.
    session_->StartTransaction();
    for (int i = 1; i <= kRows; ++i) {
      // Each third key is cancelled: key 3, in row 2, is "Cancelado", while key 4, in row 3, is
      // "Emitido". All rows belong to company 1, which is the text the lookup box shows first.
      std::vector<oracle::Bind> binds = {{"ID", oracle::Value::FromInteger(i)},
                                         {"SITUACAO", oracle::Value::FromText(i % 3 == 0 ? "Cancelado" : "Emitido")}};
      session_->Execute("INSERT INTO NORVA.QT_MDFE VALUES (:ID, :SITUACAO, 1)", binds);
    }
    session_->Commit();
    session_->Execute("INSERT INTO NORVA.QT_EMPRESA VALUES (1, '(01) TRANSPORTES SERRA AZUL LTDA')");
    session_->Execute("INSERT INTO NORVA.QT_EMPRESA VALUES (2, '(02) SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA')");
    auto* database = new TDatabase(Application);
    database->SetDatabaseName("Data_Base");
    database->SetLoginPrompt(false);
    // The database object gets a plain pointer, and session_ remains the owner.
    database->SetHandle(session_.get());
    form_ = TCustomForm::Create<TF_Lista>(Application);
    form_->Show();
    QApplication::processEvents();
    QWidget* window = Window("F_Lista");
    ASSERT_NE(window, nullptr);
    table_ = window->findChild<QTableView*>("grdMDFe");
    ASSERT_NE(table_, nullptr);
    lookup_ = window->findChild<QComboBox*>("dblEmpresa");
    ASSERT_NE(lookup_, nullptr);
  }
  void TearDown() override {
    // The application, with the database and the form it owns, goes first, because they still
    // point at the session that is released after it.
    QtTest::TearDown();
    session_.reset();
  }

  QModelIndex Cell(int row, int column) const { return table_->model()->index(row, column); }

  std::unique_ptr<oracle::Session> session_;
  TF_Lista* form_ = nullptr;
  QTableView* table_ = nullptr;
  QComboBox* lookup_ = nullptr;
};

TEST_F(Grid, ShowsCaptionsTextsTicksAndTheScreensColours) {
  QAbstractItemModel* m = table_->model();
  ASSERT_EQ(m->columnCount(), 3);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Chave");
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("Situação"));
  EXPECT_EQ(table_->columnWidth(2), 120);
  EXPECT_EQ(m->data(Cell(1, 1)).toString(), "2");
  EXPECT_EQ(m->data(Cell(2, 2)).toString(), "Cancelado");
  EXPECT_EQ(m->data(Cell(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  // Row 2 holds key 3, a cancelled one, hence red; row 3 holds key 4, hence green.
  EXPECT_EQ(m->data(Cell(2, 2), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(m->data(Cell(3, 2), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
  EXPECT_TRUE(m->flags(Cell(0, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(m->flags(Cell(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(Grid, RowsAreFetchedAsTheViewScrollsToThem) {
  QAbstractItemModel* m = table_->model();
  // The view already counts all the rows while the table model offers just those fetched so far.
  EXPECT_EQ(form_->view->UserRowCount(), kRows);
  EXPECT_LT(m->rowCount(), kRows);
  while (m->canFetchMore({})) m->fetchMore({});
  EXPECT_EQ(m->rowCount(), kRows);
  EXPECT_EQ(m->data(Cell(kRows - 1, 1)).toString(), QString::number(kRows));
}

TEST_F(Grid, ATickPostsThroughTheDatasetAndShows) {
  // Ticking row 4 also has to move the dataset there from the first record, which the key 5 read
  // next proves.
  ASSERT_TRUE(table_->model()->setData(Cell(4, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(form_->MainTable->FieldByName("ID_MDFE")->AsString(), "5");
  EXPECT_EQ(form_->MainTable->FieldByName("SELECAO")->AsString(), "1");
  EXPECT_EQ(table_->model()->data(Cell(4, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(Grid, ARowChosenInTheTableMovesTheDatasetAndBack) {
  table_->setCurrentIndex(Cell(7, 1));
  EXPECT_EQ(form_->MainTable->FieldByName("ID_MDFE")->AsString(), "8");
  form_->MainTable->First();
  EXPECT_EQ(table_->currentIndex().row(), 0);
  form_->MainTable->Last();
  EXPECT_EQ(table_->currentIndex().row(), kRows - 1);  // fetched so far as to show it
}

TEST_F(Grid, AnAppendedRowShowsFocusedTakesAnEditAndEnterOrDownPostsItEscCancelsIt) {
  // The constructor turned editing off for this column, and setData on it has to be accepted
  // below.
  form_->DBTVSituacao->Options().Editing = true;
  // Focus is given on both sides, to the model's grid and to the Qt table, and the assertion on
  // ActiveControl checks that they agree before keys are sent.
  form_->grdMDFe->SetFocus();
  table_->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(form_->ActiveControl(), form_->grdMDFe);
  const struct {
    Qt::Key key;
    bool posted;
  } casos[] = {{Qt::Key_Down, true}, {Qt::Key_Escape, false}, {Qt::Key_Return, true}};
  // Holds the number of posted rows and so also the index of the row being appended. It goes from
  // 1000 to 1001 with Down, stays there with Escape, and reaches 1002 with Return.
  int rows = kRows;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.key);
    form_->MainTable->Append();
    QApplication::processEvents();
    ASSERT_GT(table_->model()->rowCount(), rows);
    EXPECT_EQ(table_->currentIndex().row(), rows);
    ASSERT_TRUE(table_->model()->setData(Cell(rows, 2), "Digitado", Qt::EditRole));
    // Setting the cell's text leaves the insert pending; the key sent next decides whether the row
    // is posted or dropped.
    EXPECT_EQ(form_->MainTable->State(), dsInsert);
    EXPECT_EQ(table_->model()->data(Cell(rows, 2)).toString(), "Digitado");
    QTest::keyClick(table_, c.key);
    EXPECT_EQ(form_->MainTable->State(), dsBrowse);
    if (c.posted) ++rows;
    EXPECT_EQ(form_->MainTable->RecordCount(), rows);
    EXPECT_EQ(form_->view->UserRowCount(), rows);
  }
  EXPECT_EQ(table_->model()->data(Cell(rows - 1, 2)).toString(), "Digitado");
  // Typed on the new row's editable cell, characters open its editor; Enter there puts the text
  // into the field, Enter again posts the row.
  form_->MainTable->Append();
  QApplication::processEvents();
  // A typed character goes to the current cell, which must be the editable one for an editor to
  // open.
  table_->setCurrentIndex(Cell(rows, 2));
  QTest::keyClick(table_, 'N');
  auto* editor = table_->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "N");
  // The first letter went to the table and is already in the editor, so these three complete
  // "Novo".
  QTest::keyClicks(editor, "ovo");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the table closes its editor once the key is over
  EXPECT_EQ(form_->MainTable->State(), dsInsert);
  EXPECT_EQ(form_->MainTable->FieldByName("SITUACAO")->AsString(), "Novo");
  QTest::keyClick(table_, Qt::Key_Return);
  EXPECT_EQ(form_->MainTable->State(), dsBrowse);
  EXPECT_EQ(form_->MainTable->RecordCount(), rows + 1);
}

TEST_F(Grid, ATitleClickSortsTheModelsRows) {
  // The signal is emitted directly, in place of a mouse click on the header. The rows come sorted
  // by key already, and it is the second click that turns them round.
  emit table_->horizontalHeader()->sectionClicked(1);
  emit table_->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(form_->view->Controller()->ClickedColumn(), form_->DBTVChave);
  // Key 1000 on top also shows that keys compare as numbers; as text, "999" would come first when
  // descending.
  EXPECT_EQ(table_->model()->data(Cell(0, 1)).toString(), QString::number(kRows));
}

TEST_F(Grid, TheLookupBoxShowsTheKeysTextAndWritesTheChosenKey) {
  EXPECT_EQ(lookup_->currentText(), QString::fromUtf8("(01) TRANSPORTES SERRA AZUL LTDA"));
  lookup_->showPopup();
  ASSERT_EQ(lookup_->count(), 2);
  lookup_->hidePopup();
  // Qt emits activated when a person chooses an item, not when code sets the index, so the test
  // emits it itself. Index 1 is the second company, whose key 2 goes into the field.
  emit lookup_->activated(1);
  EXPECT_EQ(form_->MainTable->FieldByName("EMPRESA")->AsString(), "2");
  EXPECT_EQ(lookup_->currentText(), QString::fromUtf8("(02) SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA"));
}

TEST_F(Grid, ThePlainDataGridShowsEveryFieldAndFollowsTheDataset) {
  auto* table = Window("F_Lista")->findChild<QTableView*>("grdEmpresas");
  ASSERT_NE(table, nullptr);
  QAbstractItemModel* m = table->model();
  ASSERT_EQ(m->columnCount(), 2);
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "RAZAO_SOCIAL");
  EXPECT_EQ(m->data(m->index(1, 1)).toString(), QString::fromUtf8("(02) SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA"));
  // The mask leaves out any vertical alignment flags that come with the value.
  EXPECT_EQ(m->data(m->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
  table->setCurrentIndex(m->index(1, 0));
  EXPECT_EQ(form_->Q_Empresa->FieldByName("CODIGO_EMPRESA")->AsString(), "2");
  form_->Q_Empresa->First();
  EXPECT_EQ(table->currentIndex().row(), 0);
  emit table->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(form_->titleClicked, "RAZAO_SOCIAL");
}

}  // namespace
