/*
 * Declares a grid whose rows are dataset records and a second grid that places records on panels.
 * TDBGrid owns its TColumn objects, and each column points back to its grid to reach the dataset
 * and to announce changes. Columns come from one of two lists: those added by code, or defaults
 * derived from the dataset's fields when no column was added. Both grids listen to their data
 * source through a private link object, and the GridAccess methods let a caller read and operate
 * TDBGrid as a person would.
 */
#pragma once
// The VCL data grid (TDBGrid) and the control grid (TDBCtrlGrid) over a data source.
#include <memory>
#include <string>
#include <vector>

#include "db/DataLink.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "StdCtrls.h"
#include "UserAccess.h"

// TColumn needs only a pointer to the grid, so this declaration breaks the circular dependency
// between the two classes.
class TDBGrid;

struct TColumnTitle {
  std::string Caption;
  TAlignment Alignment = taLeftJustify;
};

// Describes one grid column by field name. It stores no field pointer, so it stays usable while
// the dataset is closed and finds its field again after reopening.
class TColumn : public TObject {
 public:
  // The grid pointer is not owned and must be valid, since the methods use it without a check.
  explicit TColumn(TDBGrid* grid) : grid_(grid) {}
  std::string ClassName() const override { return "TColumn"; }
  TDBGrid* Grid() const { return grid_; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& v);
  TField* Field() const;
  TColumnTitle& Title() { return title_; }
  // The title's caption, or the field's display label when the title has none.
  std::string TitleCaption() const;
  int Width() const { return width_; }
  void SetWidth(int v) { width_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  int Index() const;

 private:
  // Lets the grid fill in the field name of a default column without going through the notifying
  // setter.
  friend class TDBGrid;
  TDBGrid* grid_;
  std::string fieldName_;
  TColumnTitle title_;
  int width_ = 64;
  bool visible_ = true;
  bool readOnly_ = false;
};

// Each option is a separate bit, so sets are built with | and tested with &. For example,
// dgEditing | dgTitles | dgTabs is 1 + 4 + 128 = 133. A new option needs the next free power of
// two.
enum TDBGridOption { dgEditing = 1, dgAlwaysShowEditor = 2, dgTitles = 4, dgIndicator = 8, dgColumnResize = 16,
                     dgColLines = 32, dgRowLines = 64, dgTabs = 128, dgRowSelect = 256, dgAlwaysShowSelection = 512,
                     dgConfirmDelete = 1024, dgCancelOnExit = 2048, dgMultiSelect = 4096 };
using TDBGridOptions = int;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;

class TDBGrid : public TCustomControl, public ui::GridAccess {
 public:
  explicit TDBGrid(TComponent* AOwner);
  ~TDBGrid() override;
  std::string ClassName() const override { return "TDBGrid"; }

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  // The columns made by code, or else one per field of the open dataset.
  int ColumnCount() const;
  // The index includes hidden columns. The grid keeps ownership of the result, and one outside 0
  // .. ColumnCount-1 throws.
  TColumn* Columns(int index) const;
  // Returns a column owned by the grid; the first call discards the default columns.
  TColumn* AddColumn();
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions v) { options_ = v; Changed("Options"); }
  // Counts hidden columns as well, so it can differ from the column numbers that the GridAccess
  // methods take.
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int v);
  TField* SelectedField() const;

  bool WantsKey(TKey key, TShiftState shift) const override;
  bool DefaultKeyDown(TKey key, TShiftState shift) override;

  TDBGridClickEvent OnTitleClick, OnCellClick;
  TNotifyEvent OnColEnter, OnColExit;

  // GridAccess: rows are the dataset's records.
  int UserRowCount() override;
  int UserRowsUpTo(int limit) override;
  int UserColumnCount() override;
  std::string UserColumnCaption(int column) override;
  std::string UserColumnName(int column) override;
  std::string UserDisplayText(int row, int column) override;
  // There is no check column, so -1 is reported here, no index tests as one, and UserTick throws.
  int UserCheckColumn() override { return -1; }
  bool UserIsCheckColumn(int) override { return false; }
  void UserTick(int row, int column) override;
  void UserEditCell(int row, int column, const std::string& text) override;
  void UserTitleClick(int column) override;
  void UserFocusRow(int row) override;

 private:
  friend class TColumn;
  class Link;
  TColumn* VisibleColumn(int index) const;
  void RebuildDefaultColumns();
  std::unique_ptr<Link> link_;
  // While this list is empty, defaultColumns_ is used instead; the two are never mixed.
  std::vector<std::unique_ptr<TColumn>> columns_;
  mutable std::vector<std::unique_ptr<TColumn>> defaultColumns_;
  bool readOnly_ = false;
  // Row selection, multiple selection, the permanent editor and the permanent selection display
  // are off by default; everything else is on.
  TDBGridOptions options_ = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                            dgConfirmDelete | dgCancelOnExit;
  // Not adjusted when the columns change, so it must be compared with ColumnCount before use.
  int selectedIndex_ = 0;
};

enum TDBCtrlGridOrientation { goVertical, goHorizontal };

// One panel per record, each showing the data-aware controls placed on it; the model keeps the
// panel of the current record (the controls show the current record).
class TDBCtrlGrid : public TCustomControl {
 public:
  explicit TDBCtrlGrid(TComponent* AOwner);
  ~TDBCtrlGrid() override;
  std::string ClassName() const override { return "TDBCtrlGrid"; }
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int v) { rowCount_ = v; Changed("RowCount"); }
  int ColCount() const { return colCount_; }
  void SetColCount(int v) { colCount_ = v; Changed("ColCount"); }
  TDBCtrlGridOrientation Orientation() const { return orientation_; }
  void SetOrientation(TDBCtrlGridOrientation v) { orientation_ = v; Changed("Orientation"); }
  bool AllowInsert() const { return allowInsert_; }
  void SetAllowInsert(bool v) { allowInsert_ = v; }
  bool AllowDelete() const { return allowDelete_; }
  void SetAllowDelete(bool v) { allowDelete_ = v; }
  // The panel of the current record among the visible ones (0 .. RowCount*ColCount-1).
  int PanelIndex() const;
  // The defaults of 3 rows and 1 column give 3 panels. PanelIndex uses this product as its upper
  // limit.
  int PanelCount() const { return rowCount_ * colCount_; }

  // Returns false for keys it does not handle, including all keys while the dataset is closed.
  bool DefaultKeyDown(TKey key, TShiftState shift) override;

 private:
  class Link;
  std::unique_ptr<Link> link_;
  int rowCount_ = 3, colCount_ = 1;
  TDBCtrlGridOrientation orientation_ = goVertical;
  // allowInsert_ decides whether the Insert key starts a new record in DefaultKeyDown.
  bool allowInsert_ = true, allowDelete_ = true;
};
