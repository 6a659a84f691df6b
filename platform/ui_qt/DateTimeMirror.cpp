/*
 * Shows a date box of the model as a line edit with a calendar menu. MakeDateTimeMirror wraps
 * either kind of control in a DateBox, a set of callbacks, so that DateMirror works the same for
 * both. Typed text and picks in the calendar go to the model through Act, and Refresh brings the
 * model's state back into the line edit. The calendar is built on its first opening and set to the
 * box's date on every opening.
 */
#include "DateTimeMirror.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "ui/cxDateTimeEdit.h"
#include "ui/cxEdit.h"

#include "Convert.h"
#include "Glyphs.h"
#include "WidgetMirror.h"

namespace ui_qt {

namespace {

// What the drop-down does to the box: a day chosen, today, no date.
struct DateBox {
  // The control for what both kinds share: text, selection and the read-only and enabled states.
  // The callbacks cover what differs, and they hold the bare control pointer without owning it.
  TCustomEdit* edit;
  std::function<void(TDateTime)> choose;
  std::function<void()> today, clear;
  std::function<TDateTime()> shown;  // the box's date, 0 for none or a text that is no date
};

// A date box: a line edit with a calendar drop-down at its right end, the calendar with the
// popup's "Hoje" and "Limpar" beneath it, as the desktop's date editors show it.
class DateMirror : public WidgetMirror {
 public:
  DateMirror(QtBackend& b, DateBox box, QWidget* parent)
      : WidgetMirror(b, box.edit, new QLineEdit(parent)), box_(std::move(box)) {
    auto* w = static_cast<QLineEdit*>(widget_.data());
    // textEdited reports the user's typing and not setText, so what Refresh writes does not return
    // here as an edit.
    QObject::connect(w, &QLineEdit::textEdited, this, [this](const QString& text) {
      if (S(text) != box_.edit->Text()) Act([e = box_.edit, t = S(text)] { e->SetText(t); });
    });
    dropDown_ = w->addAction(StockGlyph("calendar"), QLineEdit::TrailingPosition);
    dropDown_->setObjectName(QStringLiteral("calendario"));
    dropDown_->setToolTip(QString::fromUtf8("Calendário"));
    QObject::connect(dropDown_, &QAction::triggered, this, [this] { DropDown(); });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QLineEdit*>(widget_.data());
    if (p.empty() || p == "Text" || p == "Selection") {
      const QString text = Q(box_.edit->Text());
      // Writing an equal text would still reset the line edit's undo history, so it is left alone.
      if (w->text() != text) w->setText(text);
      w->setCursorPosition(box_.edit->SelStart());
    }
    if (p.empty() || p == "ReadOnly" || p == "Enabled") {
      w->setReadOnly(box_.edit->ReadOnly());
      // Read-only stops typing in a line edit but not its actions; without this the calendar could
      // still change the date.
      dropDown_->setEnabled(!box_.edit->ReadOnly() && box_.edit->Enabled());
    }
  }

 protected:
  // Brings the model's caret and selection up to date with the line edit, where the user may have
  // moved them by mouse.
  void BeforeKey() override {
    auto* w = static_cast<QLineEdit*>(widget_.data());
    // With a selection the cursor may stand at either end, so the start is asked for instead.
    const int start = w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
    box_.edit->SetSelStart(start);
    box_.edit->SetSelLength(w->hasSelectedText() ? static_cast<int>(w->selectedText().size()) : 0);
  }

 private:
  // The drop-down, made the first time it opens: a calendar in Brazilian Portuguese with "Hoje"
  // and "Limpar" beneath it.
  void MakeDropDown() {
    menu_ = new QMenu(widget_);
    auto* page = new QWidget(menu_);
    auto* column = new QVBoxLayout(page);
    calendar_ = new QCalendarWidget(page);
    calendar_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    calendar_->setGridVisible(true);
    column->addWidget(calendar_);
    auto* row = new QHBoxLayout;
    auto* today = new QPushButton(QStringLiteral("Hoje"), page);
    auto* clear = new QPushButton(QStringLiteral("Limpar"), page);
    row->addWidget(today);
    row->addWidget(clear);
    column->addLayout(row);
    // A menu holds actions, not widgets: the page goes in through this action, which takes
    // ownership of it.
    auto* holder = new QWidgetAction(menu_);
    holder->setDefaultWidget(page);
    menu_->addAction(holder);
    QObject::connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
      // A click inside an embedded widget does not close the menu by itself.
      menu_->close();
      const TDateTime day = EncodeDate(static_cast<uint16_t>(d.year()), static_cast<uint16_t>(d.month()),
                                       static_cast<uint16_t>(d.day()));
      Act([this, day] { box_.choose(day); }, "Text");
    });
    QObject::connect(today, &QPushButton::clicked, this, [this] {
      menu_->close();
      Act([this] { box_.today(); }, "Text");
    });
    QObject::connect(clear, &QPushButton::clicked, this, [this] {
      menu_->close();
      Act([this] { box_.clear(); }, "Text");
    });
  }

  // The calendar opens on the box's date (today for none), under the box.
  void DropDown() {
    if (!menu_) MakeDropDown();
    uint16_t y = 0, m = 0, d = 0;
    const TDateTime shown = box_.shown();
    // 0 means no date, so today is shown in its place without being written to the model; only a
    // click does that. Any time of day is dropped by the decoding.
    DecodeDate(shown != 0 ? shown : Date(), y, m, d);
    calendar_->setSelectedDate(QDate(y, m, d));
    // popup returns at once, and the choice arrives later through the connections made in
    // MakeDropDown.
    menu_->popup(widget_->mapToGlobal(QPoint(0, widget_->height())));
  }

  DateBox box_;
  QAction* dropDown_;
  QMenu* menu_ = nullptr;
  QCalendarWidget* calendar_ = nullptr;
};

// A half-typed text makes Date() throw; 0 then stands for no date, and the calendar can still
// open.
TDateTime DateOf(TCustomDateEdit* e) {
  try {
    return e->Date();
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

// Each branch fills a DateBox for its kind. The date-and-time box has click methods of its own for
// the three actions, while for the plain box they are made from SetDate and SetText.
std::unique_ptr<WidgetMirror> MakeDateTimeMirror(QtBackend& backend, TControl* control, QWidget* parent) {
  if (auto* c = dynamic_cast<TcxDBDateTimeEdit*>(control)) {
    DateBox box{c, [c](TDateTime day) { c->DayClick(day); }, [c] { c->TodayClick(); }, [c] { c->ClearClick(); },
                [c] {
                  try {
                    // The time of day comes along here; DropDown uses the day alone.
                    return c->DateTime();
                  } catch (const std::exception&) {
                    return TDateTime(0);
                  }
                }};
    return std::make_unique<DateMirror>(backend, std::move(box), parent);
  }
  if (auto* c = dynamic_cast<TCustomDateEdit*>(control)) {
    DateBox box{c, [c](TDateTime day) { c->SetDate(day); }, [c] { c->SetDate(Date()); }, [c] { c->SetText(""); },
                [c] { return DateOf(c); }};
    return std::make_unique<DateMirror>(backend, std::move(box), parent);
  }
  return nullptr;
}

}  // namespace ui_qt
