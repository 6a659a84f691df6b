#include <gtest/gtest.h>

#include "DBCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "U_RotinasGlobais.h"

namespace {

class TEditHerdeiro : public TEdit {
 public:
  using TEdit::TEdit;
  std::string ClassName() const override { return "TEditHerdeiro"; }
};

struct Estado {
  bool enabled, readOnly, tabStop;
  TColor color;
};

template <class T>
Estado Le(T* c) {
  return {c->Enabled(), c->ReadOnly(), c->TabStop(), c->Color()};
}

class Controles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Application) ui::Initialize();
  }
  void SetUp() override { form = TCustomForm::Create<TForm>(nullptr); }
  void TearDown() override { form->Free(); }
  template <class T>
  void Check(const char* name, bool memo) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetEnabled(false);
    Ativa_Desativa_Campo(c, true);
    Estado on = Le(c);
    EXPECT_TRUE(on.enabled) << name;
    EXPECT_FALSE(on.readOnly) << name;
    EXPECT_TRUE(on.tabStop) << name;
    EXPECT_EQ(on.color, clWhite) << name;
    c->SetEnabled(false);
    Ativa_Desativa_Controle(c, false);
    Estado off = Le(c);
    EXPECT_FALSE(off.enabled) << name << ": enabled state unchanged";
    EXPECT_TRUE(off.readOnly) << name;
    EXPECT_EQ(off.tabStop, memo) << name;
    EXPECT_EQ(off.color, clMenu) << name;
  }
  TForm* form = nullptr;
};

}  // namespace

TEST_F(Controles, EachEditClassGoesReadOnlyAndBack) {
  Check<TEdit>("TEdit", false);
  Check<TDBEdit>("TDBEdit", false);
  Check<TMemo>("TMemo", true);
  Check<TDBMemo>("TDBMemo", true);
  Check<TDBComboBox>("TDBComboBox", false);
  Check<TDBLookupComboBox>("TDBLookupComboBox", false);
}

TEST_F(Controles, AHeirOrAnotherClassIsLeftAlone) {
  auto* herdeiro = new TEditHerdeiro(form);
  herdeiro->SetColor(clRed);
  Ativa_Desativa_Campo(herdeiro, false);
  EXPECT_FALSE(herdeiro->ReadOnly());
  EXPECT_EQ(herdeiro->Color(), clRed);
  auto* combo = new TComboBox(form);
  combo->SetTabStop(true);
  Ativa_Desativa_Campo(combo, false);
  EXPECT_TRUE(combo->TabStop());
  Ativa_Desativa_Campo(nullptr, true);
}
