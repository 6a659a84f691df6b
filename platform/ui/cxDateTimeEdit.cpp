/*
 * Converts between the box's text and a date-time in which 0 stands for no value, checks the text
 * on leaving, and lets the popup's clicks write the field directly and then refresh the box from
 * it.
 */
#include "cxDateTimeEdit.h"

#include "db/DataSet.h"

namespace {

std::string Texto(TDateTime v) {
  if (v == 0) return {};
  return FormatDateTime("dd/mm/yyyy hh:nn:ss", v);
}

}  // namespace

TDateTime TcxDBDateTimeEdit::DateTime() const {
  const std::string t = Trim(Text());
  return t.empty() ? 0 : StrToDateTime(t);
}

void TcxDBDateTimeEdit::SetDateTime(TDateTime v) { SetText(Texto(v)); }

void TcxDBDateTimeEdit::DoExit() {
  const std::string t = Trim(Text());
  TDateTime d;
  if (!t.empty() && !TryStrToDateTime(t, d)) {
    SelectAll();
    throw EConvertError("'" + t + "' is not a valid date and time");
  }
  CxTextEditor::DoExit();
}

void TcxDBDateTimeEdit::ShowField(TField* f, bool) { SetDateTime(f->IsNull() ? 0 : f->AsDateTime()); }

void TcxDBDateTimeEdit::WriteField(TField* f) {
  const TDateTime d = DateTime();
  if (d == 0)
    f->Clear();
  else
    f->SetAsDateTime(d);
}

void TcxDBDateTimeEdit::PressButton(TDateTime v) {
  if (!Enabled() || ReadOnly() || Properties()->ReadOnly()) return;
  TField* f = Field();
  if (!f || !DataLink()->Edit()) return;
  if (v == 0)
    f->Clear();
  else
    f->SetAsDateTime(v);
  // The field is read back, so the box shows what it really holds.
  ShowField(f, Focused());
}

void TcxDBDateTimeEdit::TodayClick() { PressButton(Now()); }

void TcxDBDateTimeEdit::ClearClick() { PressButton(0); }

void TcxDBDateTimeEdit::DayClick(TDateTime day) {
  TDateTime shown = 0;
  if (!TryStrToDateTime(Trim(Text()), shown)) shown = 0;
  // Whole days come from the click, the fraction from the box: 45000.25 clicked with 44990.5 shown
  // gives 45000.5.
  PressButton(static_cast<double>(static_cast<int64_t>(day)) + (shown - static_cast<double>(static_cast<int64_t>(shown))));
}
