// The Qt widget set over a real form of the model, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "ui/Backend.h"
#include "ui/ComCtrls.h"
#include "ui/cxEdit.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Buttons.h"
#include "ui/Menus.h"
#include "rtl/SysUtils.h"
#include "ui/StdCtrls.h"

#include "QtFixture.h"

namespace {

// Shows a real model form through the Qt widget set and checks the traffic both ways: model
// changes must appear in the widgets, and clicks, keys, dates and dialog answers must reach the
// model. The fixture makes a fresh form for each of its tests and finds widgets by component name.
// Calls that block in a nested event loop get their answer from a zero timer queued beforehand,
// which runs once that loop turns. The last test runs in a child process, because it destroys the
// QApplication.
class TF_Teste : public TForm {
 public:
  // The aligned parts share the height of 320: the top panel takes 60, the bottom one 40, and the
  // page control the 220 between them.
  explicit TF_Teste(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_Teste");
    SetCaption("Manifesto Eletrônico de Documentos Fiscais - MDFe");
    SetBounds(0, 0, 480, 320);
    pnlTopo = Make<TPanel>("pnlTopo", this);
    pnlTopo->SetAlign(alTop);
    pnlTopo->SetHeight(60);
    pnlTopo->SetCaption("");
    lblSituacao = Make<TLabel>("lblSituacao", pnlTopo);
    lblSituacao->SetBounds(8, 8, 120, 16);
    lblSituacao->SetCaption("Situação");
    edtEmitente = Make<TEdit>("edtEmitente", pnlTopo);
    edtEmitente->SetBounds(140, 8, 120, 21);
    ckbAbertos = Make<TCheckBox>("ckbAbertos", pnlTopo);
    ckbAbertos->SetBounds(280, 8, 120, 17);
    ckbAbertos->SetCaption("Abertos");
    ckbAbertos->SetChecked(true);
    // Attached after SetChecked, so the initial tick is not counted and ticks starts from 0.
    ckbAbertos->OnClick = [this](TObject*) { ++ticks; };
    pgcDados = Make<TPageControl>("pgcDados", this);
    pgcDados->SetAlign(alClient);
    // The sheets are made without a parent because SetPageControl places them.
    tabGeral = Make<TTabSheet>("tabGeral", nullptr);
    tabGeral->SetPageControl(pgcDados);
    tabGeral->SetCaption("Geral");
    tabLog = Make<TTabSheet>("tabLog", nullptr);
    tabLog->SetPageControl(pgcDados);
    tabLog->SetCaption("Log de Transmissão");
    pgcDados->SetActivePage(tabGeral);
    // Sits on the page that is not active at the start, so the log test writes to a memo that is
    // not in view.
    memLog = Make<TRichEdit>("memLog", tabLog);
    memLog->SetAlign(alClient);
    pnlBotoes = Make<TPanel>("pnlBotoes", this);
    pnlBotoes->SetAlign(alBottom);
    pnlBotoes->SetHeight(40);
    B_Sair = Make<TButton>("B_Sair", pnlBotoes);
    B_Sair->SetBounds(380, 8, 90, 25);
    // The ampersand makes S the accelerator; the Alt+S test depends on it.
    B_Sair->SetCaption("&Sair");
    B_Sair->OnClick = [this](TObject*) { ++clicks; };
  }

  // The form owns the component whatever the parent is. A null parent leaves it unplaced, which is
  // what the tab sheets need.
  template <class T>
  T* Make(const char* name, TWinControl* parent) {
    T* c = new T(this);
    c->SetName(name);
    if (parent) c->SetParent(parent);
    return c;
  }

  TPanel* pnlTopo;
  TLabel* lblSituacao;
  TEdit* edtEmitente;
  TCheckBox* ckbAbertos;
  TPageControl* pgcDados;
  TTabSheet* tabGeral;
  TTabSheet* tabLog;
  TRichEdit* memLog;
  TPanel* pnlBotoes;
  TButton* B_Sair;
  int clicks = 0;
  int ticks = 0;
};

class UiQt : public QtTest {
 protected:
  // Order matters: display attached, form shown, events processed, and only then the lookup, which
  // sees visible windows only.
  void SetUp() override {
    QtTest::SetUp();
    form_ = TCustomForm::Create<TF_Teste>(Application);
    form_->Show();
    QApplication::processEvents();
    window_ = Window("F_Teste");
    ASSERT_NE(window_, nullptr);
  }

