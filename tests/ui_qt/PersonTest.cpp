// The Qt widgets as a person uses them: keys and the mouse on edit boxes and grids, read back
// from the model (which decides) and from the widgets (which show).
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>

#include "ui/Buttons.h"
#include "db/DBDatabase.h"
#include "oracle/Database.h"
#include "framework/NumEdit.h"
#include "db/Query.h"
#include "ui/StdCtrls.h"
#include "ui/cxGrid.h"

#include "QtFixture.h"
#include "tests/support/TestDatabase.h"

namespace {

// Drives two small model forms through their Qt widgets with simulated keys, mouse events and
// clipboard, and checks that the model and the widgets end up agreeing. The fixtures first let the
// base fixture attach the Qt display, then create and show a form and look its window up by the
// form's name. Widgets are found by their component's name, so a component a test looks for must
// be named. The grid form opens its query when it is shown, so its fixture has the table filled
// and the database registered before that.
class TF_Pessoa : public TForm {
 public:
  explicit TF_Pessoa(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_Pessoa");
    SetCaption("Manifestos");
    SetBounds(0, 0, 420, 300);
    edtCodigo = Make<TEdit>("edtCodigo");
    edtCodigo->SetBounds(8, 8, 120, 21);
    edtNome = Make<TEdit>("edtNome");
    edtNome->SetBounds(136, 8, 200, 21);
    // Both limits matter to the paste test: pasted lower case has to arrive in capitals, and a
    // text above 12 characters is refused.
    edtNome->SetCharCase(ecUpperCase);
    edtNome->SetMaxLength(12);
    edtValor = Make<TNumEdit>("edtValor");
    edtValor->SetBounds(8, 36, 120, 21);
    edtValor->SetDecimals(2);
    b_Pesquisa = Make<TSpeedButton>("b_Pesquisa");
    b_Pesquisa->SetBounds(136, 36, 23, 22);
    b_Pesquisa->SetHint("Pesquisa");
    b_Pesquisa->SetShowHint(true);
    b_Pesquisa->Glyph()->LoadFromResourceName("search");
    memObs = Make<TMemo>("memObs");
    memObs->SetBounds(8, 64, 300, 60);
    // Gets a hint but no glyph, which is the case where the button has to show its hint as text.
    b_SemFigura = Make<TSpeedButton>("b_SemFigura");
    b_SemFigura->SetBounds(164, 36, 80, 22);
    b_SemFigura->SetHint("Inverter Seleção");
  }
  // The form owns the new component. Without a parent argument the control sits directly on the
  // form.
  template <class T>
  T* Make(const char* name, TWinControl* parent = nullptr) {
    T* c = new T(this);
    c->SetName(name);
    c->SetParent(parent ? parent : this);
    return c;
  }

  TEdit* edtCodigo;
  TEdit* edtNome;
  TNumEdit* edtValor;
  TSpeedButton* b_Pesquisa;
  TSpeedButton* b_SemFigura;
  TMemo* memObs;
};

class Person : public QtTest {
 protected:
  // The base set-up comes first because a form can only get a Qt window once the display is
  // attached. Events are processed before the lookup, since Window() finds visible windows only.
  void SetUp() override {
    QtTest::SetUp();
    form_ = TCustomForm::Create<TF_Pessoa>(Application);
    form_->Show();
    QApplication::processEvents();
    window_ = Window("F_Pessoa");
    ASSERT_NE(window_, nullptr);
  }
  // A missing widget is reported with EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  QLineEdit* Edit(const char* name) {
    auto* w = window_->findChild<QLineEdit*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Focuses the model's edit with `text` in it, and its widget.
  QLineEdit* Enter(TCustomEdit* edit, const std::string& text) {
    // The model takes the focus first and the widget after it; the events are then processed so
    // that both name the same focused box before a test sends keys.
    edit->SetFocus();
    edit->SetText(text);
    QLineEdit* w = Edit(edit->Name().c_str());
    w->setFocus();
    QApplication::processEvents();
    return w;
  }

