/*
 * Makes the Qt widgets that stand for the model's panels, buttons, pictures, tabs, lists, logs and
 * bars. MakeExtMirror picks the mirror by the control's type, and the mirror's constructor makes
 * the widget and connects its signals. Refresh then copies the model into the widget: it takes the
 * name of the changed property, or an empty one for everything, and the base class's part runs
 * first. User actions travel the other way, as a closure handed to Act that calls the model's
 * control. Where a widget is rebuilt from the model, its signals are blocked so that the rebuild
 * is not taken for a user's action.
 */
#include "Mirrors.h"

#include <QGroupBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"

#include "Convert.h"
#include "Glyphs.h"
#include "GroupFrame.h"
#include "WidgetMirror.h"

namespace ui_qt {

namespace {

// The image format is recognised from the data itself. An empty picture or data that cannot be
// read gives a null pixmap, which a label shows as nothing.
QPixmap PixmapOf(const TPicture& picture) {
  QPixmap pixmap;
  if (!picture.Empty())
    pixmap.loadFromData(reinterpret_cast<const uchar*>(picture.Data().data()), static_cast<uint>(picture.Data().size()));
  return pixmap;
}

// A label serves as the panel because it brings both a caption with alignment and a frame.
class PanelMirror : public WidgetMirror {
 public:
  PanelMirror(QtBackend& b, TCustomPanel* c, QWidget* parent) : WidgetMirror(b, c, new QLabel(parent)), panel_(c) {
    // A label paints no background by default, so the panel's colour would not show.
    widget_->setAutoFillBackground(true);
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QLabel*>(widget_.data());
    if (p.empty() || p == "Text") w->setText(Q(panel_->Caption()));
    if (p.empty() || p == "Alignment") {
      const TAlignment a = panel_->Alignment();
      w->setAlignment((a == taLeftJustify ? Qt::AlignLeft : a == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter) |
                      Qt::AlignVCenter);
    }
    if (p.empty() || p == "BevelOuter" || p == "BevelInner") {
      const TPanelBevel outer = panel_->BevelOuter();
      w->setFrameShape(outer == bvNone ? QFrame::NoFrame : QFrame::Panel);
      // The outer bevel alone decides the frame, and whatever is not lowered counts as raised.
      w->setFrameShadow(outer == bvLowered ? QFrame::Sunken : QFrame::Raised);
    }
  }

 private:
  TCustomPanel* panel_;
};

// A flat button that is no window of its own: a speed button or a tool bar's button. It shows
// its picture and caption; a button with neither shows its hint as text, never a blank face.
template <class T>
class ToolButtonMirror : public WidgetMirror {
 public:
  ToolButtonMirror(QtBackend& b, T* c, QWidget* parent) : WidgetMirror(b, c, new QToolButton(parent)), button_(c) {
    QObject::connect(Button(), &QToolButton::clicked, this, [this] { Act([c = control_] { c->Click(); }); });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    if (p.empty() || p == "Text" || p == "Glyph" || p == "Hint") {
      const QIcon icon = Icon();
      const bool captioned = !button_->Caption().empty();
      Button()->setIcon(icon);
      Button()->setIconSize(QSize(16, 16));
      // The hint steps in only when both caption and picture are missing. With a picture alone the
      // text stays empty, and the style below shows just the icon.
      Button()->setText(captioned || !icon.isNull() ? Q(button_->Caption()) : Q(button_->Hint()));
      Button()->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly
                                   : captioned   ? Qt::ToolButtonTextBesideIcon
                                                 : Qt::ToolButtonIconOnly);
    }
    if (p.empty() || p == "Down") Button()->setChecked(button_->Down());
    // Must follow the block above, as FitCaption reads the text, style and icon size set there.
    // The font and the bounds are in the list because they change the width needed and the room
    // given.
    if (p.empty() || p == "Text" || p == "Glyph" || p == "Hint" || p == "Font" || p == "Bounds") FitCaption();
    RefreshKind(p);
  }