  // Matches both the widget class and the component's name, so it also checks which Qt class
  // stands for a component. QWidget as W accepts whatever class it is.
  template <class W>
  W* Widget(const char* name) {
    W* w = window_->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  TF_Teste* form_ = nullptr;
  QWidget* window_ = nullptr;
};

TEST_F(UiQt, WindowShowsTheFormsTextsWithAccents) {
  EXPECT_EQ(window_->windowTitle(), QString::fromUtf8("Manifesto Eletrônico de Documentos Fiscais - MDFe"));
  EXPECT_EQ(Widget<QLabel>("lblSituacao")->text(), QString::fromUtf8("Situação"));
  EXPECT_EQ(Widget<QPushButton>("B_Sair")->text(), "&Sair");
  EXPECT_TRUE(Widget<QCheckBox>("ckbAbertos")->isChecked());
  // The tab bar is looked up by type inside the page control's widget, since its own name is not
  // the component's.
  QTabBar* tabs = Widget<QWidget>("pgcDados")->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("Log de Transmissão"));
  EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(UiQt, AlignedControlsTakeTheModelsLayoutAndFollowAResize) {
  EXPECT_EQ(Widget<QWidget>("pnlTopo")->geometry(), QRect(0, 0, 480, 60));
  EXPECT_EQ(Widget<QWidget>("pnlBotoes")->geometry(), QRect(0, 280, 480, 40));
  EXPECT_EQ(Widget<QWidget>("pgcDados")->geometry(), QRect(0, 60, 480, 220));
  EXPECT_EQ(Widget<QWidget>("edtEmitente")->geometry(), QRect(140, 8, 120, 21));
  // The resize starts at the Qt window, goes into the model, which lays its controls out again,
  // and comes back to the widgets. The bottom panel moves to 400 - 40 = 360 and spans the new
  // width.
  window_->resize(600, 400);
  QApplication::processEvents();
  EXPECT_EQ(form_->Width(), 600);
  EXPECT_EQ(form_->pnlBotoes->Top(), 360);
  EXPECT_EQ(Widget<QWidget>("pnlBotoes")->geometry(), QRect(0, 360, 600, 40));
}

TEST_F(UiQt, ModelChangesShowAtOnce) {
  form_->lblSituacao->SetCaption("Emitido");
  form_->B_Sair->SetEnabled(false);
  form_->ckbAbertos->SetVisible(false);
  form_->lblSituacao->Font()->SetColor(clRed);
  form_->lblSituacao->Font()->SetStyle(fsBold);
  // No events are processed between the changes and these checks, so a widget set that put its
  // updates off would fail.
  EXPECT_EQ(Widget<QLabel>("lblSituacao")->text(), "Emitido");
  EXPECT_FALSE(Widget<QPushButton>("B_Sair")->isEnabled());
  // isVisibleTo asks about the control itself in relation to the window.
  EXPECT_FALSE(Widget<QCheckBox>("ckbAbertos")->isVisibleTo(window_));
  EXPECT_EQ(Widget<QLabel>("lblSituacao")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_TRUE(Widget<QLabel>("lblSituacao")->font().bold());
}

TEST_F(UiQt, ClicksTicksAndTypedTextGoIntoTheModel) {
  Widget<QPushButton>("B_Sair")->click();
  EXPECT_EQ(form_->clicks, 1);
  // The box starts ticked, so one click clears it. A count of exactly 1 shows that the model's
  // change and the widget's do not set each other off again.
  Widget<QCheckBox>("ckbAbertos")->click();
  EXPECT_FALSE(form_->ckbAbertos->Checked());
  EXPECT_EQ(form_->ticks, 1);
  EXPECT_FALSE(Widget<QCheckBox>("ckbAbertos")->isChecked());

  QLineEdit* edit = Widget<QLineEdit>("edtEmitente");
  edit->setFocus();
  QApplication::processEvents();
  for (const char* ch : {"J", "o", "ã", "o"}) {
    // The character travels in the event's text and the key code is 0, so "ã" is typed without
    // needing a key of its own.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(ch));
    QApplication::sendEvent(edit, &key);
  }
  EXPECT_EQ(form_->edtEmitente->Text(), "João");
  EXPECT_EQ(edit->text(), QString::fromUtf8("João"));
  // Only the widget was given the focus; the model has to have learned of it.
  EXPECT_EQ(form_->ActiveControl(), form_->edtEmitente);
}

TEST_F(UiQt, AnAcceleratorClicksItsButtonAndOtherKeysReachTheModel) {
  // Qt matches accelerators in the active window only, so the window is activated, and the ASSERT
  // below stops the test if that did not take.
  QApplication::setActiveWindow(window_);
  Widget<QLineEdit>("edtEmitente")->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), window_);
  QTest::keyClick(Widget<QLineEdit>("edtEmitente"), Qt::Key_S, Qt::AltModifier);
  QTest::qWait(300);  // a button pressed by its accelerator shows itself down for a moment first
  EXPECT_EQ(form_->clicks, 1);
  // Starts as 0, so the check fails if the handler never runs. F3 types no character and can only
  // arrive as a key code.
  TKey seen = 0;
  form_->edtEmitente->OnKeyDown = [&](TObject*, TKey& key, TShiftState) { seen = key; };
  QTest::keyClick(Widget<QLineEdit>("edtEmitente"), Qt::Key_F3);
  EXPECT_EQ(seen, VK_F3);
}

TEST_F(UiQt, ATabClickSwitchesTheModelsPage) {
  QTabBar* tabs = Widget<QWidget>("pgcDados")->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  // The signal is emitted directly in place of a mouse press. It does not move the tab bar by
  // itself, so the current index at the end has to come from the model's page change.
  emit tabs->tabBarClicked(1);
  EXPECT_EQ(form_->pgcDados->ActivePage(), form_->tabLog);
  EXPECT_TRUE(Widget<QWidget>("tabLog")->isVisibleTo(window_));
  EXPECT_FALSE(Widget<QWidget>("tabGeral")->isVisibleTo(window_));
  EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST_F(UiQt, AHiddenTabLeavesTheTabs) {
  // The tab is taken out of the bar, not greyed, so tab indexes count visible sheets only.
  form_->tabLog->SetTabVisible(false);
  QTabBar* tabs = Widget<QWidget>("pgcDados")->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), "Geral");
}