  TF_Pessoa* form_ = nullptr;
  QWidget* window_ = nullptr;
};

// The first key replaces the whole selection and the other three append, which leaves the caret at
// 4. A model that missed the widget's selection would keep the old digits.
TEST_F(Person, TypingOverASelectedCodeReplacesIt) {
  QLineEdit* w = Enter(form_->edtCodigo, "1001");
  w->selectAll();  // as a double click or a drag of the mouse leaves it
  QTest::keyClicks(w, "1002");
  EXPECT_EQ(form_->edtCodigo->Text(), "1002");
  EXPECT_EQ(w->text(), "1002");
  EXPECT_EQ(form_->edtCodigo->SelStart(), 4);
  // Part of the text, selected from the right as Shift+Left leaves it, goes as well.
  w->setSelection(4, -2);
  // The selection ran from 4 back to 2 and covers "02", so "10" stays and "55" follows it.
  QTest::keyClicks(w, "55");
  EXPECT_EQ(form_->edtCodigo->Text(), "1055");
}

// Boxes left with their text selected (as Tab leaves them) show no selection; the focused one does.
TEST_F(Person, OnlyTheFocusedBoxShowsItsSelection) {
  QLineEdit* codigo = Enter(form_->edtCodigo, "1001");
  form_->edtCodigo->SelectAll();
  QLineEdit* nome = Enter(form_->edtNome, "SERRA AZUL");
  form_->edtNome->SelectAll();
  form_->edtCodigo->SetText("1002");  // a box changed by the program while another has the focus
  form_->edtCodigo->SelectAll();
  QApplication::processEvents();
  EXPECT_EQ(nome->selectedText(), "SERRA AZUL");
  EXPECT_FALSE(codigo->hasSelectedText());
  // Only the model is told to move the focus here. The widgets have to follow, and the selection
  // made while the box was unfocused now shows.
  form_->edtCodigo->SetFocus();
  QApplication::processEvents();
  EXPECT_EQ(codigo->selectedText(), "1002");
  EXPECT_FALSE(nome->hasSelectedText());
}

// From "ABCDEF", positions 1 to 3 hold "BCD", so Backspace leaves "AEF" with the caret at 1. Then
// "EF" goes with Delete, and the last Backspace has no selection and removes the "A" before the
// caret.
TEST_F(Person, BackspaceAndDeleteRemoveTheSelection) {
  QLineEdit* w = Enter(form_->edtCodigo, "ABCDEF");
  w->setSelection(1, 3);
  QTest::keyClick(w, Qt::Key_Backspace);
  EXPECT_EQ(form_->edtCodigo->Text(), "AEF");
  EXPECT_EQ(w->cursorPosition(), 1);
  w->setSelection(1, 2);
  QTest::keyClick(w, Qt::Key_Delete);
  EXPECT_EQ(form_->edtCodigo->Text(), "A");
  QTest::keyClick(w, Qt::Key_Backspace);
  EXPECT_EQ(form_->edtCodigo->Text(), "");
}

TEST_F(Person, ShiftWithHomeEndAndArrowsSelectsAndCtrlASelectsAll) {
  QLineEdit* w = Enter(form_->edtCodigo, "JOÃO DA SILVA");
  // Position 5 is just before "DA": "JOÃO" takes 0 to 3 and the space is 4.
  w->setCursorPosition(5);
  QTest::keyClick(w, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(form_->edtCodigo->SelText(), "DA SILVA");
  EXPECT_EQ(w->selectedText(), "DA SILVA");
  QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(form_->edtCodigo->SelText(), "DA SILV");
  // Home without Shift drops the selection, so the three Shift+Right that follow start from an
  // empty one at 0.
  QTest::keyClick(w, Qt::Key_Home);
  QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(form_->edtCodigo->SelText(), "JOÃ");  // characters, not bytes
  EXPECT_EQ(w->selectedText(), QString::fromUtf8("JOÃ"));
  QTest::keyClick(w, Qt::Key_End);
  QTest::keyClick(w, Qt::Key_Home, Qt::ShiftModifier);
  // The text has 13 characters but 14 bytes in UTF-8, since "Ã" takes two. A length counted in
  // bytes would fail here.
  EXPECT_EQ(form_->edtCodigo->SelLength(), 13);
  EXPECT_EQ(w->cursorPosition(), 0);  // the caret stays where Shift+Home took it
  QTest::keyClick(w, Qt::Key_End);
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(form_->edtCodigo->SelText(), "JOÃO DA SILVA");
  EXPECT_EQ(w->selectedText(), QString::fromUtf8("JOÃO DA SILVA"));
}

TEST_F(Person, ADoubleClickSelectsAWord) {
  QLineEdit* w = Enter(form_->edtCodigo, "TRANSPORTES SERRA AZUL");
  // Character widths depend on the font, so the pixel is found by probing from the left until the
  // caret position reaches 14. "SERRA" starts at 12, after eleven letters and a space, so 14 lies
  // inside it.
  int x = 0;
  while (x < w->width() && w->cursorPositionAt(QPoint(x, w->height() / 2)) < 14) ++x;  // inside "SERRA"
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, w->height() / 2));
  EXPECT_EQ(form_->edtCodigo->SelText(), "SERRA");
  EXPECT_EQ(w->selectedText(), "SERRA");
}