 private:
  // A caption wider than its button leaves is drawn condensed, so that it keeps clear of the
  // button's edges; the button keeps the model's place.
  void FitCaption() {
    constexpr int kMargin = 6;  // on each side, the frame included
    // A button 75 wide leaves 63 for its text; with a 16 pixel icon beside it and a gap of 4, 43
    // remain.
    int room = control_->Width() - 2 * kMargin;
    if (Button()->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) room -= Button()->iconSize().width() + 4;
    // Starts from the model's font and not from the button's, which may already be condensed; a
    // button that has grown thus gets its full width back.
    const QFont font = ToQFont(*control_->Font());
    Button()->setFont(Button()->toolButtonStyle() == Qt::ToolButtonIconOnly ? font
                                                                            : FittedFont(font, Button()->text(), room));
  }
  QToolButton* Button() const { return static_cast<QToolButton*>(widget_.data()); }
  // These two differ by kind of button and have no general body: a further T needs its own
  // specialisation of both, or the program does not link.
  QIcon Icon() const;
  void RefreshKind(std::string_view p);
  T* button_;
};

// A glyph that gives a null icon makes Refresh fall back to the caption or the hint.
template <>
QIcon ToolButtonMirror<TSpeedButton>::Icon() const {
  return GlyphIcon(*button_->Glyph());
}

template <>
void ToolButtonMirror<TSpeedButton>::RefreshKind(std::string_view p) {
  if (p.empty() || p == "Flat") Button()->setAutoRaise(button_->Flat());
  if (p.empty() || p == "Down") Button()->setCheckable(button_->GroupIndex() != 0);
}

// No picture is taken from this kind of button, so Refresh shows its caption, or its hint when the
// caption is empty.
template <>
QIcon ToolButtonMirror<TToolButton>::Icon() const {
  return {};
}

// Called at the end of Refresh, after the base class, so the enabled state set here is the one
// that stays.
template <>
void ToolButtonMirror<TToolButton>::RefreshKind(std::string_view p) {
  Button()->setAutoRaise(true);
  if (p.empty() || p == "Style" || p == "Enabled") {
    const TToolButtonStyle style = button_->Style();
    Button()->setCheckable(style == tbsCheck);
    // Separators and dividers are gaps between buttons and must not take clicks, whatever their
    // Enabled says.
    Button()->setEnabled(button_->Enabled() && style != tbsSeparator && style != tbsDivider);
  }
}

// The label shows the picture at its own size unless Stretch is set, which scales it to the whole
// label without regard to its proportions.
class ImageMirror : public WidgetMirror {
 public:
  ImageMirror(QtBackend& b, TImage* c, QWidget* parent) : WidgetMirror(b, c, new QLabel(parent)), image_(c) {}
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QLabel*>(widget_.data());
    if (p.empty() || p == "Picture") w->setPixmap(PixmapOf(*image_->Picture()));
    if (p.empty() || p == "Stretch") w->setScaledContents(image_->Stretch());
    // The top left corner has to be asked for, as a label centres its content vertically by
    // default.
    if (p.empty() || p == "Center") w->setAlignment(image_->Center() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
  }

 private:
  TImage* image_;
};

// The frame of a page control's sheets, drawn as the style draws a tab widget's.
class TabPane : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    // Takes over the widget's state, palette and direction; the rectangle and shape are then set
    // for tabs along the top edge.
    frame.initFrom(this);
    frame.rect = rect();
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
  }
};