// The picker is added while the form is already on screen, so its widget has to be made on the
// spot and follow the date set afterwards.
TEST_F(UiQt, ADatePickerShowsAndTakesTheModelsDate) {
  auto* picker = new TDateTimePicker(form_);
  picker->SetName("edtDataInicial");
  picker->SetParent(form_->pnlTopo);
  picker->SetBounds(8, 30, 100, 21);
  picker->SetDateTime(EncodeDate(2026, 12, 15));
  auto* edit = Widget<QDateTimeEdit>("edtDataInicial");
  EXPECT_EQ(edit->date(), QDate(2026, 12, 15));
  edit->setDate(QDate(2026, 11, 25));
  // Emitted by hand, as Enter or leaving the box would do it.
  emit edit->editingFinished();
  EXPECT_EQ(picker->DateTime(), EncodeDate(2026, 11, 25));
}

TEST_F(UiQt, TheClipboardIsSharedBothWays) {
  Clipboard()->SetAsText("Chave de acesso 4126...");
  EXPECT_EQ(QApplication::clipboard()->text(), "Chave de acesso 4126...");
  QApplication::clipboard()->setText(QString::fromUtf8("Série 1"));
  EXPECT_EQ(Clipboard()->AsText(), "Série 1");
}

TEST_F(UiQt, ADialogFormKeepsItsSize) {
  form_->SetBorderStyle(fbsDialog);
  // Equal minimum and maximum sizes are what keep the user from resizing the window. The sizeable
  // style has to lift that again.
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
  form_->SetBorderStyle(fbsSizeable);
  EXPECT_NE(window_->minimumSize(), window_->maximumSize());
}

