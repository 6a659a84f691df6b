/*
 * Shows a dataset as grid rows: a view maps row positions to 1-based record numbers, directly when
 * unsorted and through two tables once a column sorts. The data link hears the dataset's events
 * and either rebuilds that mapping or announces a named change, while BeginUpdate and EndUpdate
 * gather rebuilds into one. Cell texts, looks, footer figures, selection and focus are worked out
 * by row through the same mapping. Keys and scripted actions go through FocusRow and the dataset's
 * Edit, Post and Cancel. Columns register with a view, and levels tie views to the grid control.
 */
#include "cxGrid.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "Backend.h"
#include "db/DataSet.h"
#include "rtl/SysUtils.h"
#include "siLang.h"

namespace {

bool Editing(TDataSet* ds) { return ds->State() == dsEdit || ds->State() == dsInsert; }

// Registered by the column's constructor as a caption setter; false means the component is no grid
// column and nothing was changed.
bool SetColumnCaption(TComponent* component, const std::string& text) {
  auto* column = dynamic_cast<TcxGridDBColumn*>(component);
  if (!column) return false;
  column->SetCaption(text);
  return true;
}

// The slow ways out of what a cell asks at each paint, kept out of line so that the usual way
// stays short.
[[gnu::noinline]] TField* FieldOf(const TDataSet* ds, const std::string& name, TField*& field, const TDataSet*& set,
                                  uint64_t& stamp) {
  // a field renamed since keeps its place in the list: its name is asked again
  if (field && set == ds && stamp == ds->FieldsStamp() && SameText(field->FieldName(), name)) return field;
  // When no field is found the pointer stays null, and since both cache tests begin with the
  // pointer, the name is looked up again at the next call.
  field = ds->FindField(name);
  set = ds;
  stamp = ds->FieldsStamp();
  return field;
}

[[gnu::noinline]] void ListVisible(const std::vector<TcxGridDBColumn*>& columns, std::vector<TcxGridDBColumn*>& visible) {
  visible.clear();
  for (TcxGridDBColumn* c : columns)
    if (c->Visible()) visible.push_back(c);
}

[[noreturn, gnu::noinline]] void NoColumn() { throw EListError("List index out of bounds"); }

[[noreturn, gnu::noinline]] void NoRow(int row) { throw std::out_of_range("grid row " + std::to_string(row)); }

}  // namespace

// ---- styles --------------------------------------------------------------------------------

TcxStyle* TcxStyleRepository::CreateStyle(const std::string& name) {
  // The repository becomes the style's owner, so a caller need not keep the pointer in order to
  // free it.
  auto* style = new TcxStyle(this);
  style->SetName(name);
  return style;
}

// A role's place in kNames is its slot number, such as 3 for Header, so reordering the names moves
// the roles to other slots. The match is exact and case-sensitive; -1 marks a name outside the
// table.
int TcxGridTableViewStyles::RoleOf(const std::string& role) {
  static constexpr std::string_view kNames[kRoles] = {"Content",   "ContentEven", "ContentOdd", "Header",    "Footer",
                                                      "Selection", "Inactive",    "GroupByBox", "Background"};
  for (int i = 0; i < kRoles; ++i)
    if (kNames[i] == role) return i;
  return -1;
}

// Roles outside the table are kept by name in others_. Storing null takes the own style away, and
// the lookup falls back to the style sheet.
void TcxGridTableViewStyles::SetStyle(const std::string& role, TcxStyle* style) {
  const int slot = RoleOf(role);
  if (slot < 0)
    others_[role] = style;
  else
    slots_[slot] = style;
}

TcxStyle* TcxGridTableViewStyles::Slot(int role) const {
  if (slots_[role]) return slots_[role];
  // The sheet has a style set of its own and is asked the same way, so sheets can build on each
  // other. The comparison with this keeps a set whose sheet is its own from recursing without end.
  if (sheet_ && sheet_->Styles() != this) return sheet_->Styles()->Slot(role);
  return nullptr;
}

TcxStyle* TcxGridTableViewStyles::Style(const std::string& role) const {
  if (const int slot = RoleOf(role); slot >= 0) return Slot(slot);
  auto it = others_.find(role);
  // A null entry counts as unset, so the sheet is asked just as for a missing one.
  if (it != others_.end() && it->second) return it->second;
  if (sheet_ && sheet_->Styles() != this) return sheet_->Styles()->Style(role);
  return nullptr;
}

// ---- columns -------------------------------------------------------------------------------

void TcxGridItemDBDataBinding::SetFieldName(const std::string& v) {
  // The column's cached field needs no reset here, because Field compares its name with this one
  // at each call.
  fieldName_ = v;
  if (column_ && column_->GridView()) column_->GridView()->Changed("Columns");
}

TcxGridDBColumn::TcxGridDBColumn(TComponent* AOwner)
    : TComponent(AOwner), properties_(std::make_unique<TcxTextEditProperties>()) {
  binding_.column_ = this;
  ui::RegisterCaptionSetter(&SetColumnCaption);
}

TcxGridDBColumn::~TcxGridDBColumn() {
  // The view holds plain pointers to its columns, so the column has to take itself out before it
  // is gone.
  if (view_) view_->RemoveColumn(this);
}

// Leaves the old view before joining the new one, so a column is listed in one view at a time;
// null only detaches it.
void TcxGridDBColumn::SetGridView(TcxCustomGridTableView* view) {
  if (view == view_) return;
  if (view_) view_->RemoveColumn(this);
  view_ = view;
  if (view_) view_->AddColumn(this);
}

// The stored index is a hint: it counts only while the view still has this column at that place,
// otherwise a scan finds the place and stores it. Columns can therefore move without the others
// being renumbered. The result is -1 without a view.
int TcxGridDBColumn::Index() const {
  if (!view_) return -1;
  const int count = view_->ColumnCount();
  if (index_ >= 0 && index_ < count && view_->Columns(index_) == this) return index_;
  for (int i = 0; i < count; ++i)
    if (view_->Columns(i) == this) return index_ = i;
  return -1;
}

