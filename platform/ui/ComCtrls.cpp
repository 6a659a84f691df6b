/*
 * Holds the behaviour of the common controls. Their setters store a value and then call Changed,
 * so that the view re-reads it. Page and tab controls separate a switch made by code from one made
 * by the user, who can be refused by OnChanging and whose choice ends in OnChange. A sheet and its
 * page control point at each other, and SetPageControl, InsertPage and RemovePage keep both sides
 * in step. The rich edit turns its lines into RTF, and the tool bar lays out its children whenever
 * one of them changes.
 */
#include "ComCtrls.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "Buttons.h"
#include "rtl/Exception.h"

// ---- TTabSheet / TPageControl --------------------------------------------------------------

TTabSheet::~TTabSheet() {
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
  if (pc == pageControl_) return;
  // The sheet leaves its old control before joining the new one, so it never stands in two lists.
  // A null pc just detaches it: no parent and no alignment.
  if (pageControl_) pageControl_->RemovePage(this);
  pageControl_ = pc;
  SetParent(pc);
  SetAlign(pc ? alClient : alNone);
  if (pc) pc->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool v) {
  if (v == tabVisible_) return;
  tabVisible_ = v;
  Changed("TabVisible");
  if (pageControl_) pageControl_->Realign();  // the first or last tab shown: the row comes or goes
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int v) {
  if (!pageControl_) return;
  auto& pages = pageControl_->pages_;
  pages.erase(std::find(pages.begin(), pages.end(), this));
  // The sheet is already out of the list, so the largest index is the old count less one. With
  // pages A, B, C, moving A to 9 clamps to 2 and gives B, C, A.
  v = std::clamp(v, 0, static_cast<int>(pages.size()));
  pages.insert(pages.begin() + v, this);
  pageControl_->Changed("Pages");
}

int TTabSheet::TabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  int n = 0;
  for (TTabSheet* p : pageControl_->pages_) {
    if (p == this) return n;
    // Hidden tabs take no number: with A hidden before B and C, B is 0 and C is 1, although their
    // page indexes are 1 and 2.
    if (p->tabVisible_) ++n;
  }
  return -1;
}

TPageControl::~TPageControl() {
  // The sheets are not deleted here. Clearing their pointers keeps a sheet destroyed later from
  // calling RemovePage on a control that is gone.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  // The first page becomes the active and visible one, and later pages start hidden. The qualified
  // call goes straight to TControl, and OnShow does not run for this first page.
  page->TControl::SetVisible(active_ == nullptr);
  if (!active_) active_ = page;
  Changed("Pages");
  Realign();
}

void TPageControl::RemovePage(TTabSheet* page) {
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  if (active_ == page) {
    // Cleared before the successor is chosen, so SetActivePage finds no old page and neither hides
    // the leaving sheet nor runs its OnHide. With no other visible tab, the control is left
    // without an active page.
    active_ = nullptr;
    for (TTabSheet* p : pages_)
      if (p->TabVisible()) {
        SetActivePage(p);
        break;
      }
  }
  if (!Destroying()) Changed("Pages");
}

bool TPageControl::ShowsTabs() const {
  return std::any_of(pages_.begin(), pages_.end(), [](const TTabSheet* p) { return p->TabVisible(); });
}

TRect TPageControl::DisplayRect() const {
  const int top = (ShowsTabs() ? TabRowHeight : 0) + FrameWidth;
  // A control of 200 by 100 with tabs gives left 4, top 24, right 196 and bottom 96. The max calls
  // keep the rectangle from turning inside out when the control is smaller than its frame.
  return {FrameWidth, top, std::max(FrameWidth, Width() - FrameWidth), std::max(top, Height() - FrameWidth)};
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->pageControl_ != this) return;
  if (page == active_) return;
  TTabSheet* old = active_;
  // Switched before the events run, so OnHide and OnShow handlers already see the new page as
  // ActivePage. A null page is allowed and leaves none active.
  active_ = page;
  if (old) {
    old->SetVisible(false);
    if (old->OnHide) old->OnHide(old);
  }
  if (page) {
    page->SetVisible(true);
    if (page->OnShow) page->OnShow(page);
  }
  Changed("ActivePage");
}

bool TPageControl::UserSelectPage(TTabSheet* page) {
  if (page == active_) return true;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return false;
  SetActivePage(page);
  if (OnChange) OnChange(this);
  return true;
}

