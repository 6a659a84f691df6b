#pragma once
// Controls: TControl (a visible element with bounds, text, font and mouse events) and TWinControl
// (a control that can hold children and take the focus), with key codes, shift states and the
// alignment of children. The model holds every property; Changed() tells the view.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Component.h"
#include "rtl/Exception.h"
#include "Graphics.h"
#include "Observer.h"

NORVA_RTL_EXCEPTION(EInvalidOperation, Exception);

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
namespace ui {
class DataAware;
}

// Virtual key codes.
using TKey = std::uint16_t;
inline constexpr TKey VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
                      VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_ESCAPE = 0x1B,
                      VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
                      VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                      VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70,
                      VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75,
                      VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A,
                      VK_F12 = 0x7B, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D;

enum TShiftStateItem { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = int;  // ssShift | ssCtrl ...

using TKeyEvent = std::function<void(TObject* Sender, TKey& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  int Left() const { return left_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  int Top() const { return top_; }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  int Width() const { return width_; }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  int Height() const { return height_; }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible itself and every parent up to a shown form.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  // Caption and Text are one property of the original: the window text.
  const std::string& Caption() const { return text_; }
  void SetCaption(const std::string& v) { SetText(v); }
  virtual std::string Text() const { return text_; }
  virtual void SetText(const std::string& v);

  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }
  void SetFont(const TFont& f) { font_.Assign(f); }
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  const std::string& Hint() const;
  void SetHint(const std::string& v);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);
  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* action);

  // Runs the click: the OnClick handler, or the linked action when there is none.
  virtual void Click();
  virtual void DblClick();

  // Observers of this control's properties (the view's mirror).
  ui::ChangeSignal& OnChanged() { return changed_; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

  // The action's properties changed: a linked control takes them.
  virtual void ActionChanged();

  // The control as a windowed control or a form, null when it is none: asked on every control's
  // way in and out of its parent, where a dynamic_cast walks the whole class chain.
  virtual TWinControl* AsWinControl() const { return nullptr; }
  virtual TCustomForm* AsCustomForm() const { return nullptr; }
  // The control over one field of a data source, null when it is none (a cross cast otherwise).
  virtual ui::DataAware* AsDataAware() const { return nullptr; }
  // A tool bar's button: laid out with the bar's button width and height.
  virtual bool IsToolBarButton() const { return false; }

 protected:
  void Changed(std::string_view property) { changed_.Announce(this, property); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void VisibleChanged();

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  TAlign align_ = alNone;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool tabListed_ = false;  // in its parent's tab order (a windowed control)
  bool showHint_ = false;
  TColor color_ = clBtnFace;
  TCursor cursor_ = crDefault;
  std::string text_;
  TFont font_;
  std::unique_ptr<std::string> hint_;  // made at the first hint: most controls have none
  TPopupMenu* popupMenu_ = nullptr;
  TBasicAction* action_ = nullptr;
  ui::ChangeSignal changed_;
};

class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  std::string ClassName() const override { return "TGraphicControl"; }
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;
  std::string ClassName() const override { return "TWinControl"; }
  TWinControl* AsWinControl() const override { return const_cast<TWinControl*>(this); }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
  bool ContainsControl(const TControl* control) const;  // a child at any depth, or itself

  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  // Focusable now: visible and enabled itself and up to its form.
  virtual bool CanFocus() const;
  void SetFocus();  // EInvalidOperation when it cannot take the focus
  bool Focused() const;
  std::intptr_t Handle() const { return reinterpret_cast<std::intptr_t>(this); }

  // Tab order walk over the focusable descendants.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  void SelectFirst();

  // Lays the aligned children out in the display rectangle.
  void Realign();
  // The part of the client area that aligned children share; a control that draws something of
  // its own at its edges (a page control's tabs and frame) leaves that out.
  virtual TRect DisplayRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

  // Keys as the user presses them; see TCustomForm::PressKey for the whole route.
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // The control keeps this key for itself instead of letting the form handle it (Tab, Enter, Esc, arrows).
  virtual bool WantsKey(TKey key, TShiftState shift) const { return false; }
  // The control takes this key even before the menus' short cuts and the form's dialog keys
  // (a grid whose row is being edited takes Esc and Enter).
  virtual bool WantsKeyFirst(TKey key, TShiftState shift) const { return false; }
  // What the control does with a key nobody swallowed; true when it used it.
  virtual bool DefaultKeyDown(TKey key, TShiftState shift) { return false; }
  virtual void DefaultKeyPress(char32_t key) {}

  virtual void DoEnter();
  virtual void DoExit();
  // Runs the key-down and key-press handlers of this control (after the form's preview).
  virtual void KeyDown(TKey& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);

 protected:
  // A child came, went, moved, resized, showed or hid: aligned children are laid out again.
  virtual void ChildLayoutChanged(TControl* child, bool removed);

 private:
  friend class TControl;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  bool tabStop_ = false;
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomControl"; }
  // Made when first asked for: most panels and sheets never draw by hand.
  TCanvas* Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>();
    return canvas_.get();
  }

 private:
  std::unique_ptr<TCanvas> canvas_;
};

// The form a control sits on, or nullptr.
TCustomForm* GetParentForm(const TControl* control);

namespace ui {
// Calls f for every control below `parent`, depth first, in child order.
template <class F>
void ForEachControl(TWinControl* parent, const F& f) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    f(c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) ForEachControl(w, f);
  }
}
}  // namespace ui

// Characters and positions of UTF-8 text, counted in code points.
namespace ui {
std::u32string ToUtf32(std::string_view s);
std::string ToUtf8(std::u32string_view s);
std::string ToUtf8(char32_t c);
}  // namespace ui
