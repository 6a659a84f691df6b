/*
 * Keeps the page number, zoom and scroll ranges of a paged view in step. Changes of page, zoom
 * setting, dead space or bounds run through Layout, which works out the scaled page size and hands
 * it to both scroll bars. ZoomPercentage is computed on demand from the current page and control
 * size, so the fitting modes follow a resize.
 */
#include "PageViewer.h"

#include <algorithm>
#include <cmath>

#include "Backend.h"

void TViewerScrollBar::Set(int range, int pageSize) {
  range_ = std::max(0, range);
  pageSize_ = std::max(0, pageSize);
  // Setting the old position again clamps it to the new range: at 500, a range of 700 with a page
  // size of 400 pulls it back to 300.
  SetPosition(position_);
}

void TViewerScrollBar::SetPosition(int v) {
  const int top = std::max(0, range_ - pageSize_);
  const int p = std::clamp(v, 0, top);
  if (p == position_) return;
  position_ = p;
  if (owner_) ui::NotifyChanged(owner_, "ScrollBars");
}

TPageViewer::TPageViewer(TComponent* AOwner) : TCustomControl(AOwner) {
  scrollBox_.vert_.owner_ = this;
  scrollBox_.horz_.owner_ = this;
  SetColor(clBtnShadow);
  SetTabStop(false);
}

void TPageViewer::SetPages(std::shared_ptr<const ui::PageSource> pages) {
  pages_ = std::move(pages);
  // Page 0 means no page. Starting from it makes GotoPage(1) count as a move even when the
  // previous document also stood on page 1.
  page_ = 0;
  GotoPage(1);
  Changed("Pages");
}

void TPageViewer::GotoPage(int page) {
  const int count = PageCount();
  const int target = count == 0 ? 0 : std::clamp(page, 1, count);
  const bool moved = target != page_;
  page_ = target;
  // Runs before the early return, since the page size may differ although the number is the same.
  Layout();
  if (!moved) return;
  Changed("Page");
  SetStatus(count == 0 ? std::string() : "Página " + std::to_string(page_) + " de " + std::to_string(count));
  if (OnPageChange) OnPageChange(this);
}

void TPageViewer::SetZoomSetting(TZoomSetting v) {
  zoomSetting_ = v;
  Layout();
  Changed("Zoom");
}

void TPageViewer::SetZoomPercentage(int v) {
  percent_ = std::max(1, v);
  zoomSetting_ = zsPercentage;
  Layout();
  Changed("Zoom");
}

int TPageViewer::ZoomPercentage() const {
  if (zoomSetting_ == zsPercentage || !pages_ || page_ == 0) return percent_;
  const double areaW = std::max(1, Width() - 2 * deadSpace_);
  const double areaH = std::max(1, Height() - 2 * deadSpace_);
  double zoom = areaW / pages_->PageWidth(page_);
  if (zoomSetting_ == zsWholePage) zoom = std::min(zoom, areaH / pages_->PageHeight(page_));
  // Rounding down keeps the page inside the area: 800 free pixels for a page 794 wide give 100 %,
  // not 101 %.
  return std::max(1, static_cast<int>(std::floor(zoom * 100)));
}

void TPageViewer::SetDeadSpace(int v) {
  deadSpace_ = std::max(0, v);
  Layout();
}

void TPageViewer::SetBounds(int left, int top, int width, int height) {
  TCustomControl::SetBounds(left, top, width, height);
  Layout();
}

void TPageViewer::Layout() {
  int rangeH = 0, rangeW = 0;
  if (pages_ && page_ > 0) {
    const double zoom = ZoomPercentage() / 100.0;
    rangeH = static_cast<int>(std::lround(pages_->PageHeight(page_) * zoom)) + 2 * deadSpace_;
    rangeW = static_cast<int>(std::lround(pages_->PageWidth(page_) * zoom)) + 2 * deadSpace_;
  }
  scrollBox_.vert_.Set(rangeH, Height());
  scrollBox_.horz_.Set(rangeW, Width());
  Changed("ScrollBars");
}

ui::PagePicture TPageViewer::CurrentPicture() const {
  if (!pages_ || page_ == 0) return {};
  return pages_->Render(page_, ZoomPercentage() / 100.0);
}

bool TPageViewer::WantsKey(TKey key, TShiftState) const {
  // The four arrow codes are consecutive, from VK_LEFT to VK_DOWN, so one range test covers them.
  return key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END || (key >= VK_LEFT && key <= VK_DOWN);
}

void TPageViewer::SetStatus(const std::string& text) {
  if (text == status_) return;
  status_ = text;
  Changed("Status");
  if (OnStatusChange) OnStatusChange(this);
}
