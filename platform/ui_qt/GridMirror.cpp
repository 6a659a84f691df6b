#include "GridMirror.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>

#include <cxGrid.h>

#include "Convert.h"

namespace ui_qt {

namespace {

class GridTable : public QTableView {
 public:
  using QTableView::QTableView;
  bool Editing() const { return state() == EditingState; }
};

Qt::CheckState CheckOf(const std::string& text) {
  if (text == "[x]") return Qt::Checked;
  if (text == "[ ]") return Qt::Unchecked;
  return Qt::PartiallyChecked;
}

}  // namespace

TcxCustomGridTableView* GridTableModel::View() const { return grid_->ActiveView(); }

int GridTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !View()) return 0;
  return std::min(fetched_, View()->UserRowCount());
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !View() ? 0 : View()->UserColumnCount();
}

bool GridTableModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && View() && fetched_ < View()->UserRowCount();
}

void GridTableModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  const int total = View()->UserRowCount();
  const int next = std::min(total, fetched_ + kFetchSize);
  beginInsertRows({}, fetched_, next - 1);
  fetched_ = next;
  endInsertRows();
}

void GridTableModel::FetchUpTo(int row) {
  while (row >= fetched_ && canFetchMore({})) fetchMore({});
}

void GridTableModel::Reset() {
  beginResetModel();
  fetched_ = std::min(kFetchSize, View() ? View()->UserRowCount() : 0);
  endResetModel();
}

void GridTableModel::Repaint() {
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool GridTableModel::Editable(int column) const {
  TcxCustomGridTableView* view = View();
  if (!view || !view->OptionsData().Editing) return false;
  TcxGridDBColumn* c = view->VisibleColumns(column);
  return c->Options().Editing && !c->Properties()->ReadOnly() && c->Field();
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  TcxCustomGridTableView* view = View();
  if (!view || !index.isValid() || index.row() >= View()->UserRowCount()) return {};
  const int row = index.row(), column = index.column();
  const bool check = View()->UserIsCheckColumn(column);
  switch (role) {
    case Qt::DisplayRole:
      return check ? QVariant() : QVariant(Q(View()->UserDisplayText(row, column)));
    case Qt::EditRole:
      return Q(View()->UserDisplayText(row, column));
    case Qt::CheckStateRole:
      return check ? QVariant(CheckOf(View()->UserDisplayText(row, column))) : QVariant();
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole: {
      // The look the model gives the cell: styles, selection, then the screen's custom-draw handler.
      const ui::ItemAppearance look = view->CellLook(row, view->VisibleColumns(column));
      const QPalette palette;
      if (role == Qt::FontRole) {
        QFont font;
        font.setBold((look.fontStyle & fsBold) != 0);
        font.setItalic((look.fontStyle & fsItalic) != 0);
        return font;
      }
      const QColor color = ToQColor(role == Qt::ForegroundRole ? look.fontColor : look.brushColor, palette);
      return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::TextAlignmentRole: {
      TField* f = view->VisibleColumns(column)->Field();
      const TFieldType t = f ? f->DataType() : ftUnknown;
      const bool number = t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency ||
                          t == ftBCD || t == ftAutoInc || t == ftLargeint || t == ftFMTBcd;
      return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
      return {};
  }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount()) return {};
  return Q(View()->UserColumnCaption(section));
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!index.isValid() || !View() || !Editable(index.column())) return f;
  return f | (View()->UserIsCheckColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !act) return false;
  const int row = index.row(), column = index.column();
  if (!View()) return false;
  if (role == Qt::CheckStateRole && View()->UserIsCheckColumn(column)) {
    act([view = View(), row, column] { view->UserTick(row, column); });
  } else if (role == Qt::EditRole) {
    act([view = View(), row, column, text = S(value.toString())] { view->UserEditCell(row, column, text); });
  } else {
    return false;
  }
  Repaint();
  return true;
}

GridMirror::GridMirror(QtBackend& backend, TcxGrid* grid, QWidget* parent)
    : WidgetMirror(backend, grid, new GridTable(parent)), grid_(grid), model_(grid) {
  auto* table = static_cast<QTableView*>(widget_.data());
  model_.act = [this](const std::function<void()>& action) { Act(action); };
  table->setModel(&model_);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  table->setWordWrap(false);
  table->horizontalHeader()->setHighlightSections(false);
  table->horizontalHeader()->setSectionsClickable(true);
  QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int column) {
                     if (auto* view = grid_->ActiveView()) Act([view, column] { view->UserTitleClick(column); });
                   });
  QObject::connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& current) {
                     if (focusing_ || !current.isValid()) return;
                     if (auto* view = grid_->ActiveView()) Act([view, row = current.row()] { view->UserFocusRow(row); });
                   });
  QObject::connect(table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (model_.flags(index) & Qt::ItemIsEditable) return;  // the cell's editor opens instead
    Act([g = grid_] { g->DblClick(); });
  });
}

bool GridMirror::QtKeepsKey(const QKeyEvent& e) const {
  // Moving through the rows is the table's; it tells the model the new row.
  switch (e.key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left: case Qt::Key_Right:
      return !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    default:
      return static_cast<GridTable*>(widget_.data())->Editing();
  }
}

void GridMirror::SizeColumns() {
  TcxCustomGridTableView* view = grid_->ActiveView();
  if (!view) return;
  auto* table = static_cast<QTableView*>(widget_.data());
  for (int c = 0; c < model_.columnCount(); ++c) {
    const int width = view->VisibleColumns(c)->Width();
    if (width > 0) table->setColumnWidth(c, width);
  }
  table->horizontalHeader()->setVisible(view->OptionsView().Header);
  table->setSelectionMode(view->OptionsSelection().MultiSelect ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::SingleSelection);
}

void GridMirror::ShowFocusedRow() {
  TcxCustomGridTableView* view = grid_->ActiveView();
  if (!view) return;
  const int row = view->Controller()->FocusedRowIndex();
  auto* table = static_cast<QTableView*>(widget_.data());
  focusing_ = true;
  if (row >= 0 && row < view->UserRowCount()) {
    model_.FetchUpTo(row);
    const QModelIndex index = model_.index(row, std::max(0, table->currentIndex().column()));
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->scrollTo(index);
  } else {
    table->selectionModel()->clearCurrentIndex();
  }
  focusing_ = false;
}

void GridMirror::Refresh(std::string_view p) {
  WidgetMirror::Refresh(p);
  if (p.empty() || p == "Rows" || p == "Columns" || p == "Levels" || p == "Bands") {
    model_.Reset();
    SizeColumns();
    ShowFocusedRow();
  } else if (p == "Data" || p == "Selection" || p == "Styles" || p == "Editing") {
    model_.Repaint();
  } else if (p == "FocusedRow") {
    ShowFocusedRow();
    model_.Repaint();
  }
}

}  // namespace ui_qt
