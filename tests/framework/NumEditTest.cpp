// TNumEdit: the focused and unfocused texts, the key filter and the range check on leaving.
#include <algorithm>

#include "Ambiente.h"
#include "framework/NumEdit.h"
#include "ui/StdCtrls.h"

namespace {

class TF_Numero : public TForm {
 public:
  explicit TF_Numero(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_Numero");
    Valor = new TNumEdit(this);
    Valor->SetName("Valor");
    Valor->SetParent(this);
    Valor->SetBounds(0, 0, 100, 21);
    Outro = new TEdit(this);
    Outro->SetName("Outro");
    Outro->SetParent(this);
  }
  TNumEdit* Valor;
  TEdit* Outro;
};

class NumEdit : public Ambiente {
 protected:
  void SetUp() override {
    Ambiente::SetUp();
    f = TCustomForm::Create<TF_Numero>(Application);
    f->Show();
  }
  void TearDown() override {
    if (f) f->Free();
    Ambiente::TearDown();
  }
  // Focuses the edit, puts the caret and types the keys.
  void Digita(const std::u32string& teclas, int caret = -1) {
    f->SetActiveControl(f->Valor);
    if (caret >= 0) {
      f->Valor->SetSelStart(caret);
      f->Valor->SetSelLength(0);
    }
    for (char32_t k : teclas) f->TypeChar(k);
  }
  // The beeps the scripted user heard so far.
  int Bipes() const {
    const auto& t = user->Transcript();
    return static_cast<int>(std::count(t.begin(), t.end(), "BEEP"));
  }
  TF_Numero* f = nullptr;
};

}  // namespace

TEST_F(NumEdit, FocusedAndUnfocusedTexts) {
  f->Valor->SetValue(1234.5);
  EXPECT_EQ(f->Valor->PaintText(), "1.234,50");
  f->Valor->SetShowSeparator(false);
  EXPECT_EQ(f->Valor->PaintText(), "1234,50");
  f->Valor->SetShowSeparator(true);
  f->SetActiveControl(f->Valor);
  EXPECT_EQ(f->Valor->Text(), "1234,50");
  EXPECT_EQ(f->Valor->SelLength(), 7);
  f->Valor->SetDecimals(3);
  EXPECT_EQ(f->Valor->Text(), "1234,500");
}

TEST_F(NumEdit, ParsingKeepsDigitsAndTheFirstSeparator) {
  struct Caso {
    std::string texto;
    long double valor;
  } casos[] = {{"1234,5", 1234.5L}, {"-12", -12}, {"1.234,56", 1234.56L}, {"12,3,4", 12.34L},
               {"abc", 0},          {"-", 0},    {"-0", 0},              {" 7 ", 7}};
  for (const Caso& c : casos) EXPECT_NEAR(static_cast<double>(TNumEdit::ParseText(c.texto)), static_cast<double>(c.valor), 1e-9) << c.texto;
  f->Valor->SetText("Valor");
  EXPECT_EQ(f->Valor->Value(), 0);
}

TEST_F(NumEdit, KeysTypedAndRefused) {
  struct Caso {
    std::string inicial;
    int caret;
    std::u32string teclas;
    std::string esperado;
    int beeps;
  } casos[] = {
      {"12", 2, U".5", "12,5", 0},        // "." is the separator in force
      {"12,50", 5, U"7", "12,50", 1},     // a third decimal at the end is refused
      {"12,50", 3, U"7", "12,75", 0},     // inside the decimals the last digit gives way
      {"12", 0, U"-", "-12", 0},          // the minus sign toggles
      {"-12", 1, U"-", "12", 0},
      {"-12", 0, U"5", "-12", 1},         // nothing before the minus sign
      {"12", 2, U"a", "12", 1},           // letters are refused
      {"12,34", 1, U",", "12,34", 0},     // a second separator only moves the caret
      {"12345", 1, U",", "1,23", 0},      // the digits after the caret are cut to the decimals
      {"1001", 4, U"\x01" U"7", "7", 0},  // Ctrl+A selects the whole text, which the next key replaces
  };
  for (const Caso& c : casos) {
    f->SetActiveControl(f->Outro);
    f->Valor->SetText(c.inicial);
    int antes = Bipes();
    f->SetActiveControl(f->Valor);
    f->Valor->SetText(c.inicial);
    Digita(c.teclas, c.caret);
    EXPECT_EQ(f->Valor->Text(), c.esperado) << c.inicial << " + key at " << c.caret;
    EXPECT_EQ(Bipes() - antes, c.beeps) << c.inicial;
  }
}

TEST_F(NumEdit, ZeroDecimalsRefuseTheSeparator) {
  f->Valor->SetDecimals(0);
  f->Valor->SetValue(5);
  int antes = Bipes();
  Digita(U",", 1);
  EXPECT_EQ(f->Valor->Text(), "5");
  EXPECT_EQ(Bipes() - antes, 1);
}

TEST_F(NumEdit, LeavingOutOfRangeCallsTheEventAndKeepsTheFocus) {
  int fora = 0;
  f->Valor->OnOutOfRange = [&](TObject*) { ++fora; };
  f->Valor->SetMinValue(1);
  f->Valor->SetMaxValue(10);
  f->SetActiveControl(f->Valor);
  f->Valor->SetText("11");
  f->SetActiveControl(f->Outro);
  EXPECT_EQ(fora, 1);
  EXPECT_EQ(f->ActiveControl(), f->Valor);
  f->Valor->SetText("10");
  f->SetActiveControl(f->Outro);
  EXPECT_EQ(fora, 1);
  EXPECT_EQ(f->ActiveControl(), f->Outro);
  f->Valor->SetMinValue(0);
  f->Valor->SetMaxValue(0);
  f->SetActiveControl(f->Valor);
  f->Valor->SetText("999");
  f->SetActiveControl(f->Outro);
  EXPECT_EQ(f->ActiveControl(), f->Outro);
}
