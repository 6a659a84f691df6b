/*
 * Joins the model and Qt in both directions. Changes in the model arrive as a component and a
 * property name, find that component's mirror in mirrors_ and sync it; a person's actions run on
 * the model through Act. Mirrors are made on demand by MirrorOf and dropped when their component
 * is destroyed. The model's time advances through AdvanceClock, which the heartbeat, Act, the
 * boxes and the event loops call, while busy_ keeps the heartbeat from running the model inside
 * one of the model's own loops.
 */
#include "QtBackend.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include "ui/Forms.h"
#include "ui/ComCtrls.h"
#include "ui/Menus.h"
#include "ui/cxGrid.h"
#include "ui/siLang.h"

#include "Convert.h"
#include "FileDialogs.h"
#include "FormMirror.h"
#include "MenuMirror.h"
#include "Mirrors.h"

namespace ui_qt {

namespace {

QMessageBox::Icon IconOf(ui::MessageKind kind) {
  switch (kind) {
    case ui::MessageKind::Warning: return QMessageBox::Warning;
    case ui::MessageKind::Error: return QMessageBox::Critical;
    case ui::MessageKind::Information: return QMessageBox::Information;
    case ui::MessageKind::Confirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

// The role only tells Qt how to place and treat the button. The answer itself is looked up by
// button in MessageBox, so a result not listed here still comes back unchanged.
QMessageBox::ButtonRole RoleOf(int result) {
  switch (result) {
    case mrOk: case mrYes: case mrAll: case mrYesToAll: return QMessageBox::AcceptRole;
    case mrNo: case mrNoToAll: return QMessageBox::NoRole;
    case mrCancel: case mrAbort: case mrClose: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
  }
}

}  // namespace

QtBackend::QtBackend() {
  elapsed_.start();
  heartbeat_.setInterval(50);
  // Outside the modal loops (a modeless screen under the host's event loop) the model's timers
  // and deferred releases still need their turn.
  QObject::connect(&heartbeat_, &QTimer::timeout, [this] {
    // With busy_ above zero a modal step or ProcessMessages is already on the stack and advances
    // the clock itself. The guard on the next line also stops a second tick from entering while
    // this one still runs.
    if (busy_ > 0 || !Application) return;
    Busy busy(busy_);
    AdvanceClock();
    Application->ProcessMessages();
  });
  heartbeat_.start();
  // language_ starts at 0, so this call is not taken for a repeat and loads the Portuguese texts.
  SpeakLanguage(1);
  // Text copied in another program reaches the model's clipboard.
  QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &heartbeat_, [] {
    const std::string text = S(QApplication::clipboard()->text());
    // The comparison ends the echo between the two clipboards: text set by ClipboardChanged comes
    // back here as dataChanged, is found equal and goes no further.
    if (Application && Clipboard()->AsText() != text) Clipboard()->SetAsText(text);
  });
}

QtBackend::~QtBackend() {
  heartbeat_.stop();
  // mirrors_ is the first member declared and would be destroyed last; clearing it here lets the
  // mirrors go while the timer, the translator and the other members still exist.
  mirrors_.clear();
  QCoreApplication::removeTranslator(&qtTexts_);
}

void QtBackend::SpeakLanguage(int language) {
  if (language == language_) return;
  language_ = language;
  QCoreApplication::removeTranslator(&qtTexts_);
  // Any other language, or a file that fails to load, leaves no translator installed, so Qt falls
  // back to its built-in English texts.
  const char* locale = language == 1 ? "pt_BR" : language == 2 ? "es" : nullptr;
  if (locale && qtTexts_.load(QLocale(locale), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&qtTexts_);
}

void QtBackend::Act(TObject* sender, const std::function<void()>& action) {
  AdvanceClock();
  Application->HandleEvent(sender, action);
}

void QtBackend::AdvanceClock() {
  // Only the time since the last call is passed on: with lastTick_ at 1000 and now at 1050 the
  // model gets 50 ms. lastTick_ moves even without an Application, so time spent before there is
  // one is not made up later.
  const qint64 now = elapsed_.elapsed();
  if (now > lastTick_ && Application) Application->ElapseRealTime(now - lastTick_);
  lastTick_ = now;
}

WidgetMirror* QtBackend::MirrorOf(TControl* control, QWidget* parent) {
  if (auto it = mirrors_.find(control); it != mirrors_.end()) {
    QWidget* w = it->second->Widget();
    // An existing mirror moves only when a different, non-null parent is asked for. Qt hides a
    // widget whose parent changes, so a full sync (an empty property name) follows.
    if (w && parent && w->parentWidget() != parent) {
      w->setParent(parent);
      it->second->Sync("");
    }
    return it->second.get();
  }
  std::unique_ptr<WidgetMirror> mirror;
  // A form gets a window of its own only without a parent; one placed inside another control is
  // mirrored like any control.
  if (auto* form = dynamic_cast<TCustomForm*>(control); form && !parent)
    mirror = std::make_unique<FormMirror>(*this, form);
  else
    mirror = MakeMirror(*this, control, parent);
  WidgetMirror* raw = mirror.get();
  // The mirror is entered before its first sync, so that a lookup made during the sync finds it
  // instead of making a second one. The raw pointer stays good because the map owns the mirror
  // through a unique_ptr.
  mirrors_.emplace(control, std::move(mirror));
  raw->Sync("");
  return raw;
}

QWidget* QtBackend::WindowOf(TCustomForm* form) const {
  auto it = mirrors_.find(form);
  return it == mirrors_.end() ? nullptr : it->second->Widget();
}

void QtBackend::ComponentChanged(TComponent* component, std::string_view property) {
  if (auto* languages = dynamic_cast<TsiLangDispatcher*>(component)) {
    SpeakLanguage(languages->ActiveLanguage());
    return;
  }
  if (auto* popup = dynamic_cast<TPopupMenu*>(component); popup && property == "Popup") {
    auto target = mirrors_.find(popup->PopupComponent());
    ShowPopupMenu(*this, popup, target != mirrors_.end() ? target->second->Widget() : QApplication::activeWindow());
    return;
  }
  if (dynamic_cast<TMenuItem*>(component) || dynamic_cast<TMenu*>(component)) {
    // The form that owns the changed menu is not looked up: each form mirror with a widget
    // rebuilds its menu.
    for (auto& [c, mirror] : mirrors_)
      if (auto* form = dynamic_cast<FormMirror*>(mirror.get()); form && form->Widget()) form->RefreshMenu();
    return;
  }
  // A grid view tells of its rows and columns, a sheet of its tab: the grid or the page control shows them.
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(component)) component = view->Control();
  if (auto* sheet = dynamic_cast<TTabSheet*>(component); sheet && property == "TabVisible" && sheet->PageControl()) {
    component = sheet->PageControl();
    property = "Pages";
  }
  auto it = mirrors_.find(component);
  // A component without a mirror needs nothing now, as MirrorOf reads its whole state when the
  // mirror is made.
  if (it == mirrors_.end()) return;
  if (property == "Parent") {
    // Moved under another parent: shown there, or made again once that parent shows.
    auto* control = static_cast<TControl*>(component);
    auto parent = control->Parent() ? mirrors_.find(control->Parent()) : mirrors_.end();
    if (parent == mirrors_.end())
      mirrors_.erase(it);
    else
      MirrorOf(control, parent->second->ChildArea());
    return;
  }
  it->second->Sync(property);
  if (property == "ActiveControl")
    if (auto* form = dynamic_cast<TCustomForm*>(component)) FocusActiveControl(form);
}

void QtBackend::ComponentDestroyed(TComponent* component) { mirrors_.erase(component); }

void QtBackend::FocusActiveControl(TCustomForm* form) {
  TWinControl* active = form->ActiveControl();
  if (!active) return;
  // the box the focus left hides its selection, the one it reached shows it
  if (focused_ != active) {
    // The old control is looked up before focused_ is overwritten, and is synced afterwards;
    // EditMirror then sees that it is no longer the active control and drops its selection.
    auto left = mirrors_.find(focused_);
    focused_ = active;
    if (left != mirrors_.end()) left->second->Sync("Selection");
  }
  auto it = mirrors_.find(active);
  if (it == mirrors_.end() || !it->second->Widget()) return;
  // With OtherFocusReason a line edit does not select all its text, as it would when reached by
  // Tab. The sync that follows sets the selection the model has.
  if (!it->second->Widget()->hasFocus()) it->second->Widget()->setFocus(Qt::OtherFocusReason);
  it->second->Sync("Selection");
}

void QtBackend::FormShown(TCustomForm* form) {
  QWidget* window = MirrorOf(form, nullptr)->Widget();
  // Modality has to be set before show(), since Qt does not apply a change to a window already
  // visible.
  window->setWindowModality(form->Modal() ? Qt::ApplicationModal : Qt::NonModal);
  window->show();
  window->raise();
  window->activateWindow();
  FocusActiveControl(form);
}

void QtBackend::FormHidden(TCustomForm* form) {
  if (QWidget* window = WindowOf(form)) window->hide();
}

// Qt stacks override cursors, so the stack is emptied first and at most one wait cursor is left.
// Any cursor not listed here just removes the wait cursor.
void QtBackend::CursorChanged(TCursor cursor) {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  if (cursor == crHourGlass || cursor == crSQLWait || cursor == crAppStart)
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtBackend::ClipboardChanged(const std::string& text) {
  if (S(QApplication::clipboard()->text()) != text) QApplication::clipboard()->setText(Q(text));
}

void QtBackend::Beep() { QApplication::beep(); }

ui::MessageBoxAnswer QtBackend::MessageBox(const ui::MessageBoxRequest& request) {
  QMessageBox box(IconOf(request.kind), Q(request.caption), Q(request.text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  std::unordered_map<QAbstractButton*, int> results;
  for (int result : request.buttons) {
    QPushButton* b = box.addButton(Q(ui::ButtonCaption(result, request.language)), RoleOf(result));
    results[b] = result;
    if (result == request.defaultButton) box.setDefaultButton(b);
    if (result == request.cancelButton) box.setEscapeButton(b);
  }
  QCheckBox* check = nullptr;
  if (!request.checkBoxCaption.empty()) {
    check = new QCheckBox(Q(request.checkBoxCaption));
    check->setChecked(request.checkBoxChecked);
    box.setCheckBox(check);
  }
  // exec runs its own loop without raising busy_, so the heartbeat goes on driving the model
  // behind the box unless an outer loop is already counted.
  box.exec();
  ui::MessageBoxAnswer answer;
  auto it = results.find(box.clickedButton());
  // A box closed without one of the listed buttons gives the cancel button's result.
  answer.result = it != results.end() ? it->second : request.cancelButton;
  answer.checkBoxChecked = check && check->isChecked();
  AdvanceClock();
  return answer;
}

bool QtBackend::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(QApplication::activeWindow(), Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
  // After a cancel the caller's value stays as it was.
  if (ok) value = S(text);
  AdvanceClock();
  return ok;
}

bool QtBackend::ExecuteDialog(TCommonDialog& dialog) {
  const bool ok = ShowCommonDialog(dialog);
  AdvanceClock();
  return ok;
}

void QtBackend::ModalStep(TCustomForm*) {
  Busy busy(busy_);
  // This blocks until an event arrives. The heartbeat's 50 ms timer bounds the wait: its handler
  // returns at once while busy_ is raised, but the wake-up lets this step end and the clock
  // advance.
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  AdvanceClock();
}

void QtBackend::ProcessMessages() {
  Busy busy(busy_);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  AdvanceClock();
}

}  // namespace ui_qt
