/*
 * Shows a grid of the model in a Qt table. GridTableModel reads cells straight from GridAccess and
 * itself keeps just the number of rows announced to Qt so far, which grows in batches as the view
 * scrolls. What the person does reaches the grid through Act; changes in the grid arrive at
 * GridMirror::Refresh by property name and lead to a reset, a repaint or a move of the current
 * row. While focusing_ is set, a change of current row is the mirror's own and is not reported
 * back to the grid.
 */
#include "GridMirror.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>

#include <algorithm>

#include "ui/Forms.h"
#include "ui/UserAccess.h"

#include "Convert.h"

namespace ui_qt {

namespace {

class GridTable : public QTableView {
 public:
  using QTableView::QTableView;
  // state() is protected in Qt's view, hence the subclass. QtKeepsKey casts to it, so the widget
  // created in the constructor has to stay a GridTable.
  bool Editing() const { return state() == EditingState; }
};

// Cells as the style draws them, except that a check box keeps the colours of an unselected
// cell: the tick of the focused row reads as clearly as the others.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    if (!(cell.features & QStyleOptionViewItem::HasCheckIndicator)) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionViewItem check(cell);
    // Has to be asked while the cell still carries its check feature, because the style places the
    // box by it.
    check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, widget);
    // Without the feature the style draws just the cell and its selection; the box is painted over
    // it afterwards.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    check.state = (check.state & ~(QStyle::State_Selected | QStyle::State_HasFocus)) | QStyle::State_Enabled |
                  QStyle::State_Active;
    // The three states exclude each other, so all are cleared before the one for this cell is set.
    check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    check.state |= cell.checkState == Qt::Checked     ? QStyle::State_On
                   : cell.checkState == Qt::Unchecked ? QStyle::State_Off
                                                      : QStyle::State_NoChange;
    check.palette = QApplication::palette();
    check.palette.setCurrentColorGroup(QPalette::Active);
    check.backgroundBrush = Qt::NoBrush;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
  }
};

// Check columns deliver their state as text. Whatever is neither "[x]" nor "[ ]", an empty text
// included, shows as the undecided state.
Qt::CheckState CheckOf(const std::string& text) {
  if (text == "[x]") return Qt::Checked;
  if (text == "[ ]") return Qt::Unchecked;
  return Qt::PartiallyChecked;
}

}  // namespace

int GridTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent would ask for the children of a cell, and a flat table has none.
  if (parent.isValid() || !Access()) return 0;
  return Access()->UserRowsUpTo(fetched_);
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !Access() ? 0 : Access()->UserColumnCount();
}

bool GridTableModel::canFetchMore(const QModelIndex& parent) const {
  // Asks for just one row beyond those announced, so the grid need not count them all. With 100
  // fetched, an answer of 101 means there is more and 100 means the end.
  return !parent.isValid() && Access() && Access()->UserRowsUpTo(fetched_ + 1) > fetched_;
}

void GridTableModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  const int next = Access()->UserRowsUpTo(fetched_ + kFetchSize);
  // Qt wants the last new row, not the count: growing from 100 to 150 announces rows 100 to 149.
  // The test above rules out an empty range, and fetched_ may change only between the begin and
  // end calls.
  beginInsertRows({}, fetched_, next - 1);
  fetched_ = next;
  endInsertRows();
}

// Qt has valid indexes only for announced rows, so a row further down must be fetched before it
// can be made current. Stops early when the grid runs out of rows.
void GridTableModel::FetchUpTo(int row) {
  while (row >= fetched_ && canFetchMore({})) fetchMore({});
}

void GridTableModel::Reset() {
  beginResetModel();
  // Falls back to the first batch. The view loses its current row in a reset, so Refresh calls
  // ShowFocusedRow afterwards.
  fetched_ = Access() ? Access()->UserRowsUpTo(kFetchSize) : 0;
  endResetModel();
}