void TcxGridDBColumn::SetIndex(int index) {
  if (view_) view_->MoveColumn(this, index);
}

int TcxGridDBColumn::VisibleIndex() const {
  if (!view_ || !visible_) return -1;
  for (int i = 0; i < view_->VisibleColumnCount(); ++i)
    if (view_->VisibleColumns(i) == this) return i;
  return -1;
}

void TcxGridDBColumn::SetCaption(const std::string& v) {
  caption_ = v;
  if (view_) view_->Changed("Columns");
}

TField* TcxGridDBColumn::Field() const {
  TDataSet* ds = view_ ? view_->DataController()->DataSet() : nullptr;
  if (!ds || !ds->Active() || binding_.FieldName().empty()) return nullptr;
  // The order of these tests matters: field_ is followed only once the dataset and its field stamp
  // are known to match, since a changed field list may have left the pointer stale. The exact name
  // comparison keeps the usual case on this short path.
  if (field_ && fieldSet_ == ds && fieldStamp_ == ds->FieldsStamp() && field_->FieldName() == binding_.FieldName())
    return field_;
  return FieldOf(ds, binding_.FieldName(), field_, fieldSet_, fieldStamp_);
}

void TcxGridDBColumn::SetWidth(int v) {
  width_ = v;
  if (view_) view_->Changed("Columns");
}

void TcxGridDBColumn::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (view_) {
    // The kept list goes before the announcement, or a listener would still read the old columns.
    view_->ForgetVisibleColumns();
    view_->Changed("Columns");
  }
}

// Turning ascending into descending keeps the column's rank among the sort keys, while soNone
// gives the rank up.
void TcxGridDBColumn::SetSortOrder(TcxDataSortOrder v) {
  if (v == sortOrder_) return;
  sortOrder_ = v;
  if (v == soNone) sortIndex_ = -1;
  else if (sortIndex_ < 0 && view_) {
    int next = 0;
    // A newly sorted column ranks behind the others: with indexes 0 and 2 in use it gets 3.
    // Unsorted columns hold -1 and so add 0, which makes the first key 0.
    for (int i = 0; i < view_->ColumnCount(); ++i) next = std::max(next, view_->Columns(i)->sortIndex_ + 1);
    sortIndex_ = next;
  }
  if (view_) view_->Rebuild();
}

void TcxGridDBColumn::SetSortIndex(int v) {
  sortIndex_ = v;
  if (view_) view_->Rebuild();
}

// Builds a fresh properties object, so the settings and handlers of the former one are lost. An
// empty name means the text editor.
void TcxGridDBColumn::SetPropertiesClassName(const std::string& name) {
  // check_ is a plain pointer to the object that properties_ owns, so it is dropped before that
  // object is replaced and set again only for a check box.
  check_ = nullptr;
  if (name == "TcxCheckBoxProperties") {
    auto check = std::make_unique<TcxCheckBoxProperties>();
    check_ = check.get();
    properties_ = std::move(check);
  } else if (name == "TcxDateEditProperties") properties_ = std::make_unique<TcxDateEditProperties>();
  else if (name == "TcxCurrencyEditProperties") properties_ = std::make_unique<TcxCurrencyEditProperties>();
  else if (name == "TcxTextEditProperties" || name.empty()) properties_ = std::make_unique<TcxTextEditProperties>();
  else throw EInvalidOperation("Unknown editor properties class " + name);
  if (view_) view_->Changed("Columns");
}

TcxCheckBoxProperties* TcxGridDBColumn::CheckProperties() const { return check_; }

bool TcxGridDBColumn::IsCheckColumn() const { return CheckProperties() != nullptr; }

void TcxGridDBColumn::UserClick() {
  if (!view_) throw ui::ScriptError("column " + Name() + " belongs to no view");
  if (!visible_) throw ui::ScriptError("column " + Name() + " is hidden");
  view_->TitleClick(this);
}

// ---- data controller -----------------------------------------------------------------------

class TcxGridDBDataController::Link : public TDataLink {
 public:
  explicit Link(TcxCustomGridTableView* view) : view_(view) {}

 protected:
  void ActiveChanged() override {
    // DataNotified is called apart from Rebuild, because Rebuild returns at once between
    // BeginUpdate and EndUpdate.
    view_->DataNotified();
    view_->Rebuild();
  }
  void DataSetChanged() override {
    view_->DataNotified();
    view_->Rebuild();
  }
  void LayoutChanged() override {
    view_->DataNotified();
    view_->Rebuild();
  }
  void RecordChanged(TField*) override {
    // There is no Rebuild here: a changed value alone leaves the rows in their order, even when
    // the view sorts by that field.
    view_->DataNotified();
    view_->Changed("Data");
  }
  void EditingChanged() override {
    view_->DataNotified();
    view_->Changed("Editing");
  }
  void DataSetScrolled(int) override {
    // Moving the cursor leaves the row mapping as it is, so only the focus is announced;
    // FocusedRecordMoved then decides whether the event is due.
    view_->DataNotified();
    view_->Changed("FocusedRow");
    view_->FocusedRecordMoved();
  }

 private:
  TcxCustomGridTableView* view_;
};

TcxGridDBDataController::TcxGridDBDataController(TcxCustomGridTableView* view)
    : view_(view), link_(std::make_unique<Link>(view)), summary_(view) {}

// Defaulted here, where Link is a complete type, as deleting it through the unique_ptr requires.
TcxGridDBDataController::~TcxGridDBDataController() = default;

TDataSource* TcxGridDBDataController::DataSource() const { return link_->DataSource(); }

void TcxGridDBDataController::SetDataSource(TDataSource* source) {
  link_->SetDataSource(source);
  view_->Rebuild();
}

TDataSet* TcxGridDBDataController::DataSet() const { return link_->DataSet(); }

