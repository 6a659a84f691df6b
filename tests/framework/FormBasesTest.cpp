// The plain form bases: Esc through the exit button, Enter moving on, the guarded print clicks,
// the parameter dialogs' modal results and the current-screen name.
#include "Ambiente.h"
#include "framework/C_Filter.h"
#include "framework/C_Form.h"
#include "framework/C_Form5.h"
#include "framework/C_Print_Form.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "host/U_RotinasGlobais.h"

namespace {

// Runs small heirs of the form bases through scripted keys and clicks and checks the state they
// leave. Each test creates its form, queues the script with Roteiro, and only then calls
// ShowModal, which returns once the script has closed the form. The form outlives the modal loop,
// so its fields and the screen globals can still be read until the test frees it. Scripts address
// controls as Form.Control, so the names given here must match the script text.
template <class T>
T* Poe(TWinControl* form, const std::string& name) {
  T* c = new T(form);
  c->SetName(name);
  c->SetParent(form);
  return c;
}

// A screen whose exit button asks before closing.
class TF_Pergunta : public TF_Single_Form5 {
 public:
  explicit TF_Pergunta(TComponent* AOwner) : TF_Single_Form5(AOwner) {
    SetName("F_Pergunta");
    // Enter follows this creation order in the tests: Edit1 leads to Memo1, and Edit2 comes after
    // the memo. Reordering the lines changes what the focus test observes.
    Edit1 = Poe<TEdit>(this, "Edit1");
    Memo1 = Poe<TMemo>(this, "Memo1");
    Edit2 = Poe<TEdit>(this, "Edit2");
  }
  void B_SairClick(TObject* Sender) override {
    // Any answer but Yes skips the inherited handler, which leaves the form open for the next key
    // of the script.
    if (MessageDlg("Deseja sair?", mtConfirmation, mbYesNo, 0) == mrYes) TF_Single_Form5::B_SairClick(Sender);
  }
  void FormShow(TObject* Sender) override {
    // The inherited handler runs first, so the copy below holds the screen name as the base leaves
    // it.
    TF_Single_Form5::FormShow(Sender);
    nomeNoShow = NomeTelaAtual;
  }
  TEdit* Edit1;
  TMemo* Memo1;
  TEdit* Edit2;
  std::string nomeNoShow;
};

// The older base with the same controls.
class TF_Antiga : public TF_Single_Form {
 public:
  explicit TF_Antiga(TComponent* AOwner) : TF_Single_Form(AOwner) {
    SetName("F_Antiga");
    Memo1 = Poe<TMemo>(this, "Memo1");
    Edit2 = Poe<TEdit>(this, "Edit2");
  }
  TMemo* Memo1;
  TEdit* Edit2;
};

class TF_Impressao : public TF_Print_Form {
 public:
  explicit TF_Impressao(TComponent* AOwner) : TF_Print_Form(AOwner) { SetName("F_Impressao"); }
  void B_ImprimeClick(TObject*) override {
    // Counted before the nested click, so a click that got past the guard would show up as an
    // extra print.
    ++impressoes;
    // A second click while the print runs.
    B_Imprime->Click();
  }
  int impressoes = 0;
};

class FormBases : public Ambiente {};

}  // namespace

TEST_F(FormBases, EscClicksTheExitButtonSoTheHeirsQuestionShows) {
  auto* f = TCustomForm::Create<TF_Pergunta>(Application);
  // Each answer is queued ahead of the key that raises its question, because the message box waits
  // for it inside the key's handling.
  Roteiro(R"(
    answer No
    key F_Pergunta Esc
    answer Yes
    key F_Pergunta Esc
  )");
  f->ShowModal();
  // One question per Esc: the No keeps the form up for the second key, and the Yes closes it.
  EXPECT_EQ(user->Messages().size(), 2u) << Mensagens();
  EXPECT_NE(Mensagens().find("Deseja sair?"), std::string::npos);
  EXPECT_FALSE(f->Showing());
  f->Free();
}

