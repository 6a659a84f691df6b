#pragma once
// The DevExpress data grid over a data source: TcxGrid shows the view of its level; a data-aware
// table view (TcxGridDBTableView) or banded table view (TcxGridDBBandedTableView) has columns
// bound to fields, a check-box column kind, sorting by column title, focused and selected rows,
// a footer with summaries, styles by name and a custom-draw hook for the look of each cell.
// Rows are the dataset's records in display order (the view's sort, else the dataset's order),
// with a record being inserted where it was inserted (last when appended) until it is posted.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/DataLink.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "StdCtrls.h"
#include "UserAccess.h"
#include "cxEdit.h"

class TcxCustomGridTableView;
class TcxGridDBColumn;
class TcxGrid;

// ---- styles --------------------------------------------------------------------------------

class TcxStyle : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TcxStyle"; }
  TColor Color() const { return color_; }
  void SetColor(TColor v) { color_ = v; }
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor v) { textColor_ = v; }
  TFont* Font() { return &font_; }

 private:
  TColor color_ = clNone, textColor_ = clNone;
  TFont font_;
};

class TcxStyleRepository : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TcxStyleRepository"; }
  TcxStyle* CreateStyle(const std::string& name);
};

// Styles by role: "Content", "ContentEven", "ContentOdd", "Header", "Footer", "Selection",
// "Inactive", "GroupByBox", "Background". Those roles have a slot each, so that a cell's paint
// asks its styles without a search by name.
class TcxGridTableViewStyles {
 public:
  TcxStyle* Style(const std::string& role) const;  // own, else the style sheet's, else nullptr
  void SetStyle(const std::string& role, TcxStyle* style);
  TcxStyle* Content() const { return Slot(kContent); }
  TcxStyle* ContentEven() const { return Slot(kContentEven); }
  TcxStyle* ContentOdd() const { return Slot(kContentOdd); }
  TcxStyle* Header() const { return Slot(kHeader); }
  TcxStyle* Selection() const { return Slot(kSelection); }
  class TcxGridTableViewStyleSheet* StyleSheet() const { return sheet_; }
  void SetStyleSheet(class TcxGridTableViewStyleSheet* sheet) { sheet_ = sheet; }

 private:
  enum Role { kContent, kContentEven, kContentOdd, kHeader, kFooter, kSelection, kInactive, kGroupByBox, kBackground, kRoles };
  static int RoleOf(const std::string& role);  // -1 for a role without a slot
  TcxStyle* Slot(int role) const;
  TcxStyle* slots_[kRoles] = {};
  std::map<std::string, TcxStyle*> others_;  // roles without a slot
  class TcxGridTableViewStyleSheet* sheet_ = nullptr;
};

class TcxGridTableViewStyleSheet : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TcxGridTableViewStyleSheet"; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  TcxGridTableViewStyles* Styles() { return &styles_; }

 private:
  std::string caption_;
  TcxGridTableViewStyles styles_;
};

// ---- columns -------------------------------------------------------------------------------

enum TcxDataSortOrder { soNone, soAscending, soDescending };

struct TcxGridColumnOptions {
  bool Editing = true, Focusing = true, Sorting = true, Filtering = true, Grouping = true, Moving = true;
};

class TcxGridItemDBDataBinding {
 public:
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& v);

 private:
  friend class TcxGridDBColumn;
  std::string fieldName_;
  TcxGridDBColumn* column_ = nullptr;
};

class TcxGridDBColumn : public TComponent, public ui::ClickAccess {
 public:
  explicit TcxGridDBColumn(TComponent* AOwner);
  ~TcxGridDBColumn() override;
  std::string ClassName() const override { return "TcxGridDBColumn"; }

