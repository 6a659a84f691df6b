#pragma once
// Data-aware controls: each shows one field of a data source's current record, lets the person
// change it when the dataset may be edited, and writes the change into the field when the focus
// leaves the control (or when the dataset posts).
#include <memory>
#include <string>

#include "db/DataSource.h"
#include "ExtCtrls.h"
#include "db/Field.h"
#include "db/FieldDataLink.h"
#include "Mask.h"
#include "UserAccess.h"

namespace ui {

// DataSource and DataField of a control over one field.
class DataAware {
 public:
  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
  const std::string& DataField() const { return link_.FieldName(); }
  void SetDataField(const std::string& name) { link_.SetFieldName(name); }
  TField* Field() const { return link_.Field(); }
  TFieldDataLink* DataLink() { return &link_; }

 protected:
  explicit DataAware(TComponent* control) { link_.SetControl(control); }
  virtual ~DataAware() = default;
  // Runs UpdateRecord of the link; on failure the control keeps the focus (and its text).
  void UpdateOnExit(TWinControl* control, const std::function<void()>& onFailure);
  TFieldDataLink link_;
};

}  // namespace ui

namespace ui {

// The editing side of a data-aware edit over any edit base: the dataset goes into edit when the
// person types, the text is written into the field when the focus leaves (or the dataset posts),
// and a failure to write keeps the focus in the edit.
template <class Base>
class DataEdit : public Base, public DataAware {
 public:
  ui::DataAware* AsDataAware() const override { return const_cast<DataEdit*>(this); }
  explicit DataEdit(TComponent* AOwner) : Base(AOwner), DataAware(this) {
    link_.OnDataChange = [this](TObject*) { DataChange(); };
    link_.OnUpdateData = [this](TObject*) {
      if (TField* f = Field()) WriteField(f);
    };
    link_.OnEditingChange = [this](TObject*) { this->Changed("Editing"); };
    link_.OnFocusControl = [this](TObject*) {
      if (this->CanFocus()) this->SetFocus();
    };
  }
  void SetReadOnly(bool v) {
    Base::SetReadOnly(v);
    link_.SetReadOnly(v);
  }
  void DoEnter() override {
    if (!link_.IsModified()) DataChange();
    Base::DoEnter();
  }
  void DoExit() override {
    UpdateOnExit(this, [this] { this->SelectAll(); });
    if (!link_.IsModified()) DataChange();
    Base::DoExit();
  }
  void DefaultKeyPress(char32_t key) override {
    if (key == 27) {
      link_.Reset();
      this->SelectAll();
      return;
    }
    Base::DefaultKeyPress(key);
  }

 protected:
  // Shows the field (its edit text while focused, its display text otherwise).
  virtual void ShowField(TField* f, bool focused) { this->SetText(focused ? f->Text() : f->DisplayText()); }
  virtual void WriteField(TField* f) { f->SetText(this->Text()); }
  void Change() override {
    if (!loading_) link_.Modified();
    Base::Change();
  }
  bool CanModify() override { return !Base::ReadOnly() && link_.Edit(); }
  void DataChange() {
    loading_ = true;
    if (TField* f = Field())
      ShowField(f, this->Focused());
    else
      this->SetText("");
    loading_ = false;
  }

 private:
  bool loading_ = false;
};

}  // namespace ui

class TDBEdit : public ui::DataEdit<TCustomMaskEdit> {
 public:
  using ui::DataEdit<TCustomMaskEdit>::DataEdit;
  std::string ClassName() const override { return "TDBEdit"; }

 protected:
  void ShowField(TField* f, bool focused) override {
    SetEditMask(f->EditMask());
    DataEdit::ShowField(f, focused);
  }
};

class TDBText : public TCustomLabel, public ui::DataAware {
 public:
  explicit TDBText(TComponent* AOwner);
  std::string ClassName() const override { return "TDBText"; }
  ui::DataAware* AsDataAware() const override { return const_cast<TDBText*>(this); }
};

// A memo (or rich edit) over a text field: the whole text is the field's value.
template <class Base>
class TDBMemoOf : public ui::DataEdit<Base> {
 public:
  using ui::DataEdit<Base>::DataEdit;

 protected:
  void ShowField(TField* f, bool) override { this->SetText(f->AsString()); }
  void WriteField(TField* f) override { f->SetAsString(this->Text()); }
};

class TDBMemo : public TDBMemoOf<TCustomMemo> {
 public:
  using TDBMemoOf<TCustomMemo>::TDBMemoOf;
  std::string ClassName() const override { return "TDBMemo"; }
};

