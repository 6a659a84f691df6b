// Captions and group titles as the Qt widgets draw them: read back from the pixels of the
// rendered widgets, on Qt's offscreen platform.
#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include <string>
#include <vector>

#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

#include "QtFixture.h"

namespace {

// The captions of the manager's operations row, each button 76 pixels wide and 2 apart.
const std::vector<std::string> kCaptions = {"Imprime", "Preview", "Reenvia Email", "Exporta XML", "Comprovantes",
                                            "Monitoramento"};

// A 640 by 300 form whose controls are made by name.
class TestForm : public TForm {
 public:
  TestForm(TComponent* AOwner, const char* name, const char* caption) : TForm(AOwner) {
    SetName(name);
    SetCaption(caption);
    SetBounds(0, 0, 640, 300);
  }

  template <class T>
  T* Make(const char* name, TWinControl* parent) {
    T* c = new T(this);
    c->SetName(name);
    c->SetParent(parent);
    return c;
  }
};

class TF_Quadros : public TestForm {
 public:
  explicit TF_Quadros(TComponent* AOwner) : TestForm(AOwner, "F_Quadros", "Quadros") {
    pnlBotoes = Make<TPanel>("pnlBotoes", this);
    pnlBotoes->SetAlign(alTop);
    pnlBotoes->SetHeight(40);
    pnlBotoes->SetBevelOuter(bvNone);
    for (size_t i = 0; i < kCaptions.size(); ++i) {
      auto* b = Make<TSpeedButton>(("btn" + std::to_string(i)).c_str(), pnlBotoes);
      b->SetCaption(kCaptions[i]);
      b->SetBounds(8 + static_cast<int>(i) * 78, 8, 76, 24);
      botoes.push_back(b);
    }
    GroupBoxProgresso = Make<TGroupBox>("GroupBoxProgresso", this);
    GroupBoxProgresso->SetCaption("Progresso");
    GroupBoxProgresso->SetAlign(alClient);
    RichProgresso = Make<TRichEdit>("RichProgresso", GroupBoxProgresso);
    RichProgresso->SetAlign(alClient);
    GroupBoxEdoc = Make<TGroupBox>("GroupBoxEdoc", this);
    GroupBoxEdoc->SetCaption("Gerenciador e-Doc");
    GroupBoxEdoc->SetAlign(alRight);
    GroupBoxEdoc->SetWidth(240);
  }

  TPanel* pnlBotoes;
  std::vector<TSpeedButton*> botoes;
  TGroupBox* GroupBoxProgresso;
  TRichEdit* RichProgresso;
  TGroupBox* GroupBoxEdoc;
};

// The pixels of text drawn in black on a light face: the box around them (empty when none).
QRect InkOf(const QImage& image, const QRect& within) {
  QRect ink;
  for (int y = within.top(); y <= within.bottom(); ++y)
    for (int x = within.left(); x <= within.right(); ++x)
      if (qGray(image.pixel(x, y)) < 90) ink |= QRect(x, y, 1, 1);
  return ink;
}

class Frames : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    form_ = TCustomForm::Create<TF_Quadros>(Application);
    form_->Show();
    QApplication::processEvents();
    window_ = Window("F_Quadros");
    ASSERT_NE(window_, nullptr);
  }
  template <class W>
  W* Widget(const QString& name) {
    W* w = window_->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  static QImage Picture(QWidget* w) { return w->grab().toImage(); }

  TF_Quadros* form_ = nullptr;
  QWidget* window_ = nullptr;
};