  TcxCustomGridTableView* GridView() const { return view_; }
  void SetGridView(TcxCustomGridTableView* view);
  int Index() const;  // among all columns of the view
  void SetIndex(int index);
  int VisibleIndex() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  TcxGridItemDBDataBinding* DataBinding() { return &binding_; }
  TField* Field() const;
  int Width() const { return width_; }
  void SetWidth(int v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  TcxGridColumnOptions& Options() { return options_; }
  TcxDataSortOrder SortOrder() const { return sortOrder_; }
  void SetSortOrder(TcxDataSortOrder v);
  int SortIndex() const { return sortIndex_; }
  void SetSortIndex(int v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  TAlignment HeaderAlignmentHorz() const { return headerAlignment_; }
  void SetHeaderAlignmentHorz(TAlignment v) { headerAlignment_ = v; }

  // The editor kind of the column: "TcxCheckBoxProperties" makes it a check-box column.
  TcxCustomEditProperties* Properties() const { return properties_.get(); }
  std::string PropertiesClassName() const { return properties_->ClassName(); }
  void SetPropertiesClassName(const std::string& name);
  bool IsCheckColumn() const;
  TcxCheckBoxProperties* CheckProperties() const;

  // A click on the title (ClickAccess).
  void UserClick() override;

 private:
  TcxCustomGridTableView* view_ = nullptr;
  std::string caption_;
  TcxGridItemDBDataBinding binding_;
  // The field found last, kept while its dataset's fields stay those it was found among
  mutable TField* field_ = nullptr;
  mutable const TDataSet* fieldSet_ = nullptr;
  mutable uint64_t fieldStamp_ = 0;
  mutable int index_ = -1;  // the place found last, checked before it is given
  int width_ = 64;
  bool visible_ = true;
  TcxGridColumnOptions options_;
  TcxDataSortOrder sortOrder_ = soNone;
  int sortIndex_ = -1;
  int groupIndex_ = -1;
  TAlignment headerAlignment_ = taLeftJustify;
  std::unique_ptr<TcxCustomEditProperties> properties_;
  TcxCheckBoxProperties* check_ = nullptr;  // properties_ when it is a check box's
};

struct TcxGridBandedColumnPosition {
  int BandIndex = 0, ColIndex = 0, RowIndex = 0;
};

class TcxGridDBBandedColumn : public TcxGridDBColumn {
 public:
  using TcxGridDBColumn::TcxGridDBColumn;
  std::string ClassName() const override { return "TcxGridDBBandedColumn"; }
  TcxGridBandedColumnPosition& Position() { return position_; }

 private:
  TcxGridBandedColumnPosition position_;
};

// ---- data controller, rows, controller -----------------------------------------------------

enum TcxSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };

struct TcxGridDBTableSummaryItem {
  TcxSummaryKind Kind = skCount;
  TcxGridDBColumn* Column = nullptr;
  std::string FieldName;  // when there is no column
  std::string Format;     // FormatFloat pattern, "Total:,0"
};

class TcxDataSummary {
 public:
  explicit TcxDataSummary(TcxCustomGridTableView* view) : view_(view) {}
  int FooterSummaryItemCount() const { return static_cast<int>(items_.size()); }
  TcxGridDBTableSummaryItem& FooterSummaryItems(int index) { return items_.at(static_cast<size_t>(index)); }
  TcxGridDBTableSummaryItem& AddFooterSummaryItem(TcxSummaryKind kind, TcxGridDBColumn* column,
                                                  const std::string& format);
  Variant FooterSummaryValues(int index) const;
  std::string FooterSummaryTexts(int index) const;

 private:
  TcxCustomGridTableView* view_;
  std::vector<TcxGridDBTableSummaryItem> items_;
};

class TcxDataControllerGroups {
 public:
  void FullExpand() {}
  void FullCollapse() {}
};

class TcxGridDBDataController {
 public:
  explicit TcxGridDBDataController(TcxCustomGridTableView* view);
  ~TcxGridDBDataController();
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  const std::string& KeyFieldNames() const { return keyFieldNames_; }
  void SetKeyFieldNames(const std::string& v) { keyFieldNames_ = v; }
  int RecordCount() const;
  // Record indexes count the dataset's records from 0 in the dataset's order.
  int FocusedRecordIndex() const;
  void SetFocusedRecordIndex(int index);
  int FocusedRowIndex() const;
  void SetFocusedRowIndex(int row);
  Variant Values(int recordIndex, int itemIndex) const;
  std::string DisplayTexts(int recordIndex, int itemIndex) const;
  TcxDataSummary* Summary() { return &summary_; }
  TcxDataControllerGroups* Groups() { return &groups_; }
  void Post();
  void Cancel();
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TcxCustomGridTableView;
  class Link;
  TcxCustomGridTableView* view_;
  std::unique_ptr<Link> link_;
  std::string keyFieldNames_;
  TcxDataSummary summary_;
  TcxDataControllerGroups groups_;
  int updating_ = 0;
};

class TcxCustomGridRow {
 public:
  TcxCustomGridRow(TcxCustomGridTableView* view, int index) : view_(view), index_(index) {}
  int Index() const { return index_; }
  int RecordIndex() const;
  Variant Values(int itemIndex) const;
  std::string DisplayTexts(int itemIndex) const;
  bool Focused() const;
  bool Selected() const;
  void SetSelected(bool v);
  bool IsData() const { return true; }
  bool Expanded() const { return true; }
  void Expand(bool recursive) {}

