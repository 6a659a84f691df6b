#pragma once
// TPageViewer: a control that shows the pages of a prepared document one at a time inside a
// scroll area, with paging, zoom settings (page width, whole page, a percentage), scroll bars
// with position, increment and range, a status text and page-change and status-change events.
// What it shows comes from a page source; printing is left to the heir that knows the document.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"

namespace ui {

// A page rendered for the screen: 32-bit ARGB pixels, rows of `stride` bytes.
struct PagePicture {
  int width = 0, height = 0, stride = 0;
  std::vector<uint8_t> pixels;
};

class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual int PageCount() const = 0;
  // Page size in screen pixels at 100 % (1/96 inch); pages are numbered from 1.
  virtual double PageWidth(int page) const = 0;
  virtual double PageHeight(int page) const = 0;
  // `zoom` 1.0 is 100 %.
  virtual PagePicture Render(int page, double zoom) const = 0;
};

}  // namespace ui

enum TZoomSetting { zsWholePage, zsPageWidth, zsPercentage };

// One scroll bar of the viewer's scroll area. Position stays within 0 .. Range - page size.
class TViewerScrollBar {
 public:
  int Position() const { return position_; }
  void SetPosition(int v);
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  int Range() const { return range_; }
  // What the bar moves over: the client extent of the scroll area along it.
  int PageSize() const { return pageSize_; }

 private:
  friend class TPageViewer;
  void Set(int range, int pageSize);
  TControl* owner_ = nullptr;
  int position_ = 0, increment_ = 8, range_ = 0, pageSize_ = 0;
};

class TViewerScrollBox {
 public:
  TViewerScrollBar* VertScrollBar() { return &vert_; }
  TViewerScrollBar* HorzScrollBar() { return &horz_; }
  int ClientWidth() const { return horz_.PageSize(); }
  int ClientHeight() const { return vert_.PageSize(); }

 private:
  friend class TPageViewer;
  TViewerScrollBar vert_, horz_;
};

class TPageViewer : public TCustomControl {
 public:
  explicit TPageViewer(TComponent* AOwner);
  std::string ClassName() const override { return "TPageViewer"; }

  // The pages shown; null shows nothing. Showing new pages goes to the first page.
  void SetPages(std::shared_ptr<const ui::PageSource> pages);
  const ui::PageSource* Pages() const { return pages_.get(); }
  int PageCount() const { return pages_ ? pages_->PageCount() : 0; }

  int AbsolutePageNo() const { return page_; }
  void FirstPage() { GotoPage(1); }
  void PriorPage() { GotoPage(page_ - 1); }
  void NextPage() { GotoPage(page_ + 1); }
  void LastPage() { GotoPage(PageCount()); }
  // Clamped to the pages there are; OnPageChange runs when the page changes.
  void GotoPage(int page);

  TZoomSetting ZoomSetting() const { return zoomSetting_; }
  void SetZoomSetting(TZoomSetting v);
  // The zoom in percent the setting gives for the current page and area.
  int ZoomPercentage() const;
  // Sets the percentage and the setting zsPercentage.
  void SetZoomPercentage(int v);

  int DeadSpace() const { return deadSpace_; }
  void SetDeadSpace(int v);
  TColor PageColor() const { return pageColor_; }
  void SetPageColor(TColor v) { pageColor_ = v; Changed("PageColor"); }

  TViewerScrollBox* ScrollBox() { return &scrollBox_; }
  const std::string& Status() const { return status_; }

  // The current page as the screen shows it, at the zoom in force.
  ui::PagePicture CurrentPicture() const;
  // Sends the document to the printer; the heir knows how.
  virtual void Print() = 0;

  void SetBounds(int left, int top, int width, int height) override;
  bool WantsKey(TKey key, TShiftState shift) const override;

  TNotifyEvent OnPageChange;
  TNotifyEvent OnStatusChange;

 protected:
  void SetStatus(const std::string& text);
  // The scroll ranges for the current page and zoom.
  void Layout();

 private:
  std::shared_ptr<const ui::PageSource> pages_;
  int page_ = 0;
  TZoomSetting zoomSetting_ = zsPageWidth;
  int percent_ = 100;
  int deadSpace_ = 30;
  TColor pageColor_ = clWindow;
  TViewerScrollBox scrollBox_;
  std::string status_;
};