TEST_F(Person, PasteReplacesTheSelectionWithinMaxLengthAndCharCase) {
  QLineEdit* w = Enter(form_->edtNome, "SERRA AZUL");
  QApplication::clipboard()->setText("norte");
  QApplication::processEvents();
  // Selects "AZUL". The result "SERRA NORTE" has 11 characters, which fits the limit of 12.
  w->setSelection(6, 4);
  QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form_->edtNome->Text(), "SERRA NORTE");
  // Longer than MaxLength allows: the paste is refused and the text stays.
  QApplication::clipboard()->setText("azul e verde");
  QApplication::processEvents();
  // Selects "NORTE". The six characters kept plus the twelve on the clipboard would make 18, so
  // nothing is replaced, not even in part.
  w->setSelection(6, 5);
  QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form_->edtNome->Text(), "SERRA NORTE");
  EXPECT_EQ(w->text(), "SERRA NORTE");
}

TEST_F(Person, TheNumericEditsDecimalsRuleWithASelection) {
  QLineEdit* w = Enter(form_->edtValor, "");
  QTest::keyClicks(w, "12,34");
  EXPECT_EQ(form_->edtValor->Text(), "12,34");
  QTest::keyClick(w, Qt::Key_5);  // a third decimal is refused
  EXPECT_EQ(form_->edtValor->Text(), "12,34");
  // The old text already has two decimals, yet the 7 is accepted: the rule looks at the text that
  // would result, "12,7", and not at the one being replaced.
  w->setSelection(3, 2);  // the decimals selected are typed over
  QTest::keyClick(w, Qt::Key_7);
  EXPECT_EQ(form_->edtValor->Text(), "12,7");
  w->selectAll();
  QTest::keyClicks(w, "9");
  EXPECT_EQ(form_->edtValor->Text(), "9");
  QTest::keyClick(w, Qt::Key_A);  // no letters in a number
  EXPECT_EQ(form_->edtValor->Text(), "9");
}

TEST_F(Person, AMemoShowsItsLinesAndTypingReplacesASelectionAcrossThem) {
  form_->memObs->Lines()->Add("Carga fracionada");
  form_->memObs->Lines()->Add("Entrega em João Pessoa");
  auto* w = window_->findChild<QPlainTextEdit*>("memObs");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->toPlainText(), QString::fromUtf8("Carga fracionada\nEntrega em João Pessoa"));
  form_->memObs->SetFocus();
  w->setFocus();
  QTextCursor cursor = w->textCursor();
  // In the document's positions a line break counts as one. The first line takes 0 to 15, the
  // break is 16 and "Entrega" runs from 17 to 23, so the selection is 6 to 24.
  cursor.setPosition(6);  // "fracionada", the line break and "Entrega"
  cursor.setPosition(24, QTextCursor::KeepAnchor);
  w->setTextCursor(cursor);
  QTest::keyClicks(w, "X");
  EXPECT_EQ(form_->memObs->Text(), "Carga X em João Pessoa");
  // The X went in at 6, so the caret stands right after it at 7.
  EXPECT_EQ(w->textCursor().position(), 7);
}

