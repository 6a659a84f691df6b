#pragma once
// Standard controls: labels, buttons, edits, memos, check and radio boxes, combo and list boxes,
// group boxes.
#include <memory>
#include <string>

#include "Controls.h"
#include "ItemStrings.h"

class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomLabel"; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; Changed("AutoSize"); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; Changed("WordWrap"); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; Changed("Transparent"); }
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* c) { focusControl_ = c; }

 private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true, wordWrap_ = false, transparent_ = false;
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
 public:
  using TCustomLabel::TCustomLabel;
  std::string ClassName() const override { return "TLabel"; }
};

class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }
  std::string ClassName() const override { return "TButtonControl"; }
};

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* AOwner);
  std::string ClassName() const override { return "TButton"; }
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; Changed("Default"); }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; Changed("Cancel"); }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int v) { modalResult_ = v; }
  // Sets the form's modal result (when the button has one), then runs the click.
  void Click() override;
  void DefaultKeyPress(char32_t key) override;

 private:
  bool default_ = false, cancel_ = false;
  int modalResult_ = 0;
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Single-line text editing: caret and selection in characters, typing, clipboard keys.
class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomEdit"; }

  void SetText(const std::string& v) override;
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v);
  char32_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char32_t c) { passwordChar_ = c; Changed("PasswordChar"); }
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }

  int SelStart() const { return selStart_; }
  void SetSelStart(int v);
  int SelLength() const { return selLength_; }
  void SetSelLength(int v);
  std::string SelText() const;
  void SetSelText(const std::string& v);  // replaces the selection as typing would
  // Selects `length` characters from `start`; a negative length selects leftwards, the caret
  // at the selection's start (as Shift+Left leaves it).
  void SetSelection(int start, int length);
  // Where the caret stands: the end of the selection that moves with Shift and the arrows.
  int CaretPos() const { return caretAtStart_ ? selStart_ : selStart_ + selLength_; }
  void SelectAll();
  // The word at `pos` (letters and digits, or one run of other characters), as a double click.
  void SelectWordAt(int pos);
  void ClearSelection() { SetSelText(""); }
  void Clear() { SetText(""); }
  void CopyToClipboard() const;
  void CutToClipboard();
  void PasteFromClipboard();

  bool DefaultKeyDown(TKey key, TShiftState shift) override;
  void DefaultKeyPress(char32_t key) override;

  TNotifyEvent OnChange;

 protected:
  // The text changed (by typing or by code).
  virtual void Change();
  // Whether typing may change the text now (a data-aware edit also asks its dataset).
  virtual bool CanModify() { return !readOnly_; }
  // Replaces the text as the user does: Modified is set and Change runs.
  void UserSetText(const std::string& v, int caret);
  // Where the text lives (a memo keeps it in its lines).
  virtual void StoreText(const std::string& v) { TWinControl::SetText(v); }

 private:
  void ClampSelection();
  // The caret goes to `to`; with `extend` the selection runs from the other end to it.
  void MoveCaret(int to, bool extend);
  int maxLength_ = 0;
  bool readOnly_ = false;
  TEditCharCase charCase_ = ecNormal;
  char32_t passwordChar_ = 0;
  bool modified_ = false;
  int selStart_ = 0, selLength_ = 0;
  bool caretAtStart_ = false;
};

class TEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  std::string ClassName() const override { return "TEdit"; }
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomMemo : public TCustomEdit {
 public:
  explicit TCustomMemo(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomMemo"; }
  TStrings* Lines() { return lines_.get(); }
  // The lines joined by line breaks (no break after the last line).
  std::string Text() const override;
  void SetText(const std::string& v) override;
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool v) { wantTabs_ = v; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; Changed("WordWrap"); }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v) { scrollBars_ = v; Changed("ScrollBars"); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; Changed("Alignment"); }

  bool WantsKey(TKey key, TShiftState shift) const override;
  void DefaultKeyPress(char32_t key) override;

 protected:
  void StoreText(const std::string& v) override;
  std::unique_ptr<ui::ItemStrings> lines_;

 private:
  bool wantReturns_ = true, wantTabs_ = false, wordWrap_ = true;
  bool settingText_ = false;
  TScrollStyle scrollBars_ = ssNone;
  TAlignment alignment_ = taLeftJustify;
};