// The tabs of a page control over the frame of its sheets; the sheets stand where the model puts
// them, inside that frame.
class PageControlMirror : public WidgetMirror {
 public:
  PageControlMirror(QtBackend& b, TPageControl* c, QWidget* parent)
      : WidgetMirror(b, c, new QWidget(parent)), pages_(c), pane_(new TabPane(widget_)), tabs_(new QTabBar(widget_)) {
    // The pane already draws the line under the tabs; the bar's own base line would double it.
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setFocusPolicy(Qt::NoFocus);
    // tabBarClicked comes from the mouse alone, so choosing a tab in Refresh does not call the
    // model back.
    QObject::connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
      // A click beside the tabs reports -1.
      if (index < 0 || index >= static_cast<int>(shown_.size())) return;
      // The page is looked up before Act and carried in the closure, since a refresh that follows
      // the action empties and refills shown_.
      Act([pc = pages_, page = shown_[static_cast<size_t>(index)]] { pc->UserSelectPage(page); }, "ActivePage");
    });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    // Captions, visibility and order may all have changed, so the tabs are built anew for any of
    // these.
    const bool tabsChange = p.empty() || p == "Pages" || p == "ActivePage" || p == "Controls";
    if (tabsChange) {
      QSignalBlocker block(tabs_);
      while (tabs_->count() > 0) tabs_->removeTab(0);
      shown_.clear();
      for (int i = 0; i < pages_->PageCount(); ++i) {
        TTabSheet* page = pages_->Pages(i);
        // Hidden pages get no tab, so tab numbers and page numbers part ways: with the second of
        // three pages hidden, tab 1 is the third page. shown_ keeps the page for each tab.
        if (!page->TabVisible()) continue;
        shown_.push_back(page);
        tabs_->addTab(Q(page->Caption()));
        if (page == pages_->ActivePage()) tabs_->setCurrentIndex(tabs_->count() - 1);
      }
    }
    if (tabsChange || p == "Bounds") Layout();
  }

 private:
  // The tabs take the model's row, the frame the rest; the selected tab overlaps the frame's top line.
  void Layout() {
    const int row = pages_->ShowsTabs() ? TPageControl::TabRowHeight : 0;
    // Without a tab row there is nothing to overlap, and the pane fills the whole control.
    const int overlap = row > 0 ? widget_->style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, tabs_) : 0;
    tabs_->setVisible(row > 0);
    tabs_->setGeometry(2, 0, std::max(0, pages_->Width() - 4), row);
    // What the overlap takes at the top is added to the height, so the lower edge still falls on
    // the control's own: (row - overlap) + (height - row + overlap) = height.
    pane_->setGeometry(0, row - overlap, pages_->Width(), std::max(0, pages_->Height() - row + overlap));
  }
  TPageControl* pages_;
  // Declared before tabs_ and so created before it: among siblings the later widget lies on top,
  // which lets the selected tab cover the pane's line.
  TabPane* pane_;
  QTabBar* tabs_;
  std::vector<TTabSheet*> shown_;
};

// The items of a radio group as its own radio buttons, in its columns.
class RadioGroupMirror : public WidgetMirror {
 public:
  RadioGroupMirror(QtBackend& b, TCustomRadioGroup* c, QWidget* parent)
      : WidgetMirror(b, c, new GroupFrame(parent)), group_(c) {}
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* box = static_cast<QGroupBox*>(widget_.data());
    if (p.empty() || p == "Text") box->setTitle(Q(group_->Caption()));
    // The buttons are placed by hand from the group's size, so a change of bounds needs a rebuild
    // as well.
    if (p.empty() || p == "Items" || p == "Columns" || p == "Bounds") Rebuild();
    if (p.empty() || p == "ItemIndex" || p == "Items")
      for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) buttons_[static_cast<size_t>(i)]->setChecked(i == group_->ItemIndex());
  }

 private:
  // Lays the items out column by column. Five items in 2 columns need (5 + 1) / 2 = 3 rows, so
  // items 0 to 2 fill the first column and item 3 opens the second at its top.
  void Rebuild() {
    for (QRadioButton* b : buttons_) delete b;
    buttons_.clear();
    const int count = group_->Items()->Count();
    // A column count below 1 would divide by zero further down.
    const int columns = std::max(1, group_->Columns());
    const int rows = (count + columns - 1) / columns;
    // The 16 pixels at the top are kept clear for the group's title.
    const int top = 16, width = group_->Width() - 12, height = std::max(0, group_->Height() - top - 4);
    for (int i = 0; i < count; ++i) {
      auto* b = new QRadioButton(Q(group_->Items()->Strings(i)), widget_);
      // The model decides which item is chosen. With Qt's own exclusivity the last checked button
      // could not be unchecked, and an ItemIndex of -1 could not be shown.
      b->setAutoExclusive(false);
      const int col = i / std::max(1, rows), row = i % std::max(1, rows);
      // Multiplying before dividing keeps rounding losses from adding up over the rows. In a group
      // 200 wide with 2 columns, 188 are shared out: the buttons are 94 wide and start at 8 and
      // 102.
      b->setGeometry(8 + col * width / columns, top + row * height / std::max(1, rows), width / columns,
                     std::max(17, height / std::max(1, rows)));
      b->setChecked(i == group_->ItemIndex());
      // A child added to a parent that is already visible stays hidden until it is shown.
      b->show();
      QObject::connect(b, &QRadioButton::clicked, this, [this, i] { Act([g = group_, i] { g->UserSelect(i); }, "ItemIndex"); });
      buttons_.push_back(b);
    }
  }
  TCustomRadioGroup* group_;
  std::vector<QRadioButton*> buttons_;
};