TEST_F(Person, ButtonsShowTheirPictureOrElseTheirHint) {
  auto* search = window_->findChild<QToolButton*>("b_Pesquisa");
  ASSERT_NE(search, nullptr);
  EXPECT_FALSE(search->icon().isNull());
  EXPECT_EQ(search->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(search->toolTip(), "Pesquisa");
  auto* plain = window_->findChild<QToolButton*>("b_SemFigura");
  ASSERT_NE(plain, nullptr);
  // No glyph was ever loaded, so the hint takes the place of the picture, although this form does
  // not call SetShowHint for the button.
  EXPECT_TRUE(plain->icon().isNull());
  EXPECT_EQ(plain->text(), QString::fromUtf8("Inverter Seleção"));
  // A glyph the table does not know is no picture either.
  form_->b_Pesquisa->Glyph()->LoadFromResourceName("no-such-glyph");
  // The same button had a picture a moment ago; loading an unknown name has to clear it and bring
  // the hint back as text, without events being processed.
  EXPECT_TRUE(search->icon().isNull());
  EXPECT_EQ(search->text(), "Pesquisa");
}

// ---- grids ---------------------------------------------------------------------------------

class TF_Grade : public TForm {
 public:
  // The chain is query, data source, view, grid level: the view reads rows through its data
  // controller, and the grid shows the view attached to its level.
  explicit TF_Grade(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_Grade");
    SetCaption("Manifestos");
    SetBounds(0, 0, 300, 240);
    MainTable = new TQuery(this);
    MainTable->SetDatabaseName("Data_Base");
    // SELECAO is a constant 0 in the query and not a column of the table, so a tick lives in the
    // dataset alone. Cached updates hold such edits there.
    MainTable->SetCachedUpdates(true);
    MainTable->SQL().SetText("SELECT 0 SELECAO, ID_MDFE, EMITENTE FROM NORVA.QT_PESSOA ORDER BY ID_MDFE");
    DS_MainTable = new TDataSource(this);
    DS_MainTable->SetDataSet(MainTable);
    grdMDFe = new TcxGrid(this);
    grdMDFe->SetName("grdMDFe");
    grdMDFe->SetParent(this);
    grdMDFe->SetAlign(alClient);
    view = new TcxGridDBTableView(this);
    view->SetName("grdMDFeDBTableView1");
    view->DataController()->SetDataSource(DS_MainTable);
    grdMDFe->AddLevel()->SetGridView(view);
    // Columns take their index from the order of these calls: the tick box is 0, the key 1 and the
    // name 2. The tests address cells and widths by these numbers.
    auto column = [this](const char* name, const char* caption, const char* field, int width) {
      auto* c = view->CreateColumn();
      c->SetName(name);
      c->SetCaption(caption);
      c->SetWidth(width);
      c->DataBinding()->SetFieldName(field);
      return c;
    };
    DBTVSelecao = column("DBTVSelecao", "", "SELECAO", 24);
    DBTVSelecao->SetPropertiesClassName("TcxCheckBoxProperties");
    DBTVChave = column("DBTVChave", "Chave", "ID_MDFE", 70);
    DBTVChave->Options().Editing = false;
    DBTVEmitente = column("DBTVEmitente", "Emitente", "EMITENTE", 60);
    DBTVEmitente->Options().Editing = false;
    // Takes the key of the query's current record, so the view must have moved to the row before
    // this runs. Keys start at 1, so an editorFor of 0 means it has not run.
    view->OnDblClick = [this](TObject*) { editorFor = MainTable->FieldByName("ID_MDFE")->AsInteger(); };
    OnShow = [this](TObject*) { MainTable->Open(); };
  }

  TQuery* MainTable;
  TDataSource* DS_MainTable;
  TcxGrid* grdMDFe;
  TcxGridDBTableView* view;
  TcxGridDBColumn *DBTVSelecao, *DBTVChave, *DBTVEmitente;
  int editorFor = 0;
};

class PersonGrid : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    session_ = oracle::test::OpenTestDatabase(":memory:");
    session_->Execute("CREATE TABLE NORVA.QT_PESSOA (ID_MDFE NUMBER(10), EMITENTE VARCHAR2(60))");
    // With the query ordered by ID_MDFE, row r shows key r + 1. Only key 2, on row 1, has a text
    // too long for its column.
    for (int i = 1; i <= 30; ++i) {
      std::vector<oracle::Bind> binds = {{"ID", oracle::Value::FromInteger(i)},
                                         {"NOME", oracle::Value::FromText(i == 2 ? "TRANSPORTES SERRA AZUL LTDA" : "ABC")}};
      session_->Execute("INSERT INTO NORVA.QT_PESSOA VALUES (:ID, :NOME)", binds);
    }
    auto* database = new TDatabase(Application);
    // Must equal the name given to the query, which finds its database by it.
    database->SetDatabaseName("Data_Base");
    database->SetLoginPrompt(false);
    // The database gets a plain pointer; the fixture keeps the ownership of the session.
    database->SetHandle(session_.get());
    form_ = TCustomForm::Create<TF_Grade>(Application);
    form_->Show();
    form_->grdMDFe->SetFocus();
    QApplication::processEvents();
    window_ = Window("F_Grade");
    ASSERT_NE(window_, nullptr);
    table_ = window_->findChild<QTableView*>("grdMDFe");
    ASSERT_NE(table_, nullptr);
    table_->setFocus();
  }
  // The UI is finalized before the session goes, because the database was given a plain pointer to
  // it. In the other order that pointer would dangle during the shutdown.
  void TearDown() override {
    QtTest::TearDown();
    session_.reset();
  }
  // The point is in the viewport's coordinates, so clicks have to be sent to table_->viewport()
  // and not to the table.
  QPoint CellCentre(int row, int column) const { return table_->visualRect(table_->model()->index(row, column)).center(); }
  // Goes from the view's row to its record number, so any row can be read and not only the focused
  // one.
  std::string Tick(int row) {
    return form_->MainTable->FieldByName("SELECAO")->AsStringAt(form_->view->RowRecNo(row));
  }

  std::unique_ptr<oracle::Session> session_;
  TF_Grade* form_ = nullptr;
  QWidget* window_ = nullptr;
  QTableView* table_ = nullptr;
};