TEST_F(UiQt, ATimerFiresWithRealTimeInsideAModalLoop) {
  // Leaves the modal form as the only one of the two on screen.
  form_->Hide();
  auto* dialog = TCustomForm::Create<TF_Teste>(Application);
  auto* timer = new TTimer(dialog);
  timer->SetInterval(50);
  int fired = 0;
  timer->OnTimer = [&](TObject*) {
    // The third tick ends the modal loop from inside it. The count checked afterwards is still 3,
    // so the timer did not fire again on the way out.
    if (++fired == 3) dialog->SetModalResult(mrOk);
  };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(fired, 3);
  // The timer belongs to the dialog and goes with it, before the local counter that its handler
  // refers to.
  dialog->Free();
}

TEST_F(UiQt, ASaveDialogGivesTheChosenFileAndFilter) {
  TSaveDialog dialog(form_);
  dialog.SetTitle("Exportar XML");
  dialog.SetFilter("Texto|*.txt|Arquivos XML|*.xml");
  // Filter indexes start at 1, and each filter is a pair of label and pattern. Number 2 is
  // therefore "Arquivos XML" with "*.xml", which Qt writes as "Arquivos XML (*.xml)".
  dialog.SetFilterIndex(2);
  const std::string chosen = (std::filesystem::temp_directory_path() / "mdfe-152.xml").string();
  QString title;
  // Has to be queued before Execute, which does not return until the dialog closes. The title is
  // copied out here because the shown dialog can only be reached while it is open.
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    title = shown->windowTitle();
    EXPECT_EQ(shown->selectedNameFilter(), "Arquivos XML (*.xml)");
    shown->selectFile(QString::fromStdString(chosen));
    // The cast is needed because QFileDialog makes accept protected while QDialog has it public.
    // The call is virtual, so the file dialog's own accept still runs.
    static_cast<QDialog*>(shown)->accept();  // as the Save button does
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(title, "Exportar XML");
  EXPECT_EQ(dialog.FileName(), chosen);
  EXPECT_EQ(dialog.FilterIndex(), 2);
}

