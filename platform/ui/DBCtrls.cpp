/*
 * Connects label, check box, combo, radio, lookup and navigator controls to datasets through data
 * links. When a link reports new data, the control reloads itself from its field. When the person
 * changes a control, it first asks the link for edit mode, then alters its own state and marks the
 * link modified; the field is written later, when the link calls the update handler, for instance
 * as focus leaves. The lookup combo differs: it finds its text in a second dataset and writes the
 * chosen key at once. The navigator has no field and drives the dataset itself.
 */
#include "DBCtrls.h"

#include <algorithm>

#include "Backend.h"
#include "db/DataLink.h"
#include "db/DataSet.h"
#include "Dialogs.h"
#include "Forms.h"

namespace ui {

// On a failed write the callback runs first, then focus returns to the control, and the exception
// travels on. Because of the rethrow, the DoExit methods that call this never reach their base
// DoExit after a failure.
void DataAware::UpdateOnExit(TWinControl* control, const std::function<void()>& onFailure) {
  try {
    link_.UpdateRecord();
  } catch (...) {
    if (onFailure) onFailure();
    if (control->CanFocus()) control->SetFocus();
    throw;
  }
}

}  // namespace ui

namespace {

// Compares text with each semicolon-separated item, ignoring case and outer spaces. For "Yes;Y"
// the first pass takes characters 0 to 2, start becomes 4, the second pass takes "Y", and start
// becomes 6, past the size of 5, which ends the loop.
bool IsInList(const std::string& text, const std::string& list) {
  size_t start = 0;
  // The test is <= so that an empty item after a trailing semicolon is still compared; start then
  // equals the size, which substr accepts.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (AnsiSameText(Trim(list.substr(start, end - start)), Trim(text))) return true;
    start = end + 1;
  }
  return false;
}

// Without a semicolon find returns npos and substr yields the whole list. "Y;Yes" gives "Y", so
// several spellings can be read but one is written.
std::string FirstOfList(const std::string& list) { return list.substr(0, list.find(';')); }

}  // namespace

// ---- TDBText -------------------------------------------------------------------------------

TDBText::TDBText(TComponent* AOwner) : TCustomLabel(AOwner), ui::DataAware(this) {
  // A label has nothing to write back, so it sets no update handler. It shows the formatted
  // display text, not the edit text.
  link_.OnDataChange = [this](TObject*) { SetCaption(Field() ? Field()->DisplayText() : std::string()); };
}

// ---- TDBCheckBox ---------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner), ui::DataAware(this) {
  link_.OnDataChange = [this](TObject*) { DataChange(); };
  link_.OnUpdateData = [this](TObject*) {
    TField* f = Field();
    if (!f) return;
    // Grayed stands for null in both directions: it clears the field here, and DataChange shows a
    // null field as grayed.
    if (State() == cbGrayed)
      f->Clear();
    else if (f->DataType() == ftBoolean)
      f->SetAsBoolean(Checked());
    else
      f->SetAsString(FirstOfList(Checked() ? valueChecked_ : valueUnchecked_));
  };
}

// Without a field the box is unchecked. A value found in neither list shows as grayed, and one
// found in both counts as checked because that list is tested first.
void TDBCheckBox::DataChange() {
  TField* f = Field();
  TCheckBoxState state = cbUnchecked;
  if (f) {
    if (f->IsNull())
      state = cbGrayed;
    else if (f->DataType() == ftBoolean)
      state = f->AsBoolean() ? cbChecked : cbUnchecked;
    else if (IsInList(f->AsString(), valueChecked_))
      state = cbChecked;
    else if (IsInList(f->AsString(), valueUnchecked_))
      state = cbUnchecked;
    else
      state = cbGrayed;
  }
  SetState(state);
}

void TDBCheckBox::Toggle() {
  // Edit mode must be granted before the box flips; otherwise a read-only link would leave the box
  // showing a state the field does not have.
  if (!link_.Edit()) return;
  TCustomCheckBox::Toggle();
  link_.Modified();
}

void TDBCheckBox::DoExit() {
  // The base exit runs after the write, so code it triggers already finds the new value in the
  // field.
  UpdateOnExit(this, nullptr);
  TCustomCheckBox::DoExit();
}

// ---- TDBComboBox ---------------------------------------------------------------------------

TDBComboBox::TDBComboBox(TComponent* AOwner) : TCustomComboBox(AOwner), ui::DataAware(this) {
  link_.OnDataChange = [this](TObject*) { DataChange(); };
  link_.OnUpdateData = [this](TObject*) {
    // The field parses the text itself, so input it rejects surfaces as an exception during
    // UpdateOnExit and keeps the focus here.
    if (TField* f = Field()) f->SetText(Text());
  };
}

void TDBComboBox::DataChange() {
  loading_ = true;
  SetText(Field() ? Field()->Text() : std::string());
  loading_ = false;
}