class TDBCheckBox : public TCustomCheckBox, public ui::DataAware {
 public:
  explicit TDBCheckBox(TComponent* AOwner);
  std::string ClassName() const override { return "TDBCheckBox"; }
  ui::DataAware* AsDataAware() const override { return const_cast<TDBCheckBox*>(this); }
  // Values written for the two states; a list separated by ";" reads as any of its values.
  const std::string& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const std::string& v) { valueChecked_ = v; DataChange(); }
  const std::string& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const std::string& v) { valueUnchecked_ = v; DataChange(); }
  bool ReadOnly() const { return link_.ReadOnly(); }
  void SetReadOnly(bool v) { link_.SetReadOnly(v); }
  void Toggle() override;
  void DoExit() override;

 private:
  void DataChange();
  std::string valueChecked_ = "True", valueUnchecked_ = "False";
};

class TDBComboBox : public TCustomComboBox, public ui::DataAware {
 public:
  explicit TDBComboBox(TComponent* AOwner);
  std::string ClassName() const override { return "TDBComboBox"; }
  ui::DataAware* AsDataAware() const override { return const_cast<TDBComboBox*>(this); }
  bool ReadOnly() const { return link_.ReadOnly(); }
  void SetReadOnly(bool v) { link_.SetReadOnly(v); }
  void UserSelect(int index) override;
  void DoExit() override;

 private:
  void DataChange();
  bool loading_ = false;
};

class TDBRadioGroup : public TCustomRadioGroup, public ui::DataAware {
 public:
  explicit TDBRadioGroup(TComponent* AOwner);
  std::string ClassName() const override { return "TDBRadioGroup"; }
  ui::DataAware* AsDataAware() const override { return const_cast<TDBRadioGroup*>(this); }
  // The value written for each item; the item's text when Values has no line for it.
  TStrings* Values() { return &values_; }
  std::string Value() const;
  bool ReadOnly() const { return link_.ReadOnly(); }
  void SetReadOnly(bool v) { link_.SetReadOnly(v); }
  void UserSelect(int index) override;
  void DoExit() override;

  TNotifyEvent OnChange;

 private:
  void DataChange();
  std::string ValueOf(int index) const;
  TStringList values_;
};

// A pick list over a second dataset: ListSource gives the rows, KeyField the value kept
// (KeyValue, and the DataField when there is one), ListField the text shown.
class TDBLookupComboBox : public TCustomControl, public ui::DataAware, public ui::ChoiceAccess {
 public:
  explicit TDBLookupComboBox(TComponent* AOwner);
  ~TDBLookupComboBox() override;
  std::string ClassName() const override { return "TDBLookupComboBox"; }
  ui::DataAware* AsDataAware() const override { return const_cast<TDBLookupComboBox*>(this); }

  TDataSource* ListSource() const;
  void SetListSource(TDataSource* source);
  const std::string& KeyField() const { return keyField_; }
  void SetKeyField(const std::string& v) { keyField_ = v; ShowKey(); }
  const std::string& ListField() const { return listField_; }
  void SetListField(const std::string& v) { listField_ = v; ShowKey(); }
  int ListFieldIndex() const { return listFieldIndex_; }
  void SetListFieldIndex(int v) { listFieldIndex_ = v; ShowKey(); }
  // The kept value; setting it moves the list dataset to its row.
  const Variant& KeyValue() const { return keyValue_; }
  void SetKeyValue(const Variant& v);
  std::string Text() const override { return text_; }
  bool ReadOnly() const { return link_.ReadOnly(); }
  void SetReadOnly(bool v) { link_.SetReadOnly(v); }
  int DropDownRows() const { return dropDownRows_; }
  void SetDropDownRows(int v) { dropDownRows_ = v; }

  // ChoiceAccess: the list field's texts of the list rows; choosing one writes its key.
  std::vector<std::string> UserChoices() override;
  void UserChoose(int index) override;

  TNotifyEvent OnCloseUp, OnDropDown;

 private:
  class ListLink;
  TField* ListFieldObject() const;
  TField* KeyFieldObject() const;
  void ShowKey();
  void DataChange();
  std::unique_ptr<ListLink> list_;
  std::string keyField_, listField_;
  int listFieldIndex_ = 0;
  int dropDownRows_ = 7;
  Variant keyValue_;
  std::string text_;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TNavClickEvent = std::function<void(TObject* Sender, TNavigateBtn Button)>;

// Buttons that move and edit the data source's dataset.
class TDBNavigator : public TCustomPanel, public ui::ChoiceAccess {
 public:
  explicit TDBNavigator(TComponent* AOwner);
  ~TDBNavigator() override;
  std::string ClassName() const override { return "TDBNavigator"; }
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);
  bool ConfirmDelete() const { return confirmDelete_; }
  void SetConfirmDelete(bool v) { confirmDelete_ = v; }
  // Does what the button does (BeforeAction first, OnClick after); a delete asks first when
  // ConfirmDelete is set.
  void BtnClick(TNavigateBtn button);
  bool ButtonEnabled(TNavigateBtn button) const;

  std::vector<std::string> UserChoices() override;
  void UserChoose(int index) override;

  TNavClickEvent BeforeAction, OnClick;

 private:
  class Link;
  std::unique_ptr<Link> link_;
  bool confirmDelete_ = true;
};
