/*
 * Keeps the page number and zoom in range and renders the current page at a zoom derived from the
 * viewport.
 */
#include "Preview.h"

#include <algorithm>

namespace report {

void Preview::SetPageNumber(int n) { page_ = std::clamp(n, 1, std::max(1, PageCount())); }

void Preview::SetZoomPercent(int percent) {
  percent_ = std::clamp(percent, 10, 800);
  mode_ = ZoomMode::Percent;
}

void Preview::SetViewport(int width, int height) {
  viewWidth_ = std::max(0, width);
  viewHeight_ = std::max(0, height);
}

int Preview::ZoomPercent() const {
  // Until SetViewport gives a width, the fit modes use the stored percent; afterwards a view 500
  // wide on a page 1000 wide gives 50.
  if (mode_ == ZoomMode::Percent || doc_.pages.empty() || viewWidth_ == 0) return percent_;
  const PageContent& page = doc_.pages[static_cast<size_t>(page_ - 1)];
  double byWidth = viewWidth_ / page.width;
  double zoom = byWidth;
  if (mode_ == ZoomMode::FitPage && viewHeight_ > 0) zoom = std::min(byWidth, viewHeight_ / page.height);
  return std::clamp(static_cast<int>(zoom * 100), 10, 800);
}

Bitmap Preview::CurrentPage() const {
  if (doc_.pages.empty()) return {};
  return RenderPage(doc_, page_ - 1, ZoomPercent() / 100.0);
}

}  // namespace report