void TDBComboBox::UserSelect(int index) {
  // A refused edit leaves the old selection in place, since the base class is not called at all.
  if (!link_.Edit()) return;
  TCustomComboBox::UserSelect(index);
  link_.Modified();
}

void TDBComboBox::DoExit() {
  UpdateOnExit(this, nullptr);
  TCustomComboBox::DoExit();
}

// ---- TDBRadioGroup -------------------------------------------------------------------------

TDBRadioGroup::TDBRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner), ui::DataAware(this) {
  link_.OnDataChange = [this](TObject*) { DataChange(); };
  link_.OnUpdateData = [this](TObject*) {
    if (TField* f = Field()) f->SetText(Value());
  };
}

// With items Low, Mid, High and values L, M, index 1 gives "M" and index 2 falls back to the item
// text "High". Negative or too large indexes give an empty string.
std::string TDBRadioGroup::ValueOf(int index) const {
  if (index < 0) return "";
  if (index < values_.Count()) return values_.Strings(index);
  return index < const_cast<TDBRadioGroup*>(this)->Items()->Count()
             ? const_cast<TDBRadioGroup*>(this)->Items()->Strings(index)
             : std::string();
}

std::string TDBRadioGroup::Value() const { return ValueOf(ItemIndex()); }

void TDBRadioGroup::DataChange() {
  std::string v = Field() ? Field()->Text() : std::string();
  int found = -1;
  // The first matching item wins when values repeat, and the comparison ignores case. With no
  // match found stays -1, which deselects all items.
  for (int i = 0; i < Items()->Count() && found < 0; ++i)
    if (AnsiSameText(ValueOf(i), v)) found = i;
  SetItemIndex(found);
  // OnChange also fires when the field's data is reloaded, so handlers must not assume that the
  // person made a choice.
  if (OnChange) OnChange(this);
}

void TDBRadioGroup::UserSelect(int index) {
  if (!link_.Edit()) return;
  SetItemIndex(index);
  link_.Modified();
  if (OnChange) OnChange(this);
}

void TDBRadioGroup::DoExit() {
  UpdateOnExit(this, nullptr);
  TCustomRadioGroup::DoExit();
}

// ---- TDBLookupComboBox ---------------------------------------------------------------------

class TDBLookupComboBox::ListLink : public TDataLink {
 public:
  explicit ListLink(TDBLookupComboBox* owner) : owner_(owner) {}

 protected:
  // Opening, closing or changing the list dataset can alter which text belongs to the kept key, so
  // the text is looked up again.
  void ActiveChanged() override { owner_->ShowKey(); }
  void DataSetChanged() override { owner_->ShowKey(); }
  // Scrolling the list is ignored because the shown text depends on the kept key, not on the
  // list's current row.
  void DataSetScrolled(int) override {}

 private:
  TDBLookupComboBox* owner_;
};

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner)
    : TCustomControl(AOwner), ui::DataAware(this), list_(std::make_unique<ListLink>(this)) {
  SetTabStop(true);
  SetColor(clWindow);
  link_.OnDataChange = [this](TObject*) { DataChange(); };
}

// Defined here, where ListLink is a complete type, as the unique_ptr needs that to delete it.
TDBLookupComboBox::~TDBLookupComboBox() = default;

TDataSource* TDBLookupComboBox::ListSource() const { return list_->DataSource(); }

void TDBLookupComboBox::SetListSource(TDataSource* source) {
  list_->SetDataSource(source);
  ShowKey();
}

// Picks one name from the semicolon list. With "Name;City" and index 1, the first pass moves start
// to 5 and the second takes "City". An index past the end, or a negative one, ends at the last
// name; an empty name falls back to the key field.
TField* TDBLookupComboBox::ListFieldObject() const {
  TDataSet* ds = list_->DataSet();
  if (!ds || !ds->Active()) return nullptr;
  std::string name = listField_;
  int wanted = listFieldIndex_;
  size_t start = 0;
  for (int i = 0;; ++i) {
    size_t end = listField_.find(';', start);
    if (i == wanted || end == std::string::npos) {
      name = listField_.substr(start, end == std::string::npos ? std::string::npos : end - start);
      break;
    }
    start = end + 1;
  }
  return ds->FindField(Trim(name.empty() ? keyField_ : name));
}

TField* TDBLookupComboBox::KeyFieldObject() const {
  TDataSet* ds = list_->DataSet();
  return ds && ds->Active() ? ds->FindField(keyField_) : nullptr;
}

// Scans the list rows by number without moving the list's cursor and takes the first row with the
// kept key. A null key, a closed list or a missing row gives empty text. The cost grows with the
// row count.
void TDBLookupComboBox::ShowKey() {
  std::string text;
  TDataSet* ds = list_->DataSet();
  TField* key = KeyFieldObject();
  TField* shown = ListFieldObject();
  if (key && shown && !VarIsNull(keyValue_) && !VarIsEmpty(keyValue_)) {
    for (int r = 1; r <= ds->RecordCount(); ++r)
      if (key->ValueAt(r) == keyValue_) {
        text = shown->DisplayTextAt(r);
        break;
      }
  }
  // Notifies only on a real difference, as list changes call this often.
  if (text != text_) {
    text_ = text;
    Changed("Text");
  }
}