TTabSheet* TPageControl::FindPageByCaption(const std::string& caption) const {
  // An exact match on any page wins over a looser one on an earlier page. The second pass drops
  // the "&" marks and ignores case, so "general" finds "&General".
  for (TTabSheet* p : pages_)
    if (p->Caption() == caption) return p;
  for (TTabSheet* p : pages_)
    if (SameText(StringReplace(p->Caption(), "&", "", rfReplaceAll), caption)) return p;
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward) {
  int n = PageCount();
  if (n == 0) return;
  int i = std::max(ActivePageIndex(), 0);
  for (int step = 0; step < n; ++step) {
    // Wraps at both ends: with 3 pages, forward from 2 gives 0 and back from 0 gives 2. After n
    // steps the search is back at its start, so a sole visible tab that is already active finds
    // itself and no event runs.
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    if (pages_[static_cast<size_t>(i)]->TabVisible()) {
      UserSelectPage(pages_[static_cast<size_t>(i)]);
      return;
    }
  }
}

// ---- TTabControl ---------------------------------------------------------------------------

TTabControl::TTabControl(TComponent* AOwner)
    : TWinControl(AOwner), tabs_(std::make_unique<ui::ItemStrings>([this] {
        // Runs when the strings change and keeps the index valid: it falls back to the last tab
        // when the list shrinks, to -1 when the list is empty, and to 0 once a first tab appears.
        if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
        if (tabIndex_ < 0 && tabs_->Count() > 0) tabIndex_ = 0;
        Changed("Tabs");
      })) {
  SetTabStop(true);
}

void TTabControl::SetTabIndex(int v) {
  if (v < -1 || v >= tabs_->Count()) v = -1;
  if (v == tabIndex_) return;
  tabIndex_ = v;
  Changed("TabIndex");
}

bool TTabControl::UserSelectTab(int index) {
  if (index == tabIndex_) return true;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return false;
  SetTabIndex(index);
  if (OnChange) OnChange(this);
  return true;
}

// ---- TCustomRichEdit -----------------------------------------------------------------------

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomMemo(AOwner), selAttributes_(lines_->NewLineAttributes()) {}

namespace {

std::string RtfEscape(const std::string& text) {
  std::string out;
  for (char32_t c : ui::ToUtf32(text)) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // RTF takes the number as a signed 16-bit value, so U+FEFF (65279) is written as -257. The
      // "?" is what a reader without Unicode support shows instead.
      out += "\\u" + std::to_string(c < 0x8000 ? static_cast<int>(c) : static_cast<int>(c) - 0x10000) + "?";
    }
  }
  return out;
}

std::uint32_t RgbOf(TColor c) {
  if (c < 0 || c == clDefault || c == clNone) return 0;  // system colours print black
  return static_cast<std::uint32_t>(c) & 0xFFFFFF;
}

}  // namespace

std::string TCustomRichEdit::RtfText() const {
  std::vector<std::uint32_t> colors;
  std::map<std::uint32_t, int> index;
  for (int i = 0; i < lines_->Count(); ++i) {
    std::uint32_t rgb = RgbOf(lines_->Attributes(i).color);
    if (!index.count(rgb)) {
      // Numbered from 1, because the lone ";" that opens the colour table is entry 0, the default
      // colour.
      index[rgb] = static_cast<int>(colors.size()) + 1;
      colors.push_back(rgb);
    }
  }
  std::ostringstream out;
  out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 " << Font()->Name() << ";}}{\\colortbl ;";
  // A TColor keeps red in its lowest byte and blue in its third, so 0x0000FF is pure red.
  for (std::uint32_t rgb : colors)
    out << "\\red" << (rgb & 0xFF) << "\\green" << ((rgb >> 8) & 0xFF) << "\\blue" << ((rgb >> 16) & 0xFF) << ';';
  // RTF counts font sizes in half points: size 10 becomes fs20.
  out << "}\\f0\\fs" << Font()->Size() * 2 << ' ';
  for (int i = 0; i < lines_->Count(); ++i) {
    const auto& a = lines_->Attributes(i);
    out << "\\cf" << index[RgbOf(a.color)] << ((a.style & fsBold) ? "\\b " : "\\b0 ") << RtfEscape(lines_->Strings(i))
        << "\\par\n";
  }
  out << '}';
  return out.str();
}

void TCustomRichEdit::SaveToFile(const std::string& fileName) const {
  // Binary mode keeps the line ends as they were built, with no translation by the platform.
  std::ofstream out(fileName, std::ios::binary);
  if (!out) throw EFCreateError("Cannot create file \"" + fileName + "\"");
  out << (plainText_ ? Text() : RtfText());
}

