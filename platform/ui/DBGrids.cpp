/*
 * Implements a record grid and a panel grid that keep no copy of the data: cell texts, row counts
 * and the current row are read from the dataset on request. Private data links turn dataset events
 * into change notices and, in the record grid, rebuild the default columns. User actions go the
 * other way, moving or editing the dataset directly. Row and column numbers from the user side
 * count from 0, with hidden columns left out, so they are translated to record numbers from 1 and
 * to full column indexes.
 */
#include "DBGrids.h"

#include <algorithm>

#include "Backend.h"
#include "db/DataSet.h"

namespace {
// An inserted record counts as being edited, so moving away posts it too.
bool Editing(TDataSet* ds) { return ds->State() == dsEdit || ds->State() == dsInsert; }

// Moves the dataset to the record `recNo`, posting the record being edited first.
void MoveTo(TDataSet* ds, int recNo) {
  // Covers a missing dataset as well as a closed one, so callers may pass DataSet() unchecked.
  if (!ds || !ds->Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
  // Staying on the same record must not post, or editing a second cell of a row would end the edit
  // begun by the first.
  if (ds->RecNo() == recNo) return;
  if (Editing(ds)) ds->Post();
  ds->SetRecNo(recNo);
}
}  // namespace

// ---- TColumn -------------------------------------------------------------------------------

void TColumn::SetFieldName(const std::string& v) {
  fieldName_ = v;
  grid_->Changed("Columns");
}

// The field is looked up by name on each call and not cached, since field objects may change when
// the dataset is reopened. Returns null while it is closed or no name is set.
TField* TColumn::Field() const {
  TDataSet* ds = grid_->DataSet();
  return ds && ds->Active() && !fieldName_.empty() ? ds->FindField(fieldName_) : nullptr;
}

std::string TColumn::TitleCaption() const {
  if (!title_.Caption.empty()) return title_.Caption;
  TField* f = Field();
  return f ? f->DisplayLabel() : fieldName_;
}

void TColumn::SetVisible(bool v) {
  visible_ = v;
  grid_->Changed("Columns");
}

// Counts hidden columns too, unlike the column numbers of the User methods. Returns -1 for a
// column outside the list in use.
int TColumn::Index() const {
  for (int i = 0; i < grid_->ColumnCount(); ++i)
    if (grid_->Columns(i) == this) return i;
  return -1;
}

// ---- TDBGrid -------------------------------------------------------------------------------

class TDBGrid::Link : public TDataLink {
 public:
  explicit Link(TDBGrid* grid) : grid_(grid) {}

 protected:
  // Opening, closing and layout changes can alter the set of fields, so columns are rebuilt before
  // the notice goes out; plain data changes leave them alone.
  void ActiveChanged() override {
    grid_->RebuildDefaultColumns();
    grid_->Changed("Rows");
  }
  void DataSetChanged() override { grid_->Changed("Rows"); }
  void LayoutChanged() override {
    grid_->RebuildDefaultColumns();
    grid_->Changed("Rows");
  }
  void RecordChanged(TField*) override { grid_->Changed("Data"); }
  void DataSetScrolled(int) override { grid_->Changed("FocusedRow"); }

 private:
  TDBGrid* grid_;
};

TDBGrid::TDBGrid(TComponent* AOwner) : TCustomControl(AOwner), link_(std::make_unique<Link>(this)) {
  SetTabStop(true);
  SetColor(clWindow);
}

TDBGrid::~TDBGrid() = default;

TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }

void TDBGrid::SetDataSource(TDataSource* source) {
  link_->SetDataSource(source);
  RebuildDefaultColumns();
  Changed("Rows");
}

TDataSet* TDBGrid::DataSet() const { return link_->DataSet(); }

