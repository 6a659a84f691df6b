// The preview in a Qt window (Qt's offscreen platform, or the display of xvfb-run): the page
// picture and scroll bars follow the viewer, paging and zoom change them, Ctrl+P prints, Esc closes;
// a picture of the window is saved.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>

#include "ui_qt/Display.h"
#include "Impressao.h"
#include "printing/U_Preview.h"

namespace {

// Fixture that runs the preview against real Qt widgets: the suite sets up one QApplication, and
// each test attaches the display in place of the base fixture's scripted user and detaches it
// before the base teardown.
class PreviewQt : public Impressao {
 protected:
  static void SetUpTestSuite() {
    // Qt allows one QApplication per process, so an existing one is reused; the one made here
    // stays alive for later suites.
    if (QApplication::instance()) return;
    // Must precede the QApplication constructor, which picks the platform plugin.
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "printing_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  void SetUp() override {
    Impressao::SetUp();
    user.reset();  // the window takes the place of the scripted user
    ui_qt::AttachToDisplay();
  }
  void TearDown() override {
    ui_qt::DetachFromDisplay();
    Impressao::TearDown();
  }
  // Searches the descendants of each top-level window, not the windows themselves; gives nullptr
  // when no name and type match.
  template <class W>
  static W* Widget(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (W* w = top->findChild<W*>(name)) return w;
    return nullptr;
  }
};

}  // namespace

TEST_F(PreviewQt, TheWindowShowsThePageAndFollowsPagingZoomAndKeys) {
  auto relatorio = RelatorioPorCodigo(TabelaT(3));
  auto* f = TCustomForm::Create<TF_Preview>(Application);
  f->SetWindowState(wsNormal);
  bool rodou = false;
  // Execute blocks until the preview closes, so the checks are queued first and run inside its
  // event loop.
  QTimer::singleShot(0, [&] {
    rodou = true;
    QApplication::processEvents();
    QWidget* janela = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "F_Preview" && w->isVisible()) janela = w;
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Visualização"));
    auto* area = Widget<QScrollArea>("ppViewer1");
    ASSERT_NE(area, nullptr);
    auto* pagina = qobject_cast<QLabel*>(area->widget());
    ASSERT_NE(pagina, nullptr);
    EXPECT_FALSE(pagina->pixmap().isNull()) << "the report was generated into the viewer";
    // Baseline at the opening zoom: 50% must come out narrower, and page width must restore
    // exactly this value.
    const int larguraPagina = pagina->pixmap().width();
    EXPECT_EQ(Widget<QLabel>("L_Status")->text(), QString::fromUtf8("Página 1 de 3"));

    f->SpeedButton5->Click();
    QApplication::processEvents();
    EXPECT_EQ(Widget<QLabel>("L_Status")->text(), QString::fromUtf8("Página 2 de 3"));
    // End scrolls within page 2, so the later Ctrl+Home has a nonzero position to keep.
    f->PressKey(VK_END, 0);
    QApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->value(), f->ppViewer1->ScrollBox()->VertScrollBar()->Position());
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    f->PressKey(VK_HOME, ssCtrl);
    QApplication::processEvents();
    EXPECT_EQ(f->ppViewer1->AbsolutePageNo(), 1);
    EXPECT_EQ(area->verticalScrollBar()->value(), f->ppViewer1->ScrollBox()->VertScrollBar()->Position())
        << "Ctrl+Home keeps the scroll position";

    f->AdrockComboBox1->UserSelect(5);  // "50%"
    QApplication::processEvents();
    EXPECT_LT(pagina->pixmap().width(), larguraPagina);
    f->AdrockComboBox1->UserSelect(0);  // "Largura da Página"
    QApplication::processEvents();
    EXPECT_EQ(pagina->pixmap().width(), larguraPagina);
    // Scrolls back to the top before the picture is taken.
    f->PressKey(VK_HOME, 0);
    QApplication::processEvents();
    const std::string foto = (std::filesystem::current_path() / "report-preview.png").string();
    EXPECT_TRUE(janela->grab().save(QString::fromStdString(foto)));
    // Printing comes before Esc, which closes the window and lets Execute return.
    f->PressKey('P', ssCtrl);
    f->PressKey(VK_ESCAPE, 0);
  });
  f->Execute(relatorio.get());
  // Guards against a pass in which the queued checks never ran.
  EXPECT_TRUE(rodou);
  EXPECT_EQ(Impressoes(), (std::vector<std::string>{"print Teste.pdf"}));
  f->Free();
}
