/*
 * Keeps a control in step with one dataset field: dataset events look the field up again by name
 * or go on to the control as callbacks. The modified_ flag marks typed text not yet stored, and is
 * dropped whenever the control is told to show the field again.
 */
#include "FieldDataLink.h"

#include "DataSet.h"
#include "Field.h"

void TFieldDataLink::SetFieldName(const std::string& name) {
  if (fieldName_ == name) return;
  fieldName_ = name;
  UpdateField();
}

bool TFieldDataLink::CanModify() const {
  return !ReadOnly() && field_ && field_->CanModify();
}

bool TFieldDataLink::Edit() {
  if (!CanModify()) return false;
  return TDataLink::Edit();
}

void TFieldDataLink::Reset() {
  modified_ = false;
  if (OnDataChange) OnDataChange(control_);
}

void TFieldDataLink::UpdateField() {
  TField* found = nullptr;
  if (Active() && !fieldName_.empty()) found = DataSet()->FindField(fieldName_);
  field_ = found;
  modified_ = false;
  if (OnDataChange) OnDataChange(control_);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(control_);
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange(control_);
}

void TFieldDataLink::FocusControl(TField* Field) {
  if (Field && Field == field_ && OnFocusControl) OnFocusControl(control_);
}

void TFieldDataLink::RecordChanged(TField* Field) {
  // A null Field concerns every link; a change to another field leaves the typed text alone.
  if (Field && Field != field_) return;
  modified_ = false;
  if (OnDataChange) OnDataChange(control_);
}

void TFieldDataLink::UpdateData() {
  // The flag is cleared after the handler, so an exception there keeps the text pending.
  if (!modified_) return;
  if (field_ && OnUpdateData) OnUpdateData(control_);
  modified_ = false;
}