TEST_F(FormBases, CurrentScreenNameIsKeptWhileShownAndClearedOnDestroy) {
  // Lowered first, so that the true read below can only come from creating the form.
  FormularioCriado = false;
  auto* f = TCustomForm::Create<TF_Pergunta>(Application);
  EXPECT_TRUE(FormularioCriado);
  Roteiro("answer Yes\nkey F_Pergunta Esc");
  f->ShowModal();
  EXPECT_EQ(f->nomeNoShow, "F_Pergunta");
  // Closing the form does not clear the name; only destroying it does, as the check after Free
  // shows.
  EXPECT_EQ(NomeTelaAtual, "F_Pergunta");
  f->Free();
  EXPECT_EQ(NomeTelaAtual, "");
}

TEST_F(FormBases, EnterMovesOnButAMemoOfTheCurrentBaseKeepsIt) {
  auto* f = TCustomForm::Create<TF_Pergunta>(Application);
  Roteiro(R"(
    key F_Pergunta.Edit1 Enter
    key F_Pergunta.Memo1 Enter
    answer Yes
    key F_Pergunta Esc
  )");
  std::vector<std::string> focos;
  f->Memo1->OnEnter = [&](TObject*) { focos.push_back("Memo1"); };
  f->Edit2->OnEnter = [&](TObject*) { focos.push_back("Edit2"); };
  // Both keys are handled in here. Had Enter left the memo, focos would also hold "Edit2".
  f->ShowModal();
  // Enter in Edit1 moved to the memo; Enter in the memo stayed there as a line break.
  EXPECT_EQ(focos, (std::vector<std::string>{"Memo1"}));
  EXPECT_NE(f->Memo1->Text().find("\n"), std::string::npos);
  f->Free();
}

TEST_F(FormBases, TheOlderBaseMovesOnFromAMemo) {
  auto* f = TCustomForm::Create<TF_Antiga>(Application);
  bool chegou = false;
  f->Edit2->OnEnter = [&](TObject*) { chegou = true; };
  // No answer is queued, since this heir leaves the exit button to the base, which closes without
  // asking.
  Roteiro(R"(
    key F_Antiga.Memo1 Enter
    key F_Antiga Esc
  )");
  f->ShowModal();
  EXPECT_TRUE(chegou);
  EXPECT_EQ(f->Memo1->Text().find("\n"), std::string::npos);
  EXPECT_EQ(f->Sair1->Caption(), "&Salir");
  EXPECT_EQ(f->B_Sair->Hint(), "Cerra la pantalla");
  f->Free();
}

TEST_F(FormBases, ASecondPrintClickWhileOneRunsIsIgnored) {
  auto* f = TCustomForm::Create<TF_Impressao>(Application);
  Roteiro(R"(
    click F_Impressao.B_Imprime
    click F_Impressao.B_Imprime
    click F_Impressao.B_Sair
  )");
  f->ShowModal();
  EXPECT_EQ(f->impressoes, 2);  // once per click of the user, never re-entered
  // The guard is down again after the prints; were it still up after the first one, the user's
  // second click would not have counted.
  EXPECT_FALSE(f->BotaoClicado);
  EXPECT_TRUE(user->Messages().empty()) << Mensagens();
  f->Free();
}

TEST_F(FormBases, ParameterDialogsEndWithTheirResults) {
  struct Caso {
    std::string roteiro;
    bool filter5;
    // TFilter ends with mrCancel from both buttons, so its modal result cannot tell them apart,
    // while TFilter5 returns mrOk from SpeedButton2 and mrCancel from SpeedButton1.
    TModalResult esperado;
  } casos[] = {
      {"click Filter.B_OK", false, mrCancel},
      {"click Filter.B_Cancela", false, mrCancel},
      {"click Filter5.SpeedButton2", true, mrOk},
      {"click Filter5.SpeedButton1", true, mrCancel},
  };
  for (const Caso& c : casos) {
    // The casts give both branches one common pointer type, which the conditional operator
    // requires.
    TCustomForm* f = c.filter5 ? static_cast<TCustomForm*>(TCustomForm::Create<TFilter5>(Application))
                               : static_cast<TCustomForm*>(TCustomForm::Create<TFilter>(Application));
    Roteiro(c.roteiro);
    EXPECT_EQ(f->ShowModal(), c.esperado) << c.roteiro;
    f->Free();
  }
}