// ---- TListView -----------------------------------------------------------------------------

TListColumn& TListView::AddColumn(const std::string& caption, int width) {
  columns_.push_back({caption, width});
  Changed("Columns");
  // The reference points into the vector and is good until the next column is added.
  return columns_.back();
}

TListItem* TListView::AddItem() {
  items_.push_back(std::make_unique<TListItem>());
  Changed("Items");
  return items_.back().get();
}

void TListView::DeleteItem(int index) {
  // The index is not checked, so it must lie between 0 and ItemCount() - 1. Pointers to the
  // deleted item end here; those to the other items stay good.
  items_.erase(items_.begin() + index);
  Changed("Items");
}

void TListView::ClearItems() {
  items_.clear();
  Changed("Items");
}

TListItem* TListView::Selected() const {
  for (const auto& item : items_)
    if (item->Selected) return item.get();
  return nullptr;
}

void TListView::SetSelected(TListItem* item) {
  // Leaves one item selected at most; null clears the selection.
  for (auto& i : items_) i->Selected = i.get() == item;
  Changed("Selected");
}

// ---- TStatusBar / TProgressBar -------------------------------------------------------------

void TStatusBar::AddPanel(const std::string& text, int width) {
  panels_.push_back({text, width});
  Changed("Panels");
}

void TStatusBar::SetPanelText(int index, const std::string& text) {
  panels_.at(static_cast<size_t>(index)).Text = text;
  Changed("Panels");
}

void TProgressBar::SetPosition(int v) {
  // Clamped before the comparison, so a further step at the maximum changes nothing and sends no
  // notice.
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  Changed("Position");
}

// ---- TDateTimePicker -----------------------------------------------------------------------

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner), dateTime_(Now()) {
  SetTabStop(true);
  SetColor(clWindow);
}

void TDateTimePicker::SetDateTime(TDateTime v) {
  // OnChange runs for a change made by code too, so this test also ends the echo when a handler
  // sets the same value again.
  if (v == dateTime_) return;
  dateTime_ = v;
  Changed("DateTime");
  if (OnChange) OnChange(this);
}

TDateTime TDateTimePicker::Date() const { return std::floor(dateTime_); }
// The whole part of a TDateTime is the day and the fraction the time. Setting 45001.5 while
// 45000.75 is held gives 45001.75: the new day with the old time.
void TDateTimePicker::SetDate(TDateTime v) { SetDateTime(std::floor(v) + (dateTime_ - std::floor(dateTime_))); }
TDateTime TDateTimePicker::Time() const { return dateTime_ - std::floor(dateTime_); }
void TDateTimePicker::SetTime(TDateTime v) { SetDateTime(std::floor(dateTime_) + (v - std::floor(v))); }

std::string TDateTimePicker::Text() const { return kind_ == dtkDate ? DateToStr(dateTime_) : TimeToStr(dateTime_); }

void TDateTimePicker::SetText(const std::string& v) {
  // The half that is not shown survives typing, since SetDate keeps the time and SetTime keeps the
  // day.
  if (kind_ == dtkDate)
    SetDate(StrToDate(v));
  else
    SetTime(StrToTime(v));
}

// ---- TToolBar

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 150, 29);
  SetAlign(alTop);
}

void TToolBar::SetButtonWidth(int v) {
  buttonWidth_ = v;
  Changed("ButtonWidth");
  ArrangeButtons();
}

void TToolBar::SetButtonHeight(int v) {
  buttonHeight_ = v;
  Changed("ButtonHeight");
  ArrangeButtons();
}

void TToolBar::ChildLayoutChanged(TControl* child, bool removed) {
  TWinControl::ChildLayoutChanged(child, removed);
  // SetBounds in ArrangeButtons can report back here; the flag keeps that from starting a second
  // layout inside the first.
  if (!arranging_) ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
  arranging_ = true;
  int x = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Hidden children take up no room, and aligned ones are not placed in the row.
    if (!c->Visible() || c->Align() != alNone) continue;
    const bool button = c->IsToolBarButton();
    // A button of width 0 takes buttonWidth_, 23 by default, and keeps it from then on: SetBounds
    // stores it, so a later ButtonWidth no longer reaches that button.
    const int width = button && c->Width() <= 0 ? buttonWidth_ : c->Width();
    c->SetBounds(x, 0, width, button ? buttonHeight_ : c->Height());
    x += width;
  }
  arranging_ = false;
}