// The print dialog comes from Qt's print support, opened with the first print dialog shown.
TEST_F(UiQt, APrintDialogStartsFromTheModelAndGivesBackWhatWasChosen) {
  TPrintDialog dialog(form_);
  dialog.SetTitle("Imprimir DAMDFE");
  dialog.SetCopies(3);
  dialog.SetFromPage(2);
  dialog.SetToPage(4);
  QString title, kind;
  QTimer::singleShot(0, [&] {
    QWidget* shown = QApplication::activeModalWidget();
    ASSERT_NE(shown, nullptr);
    title = shown->windowTitle();
    // The class is compared by its name as text, so the test needs no header from the print
    // support.
    kind = shown->metaObject()->className();
    static_cast<QDialog*>(shown)->accept();
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(kind, "QPrintDialog");
  EXPECT_EQ(title, "Imprimir DAMDFE");
  EXPECT_EQ(dialog.Copies(), 3);
  // The page numbers 2 and 4 given above do not by themselves switch the range to pages.
  EXPECT_EQ(dialog.PrintRange(), prAllPages);  // the dialog's own choice, accepted as it came

  // The same dialog is run again and cancelled, which Execute must report as false.
  QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
  EXPECT_FALSE(dialog.Execute());
}

TEST_F(UiQt, AToolBarPutsItsButtonsSideBySide) {
  auto* bar = form_->Make<TToolBar>("ToolBar1", form_->pnlBotoes);
  bar->SetButtonWidth(70);
  bar->SetButtonHeight(26);
  std::vector<TSpeedButton*> buttons;
  for (const char* name : {"B_Novo", "B_Altera", "B_Exclui"}) {
    auto* b = form_->Make<TSpeedButton>(name, bar);
    // All three buttons ask for the left edge, so their final places come from the bar alone.
    b->SetBounds(0, 0, 70, 26);
    buttons.push_back(b);
  }
  EXPECT_EQ(bar->Height(), 29);
  // Third in a row of 70-pixel buttons, so it starts at 2 * 70 = 140. Once the middle one is
  // hidden, the gap closes and it moves to 70.
  EXPECT_EQ(Widget<QWidget>("B_Exclui")->geometry(), QRect(140, 0, 70, 26));
  buttons[1]->SetVisible(false);
  EXPECT_EQ(buttons[2]->Left(), 70);
  EXPECT_EQ(Widget<QWidget>("B_Exclui")->geometry(), QRect(70, 0, 70, 26));
}

TEST_F(UiQt, StatusAndProgressBarsShowTheModelsValues) {
  auto* status = form_->Make<TStatusBar>("StatusBar1", form_);
  status->SetSimplePanel(true);
  status->SetSimpleText("Transmitindo lote 12...");
  auto* progress = form_->Make<TProgressBar>("ProgressBar1", form_->pnlBotoes);
  progress->SetBounds(8, 8, 200, 16);
  // The maximum is set before the position, so 3 is placed within the range of 8.
  progress->SetMax(8);
  progress->SetPosition(3);
  EXPECT_EQ(Widget<QLabel>("StatusBar1")->text(), "Transmitindo lote 12...");
  EXPECT_EQ(Widget<QProgressBar>("ProgressBar1")->maximum(), 8);
  EXPECT_EQ(Widget<QProgressBar>("ProgressBar1")->value(), 3);
}

TEST_F(UiQt, AnInputBoxGivesWhatWasTyped) {
  // InputQuery blocks until the box closes, so the typing and the OK are queued ahead of it.
  QTimer::singleShot(0, [] {
    auto* shown = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->labelText(), QString::fromUtf8("Número do MDFe:"));
    shown->setTextValue("152");
    shown->accept();
  });
  // Starts with another value, so the check proves that the typed text replaced it.
  std::string value = "0";
  ASSERT_TRUE(InputQuery("Localizar", "Número do MDFe:", value));
  EXPECT_EQ(value, "152");
}

TEST_F(UiQt, TheLogShowsColouredBoldLines) {
  // The attributes apply to lines added after they are set, so each line is preceded by its own
  // colour and style.
  form_->memLog->SelAttributes()->SetColor(clBlack);
  form_->memLog->SelAttributes()->SetStyle(0);
  form_->memLog->Lines()->Add("Enviando MDFe 1...");
  form_->memLog->SelAttributes()->SetColor(clRed);
  form_->memLog->SelAttributes()->SetStyle(fsBold);
  form_->memLog->Lines()->Add("Rejeição: CNPJ inválido");
  QTextDocument* doc = Widget<QTextEdit>("memLog")->document();
  // Exactly two blocks: adding lines must not leave an empty one at the end.
  ASSERT_EQ(doc->blockCount(), 2);
  const QTextBlock second = doc->findBlockByNumber(1);
  EXPECT_EQ(second.text(), QString::fromUtf8("Rejeição: CNPJ inválido"));
  const QTextCharFormat format = second.begin().fragment().charFormat();
  EXPECT_EQ(format.foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(format.fontWeight(), QFont::Bold);
  // The change to bold for the second line must not reach back to the first.
  EXPECT_NE(doc->findBlockByNumber(0).begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

// Presses the button with `text` on the next message box as soon as it shows.
void AnswerNextBox(const QString& text, QString* caption, QString* message) {
  // Captures by value because the timer runs after this function has returned. The two strings are
  // reached by pointer, so the caller has to keep them alive until the box has closed.
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *caption = box->windowTitle();
    *message = box->text();
    for (QAbstractButton* b : box->buttons())
      if (b->text() == text) return b->click();
    // Without a matching button the box would stay open and the test would hang in its loop, so
    // the failure is recorded and the box is closed by force.
    ADD_FAILURE() << "no button " << text.toStdString();
    box->done(0);
  });
}

TEST_F(UiQt, MessageBoxesKeepTheModulesCaptionTextAndButtons) {
  QString caption, message;
  // The label is compared whole, accelerator mark included. The strings are filled while the box
  // is open and read after MessageBox has returned.
  AnswerNextBox(QString::fromUtf8("&Não"), &caption, &message);
  const int result = Application->MessageBox("Deseja enviar o MDFe?", ".:: Advertência ::.", MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(result, IDNO);
  EXPECT_EQ(caption, QString::fromUtf8(".:: Advertência ::."));
  EXPECT_EQ(message, "Deseja enviar o MDFe?");
}

// A box whose text a translation table gave in English speaks English throughout; the module's
// own Portuguese texts keep Portuguese buttons.
TEST_F(UiQt, EachBoxShowsTheButtonsOfItsTextsLanguage) {
  // Has to come before the box, which decides its language by its text. The second text below is
  // never noted, so its box keeps "Cancelar" and "Confirmação".
  ui::NoteTranslatedText("Do you save record?", 3);
  QString caption, message;
  AnswerNextBox("&Yes", &caption, &message);
  EXPECT_EQ(MessageDlg("Do you save record?", mtConfirmation, mbYesNoCancel, 0), mrYes);
  EXPECT_EQ(caption, "Confirm");
  AnswerNextBox("Cancelar", &caption, &message);
  EXPECT_EQ(MessageDlg("Deseja gravar o registro?", mtConfirmation, mbYesNoCancel, 0), mrCancel);
  EXPECT_EQ(caption, QString::fromUtf8("Confirmação"));
}

// The date box drops a calendar down; a day clicked there, "Hoje" and "Limpar" reach the model.
TEST_F(UiQt, TheDateBoxDropsACalendarDown) {
  auto* data = new TcxDateEdit(form_);
  data->SetName("edtData");
  data->SetParent(form_);
  data->SetBounds(8, 200, 100, 21);
  data->SetDate(EncodeDate(2026, 12, 10));
  QApplication::processEvents();
  auto* w = Widget<QLineEdit>("edtData");
  ASSERT_NE(w, nullptr);
  QAction* calendario = w->findChild<QAction*>("calendario");
  ASSERT_NE(calendario, nullptr);
  EXPECT_FALSE(calendario->icon().isNull());
  calendario->trigger();
  QApplication::processEvents();
  // The calendar is looked up only after the action has dropped it down, as a child of the edit.
  // It must open on the model's date.
  auto* calendar = w->findChild<QCalendarWidget*>();
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 10));
  // Stands for a click on a day; the model takes the date and the edit shows it with the day
  // first.
  emit calendar->clicked(QDate(2026, 12, 24));
  QApplication::processEvents();
  EXPECT_EQ(data->Date(), EncodeDate(2026, 12, 24));
  EXPECT_EQ(w->text(), "24/12/2026");
  // The buttons carry no names to search by, so they are found by their text among the edit's
  // children. Clearing leaves an empty text, from which "Hoje" then sets the current date.
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == "Limpar") b->click();
  QApplication::processEvents();
  EXPECT_EQ(data->Text(), "");
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == "Hoje") b->click();
  EXPECT_EQ(data->Date(), Date());
}

