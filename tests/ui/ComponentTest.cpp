/*
 * Checks ownership, naming, layout, change notices and editor behaviour of the UI components,
 * mostly by building a form, changing its controls from code and reading their properties back.
 * Two tests also show the form and drive it with text commands through the fixture's `user`.
 * Components are raw pointers owned by a form, so a test frees the form after its last read of
 * them. The list of freed labels is the one state the tests here share at file level. Expected
 * positions are exact pixels read right after a change, so layout has to happen within the
 * setters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/ActnList.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/ImgList.h"
#include "ui/Mask.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "UiFixture.h"
#include "ui/cxEdit.h"
#include "ui/siLang.h"

namespace {

// Filled by ~LoggedLabel in the order of destruction. It stands outside the test because the
// destructor has no way to reach a local list.
std::vector<std::string> freed;

class LoggedLabel : public TLabel {
 public:
  using TLabel::TLabel;
  // A derived destructor's body runs before the base's, so the name held by the base can still be
  // read here.
  ~LoggedLabel() override { freed.push_back(Name()); }
};

using ComponentTest = UiTest;

TEST_F(ComponentTest, OwnerFreesWhatItOwnsLastCreatedFirst) {
  freed.clear();
  auto* form = TCustomForm::Create<TForm>(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  for (const char* name : {"A", "B", "C"}) {
    // The form owns the labels and the panel is just their parent, so the order checked is the one
    // in which the owner got them. The panel was created before them, so last-first order reaches
    // the labels ahead of it.
    auto* l = new LoggedLabel(form);
    l->SetName(name);
    l->SetParent(panel);
  }
  form->Free();
  EXPECT_EQ(freed, (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(ComponentTest, FindComponentIgnoresLetterCase) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  auto* button = new TButton(form);
  button->SetName("B_Sair");
  EXPECT_EQ(form->FindComponent("b_sair"), button);
  EXPECT_EQ(form->FindComponent("B_SAIR"), button);
  EXPECT_EQ(form->FindComponent("B_Novo"), nullptr);
  form->Free();
}

TEST_F(ComponentTest, ClassNamesAreThoseOfTheOriginalPlatform) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  // Factories, not finished components: each object is made when the loop below calls its entry.
  // They capture `form` by reference, so the loop has to run before the form is freed.
  const std::vector<std::pair<std::function<TComponent*()>, std::string>> cases = {
      {[&] { return new TLabel(form); }, "TLabel"},
      {[&] { return new TButton(form); }, "TButton"},
      {[&] { return new TBitBtn(form); }, "TBitBtn"},
      {[&] { return new TSpeedButton(form); }, "TSpeedButton"},
      {[&] { return new TEdit(form); }, "TEdit"},
      {[&] { return new TMaskEdit(form); }, "TMaskEdit"},
      {[&] { return new TMemo(form); }, "TMemo"},
      {[&] { return new TRichEdit(form); }, "TRichEdit"},
      {[&] { return new TCheckBox(form); }, "TCheckBox"},
      {[&] { return new TRadioButton(form); }, "TRadioButton"},
      {[&] { return new TRadioGroup(form); }, "TRadioGroup"},
      {[&] { return new TComboBox(form); }, "TComboBox"},
      {[&] { return new TListBox(form); }, "TListBox"},
      {[&] { return new TListView(form); }, "TListView"},
      {[&] { return new TPanel(form); }, "TPanel"},
      {[&] { return new TGroupBox(form); }, "TGroupBox"},
      {[&] { return new TPageControl(form); }, "TPageControl"},
      {[&] { return new TTabSheet(form); }, "TTabSheet"},
      {[&] { return new TTabControl(form); }, "TTabControl"},
      {[&] { return new TImage(form); }, "TImage"},
      {[&] { return new TTimer(form); }, "TTimer"},
      {[&] { return new TStatusBar(form); }, "TStatusBar"},
      {[&] { return new TProgressBar(form); }, "TProgressBar"},
      {[&] { return new TScrollBox(form); }, "TScrollBox"},
      {[&] { return new TDateTimePicker(form); }, "TDateTimePicker"},
      {[&] { return new TToolBar(form); }, "TToolBar"},
      {[&] { return new TToolButton(form); }, "TToolButton"},
      {[&] { return new TMainMenu(form); }, "TMainMenu"},
      {[&] { return new TPopupMenu(form); }, "TPopupMenu"},
      {[&] { return new TMenuItem(form); }, "TMenuItem"},
      {[&] { return new TAction(form); }, "TAction"},
      {[&] { return new TActionList(form); }, "TActionList"},
      {[&] { return new TOpenDialog(form); }, "TOpenDialog"},
      {[&] { return new TSaveDialog(form); }, "TSaveDialog"},
      {[&] { return new TPrintDialog(form); }, "TPrintDialog"},
      {[&] { return new TsiLang(form); }, "TsiLang"},
      {[&] { return new TsiLangDispatcher(form); }, "TsiLangDispatcher"},
      {[&] { return new TcxTextEdit(form); }, "TcxTextEdit"},
      {[&] { return new TcxMemo(form); }, "TcxMemo"},
      {[&] { return new TcxDateEdit(form); }, "TcxDateEdit"},
      {[&] { return new TcxCheckBox(form); }, "TcxCheckBox"},
      {[&] { return new TcxRichEdit(form); }, "TcxRichEdit"},
      {[&] { return new TcxComboBox(form); }, "TcxComboBox"},
      {[&] { return new TDateEdit(form); }, "TDateEdit"},
      {[&] { return new TRxRichEdit(form); }, "TRxRichEdit"},
      {[&] { return new TImageList(form); }, "TImageList"},
  };
  // EXPECT_EQ carries on after a mismatch, so one wrong name does not hide the others. The objects
  // made here are not deleted one by one; their owner, the form, frees them.
  for (const auto& [make, name] : cases) EXPECT_EQ(make()->ClassName(), name);
  // A heir is not its base: the module tests classes by exact name.
  EXPECT_NE(static_cast<TControl*>(new TMaskEdit(form))->ClassName(), "TEdit");
  form->Free();
}

TEST_F(ComponentTest, FormDestroyRunsWhileTheFormIsWholeAndBeforeWhatItOwns) {
  std::vector<std::string> events;
  auto* outer = TCustomForm::Create<TForm>(nullptr);
  outer->OnDestroy = [&](TObject*) { events.push_back("outer"); };
  // Owned by `outer`, so freeing `outer` frees this form too. The handler of `outer` must be heard
  // first, while its owned components still exist.
  auto* inner = TCustomForm::Create<TForm>(outer);
  inner->OnDestroy = [&](TObject*) { events.push_back("inner"); };
  outer->Free();
  EXPECT_EQ(events, (std::vector<std::string>{"outer", "inner"}));
  // Both forms must also have left the application's list, or it would keep pointers to freed
  // forms.
  EXPECT_TRUE(Application->Forms().empty());
}

TEST_F(ComponentTest, AlignedChildrenFillTheClientAreaInOrder) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 300);
  auto* top = new TPanel(form);
  top->SetParent(form);
  top->SetHeight(37);
  top->SetAlign(alTop);
  auto* bottom = new TPanel(form);
  bottom->SetParent(form);
  bottom->SetHeight(20);
  bottom->SetAlign(alBottom);
  auto* left = new TPanel(form);
  left->SetParent(form);
  left->SetWidth(50);
  left->SetAlign(alLeft);
  auto* client = new TPanel(form);
  client->SetParent(form);
  client->SetAlign(alClient);
  EXPECT_EQ(top->Width(), 400);
  // The bottom panel starts at 300 - 20 = 280. The left one gets the height between the two, 300 -
  // 37 - 20 = 243, and the client panel the width beside it, 400 - 50 = 350.
  EXPECT_EQ(bottom->Top(), 280);
  EXPECT_EQ(left->Top(), 37);
  EXPECT_EQ(left->Height(), 243);
  EXPECT_EQ(client->Left(), 50);
  EXPECT_EQ(client->Width(), 350);
  EXPECT_EQ(client->Height(), 243);
  // A hidden child gives up its strip: the client panel's top goes from 37 to 0 with no other
  // call.
  top->Hide();
  EXPECT_EQ(client->Top(), 0);
  form->Free();
}

// Aligned children among others that are not, few and many: each alignment in turn, and within
// one the children by where they stand (worked out by hand on a 400 x 300 client area).
TEST_F(ComponentTest, AlignedChildrenAreLaidOutByAlignmentThenPlaceAmongManyControls) {
  for (const int fillers : {0, 40}) {
    SCOPED_TRACE(fillers);
    auto* form = TCustomForm::Create<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto add = [&](TAlign align, int width, int height) {
      // With 40 fillers, 5 unaligned labels come before each of the seven panels, 35 in all; with
      // 0 there are none. The expected bounds are the same in both rounds, so unaligned neighbours
      // must not affect the layout.
      for (int i = 0; i < fillers / 8; ++i) {
        auto* l = new TLabel(form);
        l->SetParent(form);
        l->SetBounds(i, i, 5, 5);
      }
      auto* p = new TPanel(form);
      p->SetParent(form);
      p->SetBounds(0, 0, width, height);
      p->SetAlign(align);
      return p;
    };
    // Added first on purpose: the client panel still has to take what the other alignments leave,
    // whatever its place among the children.
    TPanel* c = add(alClient, 10, 10);
    TPanel* t1 = add(alTop, 10, 30);
    TPanel* b1 = add(alBottom, 10, 40);
    TPanel* l1 = add(alLeft, 50, 10);
    TPanel* t2 = add(alTop, 10, 20);
    TPanel* r1 = add(alRight, 60, 10);
    TPanel* b2 = add(alBottom, 10, 10);
    auto bounds = [](const TControl* x) { return std::vector<int>{x->Left(), x->Top(), x->Width(), x->Height()}; };
    // The tops take 30 + 20, so the middle starts at 50. The bottoms take 40 + 10, so it ends at
    // 250 and is 200 high. Left and right take 50 and 60 of the width, which puts the right panel
    // at 340 and leaves 400 - 110 = 290 for the client.
    EXPECT_EQ(bounds(t1), (std::vector<int>{0, 0, 400, 30}));
    EXPECT_EQ(bounds(t2), (std::vector<int>{0, 30, 400, 20}));
    EXPECT_EQ(bounds(b1), (std::vector<int>{0, 260, 400, 40}));
    EXPECT_EQ(bounds(b2), (std::vector<int>{0, 250, 400, 10}));
    EXPECT_EQ(bounds(l1), (std::vector<int>{0, 50, 50, 200}));
    EXPECT_EQ(bounds(r1), (std::vector<int>{340, 50, 60, 200}));
    EXPECT_EQ(bounds(c), (std::vector<int>{50, 50, 290, 200}));
    // moved above the other, the second top panel goes first
    t2->SetTop(-5);
    // The -5 serves just to sort t2 before t1, which stood at 0; the layout then replaces it with
    // 0 and pushes t1 down to 20. Together they still take 50, so the client panel does not move.
    EXPECT_EQ(bounds(t2), (std::vector<int>{0, 0, 400, 20}));
    EXPECT_EQ(bounds(t1), (std::vector<int>{0, 20, 400, 30}));
    EXPECT_EQ(bounds(c), (std::vector<int>{50, 50, 290, 200}));
    // Without t1's 30 pixels the middle starts at 20 and grows from 200 to 230, while the bottom
    // panels stay put.
    t1->Hide();
    EXPECT_EQ(bounds(l1), (std::vector<int>{0, 20, 50, 230}));
    EXPECT_EQ(bounds(r1), (std::vector<int>{340, 20, 60, 230}));
    EXPECT_EQ(bounds(c), (std::vector<int>{50, 20, 290, 230}));
    EXPECT_EQ(bounds(b1), (std::vector<int>{0, 260, 400, 40}));
    form->Free();
  }
}

// A control freed or moved out leaves its parent's controls and tab order, wherever it stands.
TEST_F(ComponentTest, AControlLeavingItsParentLeavesItsTabOrder) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  std::vector<TControl*> made;
  for (int i = 0; i < 6; ++i) {
    // Even numbers are edits and odd ones labels. Labels take no place in the tab order, so c0, c2
    // and c4 have the tab orders 0, 1 and 2.
    TControl* c = i % 2 ? static_cast<TControl*>(new TLabel(form)) : new TEdit(form);
    c->SetName("c" + std::to_string(i));
    c->SetParent(panel);
    made.push_back(c);
  }
  auto* e0 = made[0]->AsWinControl();
  auto* e4 = made[4]->AsWinControl();
  EXPECT_EQ(e4->TabOrder(), 2);
  // Deleted directly although the form owns it, so the destructor must also take it off its
  // owner's list, or form->Free() would delete it a second time. The pointer left in `made` must
  // not be used again.
  delete made[1];  // a label: the tab order stays
  EXPECT_EQ(panel->ControlCount(), 5);
  EXPECT_EQ(e4->TabOrder(), 2);
  delete made[2];  // an edit in the middle
  EXPECT_EQ(panel->ControlCount(), 4);
  EXPECT_EQ(e0->TabOrder(), 0);
  EXPECT_EQ(e4->TabOrder(), 1);
  e0->SetParent(form);  // moved out, then back: last in the order
  // With c2 gone and e0 moved out, e4 is the first edit left in the panel. When e0 returns it goes
  // to the end and does not get its old place 0 back.
  EXPECT_EQ(e4->TabOrder(), 0);
  e0->SetParent(panel);
  EXPECT_EQ(e0->TabOrder(), 1);
  std::vector<TWinControl*> order;
  panel->GetTabOrderList(order);
  // The labels c3 and c5 are still in the panel but do not appear in the list.
  EXPECT_EQ(order, (std::vector<TWinControl*>{e4, e0}));
  form->Free();
}

// A parent lays out the children aligned when they came, aligned while in it, and not those that
// left it or dropped their alignment (worked out by hand).
TEST_F(ComponentTest, AParentLaysOutTheChildrenAlignedWhateverTheOrderTheyCameIn) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 300);
  auto panel = [&](int width, int height) {
    auto* p = new TPanel(form);
    p->SetParent(form);
    // These panels have no alignment, so their size changes just when the test calls SetBounds,
    // and the numbers below follow from those calls.
    p->SetBounds(0, 0, width, height);
    return p;
  };
  auto bounds = [](const TControl* x) { return std::vector<int>{x->Left(), x->Top(), x->Width(), x->Height()}; };
  TPanel* p1 = panel(200, 100);
  TPanel* p2 = panel(300, 50);
  auto* a = new TPanel(form);
  a->SetBounds(5, 5, 20, 20);
  a->SetAlign(alClient);  // aligned before it has a parent
  // The alignment was set while there was no parent to fill, so it has to take effect on entering
  // one: 20 x 20 becomes 200 x 100.
  a->SetParent(p1);
  EXPECT_EQ(bounds(a), (std::vector<int>{0, 0, 200, 100}));
  a->SetParent(p2);
  EXPECT_EQ(bounds(a), (std::vector<int>{0, 0, 300, 50}));
  p1->SetBounds(0, 0, 250, 120);  // gone from p1
  EXPECT_EQ(bounds(a), (std::vector<int>{0, 0, 300, 50}));
  // Dropping the alignment does not bring the earlier bounds back: `a` keeps 300 x 50, and the
  // wider p2 no longer stretches it.
  a->SetAlign(alNone);
  p2->SetBounds(0, 0, 310, 60);
  EXPECT_EQ(bounds(a), (std::vector<int>{0, 0, 300, 50}));
  // alTop takes the parent's width, 310, and keeps the control's own height, 50. That leaves 60 -
  // 50 = 10 for the client panel `b` added next.
  a->SetAlign(alTop);
  EXPECT_EQ(bounds(a), (std::vector<int>{0, 0, 310, 50}));
  auto* b = new TPanel(form);
  b->SetParent(p2);
  b->SetBounds(0, 0, 10, 10);
  b->SetAlign(alClient);
  EXPECT_EQ(bounds(b), (std::vector<int>{0, 50, 310, 10}));
  a->SetAlign(alCustom);  // not placed by the layout either
  // An alCustom child keeps its bounds and takes no space from the others, so `b` gets all 70
  // pixels and overlaps `a`.
  p2->SetBounds(0, 0, 310, 70);
  EXPECT_EQ(bounds(b), (std::vector<int>{0, 0, 310, 70}));
  EXPECT_EQ(bounds(a), (std::vector<int>{0, 0, 310, 50}));
  a->SetAlign(alBottom);
  // At the bottom of the 70 pixels `a` starts at 70 - 50 = 20, and `b` shrinks to the 20 above it.
  EXPECT_EQ(bounds(a), (std::vector<int>{0, 20, 310, 50}));
  EXPECT_EQ(bounds(b), (std::vector<int>{0, 0, 310, 20}));
  // The parent must forget a deleted aligned child, or the next layout would read freed memory.
  // `b` then fills the whole 320 x 80.
  delete a;
  p2->SetBounds(0, 0, 320, 80);
  EXPECT_EQ(bounds(b), (std::vector<int>{0, 0, 320, 80}));
  b->SetParent(p1);
  // p1 still has the 250 x 120 set while it was empty of aligned children. From here on `b`
  // follows p1 and ignores p2.
  EXPECT_EQ(bounds(b), (std::vector<int>{0, 0, 250, 120}));
  p2->SetBounds(0, 0, 100, 30);
  EXPECT_EQ(bounds(b), (std::vector<int>{0, 0, 250, 120}));
  p1->SetBounds(0, 0, 90, 40);
  EXPECT_EQ(bounds(b), (std::vector<int>{0, 0, 90, 40}));
  form->Free();
}

TEST_F(ComponentTest, ObserversHearPropertyChanges) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  auto* edit = new TEdit(form);
  std::vector<std::string> heard;
  // The name comes as a string_view and is copied into a string, so `heard` does not depend on how
  // long the sender keeps the text.
  int id = edit->OnChanged().Connect([&](TComponent*, std::string_view p) { heard.emplace_back(p); });
  edit->SetText("abc");
  edit->SetEnabled(false);
  // A change inside the font object is announced by the edit that holds it, and under the name
  // "Font", not "Color".
  edit->Font()->SetColor(clRed);
  edit->OnChanged().Disconnect(id);
  // Made after Disconnect, so "Visible" must be missing from the list.
  edit->SetVisible(false);
  EXPECT_EQ(heard, (std::vector<std::string>{"Text", "Enabled", "Font"}));
  form->Free();
}

TEST_F(ComponentTest, ObserverIdsStayUniqueAfterTheLastLeaves) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  auto* edit = new TEdit(form);
  std::vector<std::string> heard;
  int first = edit->OnChanged().Connect([&](TComponent*, std::string_view p) { heard.push_back("1" + std::string(p)); });
  edit->OnChanged().Disconnect(first);
  // Disconnecting the same id twice must do no harm.
  edit->OnChanged().Disconnect(first);
  int second = edit->OnChanged().Connect([&](TComponent*, std::string_view p) { heard.push_back("2" + std::string(p)); });
  // If the emptied list began numbering again, `second` could equal `first`, and the late
  // Disconnect below would remove the wrong observer.
  EXPECT_NE(first, second);
  edit->OnChanged().Disconnect(first);  // gone already: the second stays
  edit->SetText("x");
  EXPECT_EQ(heard, (std::vector<std::string>{"2Text"}));
  form->Free();
}

TEST_F(ComponentTest, HintIsEmptyUntilSetAndTellsOnlyChanges) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  auto* button = new TSpeedButton(form);
  std::vector<std::string> heard;
  button->OnChanged().Connect([&](TComponent*, std::string_view p) { heard.emplace_back(p); });
  EXPECT_EQ(button->Hint(), "");
  // Of the four calls, two change the value: "" to "Pesquisa" and back to "". Setting "" on an
  // empty hint or repeating "Pesquisa" sends nothing, hence two notices.
  button->SetHint("");
  button->SetHint("Pesquisa");
  button->SetHint("Pesquisa");
  EXPECT_EQ(button->Hint(), "Pesquisa");
  button->SetHint("");
  EXPECT_EQ(button->Hint(), "");
  EXPECT_EQ(heard, (std::vector<std::string>{"Hint", "Hint"}));
  form->Free();
}

TEST_F(ComponentTest, CheckBoxRunsOnClickWhenItsStateChangesFromCode) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  auto* box = new TCheckBox(form);
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  box->SetChecked(true);
  // Repeats the state the box already has, so it adds no click: false to true and true to false
  // make the 2.
  box->SetChecked(true);
  box->SetChecked(false);
  EXPECT_EQ(clicks, 2);
  form->Free();
}

TEST_F(ComponentTest, RichEditKeepsColourAndBoldPerLine) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  auto* rich = new TRichEdit(form);
  auto add = [&](const std::string& text, TColor color) {
    // The look is set before the line is added, because the new text takes the attributes in force
    // at the insertion point.
    rich->SelAttributes()->SetColor(color);
    rich->SelAttributes()->SetStyle(color != clBlack ? fsBold : 0);
    rich->Lines()->Add(text);
    // Moves the insertion point to the end for the next call. SelStart counts characters, not
    // UTF-8 bytes: "rejeição" has 8 characters in 10 bytes, so the string's own size would
    // overshoot.
    rich->SetSelStart(static_cast<int>(ui::ToUtf32(rich->Text()).size()));
  };
  add("Enviando MDFe 12", clBlack);
  add("Erro: rejeição", clRed);
  add("Autorizado", clGreen);
  EXPECT_EQ(rich->Text(), "Enviando MDFe 12\r\nErro: rejeição\r\nAutorizado");
  // Lines()->Text() ends each line with a break, the last one too, while Text() has breaks just
  // between lines.
  EXPECT_EQ(rich->Lines()->Text(), "Enviando MDFe 12\r\nErro: rejeição\r\nAutorizado\r\n");
  EXPECT_EQ(rich->LineAttributes(1).color, clRed);
  EXPECT_TRUE(rich->LineAttributes(1).style & fsBold);
  EXPECT_FALSE(rich->LineAttributes(0).style & fsBold);
  EXPECT_EQ(rich->SelStart(), static_cast<int>(ui::ToUtf32(rich->Text()).size()));
  std::string rtf = rich->RtfText();
  EXPECT_NE(rtf.find("\\red255\\green0\\blue0"), std::string::npos);
  // RTF writes a character outside ASCII as its decimal code with a fallback: ç is 231 and ã is
  // 227, each followed by "?" for readers without Unicode.
  EXPECT_NE(rtf.find("\\b Erro: rejei\\u231?\\u227?o\\par"), std::string::npos);
  EXPECT_NE(rtf.find("\\b0 Enviando MDFe 12\\par"), std::string::npos);
  form->Free();
}

TEST_F(ComponentTest, OwnerDrawnComboItemsTakeTheHandlersLook) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  auto* combo = new TComboBox(form);
  combo->Items()->Add("1 - Normal");
  // The number 5 itself is stored in the pointer's place. It must be cast back to an integer, as
  // the handler does, and not be dereferenced.
  combo->Items()->AddObject("5 - FS-DA", reinterpret_cast<TObject*>(5));
  combo->SetStyle(csOwnerDrawFixed);
  // The handler paints nothing; it just sets the canvas font, and ItemLook gives back the colour
  // it left there.
  combo->OnDrawItem = [combo](TWinControl*, int index, TRect, TOwnerDrawState) {
    if (reinterpret_cast<intptr_t>(combo->Items()->Objects(index)) == 5) combo->Canvas()->Font()->SetColor(clGrayText);
  };
  EXPECT_EQ(combo->ItemLook(1, false).fontColor, clGrayText);
  // Asked after item 1 turned the canvas font grey, so each item has to start again from the
  // combo's own font, or the grey would carry over.
  EXPECT_EQ(combo->ItemLook(0, false).fontColor, combo->Font()->Color());
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "5 - FS-DA");
  form->Free();
}

TEST_F(ComponentTest, PageControlShowsOnlyItsActivePage) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  auto* a = new TTabSheet(form);
  a->SetCaption("NFe");
  a->SetPageControl(pages);
  auto* b = new TTabSheet(form);
  b->SetCaption("MDFe");
  b->SetPageControl(pages);
  int changes = 0;
  pages->OnChange = [&](TObject*) { ++changes; };
  // The first sheet added becomes the active page without being chosen.
  EXPECT_EQ(pages->ActivePage(), a);
  pages->SetActivePage(b);
  EXPECT_FALSE(a->Visible());
  EXPECT_TRUE(b->Visible());
  // Choosing a page from code does not run OnChange; the user's choice through UserSelectPage,
  // further down, does.
  EXPECT_EQ(changes, 0);
  // OnChanging can refuse the user's choice: with `allow` false, UserSelectPage returns false and
  // the page stays, and the final count of 1 shows OnChange did not run for it.
  pages->OnChanging = [](TObject*, bool& allow) { allow = false; };
  EXPECT_FALSE(pages->UserSelectPage(a));
  EXPECT_EQ(pages->ActivePage(), b);
  pages->OnChanging = nullptr;
  EXPECT_TRUE(pages->UserSelectPage(a));
  EXPECT_EQ(changes, 1);
  b->SetTabVisible(false);
  // A sheet without a visible tab has no position in the row, which -1 stands for.
  EXPECT_EQ(b->TabIndex(), -1);
  form->Free();
}

TEST_F(ComponentTest, ASheetFillsThePageUnderTheTabsAndInsideTheFrame) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 300);
  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  pages->SetAlign(alClient);
  auto* a = new TTabSheet(form);
  a->SetPageControl(pages);
  auto* foot = new TPanel(form);
  foot->SetParent(a);
  foot->SetAlign(alBottom);
  foot->SetHeight(30);
  auto* b = new TTabSheet(form);
  b->SetPageControl(pages);
  auto bounds = [](const TControl* c) { return std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()}; };
  // four pixels of frame on each side, and the row of tabs over the sheet
  EXPECT_EQ(bounds(a), (std::vector<int>{4, 24, 392, 272}));
  // The sheet is 400 - 4 - 4 = 392 wide and 300 - 24 - 4 = 272 high, so the 30 pixel foot starts
  // at 272 - 30 = 242.
  EXPECT_EQ(bounds(foot), (std::vector<int>{0, 242, 392, 30}));
  // a resized page control, and a sheet shown later, take the same place
  form->SetBounds(0, 0, 500, 200);
  pages->SetActivePage(b);
  // `b` was not the active page when the form was resized, yet it has the new size: 500 - 8 = 492
  // by 200 - 28 = 172.
  EXPECT_EQ(bounds(b), (std::vector<int>{4, 24, 492, 172}));
  // Compared with the sheet's height instead of a fixed number: the foot must end at the lower
  // edge of its sheet, though that sheet is no longer the active page.
  EXPECT_EQ(foot->Top() + foot->Height(), a->Height());
  // without a visible tab there is no row
  a->SetTabVisible(false);
  b->SetTabVisible(false);
  // The sheet moves up from 24 to 4 and gains those 20 pixels: 172 + 20 = 192. One visible tab is
  // enough to bring the row back.
  EXPECT_EQ(bounds(b), (std::vector<int>{4, 4, 492, 192}));
  b->SetTabVisible(true);
  EXPECT_EQ(bounds(b), (std::vector<int>{4, 24, 492, 172}));
  form->Free();
}

TEST_F(ComponentTest, DevExpressEditorsTakeReadOnlyFromTheirPropertiesAndColourFromTheirStyle) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  form->SetName("F_Cx");
  auto* edit = new TcxDateEdit(form);
  edit->SetName("edtData");
  edit->SetParent(form);
  auto* check = new TcxCheckBox(form);
  check->SetName("ckbSel");
  check->SetParent(form);
  form->Show();
  edit->Properties()->SetReadOnly(true);
  edit->Style()->SetColor(clMenu);
  // A script holds one command per line and names a control as Form.Control, which is why the form
  // and both editors were given names and the form is shown first.
  user->Run("type F_Cx.edtData 15/03/2024\nclick F_Cx.ckbSel");
  // The read-only date edit ignores the typing, while the check box, not yet read-only, takes the
  // click.
  EXPECT_EQ(edit->Text(), "");
  EXPECT_EQ(edit->Color(), clMenu);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(check->EditValue(), Variant(1));
  edit->Properties()->SetReadOnly(false);
  // The roles are now swapped and the same script runs again: the date goes in, and the click must
  // leave the box checked instead of clearing it.
  check->Properties()->SetReadOnly(true);
  user->Run("type F_Cx.edtData 15/03/2024\nclick F_Cx.ckbSel");
  // The text is read as day, month, year; 15 cannot be a month, so swapping the two would not give
  // this date.
  EXPECT_EQ(edit->Date(), EncodeDate(2024, 3, 15));
  EXPECT_TRUE(check->Checked());
  form->Free();
}

TEST_F(ComponentTest, ADateEditRefusesToBeLeftWithATextThatIsNoDate) {
  auto* form = TCustomForm::Create<TForm>(nullptr);
  form->SetName("F_Data");
  auto* edit = new TDateEdit(form);
  edit->SetName("edtData");
  edit->SetParent(form);
  form->Show();
  // The text has the shape of a date, but February 2024 had 29 days, so the value has to be
  // checked and not just the pattern.
  user->Run("type F_Data.edtData 31/02/2024");
  // The edit keeps the focus, and the user is told once, with the text exactly as typed.
  EXPECT_EQ(form->ActiveControl(), edit);
  EXPECT_EQ(user->Messages(), (std::vector<std::string>{"MESSAGE error NORVA: '31/02/2024' is not a valid date"}));
  form->Free();
}

TEST_F(ComponentTest, ColoursConvertFromTheirNames) {
  const std::vector<std::pair<std::string, TColor>> cases = {
      {"clRed", clRed}, {"CLGREEN", clGreen}, {"clWindow", clWindow}, {"$000080FF", 0x0080FF}, {"255", 255}};
  // Names match in any letter case, "$" starts a hexadecimal number and plain digits are decimal.
  // The failing text is added to the message, as the colour alone would not tell which case it
  // was.
  for (const auto& [text, color] : cases) EXPECT_EQ(StringToColor(text), color) << text;
  EXPECT_THROW(StringToColor("vermelho"), EConvertError);
  EXPECT_EQ(ColorToString(clNavy), "clNavy");
  // A colour with a name is written as that name; one without becomes "$" and eight hexadecimal
  // digits, padded with zeros.
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
}

TEST_F(ComponentTest, ShortCutsReadAndWriteAsTheirText) {
  const std::vector<std::pair<std::string, TShortCut>> cases = {
      {"Ins", VK_INSERT}, {"Ctrl+Del", scCtrl | VK_DELETE}, {"Alt+F4", scAlt | VK_F4},
      {"Esc", VK_ESCAPE}, {"Ctrl+S", scCtrl | 'S'},       {"Alt+Enter", scAlt | VK_RETURN},
      {"F3", VK_F3},      {"Shift+Tab", scShift | VK_TAB}};
  // Each pair is checked both ways, so the text must be the very spelling ShortCutToText writes. A
  // shortcut is the key code with modifier bits added by OR, as in scCtrl | 'S'.
  for (const auto& [text, sc] : cases) {
    EXPECT_EQ(TextToShortCut(text), sc) << text;
    EXPECT_EQ(ShortCutToText(sc), text);
  }
  // An unknown key makes the whole shortcut 0; the Ctrl part that was understood is not kept.
  EXPECT_EQ(TextToShortCut("Ctrl+Nada"), 0);
}

}  // namespace