int TcxGridDBDataController::RecordCount() const {
  TDataSet* ds = DataSet();
  return ds && ds->Active() ? ds->RecordCount() : 0;
}

int TcxGridDBDataController::FocusedRecordIndex() const {
  TDataSet* ds = DataSet();
  return ds && ds->Active() && !ds->IsEmpty() ? ds->RecNo() - 1 : -1;
}

void TcxGridDBDataController::SetFocusedRecordIndex(int index) {
  // Record indexes count from 0 and record numbers from 1, so index 4 looks up record 5. A record
  // without a row is ignored, whereas FocusRow throws for a bad row.
  int row = view_->RowOfRecNo(index + 1);
  if (row >= 0) view_->FocusRow(row);
}

int TcxGridDBDataController::FocusedRowIndex() const { return view_->Controller()->FocusedRowIndex(); }

void TcxGridDBDataController::SetFocusedRowIndex(int row) { view_->FocusRow(row); }

Variant TcxGridDBDataController::Values(int recordIndex, int itemIndex) const {
  TField* f = view_->Columns(itemIndex)->Field();
  return f ? f->ValueAt(recordIndex + 1) : Null();
}

std::string TcxGridDBDataController::DisplayTexts(int recordIndex, int itemIndex) const {
  TField* f = view_->Columns(itemIndex)->Field();
  return f ? f->DisplayTextAt(recordIndex + 1) : std::string();
}

void TcxGridDBDataController::Post() {
  TDataSet* ds = DataSet();
  // Outside edit and insert this does nothing, so callers can post without testing the state.
  if (ds && Editing(ds)) ds->Post();
}

void TcxGridDBDataController::Cancel() {
  TDataSet* ds = DataSet();
  if (ds && Editing(ds)) ds->Cancel();
}

void TcxGridDBDataController::BeginUpdate() { ++updating_; }

void TcxGridDBDataController::EndUpdate() {
  // Calls nest: only the one that brings the count to 0 rebuilds, and a surplus EndUpdate has no
  // effect.
  if (updating_ > 0 && --updating_ == 0) view_->Rebuild();
}

TcxGridDBTableSummaryItem& TcxDataSummary::AddFooterSummaryItem(TcxSummaryKind kind, TcxGridDBColumn* column,
                                                                const std::string& format) {
  items_.push_back({kind, column, column ? column->DataBinding()->FieldName() : std::string(), format});
  return items_.back();
}

// Walks the rows and leaves null and empty values out of the figures: 10, null and 20 give sum 30,
// average 15, minimum 10 and maximum 20. When no row has a value the result is null, for a sum
// too.
Variant TcxDataSummary::FooterSummaryValues(int index) const {
  const auto& item = items_.at(static_cast<size_t>(index));
  TDataSet* ds = view_->DataController()->DataSet();
  // The count needs no field; it includes rows with blank values and a row being inserted.
  if (item.Kind == skCount) return view_->RowCount();
  // An item added without a column finds its field by name in the dataset.
  TField* f = item.Column ? item.Column->Field() : ds && ds->Active() ? ds->FindField(item.FieldName) : nullptr;
  if (!f || item.Kind == skNone) return Null();
  double sum = 0, best = 0;
  int n = 0;
  for (int r = 0; r < view_->RowCount(); ++r) {
    Variant v = f->ValueAt(view_->RowRecNo(r));
    if (VarIsNull(v) || VarIsEmpty(v)) continue;
    double d = v.AsDouble();
    // The first value seeds best whatever it is, so a maximum over negative numbers does not stick
    // at the initial 0.
    if (n == 0 || (item.Kind == skMin && d < best) || (item.Kind == skMax && d > best)) best = d;
    sum += d;
    ++n;
  }
  if (n == 0) return Null();
  switch (item.Kind) {
    case skSum: return sum;
    case skAverage: return sum / n;
    default: return best;
  }
}

std::string TcxDataSummary::FooterSummaryTexts(int index) const {
  Variant v = FooterSummaryValues(index);
  if (VarIsNull(v)) return "";
  const auto& format = items_.at(static_cast<size_t>(index)).Format;
  return format.empty() ? VarToStr(v) : FormatFloat(format, v.AsDouble());
}

// ---- rows and controller -------------------------------------------------------------------

int TcxCustomGridRow::RecordIndex() const { return view_->RowRecNo(index_) - 1; }

// A row object looks its record up at each call, so after a new sort the same object reads
// whichever record now stands at its position.
Variant TcxCustomGridRow::Values(int itemIndex) const {
  TField* f = view_->Columns(itemIndex)->Field();
  return f ? f->ValueAt(view_->RowRecNo(index_)) : Null();
}

std::string TcxCustomGridRow::DisplayTexts(int itemIndex) const {
  TField* f = view_->Columns(itemIndex)->Field();
  return f ? view_->RowText(f, view_->RowRecNo(index_)) : std::string();
}

bool TcxCustomGridRow::Focused() const { return view_->Controller()->FocusedRowIndex() == index_; }
bool TcxCustomGridRow::Selected() const { return view_->RowSelected(index_); }
void TcxCustomGridRow::SetSelected(bool v) { view_->SetRowSelected(index_, v); }

int TcxGridViewData::RowCount() const { return view_->RowCount(); }

TcxCustomGridRow* TcxGridViewData::Rows(int index) {
  // Asks only whether the dataset reaches this row, which spares a full record count.
  if (index < 0 || view_->RowsUpTo(index + 1) <= index) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  // Row objects are made on demand and held by pointer, so one handed out earlier stays valid
  // while the list grows.
  while (static_cast<int>(rows_.size()) <= index)
    rows_.push_back(std::make_unique<TcxCustomGridRow>(view_, static_cast<int>(rows_.size())));
  return rows_[static_cast<size_t>(index)].get();
}