// A tool bar: the model places its buttons.
class ToolBarMirror : public WidgetMirror {
 public:
  // A plain widget would let the parent's background through; this one fills its own. No Refresh
  // is needed beyond the base class's.
  ToolBarMirror(QtBackend& b, TToolBar* c, QWidget* parent) : WidgetMirror(b, c, new QWidget(parent)) {
    widget_->setAutoFillBackground(true);
  }
};

// The tabs of a tab control, which holds no pages: the screen shows what the tab means.
class TabControlMirror : public WidgetMirror {
 public:
  TabControlMirror(QtBackend& b, TTabControl* c, QWidget* parent)
      : WidgetMirror(b, c, new QWidget(parent)), tabs_(c), bar_(new QTabBar(widget_)) {
    bar_->setFocusPolicy(Qt::NoFocus);
    // Every tab of the model has a tab here, so the index needs no translation, unlike in
    // PageControlMirror.
    QObject::connect(bar_, &QTabBar::tabBarClicked, this,
                     [this](int index) { Act([t = tabs_, index] { t->UserSelectTab(index); }, "TabIndex"); });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    const bool tabsChange = p.empty() || p == "Tabs" || p == "TabIndex";
    if (tabsChange) {
      QSignalBlocker block(bar_);
      while (bar_->count() > 0) bar_->removeTab(0);
      for (int i = 0; i < tabs_->Tabs()->Count(); ++i) bar_->addTab(Q(tabs_->Tabs()->Strings(i)));
      // Comes after the tabs are added, because the bar selects the first one by itself as soon as
      // it arrives.
      bar_->setCurrentIndex(tabs_->TabIndex());
    }
    // The bar's height is known once it holds its tabs: it is laid out after them.
    if (tabsChange || p == "Bounds" || p == "Font")
      bar_->setGeometry(0, 0, tabs_->Width(), std::max(bar_->sizeHint().height(), TPageControl::TabRowHeight));
  }

 private:
  TTabControl* tabs_;
  QTabBar* bar_;
};

// A date (or time) picker: the person picks, the model keeps the moment.
class DateTimePickerMirror : public WidgetMirror {
 public:
  DateTimePickerMirror(QtBackend& b, TDateTimePicker* c, QWidget* parent)
      : WidgetMirror(b, c, new QDateTimeEdit(parent)), picker_(c) {
    auto* w = static_cast<QDateTimeEdit*>(widget_.data());
    w->setCalendarPopup(true);
    // The moment goes to the model when editing ends, by Enter or loss of focus, and not at each
    // digit typed.
    QObject::connect(w, &QDateTimeEdit::editingFinished, this, [this, w] {
      // Whole days since the epoch plus the fraction of the day: 1 January 1900 at 18:00 is 2 +
      // 0.75 = 2.75.
      const TDateTime chosen = static_cast<double>(kDelphiEpoch.daysTo(w->date())) +
                               w->time().msecsSinceStartOfDay() / 86400000.0;
      // Leaving the field also ends an edit in which nothing was changed; an equal moment is not
      // written.
      if (chosen != picker_->DateTime()) Act([p = picker_, chosen] { p->SetDateTime(chosen); }, "DateTime");
    });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QDateTimeEdit*>(widget_.data());
    // The format hides one half of the moment but the widget still holds it: a time picker keeps
    // its date when the time changes.
    if (p.empty() || p == "Kind") w->setDisplayFormat(picker_->Kind() == dtkDate ? "dd/MM/yyyy" : "HH:mm:ss");
    if (p.empty() || p == "DateTime") {
      const double moment = picker_->DateTime();
      // Splits the moment back into day and time: 2.75 gives day 2 and 0.75 * 86400000 = 64800000
      // milliseconds, which is 18:00.
      const double day = std::floor(moment);
      QSignalBlocker block(w);
      w->setDateTime(QDateTime(kDelphiEpoch.addDays(static_cast<qint64>(day)),
                               QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::lround((moment - day) * 86400000.0)))));
    }
  }

 private:
  // Day 0 of the model's dates; both directions count from it and must use the same one.
  static inline const QDate kDelphiEpoch{1899, 12, 30};
  TDateTimePicker* picker_;
};

