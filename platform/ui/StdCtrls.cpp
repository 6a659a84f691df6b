/*
 * Implements the state and default behaviour of the standard buttons, edit boxes, memos, combos
 * and list boxes, without painting them. Setters store a value and call Changed with the
 * property's name. In an edit box, typing, pasting, cutting and deleting all meet in SetSelText,
 * which hands the new text to UserSetText, while assignments by the program go through SetText.
 * Combos and list boxes have a similar pair in UserSelect and SetItemIndex, where the first also
 * runs the click. Check boxes and radio buttons have one route for both, so their Click runs when
 * the program sets them too.
 */
#include "StdCtrls.h"

#include <algorithm>
#include <cctype>

#include "Forms.h"
#include "rtl/SysUtils.h"

using ui::ToUtf32;
using ui::ToUtf8;

// ---- TCustomLabel --------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {}

void TCustomLabel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Changed("Alignment");
}

// ---- TButton -------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {}

void TButton::Click() {
  // The form's result is set before the inherited click, so code run by that click finds it in
  // place and can still replace it.
  if (modalResult_ != 0)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::DefaultKeyPress(char32_t key) {
  if (key == U' ') Click();
}

// ---- TCustomEdit ---------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetColor(clWindow);
}

// The case is converted before the comparison: assigning "abc" to an upper case box that holds
// "ABC" changes nothing and leaves modified_ as it was. A real change counts as the program's, so
// modified_ is cleared.
void TCustomEdit::SetText(const std::string& v) {
  std::string t = v;
  if (charCase_ == ecUpperCase) t = AnsiUpperCase(t);
  if (charCase_ == ecLowerCase) t = AnsiLowerCase(t);
  if (t == Text()) return;
  StoreText(t);
  modified_ = false;
  ClampSelection();
  Change();
}

// The caret is counted in characters, not UTF-8 bytes. Clamping has to follow StoreText because
// its limits come from the new text, and Change comes last so that OnChange sees the final text
// and caret.
void TCustomEdit::UserSetText(const std::string& v, int caret) {
  if (v == Text()) return;
  StoreText(v);
  modified_ = true;
  selStart_ = caret;
  selLength_ = 0;
  caretAtStart_ = false;
  ClampSelection();
  Changed("Selection");
  Change();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::SetReadOnly(bool v) {
  if (v == readOnly_) return;
  readOnly_ = v;
  Changed("ReadOnly");
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  charCase_ = v;
  Changed("CharCase");
  // Assigning the text to itself converts what is already there; if that alters it, SetText clears
  // modified_ and runs OnChange.
  SetText(Text());
}

void TCustomEdit::ClampSelection() {
  int n = static_cast<int>(ToUtf32(Text()).size());
  // The start goes first because the room for the length depends on it: with 5 characters, start 3
  // and length 9 give length 2.
  selStart_ = std::clamp(selStart_, 0, n);
  selLength_ = std::clamp(selLength_, 0, n - selStart_);
}

void TCustomEdit::SetSelStart(int v) {
  selStart_ = v;
  selLength_ = 0;
  caretAtStart_ = false;
  ClampSelection();
  Changed("Selection");
}

void TCustomEdit::SetSelLength(int v) {
  selLength_ = v;
  caretAtStart_ = false;
  ClampSelection();
  Changed("Selection");
}

// A negative length selects leftwards from start and leaves the caret at the left end; the stored
// length is never negative.
void TCustomEdit::SetSelection(int start, int length) {
  caretAtStart_ = length < 0;
  selStart_ = length < 0 ? start + length : start;
  selLength_ = length < 0 ? -length : length;
  // The part left of the text is cut off the length. Start 2 with length -5 first gives start -3,
  // length 5, and here becomes start 0, length 2.
  if (selStart_ < 0) {
    selLength_ += selStart_;
    selStart_ = 0;
  }
  ClampSelection();
  Changed("Selection");
}

void TCustomEdit::SelectAll() {
  selStart_ = 0;
  selLength_ = static_cast<int>(ToUtf32(Text()).size());
  caretAtStart_ = false;
  Changed("Selection");
}

void TCustomEdit::MoveCaret(int to, bool extend) {
  // The anchor is the end opposite the caret and stays put while the selection is extended. With
  // characters 2 to 5 selected and the caret on the left, the anchor is 5; moving to 1 calls
  // SetSelection(5, -4), which selects 1 to 5.
  const int anchor = caretAtStart_ ? selStart_ + selLength_ : selStart_;
  if (extend)
    SetSelection(anchor, to - anchor);
  else
    SetSelStart(to);
}

// Extends from pos in both directions over characters of the same class: word characters, blanks,
// or everything else. In "ab, c" position 2 selects just the comma.
void TCustomEdit::SelectWordAt(int pos) {
  const std::u32string t = ToUtf32(Text());
  const int n = static_cast<int>(t.size());
  if (n == 0) return;
  // A position behind the last character picks the run that ends the text.
  pos = std::clamp(pos, 0, n - 1);
  // The test for c > 127 must precede isalnum, which is defined only for unsigned char values and
  // EOF.
  auto wordChar = [](char32_t c) { return c == U'_' || c > 127 || std::isalnum(static_cast<int>(c)); };
  auto blank = [](char32_t c) { return c == U' ' || c == U'\t'; };
  auto same = [&](char32_t a, char32_t b) {
    return wordChar(a) == wordChar(b) && blank(a) == blank(b);
  };
  int start = pos, end = pos + 1;
  while (start > 0 && same(t[static_cast<size_t>(start - 1)], t[static_cast<size_t>(pos)])) --start;
  while (end < n && same(t[static_cast<size_t>(end)], t[static_cast<size_t>(pos)])) ++end;
  SetSelection(start, end - start);
}

std::string TCustomEdit::SelText() const {
  std::u32string t = ToUtf32(Text());
  return ToUtf8(t.substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_)));
}