TEST_F(UiQt, AModalFormRunsItsNestedLoopUntilItsButtonCloses) {
  // Both forms are named F_Teste and Window() returns the first visible match, so the fixture's
  // form has to be hidden or the timer could get the wrong window.
  form_->Hide();
  auto* dialog = TCustomForm::Create<TF_Teste>(Application);
  // The model's button ends the modal loop through this result; the test never sets one on the
  // dialog itself.
  dialog->B_Sair->SetModalResult(mrOk);
  QTimer::singleShot(0, [] {
    QWidget* w = Window("F_Teste");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isModal());
    w->findChild<QPushButton*>("B_Sair")->click();
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // Closing only hides the dialog: its window is no longer visible, but the form lives on until
  // Free.
  EXPECT_EQ(Window("F_Teste"), nullptr);
  dialog->Free();
}

TEST_F(UiQt, ClosingTheWindowAsksTheModel) {
  bool allow = false;
  // Reads allow through a reference, so the same handler refuses the first close and lets the
  // second through.
  form_->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
  window_->close();
  QApplication::processEvents();
  // After a refusal both sides must still be visible; a window that closed without asking would
  // leave the model behind.
  EXPECT_TRUE(form_->Visible());
  EXPECT_TRUE(window_->isVisible());
  allow = true;
  window_->close();
  QApplication::processEvents();
  EXPECT_FALSE(form_->Visible());
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(UiQt, MenusShowTheModelsItemsAndRunTheirClicks) {
  auto* menu = new TMainMenu(form_);
  auto* arquivo = new TMenuItem(form_);
  arquivo->SetCaption("&Arquivo");
  auto* sair = new TMenuItem(form_);
  sair->SetCaption("Sair do Módulo");
  int chosen = 0;
  sair->OnClick = [&](TObject*) { ++chosen; };
  arquivo->Add(sair);
  menu->Items()->Add(arquivo);
  form_->SetMenu(menu);
  QMenuBar* bar = window_->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), "&Arquivo");
  QMenu* sub = bar->actions()[0]->menu();
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->actions().size(), 1);
  EXPECT_EQ(sub->actions()[0]->text(), QString::fromUtf8("Sair do Módulo"));
  // Triggers the Qt action, which has to run the OnClick of the model's item behind it.
  sub->actions()[0]->trigger();
  EXPECT_EQ(chosen, 1);

  auto* popup = new TPopupMenu(form_);
  auto* copiar = new TMenuItem(form_);
  copiar->SetCaption("Copiar");
  // Adds 10 where the main menu's item adds 1, so the total of 11 shows that each handler ran
  // exactly once.
  copiar->OnClick = [&](TObject*) { chosen += 10; };
  popup->Items()->Add(copiar);
  int opened = 0;
  popup->OnPopup = [&](TObject*) { ++opened; };
  form_->edtEmitente->SetPopupMenu(popup);
  // The popup menu runs its own loop inside sendEvent, so the choice is queued first. trigger()
  // does not close a menu, hence the separate close that lets the loop end.
  QTimer::singleShot(0, [] {
    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(shown, nullptr);
    shown->actions()[0]->trigger();
    shown->close();
  });
  QContextMenuEvent ask(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
  QApplication::sendEvent(Widget<QLineEdit>("edtEmitente"), &ask);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(chosen, 11);
  // The popup has to know which control it was opened for, since several controls can share one
  // menu.
  EXPECT_EQ(popup->PopupComponent(), form_->edtEmitente);
}


