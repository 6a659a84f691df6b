/*
 * Runs the life of forms: creation, showing, focus, keyboard input, modal loops and destruction,
 * along with the application, screen and clipboard objects. ui::Initialize has to come first,
 * because a form constructor registers with Application. Showing a form moves it to the end of
 * Screen's shown list and activates it, which settles the focus. ShowModal alternates backend
 * steps with ProcessMessages, where timers fire and released forms are freed, until a result
 * survives the close handlers. Forms and data modules are destroyed through Free, so that their
 * handlers run while the object is still whole.
 */
#include "Forms.h"

#include <algorithm>

#include "ActnList.h"
#include "Backend.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"

// Null before ui::Initialize and again after ui::Finalize, which is why destructors test both
// pointers.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// Ignores case for ASCII letters only: "MainForm" matches "MAINFORM", while other bytes must be
// equal.
bool SameComponentName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// Destruction handlers of what a form or data module owns, last created first (only forms and
// data modules have any: asked of each component, not found by a cast of each).
void BeforeDestructionOfOwned(TComponent* owner) {
  for (int i = owner->ComponentCount() - 1; i >= 0; --i) owner->Components(i)->BeforeDestruction();
}

// Gives the character a key types, or 0 for none, in which case PressKey sends no KeyPress. Ctrl+C
// gives 'C' - 'A' + 1 = 3; plain A gives 65 + 32 = 97, 'a'. Shift does not alter digits.
char32_t CharOfKey(TKey key, TShiftState shift) {
  if (shift & ssAlt) return 0;
  if (key >= 'A' && key <= 'Z') {
    if (shift & ssCtrl) return static_cast<char32_t>(key - 'A' + 1);
    return (shift & ssShift) ? key : static_cast<char32_t>(key + 32);
  }
  if (shift & ssCtrl) return 0;
  if (key >= '0' && key <= '9') return key;
  switch (key) {
    case VK_RETURN: return U'\r';
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return U'\t';
    case VK_SPACE: return U' ';
    default: return 0;
  }
}

bool IsDialogKey(TKey key) {
  return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

}  // namespace

// ---- TCustomForm ---------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  if (!Application) throw EInvalidOperation("ui::Initialize() has not run: no Application for the form");
  // The qualified call goes past this class's own SetVisible, which would run the hide handler and
  // notify the backend for a form not yet registered.
  TControl::SetVisible(false);
  SetBounds(0, 0, 640, 480);
  Application->RegisterForm(this);
}

TCustomForm::~TCustomForm() {
  // The heir's handlers are gone by now: nothing may call them any more.
  OnCreate = OnDestroy = OnShow = OnHide = OnActivate = OnDeactivate = OnResize = nullptr;
  OnClose = nullptr;
  OnCloseQuery = nullptr;
  OnShortCut = nullptr;
  if (Screen) Screen->FormHidden(this);
  if (Application) Application->UnregisterForm(this);
}

void TCustomForm::AfterConstruction() {
  // Keeps OnCreate to a single run even if this is called again.
  if (created_) return;
  created_ = true;
  if (OnCreate) OnCreate(this);
}

void TCustomForm::Free() {
  // Must come before delete: once the destructors start, the derived class's members are gone, and
  // OnDestroy could no longer use them.
  BeforeDestruction();
  delete this;
}

void TCustomForm::BeforeDestruction() {
  // Both Free and the owner's own teardown can reach this point, and OnDestroy may run only once.
  if (destroyFired_) return;
  destroyFired_ = true;
  if (Visible()) {
    // Hides without SetVisible, so OnHide does not run while the form is being destroyed.
    TControl::SetVisible(false);
    Screen->FormHidden(this);
    ui::CurrentBackend().FormHidden(this);
  }
  // Runs before the handlers of owned forms and data modules, so this handler can still rely on
  // them.
  if (OnDestroy) OnDestroy(this);
  BeforeDestructionOfOwned(this);
}

bool TCustomForm::Active() const { return Screen && Screen->ActiveForm() == this; }

