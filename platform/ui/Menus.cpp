/*
 * Converts shortcuts between text, key plus shift state, and a packed 16-bit value, and keeps the
 * menu trees that react to them. Items link to parent and children by plain pointers, which
 * Insert, Remove and the destructor keep in step on both sides. Setters announce a property once
 * its value really changes. IsShortCut searches the tree from the menu's root, checks the enabled
 * state back up to that root, and then clicks the item it found.
 */
#include "Menus.h"

#include <algorithm>
#include <cctype>

#include "Backend.h"

namespace {

struct KeyName {
  TKey key;
  const char* name;
};

// ShortCutToText takes names from this table and not from the aliases below, so "Ctrl+Backspace"
// read in comes back out as "Ctrl+BkSp".
const KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},      {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"},   {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},   {VK_LEFT, "Left"},    {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},   {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},   {VK_PAUSE, "Pause"},
};

// Other spellings that scripts and captions use.
const KeyName kKeyAliases[] = {
    {VK_BACK, "Backspace"}, {VK_RETURN, "Return"}, {VK_ESCAPE, "Escape"}, {VK_INSERT, "Insert"},
    {VK_DELETE, "Delete"},  {VK_PRIOR, "PageUp"},  {VK_NEXT, "PageDown"},
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TKey KeyFromName(const std::string& name) {
  std::string u = Upper(name);
  for (const auto& k : kKeyNames)
    if (Upper(k.name) == u) return k.key;
  for (const auto& k : kKeyAliases)
    if (Upper(k.name) == u) return k.key;
  // A lone "F" is too short for this branch and is read as the letter below. "F5" gives VK_F1 + 4,
  // while "F25" is out of range and ends as 0.
  if (u.size() >= 2 && u[0] == 'F' && std::all_of(u.begin() + 1, u.end(), ::isdigit)) {
    int n = std::stoi(u.substr(1));
    if (n >= 1 && n <= 24) return static_cast<TKey>(VK_F1 + n - 1);
  }
  // Letters and digits have virtual-key codes equal to their upper-case ASCII codes, so the
  // upper-cased copy must be used here.
  if (u.size() == 1 && (std::isalnum(static_cast<unsigned char>(u[0])))) return static_cast<TKey>(u[0]);
  return 0;
}

}  // namespace

TShortCut ShortCut(TKey key, TShiftState shift) {
  // The high byte carries the shift flags; a key code reaching into it would be read back as shift
  // bits.
  if (key & 0xFF00) return 0;
  TShortCut sc = key;
  if (shift & ssShift) sc |= scShift;
  if (shift & ssCtrl) sc |= scCtrl;
  if (shift & ssAlt) sc |= scAlt;
  return sc;
}

void ShortCutToKey(TShortCut shortCut, TKey& key, TShiftState& shift) {
  key = shortCut & 0x00FF;
  shift = 0;
  if (shortCut & scShift) shift |= ssShift;
  if (shortCut & scCtrl) shift |= ssCtrl;
  if (shortCut & scAlt) shift |= ssAlt;
}

TShortCut TextToShortCut(const std::string& text) {
  TShiftState shift = 0;
  std::string rest = text;
  // Prefixes come off in whatever order they stand: "Shift+Ctrl+S" and "Ctrl+Shift+S" both give
  // 0x6053.
  for (;;) {
    std::string u = Upper(rest);
    if (u.rfind("CTRL+", 0) == 0) { shift |= ssCtrl; rest = rest.substr(5); }
    else if (u.rfind("SHIFT+", 0) == 0) { shift |= ssShift; rest = rest.substr(6); }
    else if (u.rfind("ALT+", 0) == 0) { shift |= ssAlt; rest = rest.substr(4); }
    else break;
  }
  TKey key = KeyFromName(rest);
  return key ? ShortCut(key, shift) : 0;
}

std::string ShortCutToText(TShortCut shortCut) {
  TKey key;
  TShiftState shift;
  ShortCutToKey(shortCut, key, shift);
  std::string name;
  for (const auto& k : kKeyNames)
    if (k.key == key) name = k.name;
  if (name.empty()) {
    // Function keys are tested before letters because their codes overlap lower-case ASCII: VK_F1
    // is 0x70, which is also 'p'.
    if (key >= VK_F1 && key <= VK_F1 + 23) name = "F" + std::to_string(key - VK_F1 + 1);
    else if (std::isalnum(key)) name = std::string(1, static_cast<char>(key));
    else return "";
  }
  std::string out;
  if (shift & ssShift) out += "Shift+";
  if (shift & ssCtrl) out += "Ctrl+";
  if (shift & ssAlt) out += "Alt+";
  return out + name;
}

// ---- TMenuItem -----------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  ui::CurrentBackend().ComponentDestroyed(this);
  // Children are unlinked, not deleted, so none keeps a pointer to a dead parent.
  for (TMenuItem* child : items_) child->parent_ = nullptr;
  if (parent_) parent_->Remove(this);
}

void TMenuItem::Changed(std::string_view property) {
  changed_.Announce(this, property);
}

void TMenuItem::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  Changed("Caption");
}

void TMenuItem::SetShortCut(TShortCut v) {
  if (v == shortCut_) return;
  shortCut_ = v;
  Changed("ShortCut");
}

void TMenuItem::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed("Enabled");
}

void TMenuItem::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed("Visible");
}

void TMenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Changed("Checked");
}

void TMenuItem::SetHint(const std::string& v) {
  if (v == hint_) return;
  hint_ = v;
  Changed("Hint");
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  // Leaving the old parent comes before the clamp because a move within one parent shortens the
  // list: with three items, moving the first to index 3 clamps to 2, the new end.
  if (item->parent_) item->parent_->Remove(item);
  index = std::clamp(index, 0, Count());
  if (items_.capacity() == 0) items_.reserve(3);  // one small block for a short menu's items
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  Changed("Items");
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  Changed("Items");
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Searches depth first, an item before its children, so the first of two equal shortcuts wins. The
// item it is called on is not tested itself, and shortcut 0 matches nothing, though many items may
// carry it.
TMenuItem* TMenuItem::FindByShortCut(TShortCut shortCut) {
  for (TMenuItem* item : items_) {
    if (item->shortCut_ == shortCut && shortCut != 0) return item;
    if (TMenuItem* found = item->FindByShortCut(shortCut)) return found;
  }
  return nullptr;
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

// ---- TMenu ---------------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) {}

// The root item was made without an owner, so the menu has to delete it.
TMenu::~TMenu() { delete items_; }

bool TMenu::IsShortCut(TShortCut shortCut) {
  TMenuItem* item = items_->FindByShortCut(shortCut);
  if (!item) return false;
  // A disabled submenu, or a disabled root, blocks the items below it as well.
  for (TMenuItem* p = item; p; p = p->Parent())
    if (!p->Enabled()) return false;
  item->Click();
  return true;
}

void TPopupMenu::Popup(int x, int y) {
  if (OnPopup) OnPopup(this);
  ui::NotifyChanged(this, "Popup");
}