void TDBLookupComboBox::SetKeyValue(const Variant& v) {
  keyValue_ = v;
  TDataSet* ds = list_->DataSet();
  // Locate is skipped for null or empty keys and closed lists. A key that has no row is still kept
  // in keyValue_, with empty text.
  if (ds && ds->Active() && KeyFieldObject() && !VarIsNull(v) && !VarIsEmpty(v)) ds->Locate(keyField_, v);
  ShowKey();
  Changed("KeyValue");
}

void TDBLookupComboBox::DataChange() {
  TField* f = Field();
  SetKeyValue(f ? f->Value() : Null());
}

std::vector<std::string> TDBLookupComboBox::UserChoices() {
  std::vector<std::string> out;
  TDataSet* ds = list_->DataSet();
  TField* shown = ListFieldObject();
  // A non-null field also proves that the list dataset exists and is open, so ds needs no check
  // below.
  if (!shown) return out;
  for (int r = 1; r <= ds->RecordCount(); ++r) out.push_back(shown->DisplayTextAt(r));
  return out;
}

void TDBLookupComboBox::UserChoose(int index) {
  // The key field is looked up after this event, so a handler may still open or change the list.
  if (OnDropDown) OnDropDown(this);
  TField* key = KeyFieldObject();
  if (!key) return;
  // Only a control with a data source needs edit mode; without one it works as a plain picker
  // holding KeyValue.
  if (DataSource() && !link_.Edit()) return;
  // Choices count from 0 and dataset rows from 1, so choice 0 reads row 1, matching the order
  // built by UserChoices.
  Variant value = key->ValueAt(index + 1);
  SetKeyValue(value);
  if (TField* f = Field()) f->SetValue(value);
  Click();
  if (OnCloseUp) OnCloseUp(this);
}

// ---- TDBNavigator --------------------------------------------------------------------------

class TDBNavigator::Link : public TDataLink {
 public:
  explicit Link(TDBNavigator* owner) : owner_(owner) {}

 protected:
  // ButtonEnabled computes its answer from the live dataset, so the link just announces that the
  // buttons may look different.
  void ActiveChanged() override { owner_->Changed("Buttons"); }
  void DataSetChanged() override { owner_->Changed("Buttons"); }
  void EditingChanged() override { owner_->Changed("Buttons"); }

 private:
  TDBNavigator* owner_;
};

namespace {
// The order must match TNavigateBtn, because UserChoose uses one index for both the name and the
// enum value.
const char* const kNavButtons[] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel", "Refresh"};
}

TDBNavigator::TDBNavigator(TComponent* AOwner) : TCustomPanel(AOwner), link_(std::make_unique<Link>(this)) {
  SetBevelOuter(bvNone);
}

TDBNavigator::~TDBNavigator() = default;

TDataSource* TDBNavigator::DataSource() const { return link_->DataSource(); }
void TDBNavigator::SetDataSource(TDataSource* source) { link_->SetDataSource(source); }

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
  TDataSet* ds = link_->DataSet();
  if (!ds || !link_->Active() || !Enabled()) return false;
  bool editing = link_->Editing();
  bool canModify = ds->CanModify() && !link_->ReadOnly();
  switch (button) {
    // Moves are disabled during an edit, while Insert below stays available.
    case nbFirst: case nbPrior: return !ds->Bof() && !editing;
    case nbNext: case nbLast: return !ds->Eof() && !editing;
    case nbInsert: return canModify;
    case nbDelete: return canModify && !ds->IsEmpty();
    case nbEdit: return canModify && !editing && !ds->IsEmpty();
    case nbPost: case nbCancel: return editing;
    case nbRefresh: return !editing;
  }
  return false;
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  TDataSet* ds = link_->DataSet();
  if (!ds) return;
  // BeforeAction returns nothing, so a handler can stop the action only by throwing.
  if (BeforeAction) BeforeAction(this, button);
  switch (button) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbEdit: ds->Edit(); break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->Refresh(); break;
    case nbDelete:
      // The dialog appears only when confirmDelete_ is set; the short circuit skips it otherwise.
      if (!confirmDelete_ || MessageDlg("Delete record?", mtConfirmation, mbOKCancel) != mrCancel) ds->Delete();
      break;
  }
  if (OnClick) OnClick(this, button);
}

std::vector<std::string> TDBNavigator::UserChoices() { return std::vector<std::string>(std::begin(kNavButtons), std::end(kNavButtons)); }

void TDBNavigator::UserChoose(int index) {
  auto button = static_cast<TNavigateBtn>(index);
  // BtnClick does not test the enabled state itself, so the check for a simulated click happens
  // here.
  if (!ButtonEnabled(button)) throw ui::ScriptError(std::string("the navigator's ") + kNavButtons[index] + " button is disabled");
  BtnClick(button);
}