void TCustomEdit::SetSelText(const std::string& v) {
  std::u32string t = ToUtf32(Text());
  std::u32string ins = ToUtf32(v);
  if (charCase_ == ecUpperCase) ins = ToUtf32(AnsiUpperCase(v));
  if (charCase_ == ecLowerCase) ins = ToUtf32(AnsiLowerCase(v));
  t.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), ins);
  // The length is checked after the selection has been replaced, and an insertion that doesn't fit
  // is refused whole, not shortened. With a limit of 5, adding "xy" to "abcd" does nothing, but it
  // may replace the "b". A limit of 0 means none.
  if (maxLength_ > 0 && static_cast<int>(t.size()) > maxLength_) return;
  UserSetText(ToUtf8(t), selStart_ + static_cast<int>(ins.size()));
}

void TCustomEdit::CopyToClipboard() const {
  if (selLength_ > 0 && passwordChar_ == 0) Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
  if (!CanModify() || selLength_ == 0) return;
  // The copy must come first, since SetSelText removes the selected text.
  CopyToClipboard();
  SetSelText("");
}

void TCustomEdit::PasteFromClipboard() {
  if (CanModify()) SetSelText(Clipboard()->AsText());
}

// Returns true when the box has used the key, even if nothing changed, as for Delete in a box that
// can't be modified. Insert without Ctrl or Shift is left unused.
bool TCustomEdit::DefaultKeyDown(TKey key, TShiftState shift) {
  const int n = static_cast<int>(ToUtf32(Text()).size());
  const bool extend = (shift & ssShift) != 0;
  switch (key) {
    case VK_DELETE:
      if (shift & ssShift) {
        CutToClipboard();
        return true;
      }
      if (!CanModify()) return true;
      // With nothing selected, Delete selects the next character and removes it as a selection. At
      // the end of the text the length stays 0, and UserSetText then finds the same text and
      // doesn't run Change.
      if (selLength_ == 0 && selStart_ < n) selLength_ = 1;
      SetSelText("");
      return true;
    case VK_INSERT:
      if (shift & ssCtrl) CopyToClipboard();
      else if (shift & ssShift) PasteFromClipboard();
      return (shift & (ssCtrl | ssShift)) != 0;
    case VK_LEFT:
      // Without Shift a selection collapses to its left end.
      if (!extend && selLength_ > 0) SetSelStart(selStart_);
      else MoveCaret(CaretPos() - 1, extend);
      return true;
    case VK_RIGHT:
      if (!extend && selLength_ > 0) SetSelStart(selStart_ + selLength_);
      else MoveCaret(CaretPos() + 1, extend);
      return true;
    case VK_HOME: MoveCaret(0, extend); return true;
    case VK_END: MoveCaret(n, extend); return true;
    default: return false;
  }
}