int TcxGridTableController::FocusedRowIndex() const {
  TDataSet* ds = view_->DataController()->DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return -1;
  return view_->RowOfRecNo(ds->RecNo());
}

void TcxGridTableController::SetFocusedRowIndex(int row) { view_->FocusRow(row); }

TcxCustomGridRow* TcxGridTableController::FocusedRow() const {
  int row = FocusedRowIndex();
  return row < 0 ? nullptr : view_->ViewData()->Rows(row);
}

int TcxGridTableController::FocusedRecordIndex() const { return view_->DataController()->FocusedRecordIndex(); }

// Scans the rows instead of taking the size of selected_, so that single selection, where the
// focused row is the selected one, gives 1 or 0 as well.
int TcxGridTableController::SelectedRowCount() const {
  int n = 0;
  for (int r = 0; r < view_->RowCount(); ++r)
    if (view_->RowSelected(r)) ++n;
  return n;
}

TcxCustomGridRow* TcxGridTableController::SelectedRows(int index) const {
  // index falls only at selected rows, so index 1 gives the second one in display order. A
  // negative index or one too large runs out of the loop and throws.
  for (int r = 0; r < view_->RowCount(); ++r)
    if (view_->RowSelected(r) && index-- == 0) return view_->ViewData()->Rows(r);
  throw EListError("List index out of bounds");
}

// Without MultiSelect each call is ignored and nothing changes; with it, OnSelectionChanged runs
// once per row.
void TcxGridTableController::ClearSelection() {
  for (int r = 0; r < view_->RowCount(); ++r) view_->SetRowSelected(r, false);
}

void TcxGridTableController::SelectAll() {
  for (int r = 0; r < view_->RowCount(); ++r) view_->SetRowSelected(r, true);
}

std::string TcxGridTableDataCellViewInfo::Text() const { return row_->DisplayTexts(item_->Index()); }
Variant TcxGridTableDataCellViewInfo::Value() const { return row_->Values(item_->Index()); }

// ---- views ---------------------------------------------------------------------------------

TcxCustomGridTableView::TcxCustomGridTableView(TComponent* AOwner)
    : TComponent(AOwner), dataController_(this), viewData_(this), controller_(this) {}

TcxCustomGridTableView::~TcxCustomGridTableView() {
  ui::CurrentBackend().ComponentDestroyed(this);
  for (TcxGridDBColumn* c : columns_) c->SetGridView(nullptr);
}

void TcxCustomGridTableView::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
}

void TcxCustomGridTableView::Changed(std::string_view property) {
  changed_.Announce(this, property);
}

// The first sheet with exactly this caption wins. Without a match the present sheet stays in use
// and the result is false.
bool TcxCustomGridTableView::ApplyStyleSheet(const std::string& caption) {
  TComponent* owner = Owner();
  if (!owner) return false;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    // Here -1 stands for the component itself and the values from 0 for the components it owns, so
    // a sheet is also found one level below the owner.
    for (int j = -1; j < c->ComponentCount(); ++j) {
      auto* sheet = dynamic_cast<TcxGridTableViewStyleSheet*>(j < 0 ? c : c->Components(j));
      if (sheet && sheet->Caption() == caption) {
        styles_.SetStyleSheet(sheet);
        Changed("Styles");
        return true;
      }
    }
  }
  return false;
}

// The column is owned by the view's owner, not by the view. It joins through SetGridView, as
// AddColumn alone would list the column without telling it its view.
TcxGridDBColumn* TcxCustomGridTableView::CreateColumn() {
  auto* c = new TcxGridDBColumn(Owner());
  c->SetGridView(this);
  return c;
}

void TcxCustomGridTableView::AddColumn(TcxGridDBColumn* c) {
  columns_.push_back(c);
  ForgetVisibleColumns();
  Changed("Columns");
}

void TcxCustomGridTableView::RemoveColumn(TcxGridDBColumn* c) {
  columns_.erase(std::remove(columns_.begin(), columns_.end(), c), columns_.end());
  ForgetVisibleColumns();
  // The controller keeps plain pointers to columns, which would dangle once a removed column is
  // deleted.
  if (controller_.focusedColumn_ == c) controller_.focusedColumn_ = nullptr;
  if (controller_.clickedColumn_ == c) controller_.clickedColumn_ = nullptr;
  if (!Destroying()) Changed("Columns");
}

void TcxCustomGridTableView::MoveColumn(TcxGridDBColumn* c, int index) {
  auto it = std::find(columns_.begin(), columns_.end(), c);
  if (it == columns_.end()) return;
  columns_.erase(it);
  // The limit is taken after the column is out: with A, B, C, moving A to 5 leaves B, C, clamps
  // the index to 2 and ends as B, C, A.
  index = std::clamp(index, 0, static_cast<int>(columns_.size()));
  columns_.insert(columns_.begin() + index, c);
  ForgetVisibleColumns();
  Changed("Columns");
}

TcxGridDBColumn* TcxCustomGridTableView::GetColumnByFieldName(const std::string& fieldName) const {
  for (TcxGridDBColumn* c : columns_)
    if (AnsiSameText(c->DataBinding()->FieldName(), fieldName)) return c;
  return nullptr;
}

const std::vector<TcxGridDBColumn*>& TcxCustomGridTableView::VisibleList() const {
  // Built at the first request and kept for later ones, so code that changes columns_ or a
  // column's visibility has to call ForgetVisibleColumns.
  if (!visibleKnown_) {
    ListVisible(columns_, visibleColumns_);
    visibleKnown_ = true;
  }
  return visibleColumns_;
}

int TcxCustomGridTableView::VisibleColumnCount() const { return static_cast<int>(VisibleList().size()); }

TcxGridDBColumn* TcxCustomGridTableView::VisibleColumns(int index) const {
  const auto& visible = VisibleList();
  if (index < 0 || static_cast<size_t>(index) >= visible.size()) NoColumn();
  return visible[static_cast<size_t>(index)];
}