TEST_F(Frames, CaptionsKeepClearOfTheirButtonsEdgesWhereTheButtonsStay) {
  std::vector<QRect> places;
  for (size_t i = 0; i < kCaptions.size(); ++i) {
    SCOPED_TRACE(kCaptions[i]);
    auto* b = Widget<QToolButton>(QString::fromStdString("btn" + std::to_string(i)));
    ASSERT_NE(b, nullptr);
    // the model's place, whatever the caption needs
    EXPECT_EQ(b->geometry(), QRect(8 + static_cast<int>(i) * 78, 8, 76, 24));
    const QImage face = Picture(b);
    const QRect ink = InkOf(face, face.rect().adjusted(2, 2, -3, -3));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 5);
    EXPECT_LE(ink.right(), face.width() - 6);
    places.push_back(b->geometry());
  }
  for (size_t i = 0; i + 1 < places.size(); ++i) EXPECT_FALSE(places[i].intersects(places[i + 1])) << i;
  // a caption that fits keeps the font as the model gives it
  EXPECT_EQ(Widget<QToolButton>("btn0")->font().stretch() % 100, 0);

  // a caption changed later is fitted again, and one made short again gets its font back
  TSpeedButton* imprime = form_->botoes[0];
  imprime->SetCaption("Monitoramento");
  QApplication::processEvents();
  QImage face = Picture(Widget<QToolButton>("btn0"));
  QRect ink = InkOf(face, face.rect().adjusted(2, 2, -3, -3));
  EXPECT_GE(ink.left(), 5);
  EXPECT_LE(ink.right(), face.width() - 6);
  imprime->SetCaption("Imprime");
  QApplication::processEvents();
  EXPECT_EQ(Widget<QToolButton>("btn0")->font().stretch() % 100, 0);
}

TEST_F(Frames, AGroupsTitleSitsOnItsFrameAndItsAlignedControlLeavesTheTitleShowing) {
  for (const char* name : {"GroupBoxProgresso", "GroupBoxEdoc"}) {
    SCOPED_TRACE(name);
    QWidget* group = Widget<QWidget>(name);
    ASSERT_NE(group, nullptr);
    const QImage picture = Picture(group);
    const int titleHeight = group->fontMetrics().height();
    // the title's text, looked for anywhere in the box's top band
    const QRect title = InkOf(picture, QRect(0, 0, picture.width(), titleHeight + 2));
    ASSERT_FALSE(title.isEmpty());
    EXPECT_GE(title.left(), 6) << "inside the frame, not at or left of its edge";
    // the frame's top line, left of the title: the first row, down from the face at the top,
    // with another colour there, and the title's letters stand above and below that row
    int line = -1;
    for (int y = 1; y < titleHeight + 4 && line < 0; ++y)
      if (picture.pixel(3, y) != picture.pixel(3, 0)) line = y;
    ASSERT_GE(line, 0);
    EXPECT_LT(title.top(), line);
    EXPECT_GT(title.bottom(), line);
  }
  // the rich edit that fills the progress group stands inside its frame, under its title
  QWidget* group = Widget<QWidget>("GroupBoxProgresso");
  QWidget* log = Widget<QTextEdit>("RichProgresso");
  ASSERT_TRUE(group && log);
  const QRect inner = log->geometry();
  EXPECT_GE(inner.top(), group->fontMetrics().height());
  EXPECT_GE(inner.left(), 2);
  EXPECT_LE(inner.right(), group->width() - 3);
  EXPECT_LE(inner.bottom(), group->height() - 3);
  // the model keeps its own bounds for the control
  EXPECT_EQ(form_->RichProgresso->Top(), 0);
  EXPECT_EQ(form_->RichProgresso->Height(), form_->GroupBoxProgresso->Height());
  // a resized group takes its control along, still inside
  form_->SetBounds(0, 0, 700, 360);
  QApplication::processEvents();
  EXPECT_EQ(log->geometry().bottom(), group->height() - 3);
  EXPECT_EQ(log->geometry().right(), group->width() - 3);
}

// A page control that fills its form, a sheet with a log over a strip of buttons at its foot, as
// the manager's tabs have them, and a sheet with boxes down to its bottom edge.
class TF_Abas : public TestForm {
 public:
  explicit TF_Abas(TComponent* AOwner) : TestForm(AOwner, "F_Abas", "Abas") {
    PageControl1 = Make<TPageControl>("PageControl1", this);
    PageControl1->SetAlign(alClient);
    TabSheetMDFe = Sheet("TabSheetMDFe", "MDFe");
    Make<TMemo>("memLista", TabSheetMDFe)->SetAlign(alClient);
    auto* rodape = Make<TPanel>("pnlRodapeMDFe", TabSheetMDFe);
    rodape->SetAlign(alBottom);
    rodape->SetHeight(30);
    rodape->SetBevelOuter(bvNone);
    btnObservacaoMDFe = Make<TSpeedButton>("btnObservacaoMDFe", rodape);
    btnObservacaoMDFe->SetCaption("Observações");
    btnObservacaoMDFe->SetBounds(4, 4, 76, 22);
    auto* condutor = Make<TSpeedButton>("btnInserirCondutor", rodape);
    condutor->SetCaption("Inserir Condutor");
    condutor->SetBounds(84, 4, 100, 22);
    TabSheetCTe = Sheet("TabSheetCTe", "CTe");
    auto* esquerda = Make<TPanel>("pnlEsquerda", TabSheetCTe);
    esquerda->SetAlign(alLeft);
    esquerda->SetWidth(120);
    Make<TEdit>("edtRodape", TabSheetCTe)->SetAlign(alBottom);
    Make<TMemo>("memDireita", TabSheetCTe)->SetAlign(alRight);
  }
  TTabSheet* Sheet(const char* name, const char* caption) {
    auto* t = new TTabSheet(this);
    t->SetName(name);
    t->SetCaption(caption);
    t->SetPageControl(PageControl1);
    return t;
  }

