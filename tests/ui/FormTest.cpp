/*
 * Checks how forms handle focus, keys, closing, errors, timers and language switches, mostly on
 * one small form driven by script steps. Run carries out its steps at once on a form already
 * shown, while Queue and QueueScript store them for the loop that ShowModal starts, so they must
 * come before that call. Handlers write into local counters or the form's log, which the test then
 * compares together with the printed messages. The last tests cover forms and data modules whose
 * OnCreate throws. Forms are made through Create rather than plain new, and it is Create that
 * brings an OnCreate error to the caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Buttons.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "UiFixture.h"
#include "ui/siLang.h"

namespace {

// A small screen in the manner of the module's single-form base: Esc through the form's popup
// menu presses the exit button, Enter moves to the next control.
class TF_Teste : public TForm {
 public:
  // The order of the Add calls gives the tab order the tests rely on: edtCodigo, edtNome, memoObs.
  // Both edits log entering and leaving, so a test can check the sequence of focus changes and not
  // just where the focus ended.
  explicit TF_Teste(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_Teste");
    SetCaption("Teste");
    // Lets the form see keys before the focused control does; without it FormKeyPress would not
    // get the Enter typed in an edit.
    SetKeyPreview(true);
    PopupMenu3 = new TPopupMenu(this);
    Sair1 = new TMenuItem(this);
    Sair1->SetName("Sair1");
    Sair1->SetShortCut(TextToShortCut("Esc"));
    PopupMenu3->Items()->Add(Sair1);
    // Being the form's own popup menu makes the Esc shortcut of Sair1 work while the focus is in
    // one of the edits.
    SetPopupMenu(PopupMenu3);
    edtCodigo = Add<TEdit>("edtCodigo");
    edtNome = Add<TEdit>("edtNome");
    memoObs = Add<TMemo>("memoObs");
    B_Sair = Add<TSpeedButton>("B_Sair");
    B_Sair->SetCaption("&Sair");
    B_OK = Add<TButton>("B_OK");
    B_OK->SetCaption("&OK");
    // The handlers go through virtual methods, so a derived form can override the behaviour
    // without assigning the events again.
    OnKeyPress = [this](TObject* s, char32_t& k) { FormKeyPress(s, k); };
    Sair1->OnClick = [this](TObject* s) { Sair1Click(s); };
    B_Sair->OnClick = [this](TObject* s) { B_SairClick(s); };
    edtCodigo->OnEnter = [this](TObject*) { log.push_back("enter edtCodigo"); };
    edtCodigo->OnExit = [this](TObject*) { log.push_back("exit edtCodigo"); };
    edtNome->OnEnter = [this](TObject*) { log.push_back("enter edtNome"); };
    edtNome->OnExit = [this](TObject*) { log.push_back("exit edtNome"); };
  }
  // The form becomes both owner and parent: as owner it frees the control, as parent it shows it
  // and counts it in the tab order.
  template <class T>
  T* Add(const char* name) {
    T* c = new T(this);
    c->SetName(name);
    c->SetParent(this);
    return c;
  }
  // Enter is left alone in a memo, where it has to break the line. Elsewhere Key is set to 0
  // first, so the focused control does not also handle the character, and then the focus moves
  // forward to the next tab stop.
  virtual void FormKeyPress(TObject*, char32_t& Key) {
    if (Key != U'\r' || dynamic_cast<TMemo*>(ActiveControl())) return;
    Key = 0;
    SelectNext(ActiveControl(), true, true);
  }
  // Goes through the button's Click instead of calling Close, so a test that replaces
  // B_Sair->OnClick also catches Esc.
  virtual void Sair1Click(TObject*) { B_Sair->Click(); }
  virtual void B_SairClick(TObject*) { Close(); }

  TPopupMenu* PopupMenu3;
  TMenuItem* Sair1;
  TEdit* edtCodigo;
  TEdit* edtNome;
  TMemo* memoObs;
  TSpeedButton* B_Sair;
  TButton* B_OK;
  std::vector<std::string> log;
};

using FormTest = UiTest;

TEST_F(FormTest, ShowFocusesTheFirstControlInTabOrder) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  f->edtNome->SetTabOrder(0);
  f->Show();
  EXPECT_EQ(f->ActiveControl(), f->edtNome);
  EXPECT_TRUE(f->edtNome->Focused());
  // The log shows that the focus went straight to edtNome and did not pass through edtCodigo, the
  // first control created.
  EXPECT_EQ(f->log, (std::vector<std::string>{"enter edtNome"}));
}

TEST_F(FormTest, EnterMovesToTheNextControlExceptInAMemo) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  f->Show();
  // Show has already focused edtCodigo, so the step adds no second "enter" to the log; the exit
  // and the next enter come from the Enter key.
  user->Run("key F_Teste.edtCodigo Enter");
  EXPECT_EQ(f->ActiveControl(), f->edtNome);
  EXPECT_EQ(f->log, (std::vector<std::string>{"enter edtCodigo", "exit edtCodigo", "enter edtNome"}));
  user->Run("key F_Teste.edtNome Enter");
  EXPECT_EQ(f->ActiveControl(), f->memoObs);
  f->memoObs->SetText("a");
  f->memoObs->SetSelStart(1);
  // With the caret after "a", Enter breaks the line: the memo then has "a" and an empty second
  // line, hence the count of 2.
  user->Run("key F_Teste.memoObs Enter");
  EXPECT_EQ(f->ActiveControl(), f->memoObs);
  EXPECT_EQ(f->memoObs->Lines()->Count(), 2);
}

TEST_F(FormTest, EditKeysSelectAndReplaceAsOnTheDesktop) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  f->Show();
  TEdit* e = f->edtCodigo;
  e->SetFocus();
  e->SetText("SERRA AZUL 1001");
  e->SetSelStart(6);
  // The anchor stays at 6 while the caret runs to 15, the end of the text, which selects "AZUL
  // 1001". Two steps left bring the caret to 13 and drop "01" from the selection.
  f->PressKey(VK_END, ssShift);
  EXPECT_EQ(e->SelText(), "AZUL 1001");
  f->PressKey(VK_LEFT, ssShift);
  f->PressKey(VK_LEFT, ssShift);
  EXPECT_EQ(e->SelText(), "AZUL 10");
  EXPECT_EQ(e->CaretPos(), 13);
  f->PressKey(VK_HOME, ssShift);  // the other end stays put: now leftwards from 6
  EXPECT_EQ(e->SelText(), "SERRA ");
  EXPECT_EQ(e->CaretPos(), 0);
  f->PressKey(VK_RIGHT, 0);  // collapses to the right end
  EXPECT_EQ(e->SelLength(), 0);
  EXPECT_EQ(e->SelStart(), 6);
  // Position 12 lies inside "1001", which covers 11 to 14, so the whole word is selected and the
  // next typed character replaces it.
  e->SelectWordAt(12);
  EXPECT_EQ(e->SelText(), "1001");
  f->TypeChar(U'9');
  EXPECT_EQ(e->Text(), "SERRA AZUL 9");
  f->PressKey('A', ssCtrl);
  // "SERRA AZUL 9" has 12 characters, so Ctrl+A must select them all for Delete to empty the box.
  EXPECT_EQ(e->SelLength(), 12);
  f->PressKey(VK_DELETE, 0);
  EXPECT_EQ(e->Text(), "");
  f->Free();
}

TEST_F(FormTest, TabAndShiftTabFollowTheTabOrder) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  f->Show();
  user->Run("key F_Teste.edtNome Tab");
  EXPECT_EQ(f->ActiveControl(), f->memoObs);
  // The Tab before left the focus on memoObs. A key step first focuses the control it names, so
  // Shift+Tab starts from edtNome and lands on edtCodigo.
  user->Run("key F_Teste.edtNome Shift+Tab");
  EXPECT_EQ(f->ActiveControl(), f->edtCodigo);
}

TEST_F(FormTest, F3ReachesTheKeyDownHandlerAfterTheFormsPreview) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  std::vector<std::string> seen;
  // The form comes first because of its key preview. It leaves k unchanged, so the key goes on to
  // the edit.
  f->OnKeyDown = [&](TObject* s, TKey& k, TShiftState) { seen.push_back(s == f ? "form" : "?"); };
  f->edtCodigo->OnKeyDown = [&](TObject* s, TKey& k, TShiftState shift) {
    if (k == VK_F3 && shift == 0) seen.push_back(static_cast<TComponent*>(s)->Name());
  };
  f->Show();
  user->Run("key F_Teste.edtCodigo F3");
  EXPECT_EQ(seen, (std::vector<std::string>{"form", "edtCodigo"}));
}

TEST_F(FormTest, APopupShortCutOfTheFocusedControlFiresBeforeKeyDown) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  auto* menu = new TPopupMenu(f);
  auto* pesquisar = new TMenuItem(f);
  pesquisar->SetShortCut(VK_F3);
  menu->Items()->Add(pesquisar);
  f->edtNome->SetPopupMenu(menu);
  int clicks = 0, keyDowns = 0;
  pesquisar->OnClick = [&](TObject*) { ++clicks; };
  f->edtNome->OnKeyDown = [&](TObject*, TKey&, TShiftState) { ++keyDowns; };
  f->Show();
  // The shortcut uses up the key: the click is counted and OnKeyDown of the edit does not run.
  user->Run("key F_Teste.edtNome F3");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(keyDowns, 0);
  // A disabled item no longer claims its shortcut, so the same key now reaches OnKeyDown.
  pesquisar->SetEnabled(false);
  user->Run("key F_Teste.edtNome F3");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(keyDowns, 1);
}

TEST_F(FormTest, EscReachesTheExitButtonThroughTheFormsPopupMenu) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  bool asked = false;
  // Replaces the handler that closes the form, so the path from Esc through Sair1 to the button
  // can be seen without the form going away.
  f->B_Sair->OnClick = [&](TObject*) { asked = MessageDlg("Deseja sair?", mtConfirmation, mbYesNo) == mrYes; };
  f->Show();
  // The answer stands before the key because the box opens, and needs its answer, while the key
  // step is still running.
  user->Run("answer Yes\nkey F_Teste.edtCodigo Esc");
  EXPECT_TRUE(asked);
  EXPECT_EQ(user->Messages(), (std::vector<std::string>{"MESSAGE confirmation Confirmação: Deseja sair?"}));
}

TEST_F(FormTest, AModalFormClosedByItsWindowGivesCancel) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  user->Queue("type F_Teste.edtCodigo 12");
  user->Queue("close F_Teste");
  EXPECT_EQ(f->ShowModal(), mrCancel);
  // Closing a modal form hides it but does not free it, so its controls can still be read after
  // ShowModal.
  EXPECT_FALSE(f->Visible());
  EXPECT_EQ(f->edtCodigo->Text(), "12");
}

TEST_F(FormTest, AButtonsModalResultEndsTheModalLoop) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  // The button has no OnClick; its modal result alone ends the loop and becomes the value of
  // ShowModal.
  f->B_OK->SetModalResult(mrOk);
  user->Queue("click F_Teste.B_OK");
  EXPECT_EQ(f->ShowModal(), mrOk);
}

TEST_F(FormTest, OnCloseQueryMayRefuse) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  int asked = 0;
  f->OnCloseQuery = [&](TObject*, bool& canClose) {
    ++asked;
    canClose = MessageDlg("Fechar?", mtConfirmation, mbYesNo) == mrYes;
  };
  // The first close is answered with No, so the loop goes on and takes the remaining steps; the
  // second is answered with Yes and ends it. That makes two calls of OnCloseQuery, and the final
  // result is still mrCancel.
  user->QueueScript("answer No\nclose F_Teste\nexpect Fechar?\nanswer Yes\nclose F_Teste");
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
}

TEST_F(FormTest, OnCloseWithCaNoneKeepsTheFormOpen) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  bool keep = true;
  // The first close is turned down with caNone and clears keep; the second leaves action alone, so
  // the form closes. If the first had closed the form, the second step would not have been needed
  // to end the loop.
  f->OnClose = [&](TObject*, TCloseAction& action) {
    if (keep) action = caNone;
    keep = false;
  };
  user->QueueScript("close F_Teste\nclose F_Teste");
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_FALSE(keep);
}

TEST_F(FormTest, CaFreeReleasesTheFormAfterItsModalLoop) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  f->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  user->Queue("close F_Teste");
  f->ShowModal();
  // caFree does not delete the form inside ShowModal: it is still listed here and goes when
  // messages are next processed. After that f dangles and must not be used.
  ASSERT_EQ(Application->Forms().size(), 1u);
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Forms().empty());
}

TEST_F(FormTest, ExceptionsOfHandlersReachOnExceptionButEAbortDoesNot) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  std::vector<std::string> handled;
  Application->OnException = [&](TObject* sender, Exception& e) {
    handled.push_back(static_cast<TComponent*>(sender)->Name() + ": " + e.Message());
  };
  bool abort = false;
  f->B_OK->OnClick = [&](TObject*) {
    // Abort raises EAbort, which ends the handler silently: it gives neither a second entry in
    // handled nor a box.
    if (abort) Abort();
    throw EDatabaseError("ORA-00001: unique constraint violated");
  };
  f->Show();
  user->Run("click F_Teste.B_OK");
  abort = true;
  user->Run("click F_Teste.B_OK");
  EXPECT_EQ(handled, (std::vector<std::string>{"B_OK: ORA-00001: unique constraint violated"}));
  // With OnException assigned, the handler takes the place of the error box, so nothing is printed
  // for the database error either.
  EXPECT_TRUE(user->Messages().empty());
}

TEST_F(FormTest, WithoutOnExceptionTheErrorIsShownInABox) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  f->B_OK->OnClick = [](TObject*) { throw Exception("Falhou\r\nsegunda linha"); };
  f->Show();
  user->Run("click F_Teste.B_OK");
  // The box has the kind "error", and the line break inside the message is printed as a visible
  // \n, which keeps a message on one transcript line.
  EXPECT_EQ(user->Messages(), (std::vector<std::string>{"MESSAGE error NORVA: Falhou\\nsegunda linha"}));
}

TEST_F(FormTest, AnExitHandlerThatAbortsKeepsTheFocus) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  // Refusing to leave takes both calls: SetFocus puts the focus back, and Abort stops the action
  // that wanted to move it. The box appears before either of them, so each refused attempt prints
  // a message.
  f->edtCodigo->OnExit = [f](TObject*) {
    if (f->edtCodigo->Text() == "0") {
      MessageDlg("Atenção! Informe o Emitente!", mtInformation, {mbOK});
      f->edtCodigo->SetFocus();
      Abort();
    }
  };
  f->Show();
  user->Run("type F_Teste.edtCodigo 0");
  EXPECT_EQ(f->ActiveControl(), f->edtCodigo);
  // The box is already there after the type step alone, so OnExit has run by the end of that step.
  user->Run("expect Informe o Emitente");
  // A click elsewhere leaves the box first: the exit refuses again and the click does not happen.
  int clicks = 0;
  f->B_OK->OnClick = [&](TObject*) { ++clicks; };
  user->Run("click F_Teste.B_OK\nexpect Informe o Emitente");
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(user->Transcript().back(), "REFUSED F_Teste.B_OK: the focus stays on edtCodigo");
  // With "5" in the edit the exit handler lets go, so the click that was refused before now
  // reaches the button.
  user->Run("type F_Teste.edtCodigo 5\nclick F_Teste.B_OK");
  EXPECT_EQ(clicks, 1);
}

TEST_F(FormTest, TimersFireWhenTheClockIsAdvanced) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  auto* timer = new TTimer(f);
  timer->SetInterval(180000);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) {
    ++ticks;
    timer->SetEnabled(false);
  };
  // Steps count in seconds and the interval in milliseconds: 180000 is 180 seconds, so 179 is one
  // short and the next second fires the timer.
  user->Run("wait 179");
  EXPECT_EQ(ticks, 0);
  user->Run("wait 1");
  EXPECT_EQ(ticks, 1);
  // The handler switched the timer off at its first tick, so more than three further intervals add
  // nothing.
  user->Run("wait 600");
  EXPECT_EQ(ticks, 1);
  timer->SetEnabled(true);
  timer->OnTimer = [&](TObject*) { ++ticks; };
  // 540 seconds hold three intervals of 180, and each of them fires: 1 + 3 = 4. Real time behaves
  // differently, as the next test shows.
  user->Run("wait 540");
  EXPECT_EQ(ticks, 4);
}

TEST_F(FormTest, LateRealTimeFiresEachTimerOnce) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  auto* timer = new TTimer(f);
  timer->SetInterval(50);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) { ++ticks; };
  Application->ElapseRealTime(40);
  EXPECT_EQ(ticks, 0);
  Application->ElapseRealTime(500);  // a busy machine: ten intervals late, one message
  EXPECT_EQ(ticks, 1);
  // The late tick does not leave a backlog: one more interval gives one more tick, not the nine
  // that were passed over.
  Application->ElapseRealTime(50);
  EXPECT_EQ(ticks, 2);
}

TEST_F(FormTest, ATimerFiresInsideAModalLoop) {
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  auto* timer = new TTimer(f);
  timer->SetInterval(60000);
  timer->OnTimer = [f](TObject*) { f->Close(); };
  // The modal loop runs this step, which moves the clock 60 seconds, exactly one interval. The
  // script holds no close step, so it is the timer's handler that ends the loop.
  user->Queue("wait 60");
  EXPECT_EQ(f->ShowModal(), mrCancel);
}

TEST_F(FormTest, ItemListsSwitchAndTheProgramsPortugueseTextsOfLinksAreTranslated) {
  auto* dispatcher = new TsiLangDispatcher(Application);
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  auto* operador = new TComboBox(f);
  operador->SetName("ComboBox2");
  operador->Items()->SetText("Iniciado\nContendo");
  operador->SetItemIndex(1);
  auto* rotulo = new TLabel(f);
  rotulo->SetName("txtMotorista");
  rotulo->SetCaption("<Todos>");
  auto* lang = new TsiLang(f);
  // The texts stand in the order of the language numbers: 1 Portuguese, 2 Spanish, 3 English. For
  // a list, one text holds all the items, separated by line breaks.
  lang->AddItems("ComboBox2", {"Iniciado\nContendo", "Iniciado\nConteniendo", "Starting\nContaining"});
  lang->AddCaption("txtMotorista", {"<Todos>", "<Todos>", "<All>"});
  lang->AddHint("B_Sair", {"Fechar a tela", "Cerra la pantalla", "Close the screen"});
  lang->SetDispatcher(dispatcher);
  dispatcher->SetActiveLanguage(3);
  EXPECT_EQ(operador->Items()->Strings(1), "Containing");
  EXPECT_EQ(operador->Text(), "Containing");  // the chosen item stays chosen
  EXPECT_EQ(rotulo->Caption(), "<All>");
  // The program sets a linked property back to its Portuguese text: it shows in English.
  rotulo->SetCaption("JOÃO DA SILVA");
  // A text that is not in the table is data, here a person's name, and passes through unchanged.
  EXPECT_EQ(rotulo->Caption(), "JOÃO DA SILVA");
  rotulo->SetCaption("<Todos>");
  EXPECT_EQ(rotulo->Caption(), "<All>");
  f->B_Sair->SetHint("Fechar a tela");
  EXPECT_EQ(f->B_Sair->Hint(), "Close the screen");
  // The list is compared as a whole: setting both Portuguese items again brings back the English
  // ones.
  operador->Items()->SetText("Iniciado\nContendo");
  EXPECT_EQ(operador->Items()->Strings(0), "Starting");
  // In Spanish a text that is the same in both languages stays as it is.
  dispatcher->SetActiveLanguage(2);
  rotulo->SetCaption("<Todos>");
  EXPECT_EQ(rotulo->Caption(), "<Todos>");
  EXPECT_EQ(operador->Items()->Strings(1), "Conteniendo");
  dispatcher->SetActiveLanguage(1);
  EXPECT_EQ(operador->Items()->Strings(1), "Contendo");
  delete rotulo;  // a linked control freed before its table is forgotten by it
  dispatcher->SetActiveLanguage(3);
  // The switch after the delete must skip the freed label and still reach the other linked
  // controls.
  EXPECT_EQ(f->B_Sair->Hint(), "Close the screen");
  f->Free();
}

TEST_F(FormTest, TheLanguageSwitchChangesCaptionsAndTexts) {
  auto* dispatcher = new TsiLangDispatcher(Application);
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  auto* lang = new TsiLang(f);
  lang->AddString("IDS_0", {"Listagem ", "Listado", "Report"});
  lang->AddCaption("B_Sair", {"&Sair", "&Salir", "&Exit"});
  lang->AddCaption("F_Teste", {"Teste", "Prueba", "Test"});
  lang->AddHint("B_Sair", {"Fechar a tela", "Cerra la pantalla", "Close the screen"});
  lang->SetDispatcher(dispatcher);
  dispatcher->SetActiveLanguage(2);
  EXPECT_EQ(f->B_Sair->Caption(), "&Salir");
  EXPECT_EQ(f->B_Sair->Hint(), "Cerra la pantalla");
  EXPECT_EQ(f->Caption(), "Prueba");
  // Strings belong to no component; GetText looks them up by name in the language that is active
  // at the moment of the call.
  EXPECT_EQ(lang->GetText("IDS_0"), "Listado");
  dispatcher->SetActiveLanguage(3);
  EXPECT_EQ(f->B_Sair->Caption(), "&Exit");
  EXPECT_EQ(lang->GetText("IDS_0"), "Report");
  // A table linked later takes the dispatcher's language at once.
  auto* g = TCustomForm::Create<TF_Teste>(nullptr);
  auto* lang2 = new TsiLang(g);
  lang2->AddCaption("B_Sair", {"&Sair", "&Salir", "&Exit"});
  lang2->SetDispatcher(dispatcher);
  EXPECT_EQ(g->B_Sair->Caption(), "&Exit");
  // A number outside the list keeps the current language.
  dispatcher->SetActiveLanguage(4);
  EXPECT_EQ(dispatcher->ActiveLanguage(), 3);
  EXPECT_EQ(f->B_Sair->Caption(), "&Exit");
  EXPECT_EQ(dispatcher->LangName(1), "Portuguese");
  EXPECT_EQ(dispatcher->LangName(3), "English");
}

// Two forms made from one definition share its table of captions; a caption one of them adds
// stays its own, and each switches its own components.
TEST_F(FormTest, FormsOfOneDefinitionShareTheirCaptionsUntilOneAddsItsOwn) {
  static const std::pair<const char*, TsiTexts> legendas[] = {{"B_Sair", {"&Sair", "&Salir", "&Exit"}},
                                                              {"F_Teste", {"Teste", "Prueba", "Test"}}};
  // One table serves both forms, so nothing that langF or langG adds later may write into it.
  const auto tabela = TsiTable::Make(legendas);
  auto* dispatcher = new TsiLangDispatcher(Application);
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  auto* g = TCustomForm::Create<TF_Teste>(nullptr);
  auto* langF = new TsiLang(f);
  auto* langG = new TsiLang(g);
  langF->AddCaptions(tabela);
  langG->AddCaption("F_Teste", {"Outro", "Otro", "Other"});
  langG->AddCaptions(tabela);  // over a text of its own: the table's texts are added to it
  langF->AddCaption("B_Sair", {"&Fechar", "&Cerrar", "&Close"});
  // Index 2 is the third language. It still reads "&Exit" although langF has changed its own
  // B_Sair to "&Close", so the change went into a copy.
  EXPECT_EQ(tabela->at("B_Sair")[2], "&Exit");
  langF->SetDispatcher(dispatcher);
  langG->SetDispatcher(dispatcher);
  dispatcher->SetActiveLanguage(3);
  EXPECT_EQ(f->B_Sair->Caption(), "&Close");
  EXPECT_EQ(f->Caption(), "Test");
  EXPECT_EQ(g->B_Sair->Caption(), "&Exit");
  // The table was added after langG's own caption, and for the same name the later text wins:
  // "Test", not "Other".
  EXPECT_EQ(g->Caption(), "Test");
  // F_Teste came both from AddCaption and from the table but counts once; B_Sair is the second
  // entry.
  EXPECT_EQ(langG->Captions().size(), 2u);
  dispatcher->SetActiveLanguage(1);
  f->Free();
  g->Free();
}

// The string table works the same way: shared by the forms of one definition, a text one of
// them adds or changes is its own, and each reads its texts in its own language.
TEST_F(FormTest, FormsOfOneDefinitionShareTheirStringsUntilOneAddsItsOwn) {
  static const std::pair<const char*, TsiTexts> textos[] = {
      {"IDS_0", {"Deseja excluir?", "Desea borrar?", "Delete?"}}, {"IDS_1", {"Gravar?", "Grabar?", "Save?"}}};
  const auto tabela = TsiTable::Make(textos);
  auto* dispatcher = new TsiLangDispatcher(Application);
  auto* f = TCustomForm::Create<TF_Teste>(nullptr);
  auto* g = TCustomForm::Create<TF_Teste>(nullptr);
  auto* langF = new TsiLang(f);
  auto* langG = new TsiLang(g);
  langF->AddStrings(tabela);
  langG->AddStrings(tabela);
  langG->AddString("IDS_1", {"Salvar?", "Guardar?", "Keep?"});
  langG->AddString("IDS_2", {"Sair?", "Salir?", "Exit?"});
  EXPECT_EQ(tabela->size(), 2u);
  EXPECT_EQ(tabela->at("IDS_1")[0], "Gravar?");
  EXPECT_EQ(langF->GetText("IDS_1"), "Gravar?");
  // An unknown name gives an empty text, not an error; IDS_2 was added to langG and must not show
  // up here.
  EXPECT_EQ(langF->GetText("IDS_2"), "");
  EXPECT_EQ(langG->GetText("IDS_1"), "Salvar?");
  EXPECT_EQ(langG->GetText("IDS_2"), "Sair?");
  langF->SetDispatcher(dispatcher);
  dispatcher->SetActiveLanguage(3);
  EXPECT_EQ(langF->GetText("IDS_0"), "Delete?");
  // langG is not linked to the dispatcher yet, so the switch to English passes it by and it stays
  // in Portuguese until the link below.
  EXPECT_EQ(langG->GetText("IDS_0"), "Deseja excluir?");
  langG->SetDispatcher(dispatcher);
  EXPECT_EQ(langG->GetText("IDS_0"), "Delete?");
  EXPECT_EQ(langG->GetText("IDS_1"), "Keep?");
  dispatcher->SetActiveLanguage(1);
  f->Free();
  g->Free();
}

// A form whose OnCreate fails, as one whose first query is refused.
class TF_Recusado : public TF_Teste {
 public:
  // The result goes out through a pointer to the caller's bool, because the form itself no longer
  // exists when the test looks.
  TF_Recusado(TComponent* AOwner, bool* apagado) : TF_Teste(AOwner), apagado_(apagado) {
    SetName("F_Recusado");
    OnCreate = [](TObject*) { throw EDatabaseError("ORA-00942: table or view does not exist"); };
    OnDestroy = [this](TObject*) { destruido = true; };
  }
  // Reports true just when OnDestroy has set destruido before this destructor runs. A form deleted
  // without OnDestroy would write false, and one not deleted at all would leave the caller's false
  // in place.
  ~TF_Recusado() override { *apagado_ = destruido; }
  bool destruido = false;

 private:
  bool* apagado_;
};

TEST_F(FormTest, AFormWhoseOnCreateFailsIsFreedBeforeTheErrorReachesTheCaller) {
  for (bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "owned by another form" : "without owner");
    TF_Teste* owner = owned ? TCustomForm::Create<TF_Teste>(nullptr) : nullptr;
    // The owner already has the components it made itself, so the check compares with this count
    // instead of zero: the failed form must not stay behind in the owner's list.
    int ownedBefore = owner ? owner->ComponentCount() : 0;
    bool apagado = false;
    EXPECT_THROW(TCustomForm::Create<TF_Recusado>(owner, &apagado), EDatabaseError);
    EXPECT_TRUE(apagado) << "freed, its OnDestroy run first";
    EXPECT_EQ(Application->FindForm("F_Recusado"), nullptr);
    // With an owner, the owner is the one form still listed; without one the list must be empty.
    EXPECT_EQ(Application->Forms().size(), owned ? 1u : 0u);
    if (owner) {
      EXPECT_EQ(owner->ComponentCount(), ownedBefore);
      owner->Free();
    }
  }
}

// A data module whose OnCreate fails, as one whose connection is refused.
class TDM_Recusado : public TDataModule {
 public:
  TDM_Recusado(TComponent* AOwner, bool* apagado) : TDataModule(AOwner), apagado_(apagado) {
    // Gives the module a component of its own, so freeing it after the failure also has to release
    // something it owns.
    new TComponent(this);
    OnCreate = [](TObject*) { throw Exception("ORA-01979: conexão recusada"); };
    OnDestroy = [this](TObject*) { destruido = true; };
  }
  ~TDM_Recusado() override { *apagado_ = destruido; }
  bool destruido = false;

 private:
  bool* apagado_;
};

TEST(DataModule, AModuleWhoseOnCreateFailsIsFreedBeforeTheErrorReachesTheCaller) {
  bool apagado = false;
  // Runs as a plain TEST without the UI fixture; the module has neither an owner nor a form around
  // it.
  EXPECT_THROW(TDataModule::Create<TDM_Recusado>(nullptr, &apagado), Exception);
  EXPECT_TRUE(apagado) << "freed, its OnDestroy run first";
}

}  // namespace