// Works out which record each row shows. Only columns with a sort order and a field count as keys;
// without one the tables stay empty, sorted_ stays false and row r is record r + 1, read straight
// from the dataset. Calls during an update are dropped, as EndUpdate makes one at its end.
void TcxCustomGridTableView::Rebuild() {
  if (dataController_.updating_ > 0) return;
  ++dataStamp_;  // a row may show another record from here on
  sorted_ = false;
  rows_.clear();
  rowOfRecNo_.clear();
  TDataSet* ds = dataController_.DataSet();
  std::vector<TcxGridDBColumn*> sorted;
  for (TcxGridDBColumn* c : columns_)
    if (c->SortOrder() != soNone && c->Field()) sorted.push_back(c);
  // The lowest sort index is the main key; equal indexes keep the order of the columns.
  std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->SortIndex() < b->SortIndex(); });
  if (!sorted.empty()) {
    // A record being inserted is numbered among the dataset's records until it is posted or
    // cancelled; it shows where it was inserted, outside the sort.
    const int inserted = ds->State() == dsInsert ? ds->RecNo() : 0;
    // The record being inserted is added to the count: three records with a new one in front of
    // the second give inserted 2 and n 4.
    const int n = ds->RecordCount() + (inserted ? 1 : 0);
    for (int r = 1; r <= n; ++r)
      if (r != inserted) rows_.push_back(r);
    // The sort keys are read once per row.
    size_t k = sorted.size();
    // One flat table holds the keys: key i of record r is at (r - 1) * k + i, so with two keys the
    // second key of record 3 is at 5.
    std::vector<Variant> keys(static_cast<size_t>(n) * k);
    for (int r = 1; r <= n; ++r)
      for (size_t i = 0; i < k; ++i) keys[static_cast<size_t>(r - 1) * k + i] = sorted[i]->Field()->ValueAt(r);
    std::stable_sort(rows_.begin(), rows_.end(), [&](int a, int b) {
      for (size_t i = 0; i < k; ++i) {
        const Variant& va = keys[static_cast<size_t>(a - 1) * k + i];
        const Variant& vb = keys[static_cast<size_t>(b - 1) * k + i];
        // Equal values pass the decision to the next key. A tie in all of them returns false
        // below, and the stable sort then keeps record order.
        if (va == vb) continue;
        bool less = va < vb;
        // Only unequal values come this far, so reversing the answer gives descending order
        // without calling two equal rows each less than the other.
        return sorted[i]->SortOrder() == soAscending ? less : !less;
      }
      return false;
    });
    if (inserted) {
      // Before the record it was inserted in front of, or last when appended.
      auto at = inserted < n ? std::find(rows_.begin(), rows_.end(), inserted + 1) : rows_.end();
      // In the case of inserted 2 and n 4, records 1, 3 and 4 are sorted by themselves and 2 goes
      // right before 3, wherever the sort has put it.
      rows_.insert(at, inserted);
    }
    // The reverse table leaves place 0 at -1 so that record numbers index it directly: rows
    // showing records 2, 3, 1 give -1, 2, 0, 1.
    rowOfRecNo_.assign(static_cast<size_t>(n) + 1, -1);
    for (size_t i = 0; i < rows_.size(); ++i) rowOfRecNo_[static_cast<size_t>(rows_[i])] = static_cast<int>(i);
    sorted_ = true;
  }
  // The selection holds record numbers, and those past the end are dropped. RowsUpTo reads the new
  // mapping, so this has to come after it is built.
  selected_.erase(std::remove_if(selected_.begin(), selected_.end(), [this](int r) { return RowsUpTo(r) < r; }),
                  selected_.end());
  Changed("Rows");
  FocusedRecordMoved();
}

int TcxCustomGridTableView::RowCount() const {
  if (sorted_) return static_cast<int>(rows_.size());
  TDataSet* ds = const_cast<TcxGridDBDataController&>(dataController_).DataSet();
  if (!ds || !ds->Active()) return 0;
  return ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0);
}

// Tells whether there are at least `limit` rows without counting the whole dataset. Callers test a
// row with RowsUpTo(row + 1) > row.
int TcxCustomGridTableView::RowsUpTo(int limit) const {
  if (limit <= 0) return 0;
  if (sorted_) return std::min(limit, static_cast<int>(rows_.size()));
  TDataSet* ds = const_cast<TcxGridDBDataController&>(dataController_).DataSet();
  if (!ds || !ds->Active()) return 0;
  const int inserting = ds->State() == dsInsert ? 1 : 0;
  // The row being inserted takes one of the places asked for: with limit 5, ten records are asked
  // for 4 and give 5, while two records give 3.
  return std::min(limit, ds->RecordCountUpTo(limit - inserting) + inserting);
}

bool TcxCustomGridTableView::KeepsRowText(const TField* field) const {
  TDataSet* ds = field->DataSet();
  // kept only where nothing but a change the view hears could alter it: a plain stored text
  // field of a browsed dataset whose controls, this view's among them, hear its changes
  const TDataSource* source = dataController_.DataSource();
  return ds && ds == dataController_.DataSet() && source && source->Enabled() && ds->State() == dsBrowse &&
         !ds->ControlsDisabled() && field->FieldKind() == fkData && !field->OnGetText &&
         field->EditMask().empty() && db::detail::IsStringType(field->DataType());
}

// Gives the two stamps that RowText compares, or a default mark when the text is not of the kind
// that may be kept.
TcxCustomGridTableView::TextMark TcxCustomGridTableView::RowTextMark(TField* field) const {
  if (!field || !KeepsRowText(field)) return {};
  return {dataStamp_, field->DataSet()->FieldsStamp()};
}

