/*
 * Implements the control tree: parents keep their children in one list for placement and windowed
 * children in a second list for tab order. Property setters return early on an unchanged value,
 * otherwise store it and announce its name to observers; changes to bounds, visibility or
 * alignment then go up to the parent, which lays its aligned children out again. Focus questions
 * climb the parent chain to the form, which holds the active control, so hiding, disabling or
 * removing a control also has to deal with the form. Code point conversions for UTF-8 text close
 * the code.
 */
#include "Controls.h"

#include <algorithm>

#include "ActnList.h"
#include "Backend.h"
#include "Forms.h"
#include "Menus.h"
#include "rtl/Utf8.h"

// ---- TControl ------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // Edits made directly on the font object bypass the control's setters, so its change event is
  // forwarded as a change of this control.
  font_.OnChange = [this](TObject*) { Changed("Font"); };
}

TControl::~TControl() {
  // The action and the parent both hold raw pointers to this control, so each must let go of it
  // before the memory is released.
  ui::CurrentBackend().ComponentDestroyed(this);
  if (action_) action_->UnlinkControl(this);
  if (parent_) parent_->RemoveControl(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  // Clearing these pointers keeps a freed menu or action from being used later, for instance by
  // the destructor's UnlinkControl call. A notice about a menu or action that has since been
  // replaced fails the comparison and changes nothing.
  if (AComponent == popupMenu_) popupMenu_ = nullptr;
  if (AComponent == action_) action_ = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // The old parent lets go while parent_ still names it, and the new one is stored before
  // InsertControl, whose layout may already move this control and announce its new bounds.
  if (parent_) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_) parent_->InsertControl(this);
  Changed("Parent");
}

void TControl::SetAlign(TAlign v) {
  if (v == align_) return;
  align_ = v;
  Changed("Align");
  // Calls Realign directly because ChildLayoutChanged ignores a child whose alignment is alNone;
  // going from alTop to alNone would otherwise leave the siblings where they were.
  if (parent_) parent_->Realign();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed("Bounds");
  // The parent may override the bounds just stored: an alTop child keeps its new height but gets
  // the parent's full width back. This control's own children are laid out afterwards, so they see
  // the final size.
  if (parent_) parent_->ChildLayoutChanged(this, false);
  if (TWinControl* self = AsWinControl()) self->Realign();
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  VisibleChanged();
}

void TControl::VisibleChanged() {
  Changed("Visible");
  // Realign skips hidden children, so aligned siblings take over the room of one that hides and
  // give it back when it shows.
  if (parent_) parent_->ChildLayoutChanged(this, false);
  // A control that is hidden cannot keep the focus.
  if (!visible_ && !AsCustomForm())
    if (TCustomForm* form = GetParentForm(this))
      if (TWinControl* self = AsWinControl())
        if (form->ActiveControl() && self->ContainsControl(form->ActiveControl())) form->DefocusControl(self);
}

// The topmost control must be a form: a visible control in a panel that has no form above it is
// not showing.
bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
    if (!c->parent_) return c->AsCustomForm() != nullptr;
  }
  return false;
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed("Enabled");
  // A disabled control gives up the focus even when the active control is a descendant, since
  // CanFocus requires every level up to the form to be enabled. Forms themselves are exempt.
  if (!enabled_ && !AsCustomForm())
    if (TCustomForm* form = GetParentForm(this))
      if (TWinControl* self = AsWinControl())
        if (form->ActiveControl() && self->ContainsControl(form->ActiveControl())) form->DefocusControl(self);
}

void TControl::SetText(const std::string& v) {
  if (v == text_) return;
  text_ = v;
  Changed("Text");
}

void TControl::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  Changed("Color");
}

const std::string& TControl::Hint() const {
  static const std::string none;
  return hint_ ? *hint_ : none;
}

void TControl::SetHint(const std::string& v) {
  // Compares through Hint(), so setting an empty hint on a control that never had one returns here
  // and allocates nothing.
  if (v == Hint()) return;
  if (hint_)
    *hint_ = v;
  else
    hint_ = std::make_unique<std::string>(v);
  Changed("Hint");
}

void TControl::SetShowHint(bool v) {
  if (v == showHint_) return;
  showHint_ = v;
  Changed("ShowHint");
}

void TControl::SetCursor(TCursor v) {
  if (v == cursor_) return;
  cursor_ = v;
  Changed("Cursor");
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == popupMenu_) return;
  popupMenu_ = menu;
  // Asks the menu to report its destruction, which Notification uses to clear the pointer; the
  // control does not own the menu.
  if (menu) FreeNotification(menu);
  Changed("PopupMenu");
}

void TControl::SetAction(TBasicAction* action) {
  if (action == action_) return;
  if (action_) action_->UnlinkControl(this);
  action_ = action;
  if (action_) {
    action_->LinkControl(this);
    FreeNotification(action_);
    // The action's current values are taken over at once instead of at its next change. Setting
    // the action to null later leaves the values copied so far in place.
    ActionChanged();
  }
  Changed("Action");
}