// Items with their sub-items in columns, ticks when the list has check boxes.
class ListViewMirror : public WidgetMirror {
 public:
  ListViewMirror(QtBackend& b, TListView* c, QWidget* parent) : WidgetMirror(b, c, new QTreeWidget(parent)), list_(c) {
    auto* w = static_cast<QTreeWidget*>(widget_.data());
    w->setRootIsDecorated(false);
    QObject::connect(w, &QTreeWidget::itemClicked, this, [this, w](QTreeWidgetItem* item) {
      // Refresh adds one top-level row per model item in the same order, so the row's number is
      // the item's index.
      const int index = w->indexOfTopLevelItem(item);
      // Read before Act, and not within the closure: a refresh clears the tree and destroys the
      // row that was clicked.
      const bool checked = item->checkState(0) == Qt::Checked;
      Act([l = list_, index, checked] {
        TListItem* chosen = l->Items(index);
        // Qt has already changed the tick in the tree when the click arrives, so the model is
        // brought level with it. ItemsChanged is called only if the tick really differs, while the
        // selection is set on any click.
        if (l->Checkboxes() && chosen->Checked != checked) {
          chosen->Checked = checked;
          l->ItemsChanged();
        }
        l->SetSelected(chosen);
      }, "Items");
    });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    // Any of these rebuilds the whole list, since rows, columns and ticks depend on one another.
    if (!(p.empty() || p == "Items" || p == "Columns" || p == "Selected" || p == "ViewStyle" || p == "Checkboxes")) return;
    auto* w = static_cast<QTreeWidget*>(widget_.data());
    QSignalBlocker block(w);
    w->clear();
    QStringList headers;
    for (int i = 0; i < list_->ColumnCount(); ++i) headers << Q(list_->Column(i).Caption);
    // The caption needs a column even when the model defines none.
    w->setColumnCount(std::max(1, list_->ColumnCount()));
    w->setHeaderLabels(headers);
    w->setHeaderHidden(list_->ViewStyle() != vsReport);
    for (int i = 0; i < list_->ColumnCount(); ++i) w->setColumnWidth(i, list_->Column(i).Width);
    for (int i = 0; i < list_->ItemCount(); ++i) {
      TListItem* item = list_->Items(i);
      auto* row = new QTreeWidgetItem(w);
      row->setText(0, Q(item->Caption));
      // Column 0 holds the caption, so sub-item 0 goes into column 1.
      for (int s = 0; s < item->SubItems.Count(); ++s) row->setText(s + 1, Q(item->SubItems.Strings(s)));
      // Setting a state is what makes a tick box appear; a list without check boxes must leave it
      // unset.
      if (list_->Checkboxes()) row->setCheckState(0, item->Checked ? Qt::Checked : Qt::Unchecked);
      row->setSelected(item == list_->Selected());
    }
  }

 private:
  TListView* list_;
};

// A progress log: every line in its own colour and style.
class RichEditMirror : public WidgetMirror {
 public:
  RichEditMirror(QtBackend& b, TCustomRichEdit* c, QWidget* parent) : WidgetMirror(b, c, new QTextEdit(parent)), rich_(c) {
    // The document is rewritten from the model at each change, so an undo history would only
    // record those rewrites.
    static_cast<QTextEdit*>(widget_.data())->setUndoRedoEnabled(false);
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QTextEdit*>(widget_.data());
    if (p.empty() || p == "ReadOnly") w->setReadOnly(rich_->ReadOnly());
    if (!(p.empty() || p == "Text" || p == "Selection" || p == "Lines")) return;
    QTextDocument* doc = w->document();
    // The text is written afresh from the first line, as colour and style belong to the line and
    // may change with it.
    doc->clear();
    QTextCursor cursor(doc);
    TStrings* lines = rich_->Lines();
    for (int i = 0; i < lines->Count(); ++i) {
      const ui::LineAttributes a = rich_->LineAttributes(i);
      QTextCharFormat format;
      const QColor color = ToQColor(a.color, w->palette());
      // clNone and clDefault come back as an invalid colour, and the line then keeps the widget's
      // text colour.
      if (color.isValid()) format.setForeground(color);
      format.setFontWeight((a.style & fsBold) ? QFont::Bold : QFont::Normal);
      format.setFontItalic((a.style & fsItalic) != 0);
      format.setFontUnderline((a.style & fsUnderline) != 0);
      // A new block goes before each line but the first, so the log has no blank paragraph at
      // either end.
      if (i > 0) cursor.insertBlock();
      cursor.insertText(Q(lines->Strings(i)), format);
    }
    w->setTextCursor(cursor);  // the end, where the next line goes
    w->ensureCursorVisible();
  }

