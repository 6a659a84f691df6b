/*
 * Declares the common controls as models without drawing: each holds its state, and most setters
 * end in Changed, through which a view learns what to re-read. Controls made of parts differ in
 * ownership. A list view owns its items and a tab control its strings, while a page control just
 * refers to sheets that attach themselves through SetPageControl. Where both a plain setter and a
 * User method exist, the User method is for input by a person and runs the OnChanging and OnChange
 * events around the setter.
 */
#pragma once
// Common controls: page and tab controls, rich edit, list view, status and progress bars,
// date picker, tool bar.
#include <memory>
#include <string>
#include <vector>

#include "StdCtrls.h"
#include "rtl/SysUtils.h"

class TPageControl;

// One page of a TPageControl. Attach it with SetPageControl rather than by setting its parent
// alone, because that call also enters it in the control's page list.
class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {}
  ~TTabSheet() override;
  std::string ClassName() const override { return "TTabSheet"; }
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* pc);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  int PageIndex() const;
  void SetPageIndex(int v);
  int TabIndex() const;  // among the visible tabs; -1 when hidden
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { imageIndex_ = v; Changed("ImageIndex"); }

  // Run by SetActivePage on the sheets that come and go, whether code or the user switches.
  TNotifyEvent OnShow, OnHide;

 private:
  friend class TPageControl;
  // Null while the sheet belongs to no control; PageIndex and TabIndex then answer -1.
  TPageControl* pageControl_ = nullptr;
  // Concerns the tab alone: hiding the tab of the active page does not switch to another page.
  bool tabVisible_ = true;
  int imageIndex_ = -1;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }
  ~TPageControl() override;
  std::string ClassName() const override { return "TPageControl"; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
  TTabSheet* ActivePage() const { return active_; }
  // Only the active page is visible; code that switches pages runs no OnChange.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }
  // An index out of range leaves no page active instead of raising an error.
  void SetActivePageIndex(int index) { SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr); }
  // The user clicks a tab: OnChanging may refuse; then the page switches and OnChange runs.
  bool UserSelectPage(TTabSheet* page);
  TTabSheet* FindPageByCaption(const std::string& caption) const;
  void SelectNextPage(bool goForward);
  // The sheets stand under the row of tabs, inside the frame, as on the desktop; without a
  // visible tab there is no row.
  static constexpr int TabRowHeight = 20, FrameWidth = 4;
  bool ShowsTabs() const;
  TRect DisplayRect() const override;

  // Run by UserSelectPage after the switch, when the new page is already active.
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  // In tab order and without ownership: a sheet takes itself out in its destructor.
  std::vector<TTabSheet*> pages_;
  // Either null or one of pages_, as SetActivePage ignores a sheet of another control.
  TTabSheet* active_ = nullptr;
};

// A row of tabs with no pages behind it: the owner reacts to OnChange and fills the area itself.
class TTabControl : public TWinControl {
 public:
  explicit TTabControl(TComponent* AOwner);
  std::string ClassName() const override { return "TTabControl"; }
  TStrings* Tabs() { return tabs_.get(); }
  int TabIndex() const { return tabIndex_; }
  // An index out of range selects no tab (-1). OnChange does not run, as it belongs to
  // UserSelectTab.
  void SetTabIndex(int v);
  bool UserSelectTab(int index);

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

 private:
  std::unique_ptr<ui::ItemStrings> tabs_;
  // -1 while there are no tabs; the change handler of tabs_ selects 0 once there is one.
  int tabIndex_ = -1;
};

// The text attributes that typing and added lines take (SelAttributes).
class TTextAttributes : public TObject {
 public:
  explicit TTextAttributes(ui::LineAttributes& target) : target_(target) {}
  std::string ClassName() const override { return "TTextAttributes"; }
  TColor Color() const { return target_.color; }
  void SetColor(TColor v) { target_.color = v; }
  TFontStyles Style() const { return target_.style; }
  void SetStyle(TFontStyles v) { target_.style = v; }

 private:
  // Refers to the attributes kept by the memo's lines, so a colour set here is stored there at
  // once. The target must outlive this object.
  ui::LineAttributes& target_;
};

// A memo whose lines carry a colour and a style each, written out as plain text or RTF.
class TCustomRichEdit : public TCustomMemo {
 public:
  explicit TCustomRichEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomRichEdit"; }
  TTextAttributes* SelAttributes() { return &selAttributes_; }
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool v) { plainText_ = v; }
  // Gives a copy, so changing the result does not change the line.
  ui::LineAttributes LineAttributes(int line) const { return lines_->Attributes(line); }
  std::string RtfText() const;
  // Writes the lines as RTF, or as plain text when PlainText is set.
  void SaveToFile(const std::string& fileName) const;

 private:
  TTextAttributes selAttributes_;
  bool plainText_ = false;
};

class TRichEdit : public TCustomRichEdit {
 public:
  using TCustomRichEdit::TCustomRichEdit;
  std::string ClassName() const override { return "TRichEdit"; }
};

// A row of a TListView. Its fields are public and send no notice when written, so call
// ItemsChanged on the list after changing them.
class TListItem : public TObject {
 public:
  std::string ClassName() const override { return "TListItem"; }
  std::string Caption;
  TStringList SubItems;
  bool Checked = false;
  bool Selected = false;
  int ImageIndex = -1;
  // A free slot for the caller; the item does not delete what it points to.
  void* Data = nullptr;
};

