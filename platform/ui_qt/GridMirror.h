#pragma once
// The grid of the model in a QTableView: rows come from the model as the view scrolls to them,
// so that a list of a hundred thousand rows opens at once.
#include <QAbstractTableModel>

#include "WidgetMirror.h"

class TcxGrid;
class TcxCustomGridTableView;

namespace ui_qt {

class GridTableModel : public QAbstractTableModel {
 public:
  static constexpr int kFetchSize = 256;

  explicit GridTableModel(TcxGrid* grid) : grid_(grid) {}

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
  TcxCustomGridTableView* View() const;
  bool Editable(int column) const;
  TcxGrid* grid_;
  int fetched_ = 0;
};

class GridMirror : public WidgetMirror {
 public:
  GridMirror(QtBackend& backend, TcxGrid* grid, QWidget* parent);
  void Refresh(std::string_view property) override;

 protected:
  bool QtKeepsKey(const QKeyEvent& event) const override;

 private:
  void ShowFocusedRow();
  void SizeColumns();
  TcxGrid* grid_;
  GridTableModel model_;
  bool focusing_ = false;
};

}  // namespace ui_qt