 private:
  TcxCustomGridTableView* view_;
  int index_;
};
using TcxGridDataRow = TcxCustomGridRow;

class TcxGridViewData {
 public:
  explicit TcxGridViewData(TcxCustomGridTableView* view) : view_(view) {}
  int RowCount() const;
  TcxCustomGridRow* Rows(int index);
  int RecordCount() const { return RowCount(); }
  TcxCustomGridRow* Records(int index) { return Rows(index); }
  void Expand(bool recursive) {}
  void Collapse(bool recursive) {}

 private:
  TcxCustomGridTableView* view_;
  std::vector<std::unique_ptr<TcxCustomGridRow>> rows_;
};

class TcxGridTableController {
 public:
  explicit TcxGridTableController(TcxCustomGridTableView* view) : view_(view) {}
  TcxCustomGridRow* FocusedRow() const;
  int FocusedRowIndex() const;
  void SetFocusedRowIndex(int row);
  int FocusedRecordIndex() const;
  TcxGridDBColumn* FocusedColumn() const { return focusedColumn_; }
  void SetFocusedColumn(TcxGridDBColumn* c) { focusedColumn_ = c; }
  TcxGridDBColumn* FocusedItem() const { return focusedColumn_; }
  // The column whose title was clicked last.
  TcxGridDBColumn* ClickedColumn() const { return clickedColumn_; }
  int SelectedRowCount() const;
  TcxCustomGridRow* SelectedRows(int index) const;
  int SelectedRecordCount() const { return SelectedRowCount(); }
  TcxCustomGridRow* SelectedRecords(int index) const { return SelectedRows(index); }
  void ClearSelection();
  void SelectAll();

 private:
  friend class TcxCustomGridTableView;
  TcxCustomGridTableView* view_;
  TcxGridDBColumn* focusedColumn_ = nullptr;
  TcxGridDBColumn* clickedColumn_ = nullptr;
};

struct TcxGridTableOptionsView {
  bool GroupByBox = true, Footer = false, ColumnAutoWidth = false, Indicator = false, Header = true;
};
struct TcxGridTableOptionsSelection {
  bool MultiSelect = false, CellSelect = true, InvertSelect = true, HideSelection = false;
};
struct TcxGridTableOptionsData {
  bool Editing = true, Inserting = true, Deleting = true, Appending = false;
};
struct TcxGridTableOptionsCustomize {
  bool ColumnSorting = true, ColumnGrouping = true, ColumnMoving = true, ColumnFiltering = true;
};

class TcxCanvas : public TCanvas {
 public:
  std::string ClassName() const override { return "TcxCanvas"; }
};

class TcxGridTableDataCellViewInfo {
 public:
  TcxGridTableDataCellViewInfo(TcxCustomGridRow* row, TcxGridDBColumn* item, bool selected, bool focused)
      : row_(row), item_(item), selected_(selected), focused_(focused) {}
  TcxCustomGridRow* GridRecord() const { return row_; }
  TcxGridDBColumn* Item() const { return item_; }
  bool Selected() const { return selected_; }
  bool Focused() const { return focused_; }
  std::string Text() const;
  Variant Value() const;

 private:
  TcxCustomGridRow* row_;
  TcxGridDBColumn* item_;
  bool selected_, focused_;
};

using TcxGridTableDataCellCustomDrawEvent = std::function<void(
    TcxCustomGridTableView* Sender, TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo, bool& ADone)>;
using TcxGridColumnEvent = std::function<void(TcxCustomGridTableView* Sender, TcxGridDBColumn* AColumn)>;
using TcxGridFocusedRecordChangedEvent = std::function<void(TcxCustomGridTableView* Sender, int APrevFocusedRecord,
                                                            int AFocusedRecord)>;

// ---- views ---------------------------------------------------------------------------------

class TcxCustomGridTableView : public TComponent, public ui::GridAccess {
 public:
  explicit TcxCustomGridTableView(TComponent* AOwner);
  ~TcxCustomGridTableView() override;
  std::string ClassName() const override { return "TcxCustomGridTableView"; }