  TPageControl* PageControl1;
  TTabSheet *TabSheetMDFe, *TabSheetCTe;
  TSpeedButton* btnObservacaoMDFe;
};

class Pages : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    form_ = TCustomForm::Create<TF_Abas>(Application);
    form_->Show();
    QApplication::processEvents();
    window_ = Window("F_Abas");
    ASSERT_NE(window_, nullptr);
    pages_ = window_->findChild<QWidget*>("PageControl1");
    ASSERT_NE(pages_, nullptr);
    tabs_ = pages_->findChild<QTabBar*>();
    ASSERT_NE(tabs_, nullptr);
  }

  // Every control of the active sheet, and the sheet itself, lies inside the page control under its
  // tabs; the sheet stands where the model puts it.
  void ExpectSheetInsideThePage() {
    TTabSheet* sheet = form_->PageControl1->ActivePage();
    SCOPED_TRACE(sheet->Name());
    auto* widget = pages_->findChild<QWidget*>(QString::fromStdString(sheet->Name()));
    ASSERT_NE(widget, nullptr);
    const QRect page = pages_->rect();
    EXPECT_EQ(widget->mapTo(pages_, QPoint(0, 0)), QPoint(sheet->Left(), sheet->Top()));
    EXPECT_EQ(widget->size(), QSize(sheet->Width(), sheet->Height()));
    std::vector<TControl*> controls{sheet};
    ui::ForEachControl(sheet, [&](TControl* c) { controls.push_back(c); });
    for (TControl* c : controls) {
      SCOPED_TRACE(c->Name());
      auto* w = c == sheet ? widget : widget->findChild<QWidget*>(QString::fromStdString(c->Name()));
      ASSERT_NE(w, nullptr);
      const QRect place(w->mapTo(pages_, QPoint(0, 0)), w->size());
      EXPECT_TRUE(page.contains(place)) << place.x() << "," << place.y() << " " << place.width() << "x"
                                        << place.height() << " in " << page.width() << "x" << page.height();
      EXPECT_GT(place.top(), tabs_->geometry().bottom()) << "under the tabs";
    }
  }

  TF_Abas* form_ = nullptr;
  QWidget* window_ = nullptr;
  QWidget* pages_ = nullptr;
  QTabBar* tabs_ = nullptr;
};

TEST_F(Pages, EveryControlOfASheetLiesInsideTheVisiblePage) {
  ExpectSheetInsideThePage();
  // the foot's button is drawn, caption and all, in the page control's own picture
  auto* button = pages_->findChild<QToolButton*>("btnInserirCondutor");
  ASSERT_NE(button, nullptr);
  const QRect place(button->mapTo(pages_, QPoint(0, 0)), button->size());
  const QRect ink = InkOf(pages_->grab().toImage(), place.adjusted(2, 2, -3, -3));
  EXPECT_FALSE(ink.isEmpty());
  // a resized window, and the other sheet
  form_->SetBounds(0, 0, 720, 380);
  QApplication::processEvents();
  ExpectSheetInsideThePage();
  ASSERT_TRUE(form_->PageControl1->UserSelectPage(form_->TabSheetCTe));
  QApplication::processEvents();
  ExpectSheetInsideThePage();
  form_->SetBounds(0, 0, 600, 280);
  QApplication::processEvents();
  ExpectSheetInsideThePage();
}

}  // namespace