void GridTableModel::Repaint() {
  // Rows, selection and scroll position stay as they are; the view just reads the cells again. An
  // empty table has no valid corner index to report.
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  ui::GridAccess* grid = Access();
  // The grid may have fewer rows by now than when Qt got this index, so the row is checked again:
  // row 5 needs an answer above 5 for UserRowsUpTo(6).
  if (!grid || !index.isValid() || grid->UserRowsUpTo(index.row() + 1) <= index.row()) return {};
  const int row = index.row(), column = index.column();
  const bool check = grid->UserIsCheckColumn(column);
  switch (role) {
    case Qt::DisplayRole:
      // Check columns give no text, or "[x]" would be drawn beside the box.
      return check ? QVariant() : QVariant(Q(grid->UserDisplayText(row, column)));
    case Qt::EditRole:
      return Q(grid->UserDisplayText(row, column));
    case Qt::CheckStateRole:
      // Qt draws a box for any valid value here, so the other columns must return an invalid one.
      return check ? QVariant(CheckOf(grid->UserDisplayText(row, column))) : QVariant();
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole: {
      const std::optional<ui::ItemAppearance> look = source_.Look(row, column);
      if (!look) return {};
      if (role == Qt::FontRole) {
        // Sets bold and italic only; the delegate takes family and size from the view's font.
        QFont font;
        font.setBold((look->fontStyle & fsBold) != 0);
        font.setItalic((look->fontStyle & fsItalic) != 0);
        return font;
      }
      const QColor color = ToQColor(role == Qt::ForegroundRole ? look->fontColor : look->brushColor, QPalette());
      return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment((source_.Numeric(column) ? Qt::AlignRight : Qt::AlignLeft) |
                                               Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount()) return {};
  return Q(Access()->UserColumnCaption(section));
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!index.isValid() || !Access() || !source_.Editable(index.column())) return f;
  // A check column is never marked editable, so no text editor opens on it. The mirror relies on
  // this: it reads ItemIsEditable as "opens an editor" for double clicks, typed characters and
  // inserted rows.
  return f | (Access()->UserIsCheckColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  ui::GridAccess* grid = Access();
  // `act` is filled in by GridMirror's constructor; until then the model refuses changes.
  if (!index.isValid() || !act || !grid) return false;
  const int row = index.row(), column = index.column();
  if (role == Qt::CheckStateRole && grid->UserIsCheckColumn(column)) {
    act([grid, row, column] { grid->UserTick(row, column); });
  } else if (role == Qt::EditRole) {
    act([grid, row, column, text = S(value.toString())] { grid->UserEditCell(row, column, text); });
  } else {
    return false;
  }
  // The whole table is repainted, as one edit may change other cells too. The result is true
  // whatever the grid made of the value.
  Repaint();
  return true;
}

// The model refers to *source_, so source_ has to be declared before model_ in the class: members
// are initialised in the order of declaration.
GridMirror::GridMirror(QtBackend& backend, TControl* grid, std::unique_ptr<GridSource> source, QWidget* parent)
    : WidgetMirror(backend, grid, new GridTable(parent)), source_(std::move(source)), model_(*source_) {
  auto* table = static_cast<QTableView*>(widget_.data());
  model_.act = [this](const std::function<void()>& action) { Act(action); };
  table->setModel(&model_);
  // The table does not take ownership of a delegate; as its parent it deletes it all the same.
  table->setItemDelegate(new GridDelegate(table));
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  table->setWordWrap(false);
  // The bar counts pixels, as the header does: its thumb stands where the view is.
  table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  table->horizontalHeader()->setHighlightSections(false);
  table->horizontalHeader()->setSectionsClickable(true);
  QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ui::GridAccess* g = source_->Access()) Act([g, column] { g->UserTitleClick(column); });
  });
  // Connected after setModel, which gives the table a new selection model; an earlier connection
  // would be to the old one.
  QObject::connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& current) {
                     if (focusing_ || !current.isValid()) return;
                     if (ui::GridAccess* g = source_->Access()) Act([g, row = current.row()] { g->UserFocusRow(row); });
                   });
  viewport_ = table->viewport();
  viewport_->installEventFilter(this);
}

