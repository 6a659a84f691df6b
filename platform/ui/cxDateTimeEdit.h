#pragma once
// DevExpress's data-aware date edit in its date-and-time kind, with the two buttons of its popup:
// "Hoje" puts the workstation's date and time in, "Limpar" empties the box. The text is the date
// in the short date format followed by the time (hh:nn:ss), empty for no value.
#include <string>

#include "cxDBEdit.h"

// The inactive window border, a system colour the screens use for controls that are switched off.
inline constexpr TColor clInactiveBorder = static_cast<TColor>(0xFF00000B);

class TcxDBDateTimeEdit : public ui::CxTextEditor<ui::DataEdit<TCustomMaskEdit>, TcxDateEditProperties> {
 public:
  using CxTextEditor::CxTextEditor;
  std::string ClassName() const override { return "TcxDBDateEdit"; }
  // 0 when empty; EConvertError when the text is no date (a date without time reads as midnight).
  TDateTime DateTime() const;
  void SetDateTime(TDateTime v);
  // The popup's buttons, as the person presses them: the dataset goes into edit and the value is
  // written into the field at once; nothing happens while the box is read-only or disabled.
  void TodayClick();
  void ClearClick();
  // A day chosen in the popup's calendar: that day at the box's time of day (midnight for none).
  void DayClick(TDateTime day);
  // Leaving with a text that is no date and time raises EConvertError and keeps the focus.
  void DoExit() override;

 protected:
  void ShowField(TField* f, bool focused) override;
  void WriteField(TField* f) override;

 private:
  void PressButton(TDateTime v);
};