void TCustomEdit::DefaultKeyPress(char32_t key) {
  switch (key) {
    case 3: CopyToClipboard(); return;    // Ctrl+C
    case 22: PasteFromClipboard(); return;  // Ctrl+V
    case 24: CutToClipboard(); return;    // Ctrl+X
    case 1: SelectAll(); return;          // Ctrl+A
    case 8:
      if (!CanModify()) return;
      // Backspace likewise widens an empty selection, here by one character to the left; at
      // position 0 there is nothing to take.
      if (selLength_ == 0 && selStart_ > 0) {
        --selStart_;
        selLength_ = 1;
      }
      SetSelText("");
      return;
    default:
      if (key < 32) return;
      if (!CanModify()) return;
      SetSelText(ToUtf8(key));
  }
}

// ---- TCustomMemo ---------------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), lines_(std::make_unique<ui::ItemStrings>([this] {
        // While StoreText refills the list, reacting here would run OnChange on half-filled text.
        if (settingText_) return;
        Changed("Lines");
        Change();
      })) {}

void TCustomMemo::SetText(const std::string& v) {
  if (v == Text()) return;
  StoreText(v);
  SetModified(false);
  Change();
}

void TCustomMemo::StoreText(const std::string& v) {
  // One line per line break; a text that ends in a line break ends in an empty line.
  settingText_ = true;
  lines_->BeginUpdate();
  lines_->Clear();
  // Empty text gives no lines at all, not one empty line.
  if (!v.empty()) {
    size_t start = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] != '\r' && v[i] != '\n') continue;
      lines_->Add(v.substr(start, i - start));
      // A "\r\n" pair counts as one break, while a lone "\r" or "\n" is a break too: "a\r\n\nb"
      // gives "a", "" and "b".
      if (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n') ++i;
      start = i + 1;
    }
    lines_->Add(v.substr(start));
  }
  lines_->EndUpdate();
  settingText_ = false;
  // The list's callback was muted during the refill, so the new lines are announced once here;
  // running Change is left to the caller, as SetText does.
  Changed("Lines");
}

// Joins the lines with "\r\n" whatever break the assigned text used, so "a\nb" reads back as
// "a\r\nb".
std::string TCustomMemo::Text() const {
  std::string out;
  for (int i = 0; i < lines_->Count(); ++i) {
    if (i) out += "\r\n";
    out += lines_->Strings(i);
  }
  return out;
}

bool TCustomMemo::WantsKey(TKey key, TShiftState shift) const {
  return (key == VK_RETURN && wantReturns_) || (key == VK_TAB && wantTabs_);
}

void TCustomMemo::DefaultKeyPress(char32_t key) {
  // Enter and Tab have to be handled before the inherited method, which ignores codes below 32 it
  // doesn't know. They are swallowed even when the memo doesn't want them.
  if (key == U'\r') {
    if (wantReturns_ && CanModify()) SetSelText("\r\n");
    return;
  }
  if (key == U'\t') {
    if (wantTabs_ && CanModify()) SetSelText("\t");
    return;
  }
  TCustomEdit::DefaultKeyPress(key);
}

// ---- TCustomCheckBox -----------------------------------------------------------------------

void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (v == state_) return;
  state_ = v;
  Changed("Checked");
  // The new state is already stored, so a click handler that assigns it again stops at the first
  // test instead of looping.
  Click();
}

void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(cbChecked); break;
    // The cycle is unchecked, checked, grayed, unchecked; without allowGrayed_ the grayed step is
    // left out.
    case cbChecked: SetState(allowGrayed_ ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
  }
}

void TCustomCheckBox::DefaultKeyPress(char32_t key) {
  if (key == U' ') Toggle();
}

// ---- TRadioButton --------------------------------------------------------------------------

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Changed("Checked");
  // Unchecking ends here, without a click and without touching the siblings. This also ends the
  // nested calls made below, where checking one button unchecks the other radio buttons directly
  // under the same parent. Click then runs for the newly checked button alone, once the group is
  // settled.
  if (!v) return;
  if (TWinControl* p = Parent())
    for (int i = 0; i < p->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(p->Controls(i)); r && r != this) r->SetChecked(false);
  Click();
}

void TRadioButton::DefaultKeyPress(char32_t key) {
  if (key == U' ') SetChecked(true);
}

// ---- TCustomComboBox -----------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<ui::ItemStrings>([this] { ItemsChanged(); })) {
  SetTabStop(true);
  SetColor(clWindow);
}

void TCustomComboBox::ItemsChanged() {
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  Changed("Items");
}