 private:
  TCustomRichEdit* rich_;
};

// One framed label shows the whole bar as a single text; the panels are not widgets of their own.
class StatusBarMirror : public WidgetMirror {
 public:
  StatusBarMirror(QtBackend& b, TStatusBar* c, QWidget* parent) : WidgetMirror(b, c, new QLabel(parent)), bar_(c) {
    static_cast<QLabel*>(widget_.data())->setFrameShape(QFrame::StyledPanel);
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    if (!(p.empty() || p == "Panels" || p == "SimplePanel" || p == "SimpleText")) return;
    QString text;
    if (bar_->SimplePanel()) {
      text = Q(bar_->SimpleText());
    } else {
      // Panels are joined with a bar between them, "A  |  B", and no separator before the first.
      for (int i = 0; i < bar_->PanelCount(); ++i) text += (i ? "  |  " : "") + Q(bar_->Panel(i).Text);
    }
    static_cast<QLabel*>(widget_.data())->setText(text);
  }

 private:
  TStatusBar* bar_;
};

// Copies the range and position from the model; the user cannot change them, so nothing is
// connected.
class ProgressBarMirror : public WidgetMirror {
 public:
  ProgressBarMirror(QtBackend& b, TProgressBar* c, QWidget* parent)
      : WidgetMirror(b, c, new QProgressBar(parent)), bar_(c) {}
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QProgressBar*>(widget_.data());
    if (p.empty() || p == "Min" || p == "Max" || p == "Position") {
      // The range goes first, because a progress bar ignores a value outside the range it has at
      // that moment.
      w->setRange(bar_->Min(), bar_->Max());
      w->setValue(bar_->Position());
    }
  }

 private:
  TProgressBar* bar_;
};

}  // namespace

// The first cast that succeeds decides, so a class derived from another one in the list must stand
// before it. The controls over datasets are tried before all others. nullptr tells the caller that
// no mirror here fits the control.
std::unique_ptr<WidgetMirror> MakeExtMirror(QtBackend& backend, TControl* control, QWidget* parent) {
  if (auto m = MakeDataMirror(backend, control, parent)) return m;
  if (auto* c = dynamic_cast<TCustomRadioGroup*>(control)) return std::make_unique<RadioGroupMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TCustomPanel*>(control)) return std::make_unique<PanelMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TSpeedButton*>(control)) return std::make_unique<ToolButtonMirror<TSpeedButton>>(backend, c, parent);
  if (auto* c = dynamic_cast<TToolButton*>(control)) return std::make_unique<ToolButtonMirror<TToolButton>>(backend, c, parent);
  if (auto* c = dynamic_cast<TImage*>(control)) return std::make_unique<ImageMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TPageControl*>(control)) return std::make_unique<PageControlMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TCustomRichEdit*>(control)) return std::make_unique<RichEditMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TToolBar*>(control)) return std::make_unique<ToolBarMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TTabControl*>(control)) return std::make_unique<TabControlMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TDateTimePicker*>(control)) return std::make_unique<DateTimePickerMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TListView*>(control)) return std::make_unique<ListViewMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TStatusBar*>(control)) return std::make_unique<StatusBarMirror>(backend, c, parent);
  if (auto* c = dynamic_cast<TProgressBar*>(control)) return std::make_unique<ProgressBarMirror>(backend, c, parent);
  return nullptr;
}

}  // namespace ui_qt
