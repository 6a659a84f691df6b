/*
 * Stores the box's date in its field, or clears the field when empty.
 */
#include "cxDBEdit.h"

void TDBDateEdit::WriteField(TField* f) {
  TDateTime d = Date();
  if (d == 0)
    f->Clear();
  else
    f->SetAsDateTime(d);
}