// Clears first, so a closed dataset or columns added by code leave no defaults behind. The old
// defaults are destroyed, so pointers to them must not be kept across a rebuild.
void TDBGrid::RebuildDefaultColumns() {
  defaultColumns_.clear();
  TDataSet* ds = DataSet();
  if (!columns_.empty() || !ds || !ds->Active()) return;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    if (!ds->Fields(i)->Visible()) continue;
    auto c = std::make_unique<TColumn>(this);
    // Sets the member directly, which avoids a "Columns" notice for each field during the rebuild.
    c->fieldName_ = ds->Fields(i)->FieldName();
    defaultColumns_.push_back(std::move(c));
  }
}

int TDBGrid::ColumnCount() const {
  return static_cast<int>(columns_.empty() ? defaultColumns_.size() : columns_.size());
}

// Chooses the list by the same test as ColumnCount; the two must agree. An index out of range
// makes at() throw.
TColumn* TDBGrid::Columns(int index) const {
  const auto& list = columns_.empty() ? defaultColumns_ : columns_;
  return list.at(static_cast<size_t>(index)).get();
}

TColumn* TDBGrid::AddColumn() {
  // The first column added by code replaces the whole default set, and pointers to default columns
  // become invalid here.
  defaultColumns_.clear();
  columns_.push_back(std::make_unique<TColumn>(this));
  Changed("Columns");
  return columns_.back().get();
}

void TDBGrid::SetReadOnly(bool v) {
  readOnly_ = v;
  Changed("ReadOnly");
}

void TDBGrid::SetSelectedIndex(int v) {
  // Ignoring out-of-range values lets the arrow and Tab keys step by one without their own checks:
  // Left at column 0 asks for -1 and nothing happens.
  if (v < 0 || v >= ColumnCount() || v == selectedIndex_) return;
  // OnColExit runs while the old index is still selected, OnColEnter once the new one is.
  if (OnColExit) OnColExit(this);
  selectedIndex_ = v;
  Changed("SelectedIndex");
  if (OnColEnter) OnColEnter(this);
}

TField* TDBGrid::SelectedField() const {
  // The index may exceed the count after columns were rebuilt, and Columns would throw then.
  return selectedIndex_ < ColumnCount() ? Columns(selectedIndex_)->Field() : nullptr;
}

// Claims Tab only under dgTabs, the same condition DefaultKeyDown uses before it handles the key.
bool TDBGrid::WantsKey(TKey key, TShiftState shift) const { return key == VK_TAB && (options_ & dgTabs); }

bool TDBGrid::DefaultKeyDown(TKey key, TShiftState shift) {
  TDataSet* ds = DataSet();
  switch (key) {
    case VK_UP:
      if (ds && ds->Active()) {
        // An open edit is posted before the move; if Post throws, the cursor stays where it is.
        if (Editing(ds)) ds->Post();
        ds->Prior();
      }
      // The arrow keys count as handled even without an open dataset.
      return true;
    case VK_DOWN:
      if (ds && ds->Active()) {
        if (Editing(ds)) ds->Post();
        ds->Next();
      }
      return true;
    case VK_LEFT: SetSelectedIndex(selectedIndex_ - 1); return true;
    case VK_RIGHT: SetSelectedIndex(selectedIndex_ + 1); return true;
    case VK_TAB:
      if (!(options_ & dgTabs)) return false;
      SetSelectedIndex((shift & ssShift) ? selectedIndex_ - 1 : selectedIndex_ + 1);
      return true;
    default: return false;
  }
}

// The counter drops only on visible columns, because && skips the decrement for hidden ones. With
// A, hidden B and C, index 1 falls to 0 at A, passes B, and returns C. Negative or too large
// indexes end in the exception.
TColumn* TDBGrid::VisibleColumn(int index) const {
  for (int i = 0; i < ColumnCount(); ++i)
    if (Columns(i)->Visible() && index-- == 0) return Columns(i);
  throw EListError("List index out of bounds");
}

int TDBGrid::UserRowCount() {
  TDataSet* ds = DataSet();
  return ds && ds->Active() ? ds->RecordCount() : 0;
}

int TDBGrid::UserRowsUpTo(int limit) {
  TDataSet* ds = DataSet();
  return ds && ds->Active() ? ds->RecordCountUpTo(limit) : 0;
}