  TcxGrid* Control() const { return grid_; }
  TcxGridDBDataController* DataController() { return &dataController_; }
  TcxGridViewData* ViewData() { return &viewData_; }
  TcxGridTableController* Controller() { return &controller_; }
  TcxGridTableOptionsView& OptionsView() { return optionsView_; }
  TcxGridTableOptionsSelection& OptionsSelection() { return optionsSelection_; }
  TcxGridTableOptionsData& OptionsData() { return optionsData_; }
  TcxGridTableOptionsCustomize& OptionsCustomize() { return optionsCustomize_; }
  TcxGridTableViewStyles* Styles() { return &styles_; }
  // A style sheet found by its caption among the owner's style sheets ("Windows Standard").
  bool ApplyStyleSheet(const std::string& caption);

  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TcxGridDBColumn* Columns(int index) const { return columns_.at(static_cast<size_t>(index)); }
  TcxGridDBColumn* CreateColumn();
  TcxGridDBColumn* GetColumnByFieldName(const std::string& fieldName) const;
  int VisibleColumnCount() const;
  TcxGridDBColumn* VisibleColumns(int index) const;

  // Rows in display order: the record number (1-based RecNo) of each. Unsorted, row i is record
  // i + 1 and rows are read as they are reached; RowCount counts them all, RowsUpTo no further than
  // `limit` (what a window shows). A sort reads every row.
  int RowCount() const;
  int RowsUpTo(int limit) const;
  int RowRecNo(int row) const;
  int RowOfRecNo(int recNo) const;
  bool RowSelected(int row) const;
  void SetRowSelected(int row, bool v);
  // The look of a cell: the content styles, the selection, then OnCustomDrawCell.
  ui::ItemAppearance CellLook(int row, TcxGridDBColumn* column);
  std::string FooterText(TcxGridDBColumn* column) const;
  // A click on a column's title: the controller notes it, a sortable column sorts (ascending,
  // then each click reverses), then OnColumnHeaderClick.
  void TitleClick(TcxGridDBColumn* column);
  // Moves the dataset to the row's record, posting a record being edited first.
  void FocusRow(int row);
  // The user may change the column's values: the view, the column and its editor allow it.
  bool ColumnEditable(TcxGridDBColumn* column) const;

  ui::ChangeSignal& OnChanged() { return changed_; }
  TcxGridTableDataCellCustomDrawEvent OnCustomDrawCell;
  TNotifyEvent OnDblClick;
  TcxGridColumnEvent OnColumnHeaderClick;
  TcxGridFocusedRecordChangedEvent OnFocusedRecordChanged;
  TKeyEvent OnKeyDown;
  TNotifyEvent OnSelectionChanged;

  // GridAccess.
  int UserRowCount() override { return RowCount(); }
  int UserRowsUpTo(int limit) override { return RowsUpTo(limit); }
  int UserColumnCount() override { return VisibleColumnCount(); }
  std::string UserColumnCaption(int column) override;
  std::string UserColumnName(int column) override;
  std::string UserDisplayText(int row, int column) override;
  int UserCheckColumn() override;
  bool UserIsCheckColumn(int column) override;
  void UserTick(int row, int column) override;
  void UserEditCell(int row, int column, const std::string& text) override;
  void UserTitleClick(int column) override;
  void UserFocusRow(int row) override;

