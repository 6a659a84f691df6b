#pragma once
// What a preview window shows: a prepared document, the current page (numbered from 1) and a zoom.
// The Qt widget set draws CurrentPage() and sends the user's page and zoom commands here.
#include "Renderer.h"

namespace report {

enum class ZoomMode { Percent, FitPage, FitWidth };

class Preview {
 public:
  explicit Preview(Document doc) : doc_(std::move(doc)) {}

  const Document& Doc() const { return doc_; }
  int PageCount() const { return doc_.PageCount(); }
  int PageNumber() const { return page_; }
  void SetPageNumber(int n);  // clamped to 1 .. PageCount
  void First() { SetPageNumber(1); }
  void Prior() { SetPageNumber(page_ - 1); }
  void Next() { SetPageNumber(page_ + 1); }
  void Last() { SetPageNumber(PageCount()); }

  ZoomMode Mode() const { return mode_; }
  void SetZoomMode(ZoomMode mode) { mode_ = mode; }
  void SetZoomPercent(int percent);  // 10 .. 800, mode Percent
  void SetViewport(int width, int height);  // the area the widget has for the page, in pixels
  // The zoom in percent that the mode gives for the current page and viewport.
  int ZoomPercent() const;

  Bitmap CurrentPage() const;

 private:
  Document doc_;
  int page_ = 1;
  ZoomMode mode_ = ZoomMode::FitPage;
  int percent_ = 100;
  int viewWidth_ = 0, viewHeight_ = 0;
};

}  // namespace report
