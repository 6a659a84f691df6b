// The MDF-e list in a real window on the demo database: a double click opens the record editor,
// and under another language no Portuguese text is left on the list (nor a linked one on the
// editor).
#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "framework/C_PesquisaGlobal5.h"
#include "oracle/Database.h"
#include "host/U_Datamodule_Library.h"
#include "mdfe/U_MDFe.h"
#include "mdfe/U_MDFeDetalhe.h"
#include "ui/siLang.h"

#include "ui_qt/Convert.h"
#include "QtFixture.h"
#include "tests/support/TestDatabase.h"

namespace {

// Opens the list on a demo database kept in a temporary folder, drives it with Qt clicks and reads
// back what its windows show. The fixture sets up the session, then the data module and the search
// dialog, which the screens reach through globals. Modal dialogs are examined from a timer queued
// before the click that opens them. For the language check, the texts of each window are gathered
// by widget name in both languages and compared. This counter keeps the folders of one process
// apart, as the process number does for those of several.
std::atomic<int> counter{0};

// Widget name and what it shows, for every text a person reads on the window.
using Texts = std::map<std::string, std::string>;

// Visibility is asked relative to the window, so labels, buttons and groups on a hidden page are
// left out. Names serve as keys because they stay the same when the language changes.
Texts TextsOf(QWidget* window) {
  Texts out;
  out["(title)"] = ui_qt::S(window->windowTitle());
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->isVisibleTo(window) && !l->text().isEmpty()) out[ui_qt::S(l->objectName())] = ui_qt::S(l->text());
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(window) || b->objectName().isEmpty()) continue;
    if (!b->text().isEmpty()) out[ui_qt::S(b->objectName())] = ui_qt::S(b->text());
    // The suffix gives the hint a key of its own, so that it does not overwrite the button's
    // caption.
    if (!b->toolTip().isEmpty()) out[ui_qt::S(b->objectName()) + " (hint)"] = ui_qt::S(b->toolTip());
  }
  for (QGroupBox* g : window->findChildren<QGroupBox*>())
    if (g->isVisibleTo(window)) out[ui_qt::S(g->objectName())] = ui_qt::S(g->title());
  for (QTableView* t : window->findChildren<QTableView*>())
    for (int c = 0; c < t->model()->columnCount(); ++c)
      out[ui_qt::S(t->objectName()) + " column " + std::to_string(c)] =
          ui_qt::S(t->model()->headerData(c, Qt::Horizontal).toString());
  return out;
}

// The texts that read the same in both languages, as "name: text" lines.
std::string SameIn(const Texts& portuguese, const Texts& other, const std::set<std::string>& neutral) {
  std::string left;
  // A name found on one side alone is passed over, and neutral is matched against the text, not
  // the widget's name. The result is empty when nothing reads the same, which lets a caller
  // compare it with "" and get the offending lines in the failure message.
  for (const auto& [name, text] : portuguese) {
    auto it = other.find(name);
    if (it != other.end() && it->second == text && !text.empty() && !neutral.count(text))
      left += "\n  " + name + ": " + text;
  }
  return left;
}

