#pragma once
// TNumEdit: a single-line edit for numbers. Focused it shows the plain number and lets only a
// valid number with at most Decimals decimal places be typed; unfocused it shows the number
// formatted (thousands separators when ShowSeparator) and aligned. Leaving it checks the range.
#include <string>

#include "ui/Graphics.h"
#include "ui/StdCtrls.h"

class TNumEdit : public TCustomEdit {
 public:
  explicit TNumEdit(TComponent* AOwner);
  ~TNumEdit() override;
  std::string ClassName() const override { return "TNumEdit"; }

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  Byte Decimals() const { return FDecimals; }
  void SetDecimals(Byte Value);
  bool ShowSeparator() const { return FShowSeparator; }
  void SetShowSeparator(bool Value);
  long double Value() const;
  void SetValue(long double Value);
  long double MinValue() const { return FMinValue; }
  void SetMinValue(long double Value) { FMinValue = Value; }
  long double MaxValue() const { return FMaxValue; }
  void SetMaxValue(long double Value) { FMaxValue = Value; }
  TNotifyEvent OnOutOfRange;

  // What the control paints while it has no focus, and where: the left edge of a text of the
  // given width inside the client area.
  std::string PaintText() const;
  int PaintLeft(int textWidth) const;
  TColor PaintColor() const { return Enabled() ? Font()->Color() : clGrayText; }
  TCanvas* Canvas() { return FCanvas; }

  void DoEnter() override;  // CMEnter
  void DoExit() override;   // CMExit
  void DefaultKeyPress(char32_t Key) override;  // the key filter, then the typing itself

  // Number read from a text: digits and the first decimal separator, "-" in front negates.
  static long double ParseText(const std::string& Text);

 protected:
  void KeyPressFilter(char32_t& Key);

 private:
  std::string FixedText(long double v) const;
  bool RangeOk() const;
  void SelectAllWhenFocused();

  TAlignment FAlignment = taRightJustify;
  TCanvas* FCanvas = nullptr;
  Byte FDecimals = 2;
  long double FMaxValue = 0, FMinValue = 0;
  bool FShowSeparator = true;
};
