/*
 * Checks how Ativa_Desativa_Campo and Ativa_Desativa_Controle switch edit controls between
 * editable on white and read-only on the menu colour. A Classe entry pairs a way to create a
 * control with a matching way to read its state, so one loop can cover many classes. No database
 * is needed: each test makes a form, the controls belong to it, and freeing the form ends them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ui/DBCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "host/U_RotinasGlobais.h"
#include "ui/cxDBEdit.h"
#include "ui/cxEdit.h"

namespace {

// Behaves as a TEdit but reports another class name, which shows that descendants are not treated
// like the class they come from.
class TEditHerdeiro : public TEdit {
 public:
  using TEdit::TEdit;
  std::string ClassName() const override { return "TEditHerdeiro"; }
};

struct Estado {
  bool enabled, readOnly, tabStop;
  TColor color;
};

// The read-only flag where the editor honours it: a DevExpress editor's Properties, or the control
// (false for a control without one).
template <class T>
Estado Le(TWinControl* controle) {
  auto* c = dynamic_cast<T*>(controle);
  bool readOnly = false;
  // The choice is made at compile time, because a call to a missing member would not compile.
  // Properties is tried first, as an editor can have both flags.
  if constexpr (requires { c->Properties()->ReadOnly(); }) readOnly = c->Properties()->ReadOnly();
  else if constexpr (requires { c->ReadOnly(); }) readOnly = c->ReadOnly();
  return {c->Enabled(), readOnly, c->TabStop(), c->Color()};
}

struct Classe {
  const char* nome;
  std::function<TWinControl*(TComponent*)> cria;
  std::function<Estado(TWinControl*)> le;
};

template <class T>
Classe De(const char* nome) {
  // The creator and the reader are built from the same T, so the cast in Le fits the control it is
  // given.
  return {nome, [](TComponent* owner) -> TWinControl* { return new T(owner); }, &Le<T>};
}

class Controles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Application is shared by the whole process, so it is set up only if no earlier suite has
    // done so.
    if (!Application) ui::Initialize();
  }
  void SetUp() override { form = TCustomForm::Create<TForm>(nullptr); }
  void TearDown() override { form->Free(); }
  TWinControl* Cria(const Classe& classe) {
    TWinControl* c = classe.cria(form);
    c->SetParent(form);
    return c;
  }
  TForm* form = nullptr;
};

}  // namespace

TEST_F(Controles, EachEditClassGoesReadOnlyAndBack) {
  // Enabled and tab stop after Ativar true (from disabled, no tab stop), tab stop after Ativar
  // false (from tab stop on); the enabled state is never changed by Ativar false.
  struct Caso {
    Classe classe;
    bool enabledOn, tabOn, tabOff;
  };
  // Three rows stand out: TMemo and TDBMemo keep their tab stop when switched off, and TcxDBMemo
  // changes neither its enabled state nor its tab stop in either direction.
  const Caso casos[] = {
      {De<TEdit>("TEdit"), true, true, false},
      {De<TDBEdit>("TDBEdit"), true, true, false},
      {De<TMemo>("TMemo"), true, true, true},
      {De<TDBMemo>("TDBMemo"), true, true, true},
      {De<TcxDateEdit>("TcxDateEdit"), true, true, false},
      {De<TcxDBDateEdit>("TcxDBDateEdit"), true, true, false},
      {De<TDBLookupComboBox>("TDBLookupComboBox"), true, true, false},
      {De<TDBDateEdit>("TDBDateEdit"), true, true, false},
      {De<TcxDBCalcEdit>("TcxDBCalcEdit"), true, true, false},
      {De<TDBComboBox>("TDBComboBox"), true, true, false},
      {De<TcxDBMemo>("TcxDBMemo"), false, false, true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.classe.nome);
    TWinControl* c = Cria(caso.classe);
    ASSERT_EQ(c->ClassName(), caso.classe.nome);
    // Starts from the opposite of what switching on should give, so an untouched property is
    // noticed.
    c->SetEnabled(false);
    c->SetTabStop(false);
    Ativa_Desativa_Campo(c, true);
    Estado on = caso.classe.le(c);
    EXPECT_EQ(on.enabled, caso.enabledOn);
    EXPECT_FALSE(on.readOnly);
    EXPECT_EQ(on.tabStop, caso.tabOn);
    EXPECT_EQ(on.color, clWhite);
    c->SetEnabled(false);
    c->SetTabStop(true);
    // The way back goes through the other routine, so both are covered by the same table.
    Ativa_Desativa_Controle(c, false);
    Estado off = caso.classe.le(c);
    EXPECT_FALSE(off.enabled);
    EXPECT_TRUE(off.readOnly);
    EXPECT_EQ(off.tabStop, caso.tabOff);
    EXPECT_EQ(off.color, clMenu);
  }
}

TEST_F(Controles, AHeirOrAnotherClassIsLeftAlone) {
  const Classe outras[] = {
      De<TEditHerdeiro>("TEditHerdeiro"), De<TComboBox>("TComboBox"), De<TcxTextEdit>("TcxTextEdit"),
      De<TcxDBTextEdit>("TcxDBTextEdit"), De<TDateEdit>("TDateEdit"),  De<TcxMemo>("TcxMemo"),
  };
  for (const Classe& classe : outras) {
    SCOPED_TRACE(classe.nome);
    TWinControl* c = Cria(classe);
    // Red is neither of the two colours the routines apply, so a change in either direction would
    // show.
    c->SetColor(clRed);
    c->SetTabStop(true);
    for (bool ativar : {false, true}) {
      Ativa_Desativa_Campo(c, ativar);
      Estado e = classe.le(c);
      EXPECT_FALSE(e.readOnly);
      EXPECT_TRUE(e.tabStop);
      EXPECT_EQ(e.color, clRed);
    }
  }
  // A null control must be accepted without effect.
  Ativa_Desativa_Campo(nullptr, true);
}

TEST_F(Controles, ADevExpressEditorTakesTheFlagOnItsPropertiesAndTheColourOnItsStyle) {
  auto* memo = new TcxDBMemo(form);
  memo->SetParent(form);
  Ativa_Desativa_Campo(memo, false);
  EXPECT_TRUE(memo->Properties()->ReadOnly());
  // The control's own flag stays false, so reading it alone would miss the read-only state.
  EXPECT_FALSE(memo->ReadOnly());
  EXPECT_EQ(memo->Style()->Color(), clMenu);
  Ativa_Desativa_Campo(memo, true);
  EXPECT_FALSE(memo->Properties()->ReadOnly());
  EXPECT_EQ(memo->Style()->Color(), clWhite);
}