// The data module and the search dialog are created without an owner and stored in globals, so
// TearDown has to free them and set the globals back to null for the next test.
class MDFeWindow : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("norva-ui-qt-mdfe-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // a folder left by an earlier process of the same number would hold its files
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    oracle::OpenOptions options;
    options.clock = std::make_shared<oracle::ServerClock>();
    session_ = oracle::test::OpenTestDatabase((dir_ / "norva.db").string(), options, NORVA_DEMO_DIR);
    // Runs before the data module gets the session, so that all the screens read through it comes
    // after this call.
    session_->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(session_.get());
    F_PesquisaGlobal5 = TCustomForm::Create<TF_PesquisaGlobal5>(nullptr);
  }
  void TearDown() override {
    // Things go in the reverse order of their use: the forms and the data module before the
    // session they read from, and the folder last, once the database file in it is no longer in
    // use.
    CloseList();
    if (F_PesquisaGlobal5) F_PesquisaGlobal5->Free();
    F_PesquisaGlobal5 = nullptr;
    if (DataModule_Library) DataModule_Library->Free();
    DataModule_Library = nullptr;
    session_.reset();
    QtTest::TearDown();
    std::filesystem::remove_all(dir_);
  }

  // The list shown in `language`, as Ex_F_MDFe shows it.
  QWidget* OpenList(int language) {
    // The language is set before the form exists, so the list is created under it.
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(language);
    F_MDFe = TCustomForm::Create<TF_MDFe>(Application);
    F_MDFe->Show();
    QApplication::processEvents();
    QWidget* window = Window("F_MDFe");
    // A function that returns a value cannot use the ASSERT macros, so a null window is passed on
    // and each caller asserts on it.
    EXPECT_NE(window, nullptr);
    return window;
  }
  void CloseList() {
    // Makes a second call harmless: a test may close the list itself and TearDown calls this
    // again.
    if (!F_MDFe) return;
    TF_MDFe* t = F_MDFe;
    // The global is cleared first, so code that runs while the form is being freed finds null
    // there.
    F_MDFe = nullptr;
    t->Free();
    QApplication::processEvents();
  }
  // Double-clicks grid row `row` and gives what `inside` saw while the editor showed.
  void DoubleClickRow(QWidget* list, int row, const std::function<void(QWidget* editor)>& inside) {
    auto* table = list->findChild<QTableView*>("grdMDFe");
    ASSERT_NE(table, nullptr);
    bool seen = false;
    // The editor is modal, so the double click below does not return until it closes. The timer is
    // queued beforehand and fires in the editor's own event loop, where Close lets the click
    // return. A failed ASSERT in here leaves just the lambda; seen then stays false and the check
    // at the end fails too.
    QTimer::singleShot(0, [&] {
      QWidget* editor = Window("F_MDFeDetalhe");
      ASSERT_NE(editor, nullptr);
      seen = true;
      inside(editor);
      F_MDFeDetalhe->Close();
    });
    // visualRect works in the coordinates of the viewport, so the double click is sent to the
    // viewport and not to the table.
    const QPoint at = table->visualRect(table->model()->index(row, 1)).center();
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(seen);
  }

  std::filesystem::path dir_;
  std::unique_ptr<oracle::Session> session_;
};

TEST_F(MDFeWindow, ADoubleClickOnARowOpensTheEditorOnIt) {
  QWidget* list = OpenList(1);
  ASSERT_NE(list, nullptr);
  std::string opened;
  DoubleClickRow(list, 2, [&](QWidget* editor) {
    EXPECT_TRUE(editor->isModal());
    // Read while the editor is open, to show which record it was opened on: row 2 holds key 3.
    opened = F_MDFe->MainTable->FieldByName("ID_MDFE")->AsString();
  });
  EXPECT_EQ(opened, "3");
  EXPECT_EQ(Window("F_MDFeDetalhe"), nullptr);
}

TEST_F(MDFeWindow, EveryButtonShowsAPictureOrACaptionAndEveryColumnShows) {
  QWidget* list = OpenList(1);
  ASSERT_NE(list, nullptr);
  for (QAbstractButton* b : list->findChildren<QAbstractButton*>())
    if (b->isVisibleTo(list)) {
      EXPECT_FALSE(b->icon().isNull() && b->text().isEmpty()) << ui_qt::S(b->objectName());
    }
  auto* table = list->findChild<QTableView*>("grdMDFe");
  ASSERT_NE(table, nullptr);
  int columns = 0;
  for (int c = 0; c < table->model()->columnCount(); ++c) columns += table->columnWidth(c);
  // The window widens as far as the screen allows (Qt's offscreen screen is a small one).
  const int screen = list->screen()->availableGeometry().width();
  // When the columns and 40 spare pixels fit the screen, they must all show without scrolling.
  // Otherwise the form has to have grown: on a screen 800 wide, min(784, 1000) asks for at least
  // 784.
  if (columns + 40 < screen)
    EXPECT_LE(columns, table->viewport()->width());
  else
    EXPECT_GE(F_MDFe->Width(), std::min(screen - 16, 1000));
}

