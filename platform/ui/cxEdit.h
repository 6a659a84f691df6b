#pragma once
// DevExpress editors: each has Properties (the editor kind: read-only flag, check values, change
// events) and a Style (colour and font), as grid columns and stand-alone editors use them.
#include <memory>
#include <string>

#include "ComCtrls.h"
#include "Mask.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"


class TcxCustomEditProperties : public TObject {
 public:
  std::string ClassName() const override { return "TcxTextEditProperties"; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  TNotifyEvent OnEditValueChanged;
  TNotifyEvent OnChange;

 private:
  bool readOnly_ = false;
};

class TcxTextEditProperties : public TcxCustomEditProperties {};

class TcxCheckBoxProperties : public TcxCustomEditProperties {
 public:
  std::string ClassName() const override { return "TcxCheckBoxProperties"; }
  const Variant& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const Variant& v) { valueChecked_ = v; }
  const Variant& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const Variant& v) { valueUnchecked_ = v; }
  bool ImmediatePost() const { return immediatePost_; }
  void SetImmediatePost(bool v) { immediatePost_ = v; }

 private:
  Variant valueChecked_ = 1, valueUnchecked_ = 0;
  bool immediatePost_ = false;
};

class TcxDateEditProperties : public TcxCustomEditProperties {
 public:
  std::string ClassName() const override { return "TcxDateEditProperties"; }
};

class TcxCurrencyEditProperties : public TcxCustomEditProperties {
 public:
  std::string ClassName() const override { return "TcxCurrencyEditProperties"; }
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& v) { displayFormat_ = v; }

 private:
  std::string displayFormat_;
};

// The colour and font of an editor, kept on the control itself.
class TcxEditStyle {
 public:
  explicit TcxEditStyle(TControl* control) : control_(control) {}
  TColor Color() const { return control_->Color(); }
  void SetColor(TColor v) { control_->SetColor(v); }
  TColor TextColor() const { return control_->Font()->Color(); }
  void SetTextColor(TColor v) { control_->Font()->SetColor(v); }
  TFont* Font() { return control_->Font(); }

 private:
  TControl* control_;
};

namespace ui {

// Properties and Style of a DevExpress editor over a VCL-like base control.
template <class P>
class CxEditor {
 public:
  TcxEditStyle* Style() { return &style_; }

 protected:
  explicit CxEditor(TControl* control) : style_(control) {}
  P properties_;
  TcxEditStyle style_;
};

// An edit whose typing also honours Properties.ReadOnly and tells Properties.OnChange.
template <class Base, class Props>
class CxTextEditor : public Base, public CxEditor<Props> {
 public:
  explicit CxTextEditor(TComponent* AOwner) : Base(AOwner), CxEditor<Props>(this) {}
  Props* Properties() { return &this->properties_; }

 protected:
  bool CanModify() override { return !this->properties_.ReadOnly() && Base::CanModify(); }
  void Change() override {
    Base::Change();
    if (this->properties_.OnChange) this->properties_.OnChange(this);
    if (this->properties_.OnEditValueChanged) this->properties_.OnEditValueChanged(this);
  }
};

}  // namespace ui

// RxLib's date edit: the text is a date in the short date format, empty for no date.
class TCustomDateEdit : public TCustomMaskEdit {
 public:
  using TCustomMaskEdit::TCustomMaskEdit;
  std::string ClassName() const override { return "TCustomDateEdit"; }
  // 0 when empty; EConvertError when the text is no date.
  TDateTime Date() const;
  void SetDate(TDateTime v) { SetText(v == 0 ? std::string() : DateToStr(v)); }
  // Leaving with a text that is no date raises EConvertError and keeps the focus.
  void DoExit() override;
};

class TDateEdit : public TCustomDateEdit {
 public:
  using TCustomDateEdit::TCustomDateEdit;
  std::string ClassName() const override { return "TDateEdit"; }
};

class TRxRichEdit : public TCustomRichEdit {
 public:
  using TCustomRichEdit::TCustomRichEdit;
  std::string ClassName() const override { return "TRxRichEdit"; }
};

class TcxTextEdit : public ui::CxTextEditor<TCustomEdit, TcxTextEditProperties> {
 public:
  using CxTextEditor::CxTextEditor;
  std::string ClassName() const override { return "TcxTextEdit"; }
  Variant EditValue() const { return Text().empty() ? Null() : Variant(Text()); }
  void SetEditValue(const Variant& v) { SetText(VarToStr(v)); }
};

class TcxMemo : public ui::CxTextEditor<TCustomMemo, TcxTextEditProperties> {
 public:
  using CxTextEditor::CxTextEditor;
  std::string ClassName() const override { return "TcxMemo"; }
};

class TcxRichEdit : public ui::CxTextEditor<TCustomRichEdit, TcxTextEditProperties> {
 public:
  using CxTextEditor::CxTextEditor;
  std::string ClassName() const override { return "TcxRichEdit"; }
};

class TcxDateEdit : public ui::CxTextEditor<TCustomDateEdit, TcxDateEditProperties> {
 public:
  using CxTextEditor::CxTextEditor;
  std::string ClassName() const override { return "TcxDateEdit"; }
  Variant EditValue() const { return Text().empty() ? Null() : VarFromDateTime(Date()); }
  void SetEditValue(const Variant& v) { SetDate(VarIsNull(v) || VarIsEmpty(v) ? 0 : VarToDateTime(v)); }
};

class TcxComboBox : public TCustomComboBox, public ui::CxEditor<TcxTextEditProperties> {
 public:
  explicit TcxComboBox(TComponent* AOwner) : TCustomComboBox(AOwner), CxEditor(this) {}
  std::string ClassName() const override { return "TcxComboBox"; }
  TcxTextEditProperties* Properties() { return &properties_; }
  void UserSelect(int index) override;
};

class TcxCheckBox : public TCustomCheckBox, public ui::CxEditor<TcxCheckBoxProperties> {
 public:
  explicit TcxCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner), CxEditor(this) {}
  std::string ClassName() const override { return "TcxCheckBox"; }
  TcxCheckBoxProperties* Properties() { return &properties_; }
  // A click while Properties.ReadOnly changes nothing.
  void Toggle() override;
  Variant EditValue() const { return Checked() ? properties_.ValueChecked() : properties_.ValueUnchecked(); }
};