int TDBGrid::UserColumnCount() {
  int n = 0;
  for (int i = 0; i < ColumnCount(); ++i)
    if (Columns(i)->Visible()) ++n;
  return n;
}

std::string TDBGrid::UserColumnCaption(int column) { return VisibleColumn(column)->TitleCaption(); }
std::string TDBGrid::UserColumnName(int column) { return VisibleColumn(column)->FieldName(); }

std::string TDBGrid::UserDisplayText(int row, int column) {
  TField* f = VisibleColumn(column)->Field();
  // Reads the text by record number, so painting or reading rows does not move the dataset.
  return f ? f->DisplayTextAt(row + 1) : std::string();
}

void TDBGrid::UserTick(int, int) { throw ui::ScriptError(Name() + " has no check column"); }

void TDBGrid::UserEditCell(int row, int column, const std::string& text) {
  TColumn* c = VisibleColumn(column);
  TField* f = c->Field();
  // All conditions are checked before anything moves, so a refused edit leaves the current record
  // and selection untouched.
  if (readOnly_ || !(options_ & dgEditing) || c->ReadOnly() || !f || !f->CanModify())
    throw ui::ScriptError("column " + c->FieldName() + " of " + Name() + " cannot be edited");
  MoveTo(DataSet(), row + 1);
  // Translates the visible column to its full index: with hidden B between A and C, visible column
  // 1 selects index 2.
  SetSelectedIndex(c->Index());
  // The dataset must be in edit state before SetText. The new text stays in the record unposted
  // until a later move or post.
  if (!Editing(DataSet())) DataSet()->Edit();
  f->SetText(text);
}

void TDBGrid::UserTitleClick(int column) {
  if (OnTitleClick) OnTitleClick(VisibleColumn(column));
}

void TDBGrid::UserFocusRow(int row) {
  MoveTo(DataSet(), row + 1);
  // The click event comes after the move, so its handler sees the clicked record as current.
  if (OnCellClick && selectedIndex_ < ColumnCount()) OnCellClick(Columns(selectedIndex_));
}

// ---- TDBCtrlGrid ---------------------------------------------------------------------------

class TDBCtrlGrid::Link : public TDataLink {
 public:
  explicit Link(TDBCtrlGrid* grid) : grid_(grid) {}

 protected:
  void DataSetChanged() override { grid_->Changed("Panels"); }
  void DataSetScrolled(int) override { grid_->Changed("PanelIndex"); }

 private:
  TDBCtrlGrid* grid_;
};

TDBCtrlGrid::TDBCtrlGrid(TComponent* AOwner) : TCustomControl(AOwner), link_(std::make_unique<Link>(this)) {
  SetTabStop(true);
}

TDBCtrlGrid::~TDBCtrlGrid() = default;

TDataSource* TDBCtrlGrid::DataSource() const { return link_->DataSource(); }
void TDBCtrlGrid::SetDataSource(TDataSource* source) { link_->SetDataSource(source); }

// Gives the zero-based record position, capped at the last panel. With 3 panels, record 2 gives 1
// and record 10 gives min(9, 2) = 2. Returns -1 for a closed or empty dataset.
int TDBCtrlGrid::PanelIndex() const {
  TDataSet* ds = link_->DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return -1;
  return std::min(ds->RecNo() - 1, PanelCount() - 1);
}

bool TDBCtrlGrid::DefaultKeyDown(TKey key, TShiftState shift) {
  TDataSet* ds = link_->DataSet();
  // Unlike TDBGrid, keys are left unhandled while there is no open dataset.
  if (!ds || !ds->Active()) return false;
  if (key == VK_DOWN || key == VK_UP) {
    if (Editing(ds)) ds->Post();
    key == VK_DOWN ? ds->Next() : ds->Prior();
    return true;
  }
  if (key == VK_INSERT && allowInsert_) {
    ds->Insert();
    return true;
  }
  return false;
}