void TControl::ActionChanged() {
  // Only a TAction carries these properties; with another kind of TBasicAction the control keeps
  // its own. The setters skip equal values, so observers hear only of real differences.
  auto* a = dynamic_cast<TAction*>(action_);
  if (!a) return;
  SetCaption(a->Caption());
  SetEnabled(a->Enabled());
  SetVisible(a->Visible());
  SetHint(a->Hint());
}

// A handler replaces the action rather than running before it, so a handler that still wants the
// action must execute it itself.
void TControl::Click() {
  if (OnClick)
    OnClick(this);
  else if (action_)
    action_->Execute();
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

// ---- TWinControl ---------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Children that nobody owns go with their parent; owned ones only leave it.
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    controls_.pop_back();
    // The link is cut before the delete so that the child's destructor does not call RemoveControl
    // on a parent that is itself being destroyed.
    c->parent_ = nullptr;
    c->tabListed_ = false;
    if (!c->Owner()) delete c;
  }
  tabList_.clear();
}

namespace {

// A list's first entry comes with room for three: the C heap's smallest block holds them as it
// holds one, where growing one at a time asks it again at the second and the third.
template <class T>
void AddLast(std::vector<T*>& list, T* c) {
  if (list.capacity() == 0) list.reserve(3);
  list.push_back(c);
}

// Erasing keeps the order of the remaining entries, which matters because the lists define child
// order and tab order. An absent control leaves the list untouched.
template <class T>
void EraseLast(std::vector<T*>& list, const TControl* c) {
  for (size_t i = list.size(); i-- > 0;)
    if (static_cast<const TControl*>(list[i]) == c) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

}  // namespace

void TWinControl::InsertControl(TControl* c) {
  AddLast(controls_, c);
  if (TWinControl* w = c->AsWinControl()) {
    AddLast(tabList_, w);
    c->tabListed_ = true;
  }
  Changed("Controls");
  ChildLayoutChanged(c, false);
}

void TWinControl::ChildLayoutChanged(TControl* child, bool removed) {
  if (!removed && child->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* c) {
  // a child is listed once; looked for from the end, where the one freed first (made last) lies
  EraseLast(controls_, c);
  // The flag stands in for AsWinControl(), which returns null once the call comes from ~TControl,
  // because the TWinControl part is already gone by then. Without it a freed control would stay in
  // the tab list.
  if (c->tabListed_) {
    c->tabListed_ = false;
    EraseLast(tabList_, c);
  }
  if (TCustomForm* form = GetParentForm(this)) {
    // Climbs from the active control, so the form forgets it both when c is active itself and when
    // c is a container holding it somewhere below.
    for (const TControl* a = form->ActiveControl(); a; a = a->Parent())
      if (a == c) {
        form->ForgetActiveControl();
        break;
      }
  }
  if (Destroying()) return;
  Changed("Controls");
  ChildLayoutChanged(c, true);
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// The position counts windowed siblings only, so it can differ from the index in Controls(). It is
// -1 without a parent.
int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (!Parent()) return;
  auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The range is checked after the erase, when the list is one shorter. With A, B, C, moving A to
  // 2 leaves B, C and inserts at the end, giving B, C, A; a negative or too large order also means
  // last.
  if (order < 0 || order > static_cast<int>(list.size())) order = static_cast<int>(list.size());
  list.insert(list.begin() + order, this);
  Changed("TabOrder");
}

void TWinControl::SetTabStop(bool v) {
  if (v == tabStop_) return;
  tabStop_ = v;
  Changed("TabStop");
}

// The climb ends at the first form met; a chain that runs out without one cannot take the focus,
// however visible and enabled it is.
bool TWinControl::CanFocus() const {
  const TControl* c = this;
  for (; c; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
    if (c->AsCustomForm()) return true;
  }
  return false;
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (!form) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  form->FocusControl(this);
}

bool TWinControl::Focused() const {
  TCustomForm* form = GetParentForm(this);
  return form && form->ActiveControl() == this && form->Active();
}

// Each container comes directly before its descendants: a panel holding two edits, followed by a
// button, gives panel, edit, edit, button. Nothing is filtered here; FindNextControl does that.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* c : tabList_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[i] == current) start = i;
  // With no current control, or one not in the list, the start is chosen so that the first step
  // lands on an end: forward from n - 1 wraps to 0, backward from 0 wraps to n - 1.
  if (start < 0) start = goForward ? n - 1 : 0;
  int i = start;
  for (int step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[i];
    // Back at the start after a full round: the result is null, not the current control itself.
    if (c == current) break;
    if (!c->CanFocus()) continue;
    if (checkTabStop && !c->TabStop()) continue;
    if (checkParent && c->Parent() != this) continue;
    // A container takes the focus only when it has no focusable child of its own.
    if (c->ControlCount() > 0 && c->FindNextControl(nullptr, true, checkTabStop, false)) continue;
    return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, false)) next->SetFocus();
}