std::string TcxCustomGridTableView::RowText(TField* field, int recNo) const {
  if (!KeepsRowText(field)) return field->DisplayTextAt(recNo);
  TDataSet* ds = field->DataSet();
  // A single slot holds the text last read. It is read anew when the field, the record or either
  // stamp differs, so a change that alters a shown text has to move one of the stamps.
  KeptText& k = keptText_;
  if (k.field != field || k.recNo != recNo || k.fieldsStamp != ds->FieldsStamp() || k.dataStamp != dataStamp_) {
    k.text = field->DisplayTextAt(recNo);
    k.field = field;
    k.recNo = recNo;
    k.fieldsStamp = ds->FieldsStamp();
    k.dataStamp = dataStamp_;
  }
  return k.text;
}

int TcxCustomGridTableView::RowRecNo(int row) const {
  // A bad row throws std::out_of_range in both modes: from at() here, from NoRow when unsorted.
  if (sorted_) return rows_.at(static_cast<size_t>(row));
  if (row < 0 || RowsUpTo(row + 1) <= row) NoRow(row);
  return row + 1;
}

int TcxCustomGridTableView::RowOfRecNo(int recNo) const {
  // Unsorted, the row is the record number less one, provided the dataset reaches that far. Record
  // 0 gives -1 in both modes.
  if (!sorted_) return recNo >= 1 && RowsUpTo(recNo) >= recNo ? recNo - 1 : -1;
  if (recNo < 0 || recNo >= static_cast<int>(rowOfRecNo_.size())) return -1;
  return rowOfRecNo_[static_cast<size_t>(recNo)];
}

bool TcxCustomGridTableView::RowSelected(int row) const {
  if (row < 0 || RowsUpTo(row + 1) <= row) return false;
  // In single selection the focused row is the selection, and selected_ is not consulted.
  if (!optionsSelection_.MultiSelect) return controller_.FocusedRowIndex() == row;
  return std::find(selected_.begin(), selected_.end(), RowRecNo(row)) != selected_.end();
}

void TcxCustomGridTableView::SetRowSelected(int row, bool v) {
  if (row < 0 || RowsUpTo(row + 1) <= row || !optionsSelection_.MultiSelect) return;
  // The selection is kept by record number, so it stays with the record when a sort moves its row.
  int recNo = RowRecNo(row);
  auto it = std::find(selected_.begin(), selected_.end(), recNo);
  if (v && it == selected_.end()) selected_.push_back(recNo);
  if (!v && it != selected_.end()) selected_.erase(it);
  // Reached also when the row already had the wanted state, so the handler cannot take each call
  // as a real change.
  Changed("Selection");
  if (OnSelectionChanged) OnSelectionChanged(this);
}

