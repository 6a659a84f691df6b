/*
 * Keeps one Qt widget in step with one model control. Model changes arrive by property name in
 * Refresh, which updates just the matching parts of the widget. Input takes the other way:
 * eventFilter catches the widget's events and runs the model's actions through Act, which may then
 * re-read a property. Either the control or the widget can disappear first, so the code checks its
 * guarded pointers.
 */
#include "WidgetMirror.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "ui/Forms.h"
#include "ui/Menus.h"

#include "Convert.h"
#include "GroupFrame.h"
#include "QtBackend.h"

namespace ui_qt {

WidgetMirror::WidgetMirror(QtBackend& backend, TControl* control, QWidget* widget)
    : backend_(backend), control_(control), widget_(widget) {
  widget->setObjectName(Q(control->Name()));
  widget->installEventFilter(this);
  if (auto* win = dynamic_cast<TWinControl*>(control))
    widget->setFocusPolicy(win->TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
  else
    widget->setFocusPolicy(Qt::NoFocus);
}

WidgetMirror::~WidgetMirror() {
  // widget_ turns null by itself when Qt has already deleted the widget with its parent, which
  // prevents a second delete. The filter comes off first so that events sent during the deletion
  // do not reach this half-destroyed object.
  if (widget_) {
    widget_->removeEventFilter(this);
    delete widget_.data();
  }
}

// The action may delete this mirror, so the guard lives on the stack and is tested before any
// member is used again.
void WidgetMirror::Act(const std::function<void()>& action, std::string_view resync) {
  QPointer<WidgetMirror> self(this);
  backend_.Act(control_, action);
  if (self && !resync.empty()) Sync(resync);
}

void WidgetMirror::SyncGeometry() {
  QRect r(control_->Left(), control_->Top(), control_->Width(), control_->Height());
  // An aligned control of a group box fills what the model gives it but the frame and the title:
  // each side it puts on the box's edge comes in to the frame's inner area.
  auto* group = dynamic_cast<GroupFrame*>(widget_->parentWidget());
  // Only sides that touch the box's edge are moved. In a box 200 wide whose inner area starts at
  // 8, a left-aligned control 50 wide at 0 gets its left side at 8. setLeft keeps the right side
  // at 49, so the widget becomes 42 wide, and as 8 + 50 is below 200 its right side stays there.
  if (group && control_->Align() != alNone && control_->Parent()) {
    const int w = control_->Parent()->Width(), h = control_->Parent()->Height();
    const QRect inner = group->ContentRect(w, h);
    if (r.left() <= 0) r.setLeft(inner.left());
    if (r.top() <= 0) r.setTop(inner.top());
    if (r.left() + control_->Width() >= w) r.setRight(inner.right());
    if (r.top() + control_->Height() >= h) r.setBottom(inner.bottom());
  }
  widget_->setGeometry(r);
}

void WidgetMirror::SyncLook() {
  widget_->setFont(ToQFont(*control_->Font()));
  QPalette palette = widget_->palette();
  const QColor text = ToQColor(control_->Font()->Color(), QApplication::palette());
  // An invalid colour leaves the palette's present entry as it is; the same goes for the
  // background below.
  if (text.isValid())
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(role, text);
  const QColor back = ToQColor(control_->Color(), QApplication::palette());
  if (back.isValid()) palette.setColor(QPalette::Window, back);
  widget_->setPalette(palette);
  // An empty string removes the tool tip.
  widget_->setToolTip(control_->ShowHint() ? Q(control_->Hint()) : QString());
}

void WidgetMirror::Refresh(std::string_view property) {
  const bool all = property.empty();
  if (all || property == "Bounds" || property == "Align") SyncGeometry();
  if (all || property == "Visible") widget_->setVisible(control_->Visible());
  if (all || property == "Enabled") widget_->setEnabled(control_->Enabled());
  if (all || property == "Font" || property == "Color" || property == "Hint" || property == "ShowHint") SyncLook();
  if (all || property == "Cursor") {
    switch (control_->Cursor()) {
      case crHandPoint: widget_->setCursor(Qt::PointingHandCursor); break;
      case crHourGlass: case crSQLWait: widget_->setCursor(Qt::WaitCursor); break;
      case crIBeam: widget_->setCursor(Qt::IBeamCursor); break;
      case crCross: widget_->setCursor(Qt::CrossCursor); break;
      case crNo: widget_->setCursor(Qt::ForbiddenCursor); break;
      // Without a cursor of its own the widget shows its parent's.
      default: widget_->unsetCursor(); break;
    }
  }
  if (all || property == "TabStop")
    if (auto* win = dynamic_cast<TWinControl*>(control_))
      widget_->setFocusPolicy(win->TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
  if (all || property == "Controls") SyncChildren();
}

void WidgetMirror::SyncChildren() {
  auto* win = dynamic_cast<TWinControl*>(control_);
  if (!win) return;
  // This goes through all children, old and new, so MirrorOf is also called for those that already
  // have a mirror.
  for (int i = 0; i < win->ControlCount(); ++i) backend_.MirrorOf(win->Controls(i), ChildArea());
}

// Returns true when the model took the key, which stops Qt from handling it too. Text goes in as
// characters, other keys as key codes: "a" or Shift+A ends in TypeChar, while Ctrl+A ends in
// PressKey because Ctrl rules out printable.
bool WidgetMirror::KeyPressed(QKeyEvent& event) {
  TCustomForm* form = GetParentForm(control_);
  if (!form || QtKeepsKey(event)) return false;
  // This must come before the action, so that the model edits at the caret the person sees.
  BeforeKey();
  const TKey key = ToKey(event);
  const TShiftState shift = ToShift(event);
  const QString text = event.text();
  const bool printable = !text.isEmpty() && text.at(0).isPrint() && !(shift & (ssCtrl | ssAlt));
  // The caret is re-read after each key: the model moves it without telling.
  if (printable) {
    Act([form, text] {
      // The text is split by code point, so a character that takes two UTF-16 units arrives as
      // one.
      for (char32_t ch : text.toStdU32String()) form->TypeChar(ch);
    }, "Selection");
  } else if (key != 0) {
    Act([form, key, shift] { form->PressKey(key, shift); }, "Selection");
  } else {
    return false;
  }
  return true;
}

bool WidgetMirror::PopupAsked() {
  // The control's popup menu, or the nearest parent's, as the original looks for it.
  for (TControl* c = control_; c; c = c->Parent()) {
    if (TPopupMenu* popup = c->PopupMenu()) {
      // The target is the control that was asked, even when the menu belongs to a parent.
      // Capturing it by value keeps the action independent of this mirror.
      Act([popup, target = control_] {
        popup->SetPopupComponent(target);
        popup->Popup(0, 0);
      });
      return true;
    }
  }
  return false;
}

bool WidgetMirror::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      return KeyPressed(*static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride: {
      // Every key goes to the model first, which dispatches menu shortcuts as the original does;
      // Alt with a letter is left to the buttons' and labels' accelerators ("&Sair").
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool accelerator = key->modifiers() == Qt::AltModifier &&
                               ((key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) ||
                                (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9));
      // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of firing
      // a shortcut, and so it reaches KeyPressed. Alt+S is not accepted here; Alt+F4 is.
      if (!accelerator) event->accept();
      return false;
    }
    case QEvent::ContextMenu:
      return PopupAsked();
    case QEvent::FocusIn:
      if (auto* win = dynamic_cast<TWinControl*>(control_)) {
        TCustomForm* form = GetParentForm(win);
        // Focus that the model already knows about is not reported again, which stops a loop when
        // the model itself moved the focus.
        if (form && form->ActiveControl() != win && win->CanFocus()) Act([win] { win->SetFocus(); });
      }
      return false;
    default:
      return false;
  }
}

}  // namespace ui_qt