struct TListColumn {
  std::string Caption;
  int Width = 50;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TListView : public TWinControl {
 public:
  explicit TListView(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); SetColor(clWindow); }
  std::string ClassName() const override { return "TListView"; }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  // Raises std::out_of_range on a bad index. A caption or width changed through the reference
  // sends no notice to the view.
  TListColumn& Column(int index) { return columns_.at(static_cast<size_t>(index)); }
  TListColumn& AddColumn(const std::string& caption, int width);
  int ItemCount() const { return static_cast<int>(items_.size()); }
  TListItem* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
  TListItem* AddItem();
  void DeleteItem(int index);
  void ClearItems();
  TListItem* Selected() const;
  void SetSelected(TListItem* item);
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle v) { viewStyle_ = v; Changed("ViewStyle"); }
  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool v) { checkboxes_ = v; Changed("Checkboxes"); }
  // Tells the view that item texts or ticks changed.
  void ItemsChanged() { Changed("Items"); }

 private:
  std::vector<TListColumn> columns_;
  // Each item is allocated on its own, so pointers from AddItem and Items stay good while the
  // vector grows, until that item is deleted or the list cleared.
  std::vector<std::unique_ptr<TListItem>> items_;
  TViewStyle viewStyle_ = vsIcon;
  bool checkboxes_ = false;
};

struct TStatusPanel {
  std::string Text;
  int Width = 50;
};

// Keeps the panels and the simple text side by side; SimplePanel says which of them is meant to
// show, and switching it loses neither.
class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* AOwner) : TWinControl(AOwner) { SetAlign(alBottom); }
  std::string ClassName() const override { return "TStatusBar"; }
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  const TStatusPanel& Panel(int index) const { return panels_.at(static_cast<size_t>(index)); }
  void AddPanel(const std::string& text, int width);
  // The panel must exist already: an index out of range raises std::out_of_range and adds nothing.
  void SetPanelText(int index, const std::string& text);
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v) { simplePanel_ = v; Changed("SimplePanel"); }
  const std::string& SimpleText() const { return simpleText_; }
  void SetSimpleText(const std::string& v) { simpleText_ = v; Changed("SimpleText"); }

 private:
  std::vector<TStatusPanel> panels_;
  bool simplePanel_ = false;
  std::string simpleText_;
};

class TProgressBar : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TProgressBar"; }
  int Min() const { return min_; }
  // Changing a bound does not move the position; the next SetPosition clamps it to the new range.
  void SetMin(int v) { min_ = v; Changed("Min"); }
  int Max() const { return max_; }
  void SetMax(int v) { max_ = v; Changed("Max"); }
  int Position() const { return position_; }
  void SetPosition(int v);
  int Step() const { return step_; }
  void SetStep(int v) { step_ = v; }
  // Stops at the bounds through SetPosition: from 95 a step of 10 gives 100, not 105.
  void StepIt() { SetPosition(position_ + step_); }
  void StepBy(int delta) { SetPosition(position_ + delta); }

 private:
  // min_ must not exceed max_ when SetPosition runs, since std::clamp requires ordered bounds.
  int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};

enum TDateTimeKind { dtkDate, dtkTime };

// Holds one full date-time whatever its kind; the kind decides which half Text shows and SetText
// replaces.
class TDateTimePicker : public TWinControl {
 public:
  explicit TDateTimePicker(TComponent* AOwner);
  std::string ClassName() const override { return "TDateTimePicker"; }
  TDateTime DateTime() const { return dateTime_; }
  void SetDateTime(TDateTime v);
  TDateTime Date() const;
  void SetDate(TDateTime v);
  TDateTime Time() const;
  void SetTime(TDateTime v);
  TDateTimeKind Kind() const { return kind_; }
  void SetKind(TDateTimeKind v) { kind_ = v; Changed("Kind"); }
  std::string Text() const override;
  // Typing a date: the text is read as a date (EConvertError when it is none).
  void SetText(const std::string& v) override;

  TNotifyEvent OnChange;

 private:
  // The constructor puts the current time here, so a new picker never shows day 0.
  TDateTime dateTime_ = 0;
  TDateTimeKind kind_ = dtkDate;
};

// A tool bar puts its visible controls in one row (no wrapping), left to right in their order,
// each at its own width (a button without one at ButtonWidth); buttons take ButtonHeight.
class TToolBar : public TWinControl {
 public:
  explicit TToolBar(TComponent* AOwner);
  std::string ClassName() const override { return "TToolBar"; }
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int v);
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int v);
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool v) { showCaptions_ = v; Changed("ShowCaptions"); }
  bool Flat() const { return flat_; }
  void SetFlat(bool v) { flat_ = v; Changed("Flat"); }

 protected:
  void ChildLayoutChanged(TControl* child, bool removed) override;

 private:
  // Needs to run after anything that affects the row: the size setters call it, and so does
  // ChildLayoutChanged for a child that moved, came or went.
  void ArrangeButtons();
  int buttonWidth_ = 23, buttonHeight_ = 22;
  bool showCaptions_ = false, flat_ = false;
  // True while ArrangeButtons places the children, so that their own layout notices are not
  // answered with another round.
  bool arranging_ = false;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  std::string ClassName() const override { return "TToolButton"; }
  // Makes the tool bar give this control its ButtonHeight, and its ButtonWidth when it has no
  // width; other controls keep their own size.
  bool IsToolBarButton() const override { return true; }
  TToolButtonStyle Style() const { return style_; }
  // The style does not enter into the layout: a separator is placed by the same rule as a button.
  void SetStyle(TToolButtonStyle v) { style_ = v; Changed("Style"); }
  bool Down() const { return down_; }
  void SetDown(bool v) { down_ = v; Changed("Down"); }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { imageIndex_ = v; Changed("ImageIndex"); }

 private:
  TToolButtonStyle style_ = tbsButton;
  bool down_ = false;
  // -1 stands for no image.
  int imageIndex_ = -1;
};