// Moves the dataset's cursor to the record behind a row; the focus itself lives in the dataset,
// not in the view. A closed dataset and a row out of range throw.
void TcxCustomGridTableView::FocusRow(int row) {
  TDataSet* ds = dataController_.DataSet();
  if (!ds || !ds->Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
  if (row < 0 || RowsUpTo(row + 1) <= row) throw EListError("List index out of bounds (" + std::to_string(row) + ")");
  int recNo = RowRecNo(row);
  int before = ds->IsEmpty() ? 0 : ds->RecNo();
  if (before != recNo) {
    if (Editing(ds)) {
      // Posting can rebuild the rows through the data link, so the row is tested and turned into a
      // record number once more. If it no longer exists, the cursor stays where the post left it.
      ds->Post();
      if (RowsUpTo(row + 1) <= row) return;
      recNo = RowRecNo(row);
    }
    ds->SetRecNo(recNo);
  }
  if (optionsSelection_.MultiSelect) {
    // Focusing a row reduces a multiple selection to that row.
    selected_ = {recNo};
    Changed("Selection");
  }
  FocusedRecordMoved();
}

void TcxCustomGridTableView::FocusedRecordMoved() {
  TDataSet* ds = dataController_.DataSet();
  int recNo = ds && ds->Active() && !ds->IsEmpty() ? ds->RecNo() : 0;
  // One move can be reported more than once, by the dataset's scroll and again by FocusRow, so a
  // repeated record number ends here.
  if (recNo == lastFocusedRecNo_) return;
  int previous = lastFocusedRecNo_;
  // Stored before the handler runs, so that a handler which moves the focus again starts from the
  // right record. Going from record 3 to 5 passes 2 and 4; -1 stands for no record.
  lastFocusedRecNo_ = recNo;
  if (OnFocusedRecordChanged) OnFocusedRecordChanged(this, previous - 1, recNo - 1);
}

// Builds the look in layers, later ones overriding: plain font and window colour, Content, the
// even or odd style with row 0 as even, the highlight colours with the Selection style, and last
// the custom draw handler. The result is read back from the canvas.
ui::ItemAppearance TcxCustomGridTableView::CellLook(int row, TcxGridDBColumn* column) {
  // The cells share one canvas, so it is reset first, or the colours of one cell would carry over
  // to the next.
  canvas_.Font()->Assign(plainFont_);
  canvas_.Brush()->SetColor(clWindow);
  auto apply = [&](TcxStyle* s) {
    if (!s) return;
    // clNone in a style means no choice, and the colour of the layer below stays.
    if (s->TextColor() != clNone) canvas_.Font()->SetColor(s->TextColor());
    if (s->Color() != clNone) canvas_.Brush()->SetColor(s->Color());
  };
  apply(styles_.Content());
  apply(row % 2 == 0 ? styles_.ContentEven() : styles_.ContentOdd());
  // unsorted, row r shows record r + 1: the focused row is asked only where the record is r + 1
  TDataSet* ds = dataController_.DataSet();
  const bool mayBeFocused = sorted_ || row < 0 || !ds || !ds->Active() || ds->RecNo() - 1 == row;
  const bool focused = mayBeFocused && controller_.FocusedRowIndex() == row;
  const bool selected = optionsSelection_.MultiSelect ? RowSelected(row) : focused && row >= 0 && RowsUpTo(row + 1) > row;
  if (selected) {
    canvas_.Font()->SetColor(clHighlightText);
    canvas_.Brush()->SetColor(clHighlight);
    apply(styles_.Selection());
  }
  if (OnCustomDrawCell) {
    // The row and cell objects live on the stack for this one call, so a handler must not keep
    // pointers to them.
    TcxCustomGridRow gridRow(this, row);
    TcxGridTableDataCellViewInfo info(&gridRow, column, selected, focused);
    bool done = false;
    OnCustomDrawCell(this, &canvas_, &info, done);
  }
  return {canvas_.Font()->Color(), canvas_.Font()->Style(), canvas_.Brush()->Color()};
}

std::string TcxCustomGridTableView::FooterText(TcxGridDBColumn* column) const {
  auto* summary = const_cast<TcxGridDBDataController&>(dataController_).Summary();
  // A column with several summary items shows the first one; a column without one gives an empty
  // text.
  for (int i = 0; i < summary->FooterSummaryItemCount(); ++i)
    if (summary->FooterSummaryItems(i).Column == column) return summary->FooterSummaryTexts(i);
  return "";
}

void TcxCustomGridTableView::TitleClick(TcxGridDBColumn* column) {
  controller_.clickedColumn_ = column;
  if (optionsCustomize_.ColumnSorting && column->Options().Sorting) {
    // The first click sorts ascending and later clicks alternate between the two directions; no
    // click leads back to unsorted.
    TcxDataSortOrder order = column->SortOrder() == soAscending ? soDescending : soAscending;
    // SetSortOrder rebuilds at each change, so the bracket turns these into one rebuild, made when
    // the clicked column is the only key left.
    dataController_.BeginUpdate();
    for (TcxGridDBColumn* c : columns_)
      if (c != column) c->SetSortOrder(soNone);
    column->SetSortOrder(order);
    dataController_.EndUpdate();
  }
  if (OnColumnHeaderClick) OnColumnHeaderClick(this, column);
}

std::string TcxCustomGridTableView::UserColumnCaption(int column) { return VisibleColumns(column)->Caption(); }
std::string TcxCustomGridTableView::UserColumnName(int column) { return VisibleColumns(column)->Name(); }

std::string TcxCustomGridTableView::UserDisplayText(int row, int column) {
  TcxGridDBColumn* c = VisibleColumns(column);
  TField* f = c->Field();
  if (!f) return "";
  int recNo = RowRecNo(row);
  // A check column shows its state rather than the field's text. With 1 and 0 as the checked and
  // unchecked values, a null or a 2 matches neither and shows as [-].
  if (auto* check = c->CheckProperties()) {
    Variant v = f->ValueAt(recNo);
    if (!VarIsNull(v) && v == check->ValueChecked()) return "[x]";
    if (!VarIsNull(v) && v == check->ValueUnchecked()) return "[ ]";
    return "[-]";
  }
  return f->DisplayTextAt(recNo);
}

int TcxCustomGridTableView::UserCheckColumn() {
  for (int c = 0; c < VisibleColumnCount(); ++c)
    if (VisibleColumns(c)->IsCheckColumn()) return c;
  return -1;
}

bool TcxCustomGridTableView::UserIsCheckColumn(int column) { return VisibleColumns(column)->IsCheckColumn(); }

bool TcxCustomGridTableView::ColumnEditable(TcxGridDBColumn* c) const {
  return optionsData_.Editing && c->Options().Editing && !c->Properties()->ReadOnly() && c->Field();
}

TcxGridDBColumn* TcxCustomGridTableView::EditableColumn(int column) {
  TcxGridDBColumn* c = VisibleColumns(column);
  if (!ColumnEditable(c))
    throw ui::ScriptError("column " + c->Name() + " of " + Name() + (c->Field() ? " cannot be edited" : " shows no field"));
  return c;
}

void TcxCustomGridTableView::UserTick(int row, int column) {
  // The column is tested before FocusRow, so a refused tick neither moves the cursor nor posts an
  // open edit.
  TcxGridDBColumn* c = EditableColumn(column);
  TcxCheckBoxProperties* check = c->CheckProperties();
  if (!check) throw ui::ScriptError("column " + c->Name() + " of " + Name() + " is no check column");
  FocusRow(row);
  controller_.focusedColumn_ = c;
  TField* f = c->Field();
  TDataSet* ds = f->DataSet();
  if (!Editing(ds)) ds->Edit();
  Variant v = f->Value();
  // Whatever is not the checked value becomes checked, null included: with 1 and 0, a 1 turns into
  // 0, while 0, null and 2 turn into 1.
  f->SetValue(!VarIsNull(v) && v == check->ValueChecked() ? check->ValueUnchecked() : check->ValueChecked());
  if (check->OnEditValueChanged) check->OnEditValueChanged(this);
  // The state is asked again because the handler may already have posted or cancelled the record.
  if (check->ImmediatePost() && Editing(ds)) ds->Post();
}

void TcxCustomGridTableView::UserEditCell(int row, int column, const std::string& text) {
  TcxGridDBColumn* c = EditableColumn(column);
  FocusRow(row);
  controller_.focusedColumn_ = c;
  TField* f = c->Field();
  TDataSet* ds = f->DataSet();
  // An edit already open on this row simply goes on; one open on another row was posted by
  // FocusRow.
  if (!Editing(ds)) ds->Edit();
  f->SetText(text);
  // Nothing is posted here: the record is left in edit, and focusing another row later posts it.
  if (c->Properties()->OnEditValueChanged) c->Properties()->OnEditValueChanged(this);
}

void TcxCustomGridTableView::UserTitleClick(int column) { TitleClick(VisibleColumns(column)); }

void TcxCustomGridTableView::UserFocusRow(int row) { FocusRow(row); }

TcxGridBand& TcxGridDBBandedTableView::AddBand(const std::string& caption) {
  bands_.push_back({caption, true, 0});
  Changed("Bands");
  return bands_.back();
}

TcxGridDBBandedColumn* TcxGridDBBandedTableView::CreateBandedColumn(int bandIndex) {
  auto* c = new TcxGridDBBandedColumn(Owner());
  // The band is set before the column joins, so that listeners to the Columns announcement find it
  // in place.
  c->Position().BandIndex = bandIndex;
  c->SetGridView(this);
  return c;
}

// ---- levels and the grid -------------------------------------------------------------------

TcxGridLevel::~TcxGridLevel() {
  if (grid_) grid_->RemoveLevel(this);
}

void TcxGridLevel::SetGridView(TcxCustomGridTableView* view) {
  // The old view loses its grid and the notification before the new one gets both.
  // FreeNotification is what lets Notification below clear view_ when the view is destroyed first.
  if (view_ && view_ != view) {
    view_->SetGrid(nullptr);
    RemoveFreeNotification(view_);
  }
  view_ = view;
  if (view_) {
    FreeNotification(view_);
    view_->SetGrid(grid_);
  }
}

void TcxGridLevel::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == view_) view_ = nullptr;
}

