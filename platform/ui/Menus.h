#pragma once
// Menus and shortcuts: TMainMenu, TPopupMenu and their TMenuItem trees. A shortcut is a key code
// with the shift bits scShift, scCtrl and scAlt, as "Ctrl+Del" reads.
#include <string>
#include <vector>

#include "Controls.h"

using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(TKey key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, TKey& key, TShiftState& shift);
// "Ctrl+S", "Alt+F4", "Esc", "Ins", "F3", "Enter" ...; 0 when the text names no key.
TShortCut TextToShortCut(const std::string& text);
std::string ShortCutToText(TShortCut shortCut);

class TMenu;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  std::string ClassName() const override { return "TMenuItem"; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  bool IsLine() const { return caption_ == "-"; }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v);

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  int IndexOf(const TMenuItem* item) const;
  // The item of this tree whose shortcut is `shortCut`, or nullptr.
  TMenuItem* FindByShortCut(TShortCut shortCut);

  virtual void Click();

  ui::ChangeSignal& OnChanged() { return changed_; }
  TNotifyEvent OnClick;

 protected:
  void Changed(std::string_view property);

 private:
  std::string caption_;
  TShortCut shortCut_ = 0;
  bool enabled_ = true, visible_ = true, checked_ = false;
  std::string hint_;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  ui::ChangeSignal changed_;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  std::string ClassName() const override { return "TMenu"; }
  TMenuItem* Items() { return items_; }
  // Clicks the enabled item with this shortcut; true when there was one.
  bool IsShortCut(TShortCut shortCut);

 private:
  TMenuItem* items_;
};

class TMainMenu : public TMenu {
 public:
  using TMenu::TMenu;
  std::string ClassName() const override { return "TMainMenu"; }
};

class TPopupMenu : public TMenu {
 public:
  using TMenu::TMenu;
  std::string ClassName() const override { return "TPopupMenu"; }
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
  // Opens the menu over a control (the view shows it; OnPopup runs first).
  void Popup(int x, int y);

  TNotifyEvent OnPopup;

 private:
  TComponent* popupComponent_ = nullptr;
};
