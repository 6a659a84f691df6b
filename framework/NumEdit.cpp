/*
 * Keeps a number as the text of an edit box and filters the typing so that the text stays a
 * number. There is no separate numeric field: Value parses the text and SetValue formats into it,
 * so what is stored is already rounded to FDecimals. A key goes through DefaultKeyPress to
 * KeyPressFilter, which may change the text and caret first, or set the key to 0 to swallow it.
 * DoEnter restores the plain form and DoExit checks the range.
 */
#include "NumEdit.h"

#include "ui/Backend.h"
#include "ui/Forms.h"
#include "rtl/SysUtils.h"

namespace {

constexpr char32_t KeyBack = 8, KeyCopy = 3, KeyPaste = 22, KeyCut = 24, KeySelectAll = 1;

// The key being filtered, shared by every instance as in the original unit.
char32_t FilterKey = 0;

// The cast keeps a separator above 127 from turning into a huge value through sign extension.
char32_t DecimalSeparator() { return static_cast<unsigned char>(FormatSettings.DecimalSeparator); }

// Ctrl+A passes too, so that the edit selects its whole text, as every other edit box does.
bool IsClipboardOrBack(char32_t k) {
  return k == KeyBack || k == KeyCopy || k == KeyPaste || k == KeyCut || k == KeySelectAll;
}

}  // namespace

TNumEdit::TNumEdit(TComponent* AOwner) : TCustomEdit(AOwner), FCanvas(new TCanvas) {}

TNumEdit::~TNumEdit() { delete FCanvas; }

long double TNumEdit::ParseText(const std::string& Text) {
  // The leading "0" lets an empty text parse as 0. With ',' as separator, "-1.234,50" collects
  // "01234.50" and yields -1234.5: the points are dropped and the comma becomes '.'.
  std::string kept = "0";
  bool separator = false;
  char sep = FormatSettings.DecimalSeparator;
  for (char c : Text) {
    if (c >= '0' && c <= '9') kept += c;
    else if (c == sep && !separator) {
      kept += '.';
      separator = true;
    }
  }
  long double v = std::stold(kept);
  if (!Text.empty() && Text[0] == '-' && kept != "0") v = -v;
  return v;
}

long double TNumEdit::Value() const {
  std::string t = Text();
  // A text equal to the control's name is no number; without this test a control named Edit1 would
  // read as 1.
  if (t == Name()) return 0;
  return ParseText(t);
}

std::string TNumEdit::FixedText(long double v) const {
  return FloatToStrF(static_cast<double>(v), ffFixed, 18, FDecimals);
}

void TNumEdit::SelectAllWhenFocused() {
  if (Focused()) SelectAll();
}

void TNumEdit::SetValue(long double v) {
  SetText(FixedText(v));
  SelectAllWhenFocused();
  Changed("Value");
}

void TNumEdit::SetDecimals(Byte v) {
  long double current = Value();
  FDecimals = v;
  // Lowering the decimals rounds the text itself, so raising them later does not bring the lost
  // digits back.
  SetText(FixedText(current));
  SelectAllWhenFocused();
  Changed("Decimals");
}

void TNumEdit::SetShowSeparator(bool v) {
  FShowSeparator = v;
  Changed("ShowSeparator");
}

void TNumEdit::SetAlignment(TAlignment v) {
  FAlignment = v;
  Changed("Alignment");
  SelectAllWhenFocused();
}

std::string TNumEdit::PaintText() const {
  double v = static_cast<double>(Value());
  return FShowSeparator ? FloatToStrF(v, ffNumber, 18, FDecimals) : FloatToStrF(v, ffFixed, 18, FDecimals);
}

int TNumEdit::PaintLeft(int textWidth) const {
  const int margin = 1 + 2;  // the edit's own margin and the border
  switch (FAlignment) {
    case taLeftJustify: return margin;
    // With a client width of 100 and a text width of 40, right alignment starts at 56, centred
    // text at 30 and left-aligned text at 3.
    case taRightJustify: return ClientWidth() - textWidth - margin - 1;
    case taCenter: return (ClientWidth() - textWidth) / 2;
  }
  return margin;
}