TcxGrid::TcxGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  SetTabStop(true);
  SetColor(clWindow);
}

TcxGrid::~TcxGrid() {
  // Levels can outlive the grid, so their back pointers are cleared; otherwise a level's
  // destructor would call RemoveLevel on a destroyed grid.
  for (TcxGridLevel* l : levels_) {
    l->grid_ = nullptr;
    if (l->view_) l->view_->SetGrid(nullptr);
  }
}

TcxGridLevel* TcxGrid::AddLevel() {
  auto* level = new TcxGridLevel(Owner());
  AddLevel(level);
  return level;
}

void TcxGrid::AddLevel(TcxGridLevel* level) {
  // A level belongs to one grid at a time. Adding it to the grid it is already in moves it to the
  // end.
  if (level->grid_) level->grid_->RemoveLevel(level);
  levels_.push_back(level);
  level->grid_ = this;
  if (level->view_) level->view_->SetGrid(this);
  Changed("Levels");
}

void TcxGrid::RemoveLevel(TcxGridLevel* level) {
  levels_.erase(std::remove(levels_.begin(), levels_.end(), level), levels_.end());
  level->grid_ = nullptr;
  if (level->view_) level->view_->SetGrid(nullptr);
  if (!Destroying()) Changed("Levels");
}

TcxCustomGridTableView* TcxGrid::ActiveView() const {
  TcxGridLevel* level = ActiveLevel();
  return level ? level->GridView() : nullptr;
}

void TcxGrid::KeyDown(TKey& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  TcxCustomGridTableView* view = ActiveView();
  // The inherited handler can set the key to 0 to swallow it, and then the view's handler is
  // skipped.
  if (key && view && view->OnKeyDown) view->OnKeyDown(view, key, shift);
}

// Returns whether the grid used the key; a view without rows uses none. With no focused row, row
// is -1, so Down goes to row 0 and Up does nothing.
bool TcxGrid::DefaultKeyDown(TKey key, TShiftState shift) {
  TcxCustomGridTableView* view = ActiveView();
  if (!view || view->RowsUpTo(1) == 0) return false;
  int row = view->Controller()->FocusedRowIndex();
  TcxGridDBDataController* data = view->DataController();
  switch (key) {
    case VK_UP: if (row > 0) view->FocusRow(row - 1); return true;
    case VK_DOWN:
      // Down from the last row posts the row being edited there.
      if (view->RowsUpTo(row + 2) > row + 1) view->FocusRow(row + 1);
      else data->Post();
      return true;
    case VK_HOME: view->FocusRow(0); return true;
    case VK_END: view->FocusRow(view->RowCount() - 1); return true;
    case VK_ESCAPE:
      if (!EditingRow(view, false) || shift) return false;
      data->Cancel();
      return true;
    case VK_RETURN:
      if (shift) return false;
      if (EditingRow(view, true)) {
        data->Post();
        return true;
      }
      // Outside an insert, Return acts as a double click, but only when the view has a handler for
      // it.
      if (!view->OnDblClick) return false;
      DblClick();
      return true;
    default: return false;
  }
}

// With `inserting` true only a new record counts, with false an edited one as well. That is why
// Escape cancels both kinds while Return posts a new record only.
bool TcxGrid::EditingRow(TcxCustomGridTableView* view, bool inserting) {
  TDataSet* ds = view ? view->DataController()->DataSet() : nullptr;
  if (!ds || !ds->Active()) return false;
  return ds->State() == dsInsert || (!inserting && ds->State() == dsEdit);
}

// Adds to the keys of WantsKeyFirst the Return that stands for a double click.
bool TcxGrid::WantsKey(TKey key, TShiftState shift) const {
  TcxCustomGridTableView* view = ActiveView();
  return (key == VK_RETURN && !shift && view && view->OnDblClick) || WantsKeyFirst(key, shift);
}

// These cases mirror the Escape and Return branches of DefaultKeyDown, and the two have to change
// together.
bool TcxGrid::WantsKeyFirst(TKey key, TShiftState shift) const {
  if (shift) return false;
  TcxCustomGridTableView* view = ActiveView();
  return (key == VK_ESCAPE && EditingRow(view, false)) || (key == VK_RETURN && EditingRow(view, true));
}

void TcxGrid::DefaultKeyPress(char32_t key) {
  TcxCustomGridTableView* view = ActiveView();
  if (key != U' ' || !view) return;
  const int row = view->Controller()->FocusedRowIndex();
  const int column = view->UserCheckColumn();
  if (row < 0 || column < 0) return;
  // UserTick throws for a column that cannot be edited, so this is tested first and the space bar
  // then does nothing.
  if (view->ColumnEditable(view->VisibleColumns(column))) view->UserTick(row, column);
}

void TcxGrid::DblClick() {
  // The view's handler runs before the grid control's own.
  if (TcxCustomGridTableView* view = ActiveView(); view && view->OnDblClick) view->OnDblClick(view);
  TCustomControl::DblClick();
}
