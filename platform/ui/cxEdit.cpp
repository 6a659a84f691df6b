/*
 * Parses the date edit's text and checks it on leaving, and runs the combo and check boxes' user
 * actions, which stop while Properties is read-only.
 */
#include "cxEdit.h"

TDateTime TCustomDateEdit::Date() const {
  std::string t = Trim(Text());
  return t.empty() ? 0 : StrToDate(t);
}

void TCustomDateEdit::DoExit() {
  std::string t = Trim(Text());
  TDateTime d;
  if (!t.empty() && !TryStrToDate(t, d)) {
    SelectAll();
    throw EConvertError("'" + t + "' is not a valid date");
  }
  TCustomMaskEdit::DoExit();
}

void TcxComboBox::UserSelect(int index) {
  if (properties_.ReadOnly()) return;
  TCustomComboBox::UserSelect(index);
  // The base has already made the change, so both handlers see the new item.
  if (properties_.OnChange) properties_.OnChange(this);
  if (properties_.OnEditValueChanged) properties_.OnEditValueChanged(this);
}

void TcxCheckBox::Toggle() {
  if (properties_.ReadOnly()) return;
  TCustomCheckBox::Toggle();
  if (properties_.OnChange) properties_.OnChange(this);
  if (properties_.OnEditValueChanged) properties_.OnEditValueChanged(this);
}