void TWinControl::SelectFirst() {
  if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

void TWinControl::Realign() {
  // the aligned children in the order they are placed: by their alignment (top, bottom, left,
  // right, client), then by where they stand, in the order of the controls among equals; most
  // controls hold none, and nothing is laid out then
  const auto rank = [](TAlign a) {
    switch (a) {
      case alTop: return 0;
      case alBottom: return 1;
      case alLeft: return 2;
      case alRight: return 3;
      case alClient: return 4;
      default: return -1;
    }
  };
  // Orders children on the same side from the outer edge inward. Right and bottom edges are
  // negated so the farthest comes first: bottoms at 100 and 80 give keys -100 and -80, and the one
  // at 100 stays outermost.
  const auto key = [](const TControl* c) {
    switch (c->Align()) {
      case alTop: return c->top_;
      case alBottom: return -(c->top_ + c->height_);
      case alLeft: return c->left_;
      case alRight: return -(c->left_ + c->width_);
      default: return 0;
    }
  };
  const auto before = [&](const TControl* a, const TControl* b) {
    const int ra = rank(a->Align()), rb = rank(b->Align());
    return ra != rb ? ra < rb : key(a) < key(b);
  };
  constexpr size_t kOnStack = 32;
  TControl* onStack[kOnStack];
  std::vector<TControl*> onHeap;
  // The list can never need more slots than there are children, so up to 32 fit in the stack array
  // and larger parents use the heap.
  if (controls_.size() > kOnStack) onHeap.resize(controls_.size());
  TControl** const list = onHeap.empty() ? onStack : onHeap.data();
  size_t n = 0;
  for (TControl* c : controls_)
    if (rank(c->Align()) >= 0 && c->Visible()) list[n++] = c;
  if (n == 0) return;
  // an insertion sort keeps equals in their order; the children are few and mostly in order
  for (size_t i = 1; i < n; ++i) {
    TControl* c = list[i];
    size_t j = i;
    for (; j > 0 && before(c, list[j - 1]); --j) list[j] = list[j - 1];
    list[j] = c;
  }
  // Each placed child cuts its strip off r. In 200 by 100, an alTop child of height 20 gets 200 by
  // 20, an alLeft child of width 50 then gets 50 by 80 at y 20, and alClient gets the remaining
  // 150 by 80 at (50, 20). alClient cuts nothing off, so several such children share the same
  // rectangle.
  TRect r = DisplayRect();
  for (size_t i = 0; i < n; ++i) {
    TControl* c = list[i];
    int x = c->left_, y = c->top_, w = c->width_, h = c->height_;
    switch (c->Align()) {
      case alTop: x = r.Left; y = r.Top; w = r.Width(); r.Top += h; break;
      case alBottom: x = r.Left; y = r.Bottom - h; w = r.Width(); r.Bottom -= h; break;
      case alLeft: x = r.Left; y = r.Top; h = r.Height(); r.Left += w; break;
      case alRight: x = r.Right - w; y = r.Top; h = r.Height(); r.Right -= w; break;
      case alClient: x = r.Left; y = r.Top; w = r.Width(); h = r.Height(); break;
      default: break;
    }
    if (x != c->left_ || y != c->top_ || w != c->width_ || h != c->height_) {
      // The fields are written directly because SetBounds would report back to this parent and
      // start another layout in the middle of this one. An override of SetBounds therefore does
      // not see these moves.
      c->left_ = x;
      c->top_ = y;
      c->width_ = std::max(w, 0);
      c->height_ = std::max(h, 0);
      c->Changed("Bounds");
      if (TWinControl* wc = c->AsWinControl()) wc->Realign();
    }
  }
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// The key is passed by reference, so a handler's change to it reaches the caller; the same holds
// for KeyPress.
void TWinControl::KeyDown(TKey& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

// Climbs to the topmost control and asks only that one, so a form placed inside another parent is
// passed over. Null input gives null.
TCustomForm* GetParentForm(const TControl* control) {
  const TControl* c = control;
  while (c && c->Parent()) c = c->Parent();
  return c ? c->AsCustomForm() : nullptr;
}

// ---- UTF-8 ---------------------------------------------------------------------------------

namespace ui {

std::u32string ToUtf32(std::string_view s) {
  std::u32string out;
  // Decode moves i past the bytes it reads, which is why the loop has no step of its own.
  for (size_t i = 0; i < s.size();) out.push_back(rtl::detail::Decode(s, i));
  return out;
}

std::string ToUtf8(char32_t c) {
  std::string out;
  rtl::detail::Append(out, c);
  return out;
}

std::string ToUtf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) rtl::detail::Append(out, c);
  return out;
}

}  // namespace ui
