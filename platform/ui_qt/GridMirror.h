#pragma once
// A grid of the model in a QTableView: rows come from the model as the view scrolls to them and
// are counted as they come, so that a list of a hundred thousand rows opens at once.
#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <optional>

#include "ui/StdCtrls.h"

#include "WidgetMirror.h"

namespace ui {
class GridAccess;
}

namespace ui_qt {

// What the table needs of a grid beyond what a person does with it: the DevExpress grid and the
// plain data grid each tell it in their own terms.
class GridSource {
 public:
  virtual ~GridSource() = default;
  virtual ui::GridAccess* Access() const = 0;  // nullptr while the grid shows nothing
  virtual bool Editable(int column) const = 0;
  virtual bool Numeric(int column) const = 0;
  virtual int ColumnWidth(int column) const = 0;
  virtual int FocusedRow() const = 0;          // -1 for none
  virtual bool ShowsHeader() const = 0;
  virtual bool MultiSelect() const = 0;
  // The look the model gives a cell (styles, selection, the screen's custom drawing), if any.
  virtual std::optional<ui::ItemAppearance> Look(int row, int column) const = 0;
  // A row is being inserted in the grid's dataset.
  virtual bool Inserting() const { return false; }
};

class GridTableModel : public QAbstractTableModel {
 public:
  static constexpr int kFetchSize = 256;

  explicit GridTableModel(const GridSource& source) : source_(source) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // The model's rows or columns changed: starts again from the first rows.
  void Reset();
  // The texts or looks of the rows shown changed.
  void Repaint();
  // Makes sure `row` is among the fetched rows.
  void FetchUpTo(int row);

  // A person's edit, run as the application runs events (set by the mirror).
  std::function<void(const std::function<void()>&)> act;

 private:
  ui::GridAccess* Access() const { return source_.Access(); }
  const GridSource& source_;
  int fetched_ = 0;
};

class GridMirror : public WidgetMirror {
 public:
  GridMirror(QtBackend& backend, TControl* grid, std::unique_ptr<GridSource> source, QWidget* parent);
  void Refresh(std::string_view property) override;

 protected:
  bool QtKeepsKey(const QKeyEvent& event) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr int kMaxColumnWidth = 360;
  void ShowFocusedRow();
  // Columns as wide as their header and the rows fetched so far need, up to a maximum; the first
  // time rows show, the form widens (as far as the screen allows) so that every column shows.
  void SizeColumns();
  int ContentWidth(int column) const;
  void WidenFormFor(int columnsWidth);
  void FocusInsertedRow();
  std::unique_ptr<GridSource> source_;
  GridTableModel model_;
  QPointer<QWidget> viewport_;  // the table's, whose double clicks are the grid's
  bool focusing_ = false;
  bool fitted_ = false;
  bool inserting_ = false;  // the row being inserted was given the focus
};

}  // namespace ui_qt
