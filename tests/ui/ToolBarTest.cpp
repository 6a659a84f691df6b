// A tool bar lays its controls out in the model: one row, left to right in their order, each at
// its own width, buttons at the bar's button height; it closes up when one hides, goes or resizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"
#include "UiFixture.h"

namespace {

// Builds a bar on a form, puts controls on it and compares their bounds, read back in index order,
// with places worked out by hand. SetUp fixes the button size at 70 by 26, which the expected
// numbers rest on. The form owns the bar and the controls made for it, so TearDown deletes just
// the form, and does so before the base class shuts the application down.
class ToolBarTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 600, 400);
    bar = new TToolBar(form);
    bar->SetParent(form);
    bar->SetButtonWidth(70);
    bar->SetButtonHeight(26);
  }
  void TearDown() override {
    delete form;
    UiTest::TearDown();
  }
  TSpeedButton* Botao(int width) {
    auto* b = new TSpeedButton(form);
    b->SetParent(bar);
    // The 20 shows up in no expected place, because the bar puts its own button height over it.
    b->SetBounds(0, 0, width, 20);
    return b;
  }
  // Left, top, width and height of every control of the bar.
  std::vector<std::vector<int>> Lugares() const {
    std::vector<std::vector<int>> out;
    // Hidden controls are listed too, with the bounds they had when they were hidden.
    for (int i = 0; i < bar->ControlCount(); ++i) {
      TControl* c = bar->Controls(i);
      out.push_back({c->Left(), c->Top(), c->Width(), c->Height()});
    }
    return out;
  }
  using Lugar = std::vector<std::vector<int>>;
  TForm* form = nullptr;
  TToolBar* bar = nullptr;
};

TEST_F(ToolBarTest, ButtonsSitSideBySideAtTheirOwnWidths) {
  EXPECT_EQ(bar->Height(), 29);
  EXPECT_EQ(bar->Width(), form->ClientWidth());
  Botao(70);
  Botao(90);
  Botao(70);
  EXPECT_EQ(Lugares(), (Lugar{{0, 0, 70, 26}, {70, 0, 90, 26}, {160, 0, 70, 26}}));
}

TEST_F(ToolBarTest, NoWrappingPastTheBarsWidth) {
  bar->SetWidth(100);
  // The third button starts at 140, beyond the bar's 100, and still stays in the row.
  for (int i = 0; i < 3; ++i) Botao(70);
  EXPECT_EQ(Lugares(), (Lugar{{0, 0, 70, 26}, {70, 0, 70, 26}, {140, 0, 70, 26}}));
}

TEST_F(ToolBarTest, AButtonWithoutAWidthTakesTheBarsButtonWidth) {
  auto* b = new TToolButton(form);
  b->SetParent(bar);
  Botao(50);
  EXPECT_EQ(Lugares(), (Lugar{{0, 0, 70, 26}, {70, 0, 50, 26}}));
}

TEST_F(ToolBarTest, OtherControlsKeepTheirHeight) {
  Botao(70);
  auto* combo = new TComboBox(form);
  combo->SetParent(bar);
  // Left 300 and top 5 give way to 70 and 0, while the size of 120 by 21 stays.
  combo->SetBounds(300, 5, 120, 21);
  EXPECT_EQ(Lugares(), (Lugar{{0, 0, 70, 26}, {70, 0, 120, 21}}));
}

TEST_F(ToolBarTest, TheRowFollowsChanges) {
  struct Caso {
    const char* nome;
    void (*muda)(std::vector<TSpeedButton*>&, TToolBar*);
    Lugar esperado;
  } casos[] = {
      {"hide", [](auto& b, TToolBar*) { b[1]->SetVisible(false); }, {{0, 0, 70, 26}, {70, 0, 70, 26}, {70, 0, 70, 26}}},
      {"resize", [](auto& b, TToolBar*) { b[0]->SetWidth(40); }, {{0, 0, 40, 26}, {40, 0, 70, 26}, {110, 0, 70, 26}}},
      {"move away", [](auto& b, TToolBar*) { b[0]->SetLeft(500); }, {{0, 0, 70, 26}, {70, 0, 70, 26}, {140, 0, 70, 26}}},
      {"remove", [](auto& b, TToolBar*) { b[0]->SetParent(nullptr); }, {{0, 0, 70, 26}, {70, 0, 70, 26}}},
      {"button height", [](auto&, TToolBar* t) { t->SetButtonHeight(30); }, {{0, 0, 70, 30}, {70, 0, 70, 30}, {140, 0, 70, 30}}},
  };
  // The cases share one bar and nothing sets its button height back to 26, so the case that makes
  // it 30 must stay last.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Goes from the last index down, since a deleted control leaves the bar and those after it
    // would move up.
    for (int i = bar->ControlCount() - 1; i >= 0; --i) delete bar->Controls(i);
    std::vector<TSpeedButton*> botoes{Botao(70), Botao(70), Botao(70)};
    c.muda(botoes, bar);
    EXPECT_EQ(Lugares(), c.esperado);
    // A button taken off the bar is no longer among its controls, so the next round's clearing
    // would miss it.
    for (TSpeedButton* b : botoes)
      if (!b->Parent()) delete b;
  }
}

}  // namespace