TEST_F(PersonGrid, SpaceTicksTheFocusedRow) {
  QTest::keyClick(table_, Qt::Key_Down);
  QTest::keyClick(table_, Qt::Key_Down);
  EXPECT_EQ(form_->view->Controller()->FocusedRowIndex(), 2);
  QTest::keyClick(table_, Qt::Key_Space);
  EXPECT_EQ(Tick(2), "1");
  EXPECT_EQ(table_->model()->data(table_->model()->index(2, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
  QTest::keyClick(table_, Qt::Key_Space);
  EXPECT_EQ(Tick(2), "0");
  // The ticks must have changed the focused row and left the first one alone.
  EXPECT_EQ(Tick(0), "0");
}

TEST_F(PersonGrid, EnterAndADoubleClickRunTheViewsDoubleClickHandler) {
  QTest::keyClick(table_, Qt::Key_Down);
  QTest::keyClick(table_, Qt::Key_Return);
  EXPECT_EQ(form_->editorFor, 2);
  // Moves the focus to another row first, so the double click has to bring it to row 4 itself.
  // That row holds key 5.
  QTest::mouseClick(table_->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(6, 1));
  QTest::mouseDClick(table_->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(4, 1));
  EXPECT_EQ(form_->editorFor, 5);
}

TEST_F(PersonGrid, ColumnsFitTheirTextsAndTheFormWidensToShowThem) {
  // "TRANSPORTES SERRA AZUL LTDA" is wider than the column's 60 pixels.
  const int needed = table_->fontMetrics().horizontalAdvance("TRANSPORTES SERRA AZUL LTDA");
  EXPECT_GE(table_->columnWidth(2), needed);
  EXPECT_EQ(table_->columnWidth(1), 70);  // wide enough already
  int columns = 0;
  for (int c = 0; c < table_->model()->columnCount(); ++c) columns += table_->columnWidth(c);
  EXPECT_GE(form_->Width(), columns);
  // The form has grown enough that all columns fit without scrolling, not merely the outer width.
  EXPECT_GE(table_->viewport()->width(), columns);
}

TEST_F(PersonGrid, TheHorizontalScrollBarMovesWithTheView) {
  // Too narrow for the three columns, so the scroll bar gets a range to move in.
  window_->resize(120, 240);
  QApplication::processEvents();
  QScrollBar* bar = table_->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(table_->horizontalHeader()->offset(), 0);
  QTest::keyClick(table_, Qt::Key_Right);
  QTest::keyClick(table_, Qt::Key_Right);
  EXPECT_GT(bar->value(), 0);
  EXPECT_GT(table_->horizontalHeader()->offset(), 0);
  // The other direction: here the bar is moved and the header has to follow, or the captions would
  // stand over the wrong columns.
  bar->setValue(0);
  EXPECT_EQ(table_->horizontalHeader()->offset(), 0);
}

}  // namespace