// A page control of fixed size whose sheets exist before the window is made shows its tab strip.
class UiQtPages : public QtTest {};

// The sheets are attached before Show and nothing is resized later, so the strip has to get its
// height when the window is first made.
TEST_F(UiQtPages, ATabStripShowsWithoutAResize) {
  auto* form = TCustomForm::Create<TForm>(Application);
  form->SetName("F_Paginas");
  form->SetBounds(0, 0, 300, 200);
  auto* pages = new TPageControl(form);
  pages->SetName("pgcFixo");
  pages->SetParent(form);
  pages->SetBounds(10, 10, 280, 150);
  for (const char* caption : {"Dados", "Transporte"}) {
    auto* sheet = new TTabSheet(form);
    sheet->SetCaption(caption);
    sheet->SetPageControl(pages);
  }
  form->Show();
  QApplication::processEvents();
  QWidget* window = Window("F_Paginas");
  ASSERT_NE(window, nullptr);
  QTabBar* tabs = window->findChild<QWidget*>("pgcFixo")->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_GT(tabs->height(), 0);
  form->Free();
}

// A form freed after the QApplication has gone (a module that stays loaded until exit) touches
// no window: the form model is back on its default backend. Exits 0 when it holds.
void FreeAFormAfterTheApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps referring to argc and argv for as long as it lives. These locals are enough
  // because the application is deleted within this function.
  int argc = 1;
  char name[] = "ui_qt_tests";
  char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  ui::Initialize();
  ui_qt::AttachToDisplay();
  auto* form = TCustomForm::Create<TF_Teste>(Application);
  form->Show();
  QApplication::processEvents();
  // The form is still shown and keeps its controls when the application goes; this is the moment
  // the display has to detach itself.
  delete app;
  // Exits with a code of its own, so a display still attached is told apart from a crash further
  // down.
  if (ui_qt::DisplayAttached()) std::exit(2);
  // A caption change would normally go straight to the label's widget, which no longer exists; now
  // it must stay within the model.
  form->lblSituacao->SetCaption("Fechado");
  form->Free();
  ui::Finalize();
  ui_qt::DetachFromDisplay();
  std::exit(0);
}

// Uses no fixture, since QtTest would create a QApplication of its own and keep it.
TEST(UiQtApplicationGone, FormsFreedAfterItAreLeftToTheDefaultBackend) {
  // The threadsafe style starts the test program afresh for the child, so it does not inherit a
  // QApplication that earlier tests made in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FreeAFormAfterTheApplication(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