void TCustomForm::SetVisible(bool v) {
  if (v == Visible()) return;
  if (v) {
    TControl::SetVisible(true);
    // OnShow runs with Visible() already true but before Screen and the backend hear of the form,
    // so hiding it there stops the showing cleanly.
    DoShow();
    if (!Visible()) return;  // OnShow hid it again
    Screen->FormShown(this);
    ui::CurrentBackend().FormShown(this);
    Activated();
  } else {
    // Read first, because Screen->FormHidden below takes the form off the list.
    bool wasActive = Active();
    DoHide();
    TControl::SetVisible(false);
    focused_ = nullptr;  // the next showing enters its active control again
    Screen->FormHidden(this);
    ui::CurrentBackend().FormHidden(this);
    if (wasActive)
      if (TCustomForm* next = Screen->ActiveForm()) next->Activated();
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  // The form was already visible, so SetVisible did nothing, or something else became active
  // during the showing.
  if (Visible() && !Active()) {
    Screen->FormShown(this);  // brings it to the front
    Activated();
  }
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::Activated() {
  if (OnActivate) OnActivate(this);
  // OnActivate may have hidden this form or activated another, and the focus is then no longer
  // this form's to set.
  if (!Active()) return;
  if (focused_ && focused_ == activeControl_) return;  // the focus is where it should be
  TWinControl* target = activeControl_;
  // The remembered control may have been disabled or hidden since; the search then starts afresh
  // for one that can take the focus.
  if (!target || !target->CanFocus()) target = FindNextControl(nullptr, true, true, false);
  if (target) ChangeFocus(target);
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  modal_ = true;
  modalResult_ = mrNone;
  try {
    Show();
    // Drops a result set by OnShow or OnActivate, so the dialog does not close before its first
    // step.
    modalResult_ = mrNone;
    RunModalLoop();
  } catch (...) {
    // Without this reset a later ShowModal would throw, and FreeReleased would keep passing the
    // form over.
    modal_ = false;
    if (Visible()) Hide();
    throw;
  }
  modal_ = false;
  Hide();
  return modalResult_;
}

// Each round lets the backend act, then runs timers and pending messages, then looks at the
// result. CloseModal may put the result back to mrNone, and the loop then goes on.
TModalResult TCustomForm::RunModalLoop() {
  for (;;) {
    if (modalResult_ == mrNone) {
      ui::CurrentBackend().ModalStep(this);
      Application->ProcessMessages();
    }
    // Termination ends the loop with mrCancel without asking CloseQuery, so a handler cannot hold
    // up the shutdown.
    if (Application->Terminated())
      modalResult_ = mrCancel;
    else if (modalResult_ != mrNone)
      CloseModal();
    if (modalResult_ != mrNone) return modalResult_;
  }
}

void TCustomForm::CloseModal() {
  try {
    // Starting from caNone makes a refusal by CloseQuery look the same as OnClose choosing caNone:
    // the result is cleared and the dialog stays open.
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    if (action == caNone)
      modalResult_ = mrNone;
    else if (action == caFree)
      Release();
  } catch (ui::ScriptError&) {
    // Script errors leave the modal loop through ShowModal instead of being reported like the
    // exceptions below.
    throw;
  } catch (Exception& e) {
    // A close handler that fails counts as a refusal, so the dialog stays open after the error is
    // reported.
    modalResult_ = mrNone;
    Application->HandleException(this, e);
  }
}

void TCustomForm::Close() {
  if (modal_) {
    // Only sets the result; the modal loop then runs CloseQuery and OnClose through CloseModal.
    // Asking here as well would run the handlers twice.
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // For the main form, any action but caNone ends the application; the action itself is not
  // carried out.
  if (Application->MainForm() == this)
    Application->Terminate();
  else if (action == caHide)
    Hide();
  else if (action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

// Puts the deletion off until FreeReleased, so a form can release itself from one of its own event
// handlers.
void TCustomForm::Release() { Application->ScheduleRelease(this); }

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::SetModalResult(TModalResult v) {
  if (v == modalResult_) return;
  modalResult_ = v;
  Changed("ModalResult");
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::SetWindowState(TWindowState v) {
  if (v == windowState_) return;
  windowState_ = v;
  Changed("WindowState");
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  Changed("BorderStyle");
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  menu_ = menu;
  Changed("Menu");
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control && !control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  // An exit handler is asking for another control while ChangeFocus is at work. The request is
  // noted, and ChangeFocus takes it up after the exit handlers.
  if (changingFocus_) {
    focusRequest_ = control;
    focusRequested_ = true;
    return;
  }
  if (!Active()) {
    // The focus arrives when the form is activated.
    if (control == activeControl_) return;
    activeControl_ = control;
    Changed("ActiveControl");
    return;
  }
  // Both must match: after a hide, activeControl_ is kept but focused_ is null, and the control
  // still has to be entered.
  if (control == activeControl_ && control == focused_) return;
  ChangeFocus(control);
}

// Leaves controls from the old one outwards and enters from the outermost new parent inwards,
// sparing parents that hold both. From Edit1 in Panel1 to Edit2 in Panel2 the order is exit Edit1,
// exit Panel1, enter Panel2, enter Edit2. Between two edits of one panel, the panel gets no event.
void TCustomForm::ChangeFocus(TWinControl* target) {
  TWinControl* old = focused_;
  changingFocus_ = true;
  focusRequested_ = false;
  try {
    for (TWinControl* c = old; c && c != this; c = c->Parent()) {
      if (target && c->ContainsControl(target)) break;
      c->DoExit();
    }
  } catch (...) {
    // If the flag stayed set, later SetActiveControl calls would only be noted and not carried
    // out. The focus itself stays on the old control.
    changingFocus_ = false;
    focusRequested_ = false;
    throw;
  }
  changingFocus_ = false;
  if (focusRequested_) target = focusRequest_;  // an exit handler moved the focus itself
  focusRequested_ = false;
  // Tested again, since an exit handler may have disabled or hidden the target.
  if (target && !target->CanFocus()) target = nullptr;
  if (target == old && old) return;
  activeControl_ = target;
  focused_ = target;
  Changed("ActiveControl");
  // Collected from the target outwards, then walked in reverse so that parents are entered before
  // their children.
  std::vector<TWinControl*> chain;
  for (TWinControl* c = target; c && c != this; c = c->Parent()) {
    if (old && c->ContainsControl(old)) break;
    chain.push_back(c);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (focused_ != target) break;  // an enter handler moved the focus on
    (*it)->DoEnter();
  }
}

void TCustomForm::DefocusControl(TWinControl* control) {
  // Also applies when the active control sits deeper inside the given one. The focus is dropped
  // without exit events.
  if (activeControl_ && control->ContainsControl(activeControl_)) ForgetActiveControl();
}

void TCustomForm::ForgetActiveControl() {
  activeControl_ = nullptr;
  focused_ = nullptr;
  if (!Destroying()) Changed("ActiveControl");
}

// Offers the key to popup menus from the active control up through its parents, then to
// OnShortCut, the main menu and the form's action lists. The first taker ends the search, so a
// popup menu wins over the main menu.
bool TCustomForm::IsShortCut(TKey key, TShiftState shift) {
  TShortCut sc = ::ShortCut(key, shift);
  if (!sc) return false;
  for (TControl* c = activeControl_ ? static_cast<TControl*>(activeControl_) : this; c; c = c->Parent())
    if (c->PopupMenu() && c->PopupMenu()->IsShortCut(sc)) return true;
  if (OnShortCut) {
    bool handled = false;
    OnShortCut(this, key, shift, handled);
    if (handled) return true;
  }
  if (menu_ && menu_->IsShortCut(sc)) return true;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* list = dynamic_cast<TActionList*>(Components(i)))
      if (list->IsShortCut(sc)) return true;
  return false;
}

bool TCustomForm::DialogKey(TKey key, TShiftState shift) {
  if (key == VK_TAB) {
    // Tab with Ctrl or Alt is no navigation; false lets PressKey deliver it as an ordinary key.
    if (shift & (ssCtrl | ssAlt)) return false;
    SelectNext(activeControl_, !(shift & ssShift), true);
    return true;
  }
  if (key == VK_RETURN) {
    // A focused button takes Enter itself, ahead of the form's default button.
    if (auto* b = dynamic_cast<TButton*>(activeControl_)) {
      b->Click();
      return true;
    }
  }
  TButton* found = nullptr;
  ui::ForEachControl(this, [&](TControl* c) {
    auto* b = dynamic_cast<TButton*>(c);
    // The walk goes on through the remaining controls, so the !found test is what keeps the first
    // match.
    if (!found && b && b->CanFocus() && ((key == VK_RETURN && b->Default()) || (key == VK_ESCAPE && b->Cancel())))
      found = b;
  });
  if (!found) return false;
  found->Click();
  return true;
}

// Sends one key through shortcuts, dialog keys, form preview, the control's KeyDown, its default
// action, the typed character and key up. A stage that takes the key ends the chain, so a
// swallowed key produces neither a character nor OnKeyUp.
void TCustomForm::PressKey(TKey key, TShiftState shift) {
  TWinControl* target = activeControl_ ? activeControl_ : this;
  // A control that wants the key first skips both the shortcut and the dialog key stage; WantsKey
  // below only holds back the dialog key stage.
  const bool first = target != this && target->WantsKeyFirst(key, shift);
  if (!first && IsShortCut(key, shift)) return;
  if (!first && IsDialogKey(key) && !(target != this && target->WantsKey(key, shift)) && DialogKey(key, shift)) return;
  TKey k = key;
  if (keyPreview_ && target != this) {
    if (OnKeyDown) OnKeyDown(this, k, shift);
    // Handlers swallow a key by setting it to 0. They may also change it, and the later stages
    // then work with the new value.
    if (!k) return;
  }
  target->KeyDown(k, shift);
  if (!k) return;
  if (target->DefaultKeyDown(k, shift)) return;
  char32_t ch = CharOfKey(k, shift);
  if (ch) TypeChar(ch);
  // A separate copy, so the form's preview handler can clear it and keep the control's OnKeyUp
  // from running.
  TKey up = k;
  if (keyPreview_ && target != this && OnKeyUp) OnKeyUp(this, up, shift);
  if (up && target->OnKeyUp) target->OnKeyUp(target, up, shift);
}

// The form sees the character first when keyPreview_ is on. Either handler can replace it, or set
// it to 0 to stop it before the control's default action.
void TCustomForm::TypeChar(char32_t ch) {
  TWinControl* target = activeControl_ ? activeControl_ : this;
  if (keyPreview_ && target != this) {
    if (OnKeyPress) OnKeyPress(this, ch);
    if (!ch) return;
  }
  target->KeyPress(ch);
  if (!ch) return;
  target->DefaultKeyPress(ch);
}

// ---- TDataModule ---------------------------------------------------------------------------

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {}

void TDataModule::AfterConstruction() {
  if (OnCreate) OnCreate(this);
}

void TDataModule::Free() {
  BeforeDestruction();
  delete this;
}

void TDataModule::BeforeDestruction() {
  // As with forms, both Free and the owner's teardown may arrive here.
  if (destroyFired_) return;
  destroyFired_ = true;
  if (OnDestroy) OnDestroy(this);
  BeforeDestructionOfOwned(this);
}

// ---- TClipboard ----------------------------------------------------------------------------

void TClipboard::SetAsText(const std::string& text) {
  text_ = text;
  ui::CurrentBackend().ClipboardChanged(text_);
}

TClipboard* Clipboard() {
  // One object for the whole process, made on first use. It outlives ui::Finalize, which therefore
  // clears it instead of deleting it.
  static TClipboard clipboard;
  return &clipboard;
}

// ---- TApplication --------------------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
  // Freeing one form can take others out of the list, so the index is cut to the current count. If
  // the one at index 4 of 5 leaves only 2, the next index is min(3, 1) = 1.
  for (int i = ComponentCount() - 1; i >= 0; i = std::min(i - 1, ComponentCount() - 1)) {
    TComponent* c = Components(i);
    if (auto* f = dynamic_cast<TCustomForm*>(c)) f->Free();
    else if (auto* d = dynamic_cast<TDataModule*>(c)) d->Free();
  }
}

// Runs an event so that its errors do not break the loop that called it. ScriptError passes
// through, EAbort ends the event silently, and the rest goes to HandleException; a std::exception
// is first wrapped so that OnException sees one type.
void TApplication::HandleEvent(TObject* sender, const std::function<void()>& action) {
  try {
    action();
  } catch (ui::ScriptError&) {
    throw;
  } catch (EAbort&) {
  } catch (Exception& e) {
    HandleException(sender, e);
  } catch (std::exception& e) {
    Exception wrapped(e.what());
    HandleException(sender, wrapped);
  }
}

void TApplication::HandleException(TObject* sender, Exception& e) {
  // Needed here too, because CloseModal passes on every Exception it catches, EAbort included.
  if (dynamic_cast<EAbort*>(&e)) return;
  if (!OnException) {
    ShowException(e);
    return;
  }
  try {
    OnException(sender, e);
  } catch (ui::ScriptError&) {
    throw;
  } catch (EAbort&) {
  } catch (Exception& inner) {
    // An error raised by OnException itself is shown directly; sending it back through the handler
    // could repeat without end.
    ShowException(inner);
  }
}

void TApplication::ShowException(Exception& e) { MessageBox(e.Message(), title_, MB_OK | MB_ICONSTOP); }

void TApplication::ProcessMessages() {
  // Timers come first, so a form released by a timer handler is freed in the same pass if it is
  // not modal.
  RunDueTimers();
  FreeReleased();
  ui::CurrentBackend().ProcessMessages();
}

// Moves the clock from one due time to the next, so each handler sees the time at which it was
// due. A 1000 ms timer armed at 0 fires at 1000 and 2000 when the clock advances by 2500; it is
// then due at 3000. Negative amounts count as 0.
void TApplication::AdvanceClock(std::int64_t milliseconds) {
  std::int64_t target = ticks_ + std::max<std::int64_t>(milliseconds, 0);
  for (;;) {
    TTimer* next = nullptr;
    for (TTimer* t : timers_)
      if (t->Armed() && t->Due() <= target && (!next || t->Due() < next->Due())) next = t;
    if (!next) break;
    // An overdue timer must not turn the clock back.
    ticks_ = std::max(ticks_, next->Due());
    next->Fire();
  }
  ticks_ = target;
  FreeReleased();
}

void TApplication::ElapseRealTime(std::int64_t milliseconds) {
  // The clock jumps in one go, unlike in AdvanceClock: after a jump of 2500 a 1000 ms timer fires
  // once and is next due 1000 after the jump.
  ticks_ += std::max<std::int64_t>(milliseconds, 0);
  RunDueTimers();
}

// Picks the earliest due timer and searches afresh after each one, since a handler may create or
// destroy timers. Armed() requires a positive interval, so a fired timer is due later than the
// present and drops out.
void TApplication::RunDueTimers() {
  for (;;) {
    TTimer* next = nullptr;
    for (TTimer* t : timers_)
      if (t->Armed() && t->Due() <= ticks_ && (!next || t->Due() < next->Due())) next = t;
    if (!next) return;
    next->Fire();
  }
}

void TApplication::FreeReleased() {
  while (true) {
    // A modal form stays on the list until its ShowModal has finished, as the loop still uses the
    // object.
    auto it = std::find_if(released_.begin(), released_.end(), [](TCustomForm* f) { return !f->Modal(); });
    if (it == released_.end()) return;
    TCustomForm* f = *it;
    // Erased before Free, whose handlers may change this list; for the same reason the search
    // starts over each time.
    released_.erase(it);
    f->Free();
  }
}

// Looks among shown forms first, latest shown first, then among all registered ones, newest first.
// With two forms of one name, a visible one wins over a hidden one.
TCustomForm* TApplication::FindForm(std::string_view name) const {
  const auto& shown = Screen->ShownForms();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it)
    if (SameComponentName((*it)->Name(), name)) return *it;
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    if (SameComponentName((*it)->Name(), name)) return *it;
  return nullptr;
}

void TApplication::RegisterForm(TCustomForm* f) { forms_.push_back(f); }

// Clears every pointer that Application keeps to the form, so neither FreeReleased nor FindForm
// can reach a deleted one.
void TApplication::UnregisterForm(TCustomForm* f) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
  released_.erase(std::remove(released_.begin(), released_.end(), f), released_.end());
  if (mainForm_ == f) mainForm_ = nullptr;
}

void TApplication::ScheduleRelease(TCustomForm* f) {
  // A form released twice is listed once; otherwise it would be freed twice.
  if (std::find(released_.begin(), released_.end(), f) == released_.end()) released_.push_back(f);
}

void TApplication::RegisterTimer(TTimer* t) { timers_.push_back(t); }

void TApplication::UnregisterTimer(TTimer* t) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

// ---- TScreen -------------------------------------------------------------------------------

void TScreen::SetCursor(TCursor v) {
  if (v == cursor_) return;
  cursor_ = v;
  ui::CurrentBackend().CursorChanged(v);
}

TWinControl* TScreen::ActiveControl() const {
  TCustomForm* f = ActiveForm();
  return f ? f->ActiveControl() : nullptr;
}

int TScreen::FormCount() const { return Application ? static_cast<int>(Application->Forms().size()) : 0; }

// Counts over all registered forms, hidden ones included; at() throws std::out_of_range for a bad
// index.
TCustomForm* TScreen::Forms(int index) const { return Application->Forms().at(static_cast<size_t>(index)); }

void TScreen::FormShown(TCustomForm* f) {
  // Taken before the list changes, because afterwards f itself may be the active form. Erasing
  // before adding moves a form already shown without listing it twice.
  TCustomForm* previous = ActiveForm();
  shown_.erase(std::remove(shown_.begin(), shown_.end(), f), shown_.end());
  shown_.push_back(f);
  if (previous && previous != f && previous->OnDeactivate) previous->OnDeactivate(previous);
}

void TScreen::FormHidden(TCustomForm* f) {
  bool wasActive = ActiveForm() == f;
  shown_.erase(std::remove(shown_.begin(), shown_.end(), f), shown_.end());
  if (wasActive && f->OnDeactivate && !f->Destroying()) f->OnDeactivate(f);
}

namespace ui {

// Creates only what is missing, so a second call leaves the existing objects and their forms in
// place.
void Initialize() {
  if (!Application) Application = new TApplication(nullptr);
  if (!Screen) Screen = new TScreen(nullptr);
}

void Finalize() {
  if (Application) {
    // Checked anew each round, because freeing one root can remove several forms.
    while (!Application->Forms().empty()) {
      TComponent* root = Application->Forms().back();
      // Climbs to the topmost owning form or data module below Application, so an owned form goes
      // down with its owner and the owner's OnDestroy runs first.
      while (root->Owner() && root->Owner() != Application &&
             (dynamic_cast<TCustomForm*>(root->Owner()) || dynamic_cast<TDataModule*>(root->Owner())))
        root = root->Owner();
      if (auto* f = dynamic_cast<TCustomForm*>(root)) f->Free();
      else if (auto* d = dynamic_cast<TDataModule*>(root)) d->Free();
    }
    delete Application;
    Application = nullptr;
  }
  // Screen goes after Application, since forms freed by the Application destructor still report to
  // it when they are hidden.
  delete Screen;
  Screen = nullptr;
  Clipboard()->Clear();
}

}  // namespace ui