void TCustomComboBox::SetItemIndex(int v) {
  // An index out of range means no selection, and the text is emptied with it.
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  // The inherited SetText is needed: this class's own would look the text up again and, in the
  // list styles, call SetItemIndex without end.
  TWinControl::SetText(v >= 0 ? items_->Strings(v) : std::string());
  Changed("ItemIndex");
}

void TCustomComboBox::SetText(const std::string& v) {
  int index = items_->IndexOf(v);
  // These styles hold only text from the list, so an unknown text clears the selection. The other
  // styles keep it as typed, with index -1.
  if (style_ == csDropDownList || style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
    SetItemIndex(index);
    return;
  }
  itemIndex_ = index;
  TWinControl::SetText(v);
  Changed("ItemIndex");
}

void TCustomComboBox::SetSorted(bool v) {
  sorted_ = v;
  Changed("Sorted");
}

void TCustomComboBox::Clear() {
  items_->Clear();
  // Emptying the items resets the index but not the shown text, which this call clears.
  SetItemIndex(-1);
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

// OnDropDown runs before the index is applied, so a handler may still fill the list. OnSelect,
// when set, takes the place of Change, and OnCloseUp ends the sequence.
void TCustomComboBox::UserSelect(int index) {
  if (OnDropDown) OnDropDown(this);
  SetItemIndex(index);
  Click();
  if (OnSelect)
    OnSelect(this);
  else
    Change();
  if (OnCloseUp) OnCloseUp(this);
}

ui::ItemAppearance TCustomComboBox::ItemLook(int index, bool selected) {
  // The canvas is reset to the default look for each item, so nothing set for an earlier one
  // carries over. OnDrawItem may then change font and brush, and what it leaves there is returned.
  canvas_.Font()->Assign(*Font());
  canvas_.Font()->SetColor(selected ? clHighlightText : Font()->Color());
  canvas_.Brush()->SetColor(selected ? clHighlight : Color());
  if ((style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) && OnDrawItem) {
    TOwnerDrawState state = selected ? (odSelected | odFocused) : 0;
    if (!Enabled()) state |= odDisabled;
    OnDrawItem(this, index, TRect{0, 0, Width(), 16}, state);
  }
  return {canvas_.Font()->Color(), canvas_.Font()->Style(), canvas_.Brush()->Color()};
}

bool TCustomComboBox::DefaultKeyDown(TKey key, TShiftState shift) {
  // From index -1, Down picks item 0. At either end of the list the key is reported as unused.
  if (key == VK_DOWN && itemIndex_ + 1 < items_->Count()) {
    UserSelect(itemIndex_ + 1);
    return true;
  }
  if (key == VK_UP && itemIndex_ > 0) {
    UserSelect(itemIndex_ - 1);
    return true;
  }
  return false;
}

// ---- TCustomListBox ------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<ui::ItemStrings>([this] { ItemsChanged(); })) {
  SetTabStop(true);
  SetColor(clWindow);
}

void TCustomListBox::ItemsChanged() {
  // Keeps one selection flag per item; added places start unselected.
  selected_.resize(static_cast<size_t>(items_->Count()), false);
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  Changed("Items");
}

void TCustomListBox::SetItemIndex(int v) {
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  // A multi-select list keeps its other selections, so setting the index adds to them. In a
  // single-select list, -1 clears the selection.
  if (!multiSelect_) std::fill(selected_.begin(), selected_.end(), false);
  if (v >= 0) selected_[static_cast<size_t>(v)] = true;
  Changed("ItemIndex");
}

bool TCustomListBox::Selected(int index) const {
  if (index < 0 || index >= static_cast<int>(selected_.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return selected_[static_cast<size_t>(index)];
}

void TCustomListBox::SetSelected(int index, bool v) {
  // Called for its range check alone, which raises EListError before any flag is touched.
  Selected(index);
  if (!multiSelect_ && v) std::fill(selected_.begin(), selected_.end(), false);
  selected_[static_cast<size_t>(index)] = v;
  Changed("Selected");
}

int TCustomListBox::SelCount() const {
  // The count has meaning only with multi-selection; a single-select list gives -1 even when an
  // item is selected.
  return multiSelect_ ? static_cast<int>(std::count(selected_.begin(), selected_.end(), true)) : -1;
}

void TCustomListBox::Clear() {
  items_->Clear();
  itemIndex_ = -1;
}

void TCustomListBox::UserSelect(int index) {
  SetItemIndex(index);
  Click();
}