// The table is only looked at for a double click on its viewport: the filter also sees the events
// of the viewport while the table is destroyed, when it is no table any more.
bool GridMirror::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && viewport_ && watched == viewport_.data() && widget_) {
    auto* table = static_cast<QTableView*>(widget_.data());
    // A double click on a row is the grid's (an editable cell opens its editor instead).
    const QModelIndex index = table->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (!index.isValid() || (model_.flags(index) & Qt::ItemIsEditable)) return false;
    ui::GridAccess* grid = source_->Access();
    // The row is focused first, so that the double click handler finds the grid on the clicked
    // row.
    Act([grid, row = index.row(), c = control_] {
      if (grid) grid->UserFocusRow(row);
      c->DblClick();
    });
    return true;
  }
  return WidgetMirror::eventFilter(watched, event);
}

bool GridMirror::QtKeepsKey(const QKeyEvent& e) const {
  // Moving through the rows is the table's; it tells the model the new row.
  switch (e.key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left: case Qt::Key_Right:
      // With Ctrl or Alt held these keys are left to the model.
      return !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    default: {
      auto* table = static_cast<GridTable*>(widget_.data());
      // While an editor is open, it gets every key not listed above.
      if (table->Editing()) return true;
      // A character typed on an editable cell opens the cell's editor with it, as on a desktop grid.
      const QString text = e.text();
      // Keys such as F5 carry no text and fail the first test. Without a current cell the flags
      // lack ItemIsEditable, so the character goes to the model.
      return !text.isEmpty() && text.at(0).isPrint() && !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
             (model_.flags(table->currentIndex()) & Qt::ItemIsEditable);
    }
  }
}

int GridMirror::ContentWidth(int column) const {
  auto* table = static_cast<QTableView*>(widget_.data());
  ui::GridAccess* grid = source_->Access();
  const int padding = 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 10;
  int width = 0;
  const QString caption = model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  if (!caption.isEmpty())
    width = table->horizontalHeader()->fontMetrics().horizontalAdvance(caption) + padding + 14;  // the sort mark
  // A check column needs no more than its caption, since its cells hold no text.
  if (!grid || grid->UserIsCheckColumn(column)) return width;
  const QFontMetrics metrics = table->fontMetrics();
  // Measures only the rows fetched so far, which keeps a long grid from being read to its end.
  for (int row = 0; row < model_.rowCount(); ++row) {
    const QString text = model_.data(model_.index(row, column), Qt::DisplayRole).toString();
    width = std::max(width, metrics.horizontalAdvance(text) + padding);
  }
  return width;
}

