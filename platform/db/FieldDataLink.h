#pragma once
// TFieldDataLink: the link of a control that shows one field (an edit box, a label, a check box).
// It finds its field by name whenever the dataset opens or its fields change, and tells the
// control through its events:
//   OnDataChange     show the field's value again (record moved, field changed, dataset opened)
//   OnEditingChange  the dataset entered or left edit (the control may change its read-only look)
//   OnUpdateData     the control was Modified(): write its text into the field now
//   OnActiveChange   the dataset opened or closed
//   OnFocusControl   FocusControl() of the field was called: the control takes the focus
// A control calls Edit() before it lets the user type and Modified() after each change.
#include <string>

#include "rtl/Component.h"
#include "DataLink.h"

class TFieldDataLink : public TDataLink {
 public:
  TFieldDataLink() = default;

  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& name);
  TField* Field() const { return field_; }  // nullptr while inactive or when the name is unknown
  TComponent* Control() const { return control_; }
  void SetControl(TComponent* control) { control_ = control; }

  bool CanModify() const;  // the link, the field and the dataset all allow changes
  bool Edit();             // like TDataLink::Edit, and false when the field cannot be changed
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  void Reset();            // forget the typed value and show the field's value again

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;
  TNotifyEvent OnFocusControl;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField* Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  void UpdateField();

  std::string fieldName_;
  TField* field_ = nullptr;
  TComponent* control_ = nullptr;
  bool modified_ = false;
};