void TNumEdit::DoEnter() {
  SetText(FixedText(Value()));
  TCustomEdit::DoEnter();
  SelectAll();
}

bool TNumEdit::RangeOk() const {
  // Both limits at 0 switch the check off; 0 and 100 do limit the value, with both ends included.
  if (FMinValue == 0 && FMaxValue == 0) return true;
  long double v = Value();
  return FMinValue <= v && v <= FMaxValue;
}

void TNumEdit::DoExit() {
  if (RangeOk()) {
    Changed("Text");
    TCustomEdit::DoExit();
    return;
  }
  // Out of range, the inherited exit is skipped and the focus comes back with the text selected,
  // ready to be retyped.
  if (OnOutOfRange) OnOutOfRange(this);
  else ui::Beep();
  SelectAll();
  SetFocus();
}

void TNumEdit::DefaultKeyPress(char32_t Key) {
  FilterKey = Key;
  KeyPressFilter(FilterKey);
  Key = FilterKey;
  FilterKey = 0;
  // A key of 0 was swallowed by the filter and must not reach the inherited typing.
  if (Key) TCustomEdit::DefaultKeyPress(Key);
}

void TNumEdit::KeyPressFilter(char32_t& Key) {
  const char32_t sep = DecimalSeparator();
  if (Key == ',' || Key == '.') Key = sep;
  std::u32string text = ui::ToUtf32(Text());
  const int length = static_cast<int>(text.size());
  const bool wholeSelected = SelLength() > 0 && SelLength() >= length;
  const bool negative = Value() < 0;

  bool allowed = (Key >= '0' && Key <= '9') || Key == '-' || Key == sep || IsClipboardOrBack(Key);
  // With the caret before the minus sign and nothing selected, any key but '-' is refused, control
  // keys included, as a digit there would land in front of the sign.
  if (!allowed || (Key == sep && FDecimals == 0) ||
      (Key != '-' && negative && SelStart() == 0 && SelLength() == 0)) {
    ui::Beep();
    Key = 0;
    return;
  }

  // The minus key toggles the sign wherever the caret stands: "12" with caret 1 becomes "-12" with
  // caret 2. A zero or empty text stays as it is. With everything selected it is typed and
  // replaces the text.
  if (Key == '-' && !wholeSelected) {
    int caret = SelStart();
    long double v = Value();
    if (v > 0) {
      SetText("-" + Text());
      SetSelStart(caret + 1);
    } else if (v < 0) {
      SetText(ui::ToUtf8(text.substr(1)));
      SetSelStart(caret > 0 ? caret - 1 : 0);
    }
    Key = 0;
    return;
  }

  const size_t sepPos = text.find(sep);
  if (Key == sep && !wholeSelected) {
    // A second separator is not typed; the caret jumps behind the existing one.
    if (sepPos != std::u32string::npos) {
      SetSelStart(static_cast<int>(sepPos) + 1);
      SetSelLength(0);
      Key = 0;
      return;
    }
    int caret = SelStart();
    // The digits after the caret become decimals, so the surplus is cut first. With 2 decimals,
    // "12345" and caret 1 shrink to "123", and the separator then makes "1,23".
    if (length - caret > FDecimals) {
      SetText(ui::ToUtf8(text.substr(0, static_cast<size_t>(caret) + FDecimals)));
      SetSelStart(caret);
    }
    return;
  }

  // Control keys never type a digit: they neither push a decimal out nor are refused here.
  if (IsClipboardOrBack(Key)) return;
  if (sepPos != std::u32string::npos && SelLength() == 0 && SelStart() > static_cast<int>(sepPos) &&
      length - static_cast<int>(sepPos) - 1 >= FDecimals) {
    // The decimals are full, so the last one gives way: "1,23" with caret 2 and key 9 becomes
    // "1,2" and then "1,92". At the end of the text there is nothing to push out and the key is
    // refused.
    int caret = SelStart();
    if (caret < length) {
      SetText(ui::ToUtf8(text.substr(0, text.size() - 1)));
      SetSelStart(caret);
    } else {
      ui::Beep();
      Key = 0;
    }
  }
}
