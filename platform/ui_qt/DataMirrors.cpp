// Mirrors of the controls over datasets: the grid, the lookup box and the navigator.
#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

#include "ui/DBCtrls.h"
#include "db/DataSet.h"
#include "ui/DBGrids.h"
#include "ui/cxGrid.h"

#include "Convert.h"
#include "GridMirror.h"
#include "Mirrors.h"

namespace ui_qt {

namespace {

// A null field counts as ftUnknown and so as not numeric; columns without a field can be passed as
// they are.
bool NumericField(const TField* f) {
  const TFieldType t = f ? f->DataType() : ftUnknown;
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency || t == ftBCD ||
         t == ftAutoInc || t == ftLargeint || t == ftFMTBcd;
}

// The DevExpress grid: the view of its level, with its options, styles and custom drawing.
class CxGridSource : public GridSource {
 public:
  // The source keeps a bare pointer to the grid and asks it for the active view on each call, so a
  // change of view needs no notice here. Column numbers count the visible columns.
  explicit CxGridSource(TcxGrid* grid) : grid_(grid) {}
  ui::GridAccess* Access() const override { return grid_->ActiveView(); }
  bool Editable(int column) const override {
    TcxCustomGridTableView* view = grid_->ActiveView();
    return view->ColumnEditable(view->VisibleColumns(column));
  }
  bool Numeric(int column) const override { return NumericField(grid_->ActiveView()->VisibleColumns(column)->Field()); }
  int ColumnWidth(int column) const override { return grid_->ActiveView()->VisibleColumns(column)->Width(); }
  // Without an active view no row has the focus, which -1 stands for.
  int FocusedRow() const override {
    TcxCustomGridTableView* view = grid_->ActiveView();
    return view ? view->Controller()->FocusedRowIndex() : -1;
  }
  bool ShowsHeader() const override { return !grid_->ActiveView() || grid_->ActiveView()->OptionsView().Header; }
  bool MultiSelect() const override {
    return grid_->ActiveView() && grid_->ActiveView()->OptionsSelection().MultiSelect;
  }
  // True while the dataset is open and in its insert state; an edit of an existing record does not
  // count.
  bool Inserting() const override {
    TcxCustomGridTableView* view = grid_->ActiveView();
    TDataSet* ds = view ? view->DataController()->DataSet() : nullptr;
    return ds && ds->Active() && ds->State() == dsInsert;
  }
  std::optional<ui::ItemAppearance> Look(int row, int column) const override {
    TcxCustomGridTableView* view = grid_->ActiveView();
    return view->CellLook(row, view->VisibleColumns(column));
  }

 private:
  TcxGrid* grid_;
};

// The plain data grid: one row per record of its dataset.
class DBGridSource : public GridSource {
 public:
  explicit DBGridSource(TDBGrid* grid) : grid_(grid) {}
  // A grid without a dataset offers no access at all, even if it has columns.
  ui::GridAccess* Access() const override { return grid_->DataSet() ? grid_ : nullptr; }
  // The grid's options, the grid itself and the column must all allow editing, and the column
  // needs a field to write to.
  bool Editable(int column) const override {
    TColumn* c = VisibleColumn(column);
    return (grid_->Options() & dgEditing) && !grid_->ReadOnly() && c && !c->ReadOnly() && c->Field();
  }
  bool Numeric(int column) const override {
    TColumn* c = VisibleColumn(column);
    return c && NumericField(c->Field());
  }
  int ColumnWidth(int column) const override {
    TColumn* c = VisibleColumn(column);
    return c ? c->Width() : 0;
  }
  int FocusedRow() const override {
    TDataSet* ds = grid_->DataSet();
    // Records count from 1 and rows from 0: record 1 is row 0. A closed or absent dataset gives
    // -1.
    return ds && ds->Active() ? ds->RecNo() - 1 : -1;
  }
  bool ShowsHeader() const override { return (grid_->Options() & dgTitles) != 0; }
  bool MultiSelect() const override { return (grid_->Options() & dgMultiSelect) != 0; }
  // This grid has no look of its own for a cell, so there is nothing to override.
  std::optional<ui::ItemAppearance> Look(int, int) const override { return std::nullopt; }