TEST_F(MDFeWindow, TheSearchDialogsColumnsShowTheirWholeTexts) {
  QWidget* list = OpenList(1);
  ASSERT_NE(list, nullptr);
  auto* search = list->findChild<QAbstractButton*>("b_emitente");
  ASSERT_NE(search, nullptr);
  bool seen = false;
  // Queued before the click for the same reason as in DoubleClickRow: click() returns after the
  // dialog closes, which the Cancel button at the end of the lambda brings about.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = Window("F_PesquisaGlobal5");
    ASSERT_NE(dialog, nullptr);
    seen = true;
    auto* table = dialog->findChild<QTableView*>("DBGrid1");
    ASSERT_NE(table, nullptr);
    QAbstractItemModel* m = table->model();
    // Without rows the loop over the cell texts would pass with nothing measured.
    ASSERT_GT(m->rowCount(), 0);
    int columns = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
      columns += table->columnWidth(c);
      const QString header = m->headerData(c, Qt::Horizontal).toString();
      EXPECT_GE(table->columnWidth(c), table->horizontalHeader()->fontMetrics().horizontalAdvance(header)) << ui_qt::S(header);
      for (int r = 0; r < m->rowCount(); ++r) {
        const QString text = m->data(m->index(r, c)).toString();
        EXPECT_GE(table->columnWidth(c), table->fontMetrics().horizontalAdvance(text)) << ui_qt::S(text);
      }
    }
    if (columns + 40 < dialog->screen()->availableGeometry().width()) {
      EXPECT_LE(columns, table->viewport()->width());
    }
    F_PesquisaGlobal5->B_Cancela->Click();
  });
  search->click();
  EXPECT_TRUE(seen);
}

TEST_F(MDFeWindow, InEnglishNoPortugueseTextIsLeft) {
  // Texts that are data, or read the same in every language.
  const std::set<std::string> neutral = {"MDFe", "e&Doc", "Mod.", "Esp.", "TRANSPORTES SERRA AZUL LTDA"};
  Texts listPt, listEn, editorPt, editorEn;
  // Language 1 is Portuguese and 3 is English. The list is closed at the end of each round,
  // because OpenList puts the next one into the same global.
  for (int language : {1, 3}) {
    QWidget* list = OpenList(language);
    ASSERT_NE(list, nullptr);
    (language == 1 ? listPt : listEn) = TextsOf(list);
    DoubleClickRow(list, 0, [&](QWidget* editor) { (language == 1 ? editorPt : editorEn) = TextsOf(editor); });
    CloseList();
  }
  EXPECT_EQ(SameIn(listPt, listEn, neutral), "") << "Portuguese left on the list";
  // at() throws if the widget was not gathered, so a missing or hidden one fails the test as well.
  EXPECT_EQ(listEn.at("txtMotorista"), "<All>");
  EXPECT_EQ(listEn.at("ckbAbertos"), "Being Entered");
  // On the editor, every caption and hint its translation tables link shows in English; what no
  // table links yet is listed.
  std::string unlinked = SameIn(editorPt, editorEn, neutral);
  // These are printed and do not fail the test; the list above is held to the stricter rule.
  if (!unlinked.empty()) std::printf("Portuguese texts the editor links to no translation:%s\n", unlinked.c_str());
  QWidget* list = OpenList(3);
  ASSERT_NE(list, nullptr);
  DoubleClickRow(list, 0, [&](QWidget*) {
    // The editor may carry several translation components, so all its components are searched for
    // them. Names that lead to no control are skipped.
    for (int i = 0; i < F_MDFeDetalhe->ComponentCount(); ++i) {
      auto* lang = dynamic_cast<TsiLang*>(F_MDFeDetalhe->Components(i));
      if (!lang) continue;
      for (const auto& [name, texts] : lang->Captions())
        if (auto* c = dynamic_cast<TControl*>(F_MDFeDetalhe->FindComponent(name))) {
          // The texts are stored by language from index 0, so language 3 is at index 2.
          EXPECT_EQ(c->Caption(), texts[2]) << name;
        }
      for (const auto& [name, texts] : lang->Hints())
        if (auto* c = dynamic_cast<TControl*>(F_MDFeDetalhe->FindComponent(name))) {
          EXPECT_EQ(c->Hint(), texts[2]) << name;
        }
    }
  });
}

}  // namespace