void GridMirror::SizeColumns() {
  auto* table = static_cast<QTableView*>(widget_.data());
  int total = 0;
  // The maximum limits the measured width but not the model's. Were it 400, a column set to 500
  // with content of 900 would get 500.
  for (int c = 0; c < model_.columnCount(); ++c) {
    // The model's width, widened to the header and the rows fetched so far, up to a maximum.
    const int width = std::max(source_->ColumnWidth(c), std::min(ContentWidth(c), kMaxColumnWidth));
    if (width > 0) table->setColumnWidth(c, width);
    // Read back from the table, so a column left at Qt's own width counts as well.
    total += table->columnWidth(c);
  }
  table->horizontalHeader()->setVisible(source_->ShowsHeader());
  table->setSelectionMode(source_->MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
  // Waits for the first rows, so a grid that starts empty is fitted when its data arrives, and
  // only once.
  if (!fitted_ && model_.rowCount() > 0) {
    // Once the model's action in progress is over, as a person's resize would come.
    fitted_ = true;
    // With `this` as context, Qt drops the call if the mirror is destroyed before it runs.
    QTimer::singleShot(0, this, [this, total] { WidenFormFor(total); });
  }
}

void GridMirror::WidenFormFor(int columnsWidth) {
  if (!widget_) return;
  auto* table = static_cast<QTableView*>(widget_.data());
  TCustomForm* form = GetParentForm(control_);
  QScreen* screen = table->screen();
  if (!form || !screen || form->BorderStyle() == fbsNone) return;
  // Columns of 700, a frame of 1 and a scroll bar of 16 need 718. A grid 600 wide lacks 118, so a
  // form of 800 grows to 918 if the screen has room.
  const int needed = columnsWidth + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
  const int missing = needed - control_->Width();
  if (missing <= 0) return;
  const int available = screen->availableGeometry().width() - 16;
  // The inner maximum keeps a form already wider than the screen from shrinking.
  const int width = std::min(form->Width() + missing, std::max(form->Width(), available));
  if (width <= form->Width()) return;
  // The resize runs code of the model, after which the widget may be gone; hence the second test
  // of widget_.
  Act([form, width] { form->SetWidth(width); });
  // A window that grew past the screen's right edge moves back onto it.
  if (!widget_) return;
  QWidget* window = widget_->window();
  const QRect area = screen->availableGeometry();
  const QRect frame = window->frameGeometry();
  // right() of a QRect is its last pixel, hence the + 1: on an area from 0 to 1919, a frame 1000
  // wide starts at 920. The left edge wins if the frame is wider than the area.
  if (frame.right() > area.right())
    window->move(std::max(area.left(), area.right() - frame.width() + 1) + (window->x() - frame.x()), window->y());
}

void GridMirror::ShowFocusedRow() {
  auto* table = static_cast<QTableView*>(widget_.data());
  const int row = source_->FocusedRow();
  // Holds back the row-change handler, which would otherwise tell the grid to focus the row it has
  // just reported.
  focusing_ = true;
  if (row >= 0 && source_->Access() && source_->Access()->UserRowsUpTo(row + 1) > row) {
    model_.FetchUpTo(row);
    // Stays in the current column; without a current cell the column is -1 and becomes 0.
    const QModelIndex index = model_.index(row, std::max(0, table->currentIndex().column()));
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->scrollTo(index);
  } else {
    table->selectionModel()->clearCurrentIndex();
  }
  focusing_ = false;
}

// A row the screen inserts (a "+" button beside the grid) takes what is typed next: the grid
// gets the focus on the row's first editable cell, as a person's click on it would give.
void GridMirror::FocusInsertedRow() {
  const bool inserting = source_->Inserting();
  // Acts only when inserting begins, not on each refresh during it. The new state is stored before
  // the tests below, so an insertion that starts while the table is hidden is not picked up later.
  if (inserting == inserting_) return;
  inserting_ = inserting;
  auto* table = static_cast<QTableView*>(widget_.data());
  auto* win = dynamic_cast<TWinControl*>(control_);
  if (!inserting || !win || !table->isVisible() || table->hasFocus()) return;
  const int row = source_->FocusedRow();
  for (int c = 0; c < model_.columnCount() && row >= 0; ++c)
    if (model_.flags(model_.index(row, c)) & Qt::ItemIsEditable) {
      focusing_ = true;
      table->selectionModel()->setCurrentIndex(model_.index(row, c), QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
      focusing_ = false;
      break;
    }
  // Also runs when no editable cell was found: the grid then gets the focus with its current row
  // unchanged.
  if (win->CanFocus()) Act([win] { win->SetFocus(); });
}

void GridMirror::Refresh(std::string_view p) {
  WidgetMirror::Refresh(p);
  if (p.empty() || p == "Color") {
    // The grid's colour is its cells'; the scroll bars keep the desktop's, so that the thumb
    // stands out from the groove and shows where the view is.
    auto* table = static_cast<QTableView*>(widget_.data());
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, palette.color(QPalette::Mid));
    for (QScrollBar* bar : {table->horizontalScrollBar(), table->verticalScrollBar()}) bar->setPalette(palette);
  }
  // These change the number or shape of rows and columns, so the model starts over. The focused
  // row comes last because the reset has cleared it.
  if (p.empty() || p == "Rows" || p == "Columns" || p == "Levels" || p == "Bands" || p == "Options") {
    model_.Reset();
    SizeColumns();
    ShowFocusedRow();
  } else if (p == "Data" || p == "Selection" || p == "Styles" || p == "Editing" || p == "ReadOnly") {
    // Only the content or look of cells changed, so the fetched rows and the scroll position are
    // kept.
    model_.Repaint();
  } else if (p == "FocusedRow") {
    ShowFocusedRow();
    model_.Repaint();
  }
  // Runs after the branches above, so a newly inserted row is already known to the table when its
  // cell is looked for.
  if (widget_ && (p.empty() || p == "Rows" || p == "FocusedRow" || p == "Editing" || p == "Data")) FocusInsertedRow();
}

}  // namespace ui_qt