 private:
  // Finds the column at a place among the visible ones, or nullptr past the last. With columns
  // shown, hidden, shown, place 1 is Columns(2): the test for visibility comes first, so a hidden
  // column never advances the count.
  TColumn* VisibleColumn(int column) const {
    for (int i = 0, seen = 0; i < grid_->ColumnCount(); ++i)
      if (grid_->Columns(i)->Visible() && seen++ == column) return grid_->Columns(i);
    return nullptr;
  }
  TDBGrid* grid_;
};

// The pick list is read from the model each time it opens, so it always shows the list's rows.
class LookupBox : public QComboBox {
 public:
  LookupBox(TDBLookupComboBox* lookup, QWidget* parent) : QComboBox(parent), lookup_(lookup) {}
  void Fill() {
    // Clearing and refilling would otherwise announce index changes that no user made.
    QSignalBlocker block(this);
    clear();
    for (const std::string& choice : lookup_->UserChoices()) addItem(Q(choice));
    setCurrentIndex(findText(Q(lookup_->Text())));
  }
  // The list must be filled before the base class opens it, as the popup takes its rows and size
  // from the items present then.
  void showPopup() override {
    Fill();
    QComboBox::showPopup();
  }

 private:
  TDBLookupComboBox* lookup_;
};

// Shows the lookup's current text and passes a chosen row to the model by its index. That index is
// valid for the model because LookupBox fills its rows in the order of UserChoices just before the
// popup opens.
class LookupMirror : public WidgetMirror {
 public:
  LookupMirror(QtBackend& b, TDBLookupComboBox* c, QWidget* parent)
      : WidgetMirror(b, c, new LookupBox(c, parent)), lookup_(c) {
    // activated comes from the user's choice and not from setCurrentIndex, so a refresh does not
    // come back as a choice.
    QObject::connect(static_cast<QComboBox*>(widget_.data()), QOverload<int>::of(&QComboBox::activated), this,
                     [this](int index) { Act([l = lookup_, index] { l->UserChoose(index); }, "Text"); });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* box = static_cast<LookupBox*>(widget_.data());
    if (p.empty() || p == "Text" || p == "KeyValue") {
      QSignalBlocker block(box);
      // When the text is not among the rows, the box is cut down to that one text. This shows the
      // value without reading the whole pick list, which showPopup loads later. An empty text
      // leaves the box with no rows.
      if (box->findText(Q(lookup_->Text())) < 0) {
        box->clear();
        if (!lookup_->Text().empty()) box->addItem(Q(lookup_->Text()));
      }
      box->setCurrentIndex(box->findText(Q(lookup_->Text())));
    }
    // A read-only lookup is disabled outright, since a combo box has no read-only state that would
    // stop the user from choosing.
    if (p.empty() || p == "Editing") box->setEnabled(lookup_->Enabled() && !lookup_->ReadOnly());
  }

 private:
  TDBLookupComboBox* lookup_;
};

// One button per navigator action, enabled as the dataset allows.
class NavigatorMirror : public WidgetMirror {
 public:
  NavigatorMirror(QtBackend& b, TDBNavigator* c, QWidget* parent) : WidgetMirror(b, c, new QWidget(parent)), nav_(c) {
    auto* row = new QHBoxLayout(widget_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    const std::vector<std::string> names = nav_->UserChoices();
    // The position in this list is the button's identity: it goes to UserChoose on a click and is
    // cast to TNavigateBtn in Refresh. The names must therefore come in the order of that
    // enumeration, without gaps.
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
      auto* button = new QToolButton(widget_);
      button->setText(Q(names[static_cast<size_t>(i)]));
      // A click leaves the keyboard focus where it was, for instance in the field being edited.
      button->setFocusPolicy(Qt::NoFocus);
      row->addWidget(button);
      QObject::connect(button, &QToolButton::clicked, this, [this, i] { Act([n = nav_, i] { n->UserChoose(i); }, "Buttons"); });
      buttons_.push_back(button);
    }
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    // Other properties do not affect which actions are open, so the dataset is not asked about
    // each button for them.
    if (!(p.empty() || p == "Buttons" || p == "Enabled")) return;
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i)
      buttons_[static_cast<size_t>(i)]->setEnabled(nav_->Enabled() && nav_->ButtonEnabled(static_cast<TNavigateBtn>(i)));
  }

 private:
  TDBNavigator* nav_;
  std::vector<QToolButton*> buttons_;
};

}  // namespace

// Gives nullptr for a control of another kind, on which MakeExtMirror goes on to its own list. The
// grid sources are handed over to the GridMirror, which owns them from then on, while the control
// stays with the model.
std::unique_ptr<WidgetMirror> MakeDataMirror(QtBackend& backend, TControl* control, QWidget* parent) {
  if (auto* c = dynamic_cast<TcxGrid*>(control))
    return std::make_unique<GridMirror>(backend, c, std::make_unique<CxGridSource>(c), parent);
  if (auto* c = dynamic_cast<TDBGrid*>(control))
    return std::make_unique<GridMirror>(backend, c, std::make_unique<DBGridSource>(c), parent);
  if (auto* c = dynamic_cast<TDBLookupComboBox*>(control)) return std::make_unique<LookupMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TDBNavigator*>(control)) return std::make_unique<NavigatorMirror>(backend, c, parent);
  return nullptr;
}

}  // namespace ui_qt