  // Internal: the grid, the columns and the data link keep the view up to date.
  void SetGrid(TcxGrid* grid) { grid_ = grid; }
  void AddColumn(TcxGridDBColumn* c);
  void RemoveColumn(TcxGridDBColumn* c);
  void MoveColumn(TcxGridDBColumn* c, int index);
  void ForgetVisibleColumns() { visibleKnown_ = false; }  // a column shown or hidden
  void Rebuild();
  void Changed(std::string_view property);
  // The dataset's current record moved: OnFocusedRecordChanged with the old and new record index.
  void FocusedRecordMoved();
  // The data link reported a change: texts read before may no longer hold.
  void DataNotified() { ++dataStamp_; }
  // A row's text of a text field, the last one asked kept while the view hears no change of its
  // data (painting a row asks its colouring column's text for each of its cells).
  std::string RowText(TField* field, int recNo) const;
  // The mark under which RowText keeps the texts of `field` now: while it stays the same, what
  // was worked out from a row's text still holds, and a row shows the same record (the rows
  // ordered again change it too); none (all zero) when no text of it is kept.
  struct TextMark {
    uint64_t data = 0, fields = 0;  // the view's changes heard, the dataset's field lists
    bool Kept() const { return data != 0; }
    bool operator==(const TextMark&) const = default;
  };
  TextMark RowTextMark(TField* field) const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TcxGridDBColumn* EditableColumn(int column);
  TcxGrid* grid_ = nullptr;
  std::vector<TcxGridDBColumn*> columns_;
  // The visible columns in their order, made again when asked after a column is added, removed,
  // moved, shown or hidden.
  mutable std::vector<TcxGridDBColumn*> visibleColumns_;
  mutable bool visibleKnown_ = false;
  const std::vector<TcxGridDBColumn*>& VisibleList() const;
  // With a sort: the record number of each row and the row of each record number.
  bool sorted_ = false;
  std::vector<int> rows_;
  std::vector<int> rowOfRecNo_;
  std::vector<int> selected_;    // record numbers
  TcxGridDBDataController dataController_;
  TcxGridViewData viewData_;
  TcxGridTableController controller_;
  TcxGridTableOptionsView optionsView_;
  TcxGridTableOptionsSelection optionsSelection_;
  TcxGridTableOptionsData optionsData_;
  TcxGridTableOptionsCustomize optionsCustomize_;
  TcxGridTableViewStyles styles_;
  TcxCanvas canvas_;
  const TFont plainFont_;  // what a cell's font starts from
  struct KeptText {
    TField* field = nullptr;
    int recNo = 0;
    uint64_t fieldsStamp = 0, dataStamp = 0;
    std::string text;
  };
  mutable KeptText keptText_;
  bool KeepsRowText(const TField* field) const;
  uint64_t dataStamp_ = 1;
  ui::ChangeSignal changed_;
  int lastFocusedRecNo_ = 0;
};

class TcxGridDBTableView : public TcxCustomGridTableView {
 public:
  using TcxCustomGridTableView::TcxCustomGridTableView;
  std::string ClassName() const override { return "TcxGridDBTableView"; }
};

struct TcxGridBand {
  std::string Caption;
  bool Visible = true;
  int Width = 0;
};

class TcxGridDBBandedTableView : public TcxCustomGridTableView {
 public:
  using TcxCustomGridTableView::TcxCustomGridTableView;
  std::string ClassName() const override { return "TcxGridDBBandedTableView"; }
  int BandCount() const { return static_cast<int>(bands_.size()); }
  TcxGridBand& Bands(int index) { return bands_.at(static_cast<size_t>(index)); }
  TcxGridBand& AddBand(const std::string& caption);
  TcxGridDBBandedColumn* CreateBandedColumn(int bandIndex);

 private:
  std::vector<TcxGridBand> bands_;
};

class TcxGridLevel : public TComponent {
 public:
  using TComponent::TComponent;
  ~TcxGridLevel() override;
  std::string ClassName() const override { return "TcxGridLevel"; }
  TcxCustomGridTableView* GridView() const { return view_; }
  void SetGridView(TcxCustomGridTableView* view);
  TcxGrid* Grid() const { return grid_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TcxGrid;
  TcxCustomGridTableView* view_ = nullptr;
  TcxGrid* grid_ = nullptr;
  std::string caption_;
};

class TcxGrid : public TCustomControl, public ui::GridHolder {
 public:
  explicit TcxGrid(TComponent* AOwner);
  ~TcxGrid() override;
  std::string ClassName() const override { return "TcxGrid"; }
  int LevelCount() const { return static_cast<int>(levels_.size()); }
  TcxGridLevel* Levels(int index) const { return levels_.at(static_cast<size_t>(index)); }
  // Adds a level (owned by the grid's owner, as the form designer makes them).
  TcxGridLevel* AddLevel();
  void AddLevel(TcxGridLevel* level);
  void RemoveLevel(TcxGridLevel* level);
  TcxGridLevel* ActiveLevel() const { return levels_.empty() ? nullptr : levels_.front(); }
  TcxCustomGridTableView* ActiveView() const;
  TcxCustomGridTableView* FocusedView() const { return ActiveView(); }

  void KeyDown(TKey& key, TShiftState shift) override;
  // Enter runs the view's double-click handler, when it has one, instead of a default button.
  bool WantsKey(TKey key, TShiftState shift) const override;
  // While a row is being edited, Esc is the grid's before any menu or button; so is Enter while
  // a row is being inserted.
  bool WantsKeyFirst(TKey key, TShiftState shift) const override;
  // The arrows, Home and End move the focused row (leaving a row posts it; Down on the last row
  // posts it too); Enter posts a row being inserted, else is a double click; Esc cancels the
  // edit of the row.
  bool DefaultKeyDown(TKey key, TShiftState shift) override;
  // Space ticks the focused row's check column.
  void DefaultKeyPress(char32_t key) override;
  void DblClick() override;

  ui::GridAccess* UserGrid() override { return ActiveView(); }

 private:
  // The view's record is in edit or insert (only insert, when `inserting`).
  static bool EditingRow(TcxCustomGridTableView* view, bool inserting);
  std::vector<TcxGridLevel*> levels_;
};