class TMemo : public TCustomMemo {
 public:
  using TCustomMemo::TCustomMemo;
  std::string ClassName() const override { return "TMemo"; }
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCustomCheckBox : public TButtonControl {
 public:
  using TButtonControl::TButtonControl;
  std::string ClassName() const override { return "TCustomCheckBox"; }
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  // A change of state runs OnClick, whether the user or the code made it.
  virtual void SetState(TCheckBoxState v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; Changed("Alignment"); }
  // What a click of the user does: the next state.
  virtual void Toggle();
  void DefaultKeyPress(char32_t key) override;

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
 public:
  using TCustomCheckBox::TCustomCheckBox;
  std::string ClassName() const override { return "TCheckBox"; }
};

class TRadioButton : public TButtonControl {
 public:
  using TButtonControl::TButtonControl;
  std::string ClassName() const override { return "TRadioButton"; }
  bool Checked() const { return checked_; }
  // Checking one unchecks its siblings; becoming checked runs OnClick.
  void SetChecked(bool v);
  void DefaultKeyPress(char32_t key) override;

 private:
  bool checked_ = false;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

enum TOwnerDrawStateItem { odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odFocused = 16,
                           odDefault = 32, odComboBoxEdit = 4096 };
using TOwnerDrawState = int;
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;

namespace ui {
// What an owner-draw or custom-draw handler left on the canvas for one item or cell.
struct ItemAppearance {
  TColor fontColor = clWindowText;
  TFontStyles fontStyle = 0;
  TColor brushColor = clWindow;
};
}  // namespace ui

class TCustomComboBox : public TWinControl {
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomComboBox"; }

  TStrings* Items() { return items_.get(); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);  // the text follows; no OnChange, as in the original
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v) { style_ = v; Changed("Style"); }
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int v) { dropDownCount_ = v; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  void SetText(const std::string& v) override;
  TCanvas* Canvas() { return &canvas_; }
  void Clear();

  // The user picks an item: OnDropDown, the selection, OnClick, OnSelect (or OnChange when
  // there is none), OnCloseUp.
  virtual void UserSelect(int index);
  // How an item looks: an owner-draw style runs OnDrawItem on a fresh canvas.
  ui::ItemAppearance ItemLook(int index, bool selected);

  bool DefaultKeyDown(TKey key, TShiftState shift) override;

  TNotifyEvent OnChange, OnSelect, OnCloseUp, OnDropDown;
  TDrawItemEvent OnDrawItem;

 protected:
  virtual void Change();
  void ItemsChanged();

 private:
  std::unique_ptr<ui::ItemStrings> items_;
  int itemIndex_ = -1;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  bool sorted_ = false;
  TCanvas canvas_;
};

class TComboBox : public TCustomComboBox {
 public:
  using TCustomComboBox::TCustomComboBox;
  std::string ClassName() const override { return "TComboBox"; }
};

class TCustomListBox : public TWinControl {
 public:
  explicit TCustomListBox(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomListBox"; }
  TStrings* Items() { return items_.get(); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v) { multiSelect_ = v; Changed("MultiSelect"); }
  bool Selected(int index) const;
  void SetSelected(int index, bool v);
  int SelCount() const;
  void Clear();
  // The user clicks an item: it becomes current (and selected), then OnClick.
  void UserSelect(int index);

 private:
  void ItemsChanged();
  std::unique_ptr<ui::ItemStrings> items_;
  std::vector<bool> selected_;
  int itemIndex_ = -1;
  bool multiSelect_ = false;
};

class TListBox : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;
  std::string ClassName() const override { return "TListBox"; }
};

class TCustomGroupBox : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::string ClassName() const override { return "TCustomGroupBox"; }
};

class TGroupBox : public TCustomGroupBox {
 public:
  using TCustomGroupBox::TCustomGroupBox;
  std::string ClassName() const override { return "TGroupBox"; }
};

class TStaticText : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TStaticText"; }
};
