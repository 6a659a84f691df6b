// The manager screen in a window: the Qt widget set mirrors its tabs, log colours and panels
// (Qt's offscreen platform, or the display of xvfb-run), and a picture of it is saved.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

#include "ui_qt/Display.h"
#include "EdocFixture.h"

namespace {

// Runs the same screen on real Qt widgets instead of the scripted user. The suite sets up one
// QApplication, SetUp attaches the Qt display after the base fixture is ready, and TearDown frees
// the screen before detaching it. The test changes the screen through its own controls, lets Qt
// process its events, and then reads the matching widgets by object name, first with the Manager
// answering and then with the failure panel shown.
class EdocQtTest : public EdocTest {
 protected:
  static void SetUpTestSuite() {
    // Qt allows one QApplication per process, so an existing one is kept. The one made here is not
    // deleted at the end of the suite.
    if (QApplication::instance()) return;
    // Qt picks its platform while QApplication is constructed, so the variable has to be set
    // before that.
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static rather than locals of this function.
    static int argc = 1;
    static char name[] = "edoc_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  void SetUp() override {
    EdocTest::SetUp();
    user.reset();  // the window takes the place of the scripted user
    ui_qt::AttachToDisplay();
  }
  void TearDown() override {
    // The screen goes while the display is still attached, and the pointer is cleared so that the
    // base TearDown does not meet a freed screen.
    if (tela) {
      tela->Free();
      tela = nullptr;
    }
    ui_qt::DetachFromDisplay();
    EdocTest::TearDown();
  }
  // Searches the descendants of each top-level widget and returns null when the name is absent or
  // has another type. `findChild` does not consider the top-level widget itself, which is why the
  // test looks for the window in a loop of its own.
  template <class W>
  W* Widget(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (W* w = top->findChild<W*>(name)) return w;
    return nullptr;
  }
};

TEST_F(EdocQtTest, ManagerWindowMirrorsTabsLogAndPanels) {
  CriaTela();
  Configura(tela->TabSheetMDFe);
  tela->Show();
  // The MDF-e status as the MDF-e tab shows it.
  tela->validarStatus(tela->Nucleo->IdHTTP1->Get(tela->Nucleo->ServerURL + "/ManagerAPIWeb/mdfe/status"));
  tela->preencherModosMDFe();
  tela->comboModo->SetItemIndex(0);
  tela->Nucleo->exibirLog("MDFe 12 adicionado ao lote.", clBlack);
  tela->Nucleo->exibirLog("MDFe: 13 : Código 215  Rejeição: Falha no schema XML", clRed);
  tela->Nucleo->exibirLog("MDFe: 12 : Autorizado o uso do MDF-e", clGreen);
  tela->lblInfoCertificado->SetCaption("Faltam 12 Dia(s) para vencer o Certificado Digital!");
  // Lets Qt handle the pending events before widget state is read or a picture is taken.
  QApplication::processEvents();

  QWidget* janela = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "F_eDoc" && w->isVisible()) janela = w;
  ASSERT_NE(janela, nullptr);
  EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Gerenciador e-Doc"));
  QTabBar* abas = Widget<QWidget>("PageControl1")->findChild<QTabBar*>();
  ASSERT_NE(abas, nullptr);
  // Stops the test here if the count is wrong, since `tabText(0)` needs a first tab.
  ASSERT_EQ(abas->count(), 1) << "only the entry's tab";
  EXPECT_EQ(abas->tabText(0), "MDFe");

  QTextDocument* log = Widget<QTextEdit>("RichProgresso")->document();
  ASSERT_EQ(log->blockCount(), 3);
  // Each log entry is one text block, and the format of its first fragment stands for the whole
  // entry. This relies on the block not being empty.
  auto cor = [log](int linha) { return log->findBlockByNumber(linha).begin().fragment().charFormat(); };
  EXPECT_EQ(cor(0).fontWeight(), QFont::Normal);
  EXPECT_EQ(cor(1).foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(cor(1).fontWeight(), QFont::Bold);
  // clGreen is the half-intensity green of the VCL palette, not (0, 255, 0).
  EXPECT_EQ(cor(2).foreground().color(), QColor(0, 128, 0));
  EXPECT_EQ(Widget<QLabel>("lblAmbiente")->text(), QString::fromUtf8("2 - Homologação"));
  EXPECT_TRUE(Widget<QWidget>("GroupBoxEdoc")->isVisible());
  EXPECT_FALSE(Widget<QWidget>("pnlStatusComunicacaoManager")->isVisible());

  const std::string foto = (std::filesystem::current_path() / "edoc-manager.png").string();
  ASSERT_TRUE(janela->grab().save(QString::fromStdString(foto)));
  EXPECT_GT(std::filesystem::file_size(foto), 10000u);

  // The Manager unreachable: the failure panel takes the place of the log and status groups.
  tela->exibirFalhaComunicacao(true, "Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo.");
  QApplication::processEvents();
  EXPECT_TRUE(Widget<QWidget>("pnlStatusComunicacaoManager")->isVisible());
  EXPECT_FALSE(Widget<QWidget>("GroupBoxProgresso")->isVisible());
  EXPECT_TRUE(Widget<QPlainTextEdit>("MemoMensagemFalhaComunicacao")
                  ->toPlainText()
                  .contains(QString::fromUtf8("Falha de comunicação com o Manager eDoc")));
  ASSERT_TRUE(janela->grab().save(QString::fromStdString(
      (std::filesystem::current_path() / "edoc-manager-sem-comunicacao.png").string())));
}

}  // namespace
