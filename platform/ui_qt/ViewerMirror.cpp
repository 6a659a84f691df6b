/*
 * Shows a TPageViewer's current page in a scroll area and passes scrolling in both directions.
 * Refresh rebuilds the picture when something that affects it changes, then copies the model's
 * scroll positions to the bars. The bars' handlers send a person's scrolling back through Act, and
 * syncing_ keeps the two paths from feeding each other.
 */
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/PageViewer.h"

#include "Convert.h"
#include "Mirrors.h"
#include "WidgetMirror.h"

namespace ui_qt {

namespace {

// The page viewer: the current page as a picture on the viewer's background, inside a scroll area
// whose bars follow the model's scroll positions and move them when a person scrolls.
class PageViewerMirror : public WidgetMirror {
 public:
  PageViewerMirror(QtBackend& b, TPageViewer* c, QWidget* parent)
      : WidgetMirror(b, c, new QScrollArea(parent)), viewer_(c), page_(new QLabel) {
    auto* area = static_cast<QScrollArea*>(widget_.data());
    // The scroll area takes ownership of the label here, so page_ needs no delete of its own.
    area->setWidget(page_);
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area->setFocusPolicy(Qt::NoFocus);
    page_->setAlignment(Qt::AlignCenter);
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
      // A value the model already holds is not sent back to it.
      if (!syncing_ && v != viewer_->ScrollBox()->VertScrollBar()->Position())
        Act([this, v] { viewer_->ScrollBox()->VertScrollBar()->SetPosition(v); });
    });
    QObject::connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
      if (!syncing_ && v != viewer_->ScrollBox()->HorzScrollBar()->Position())
        Act([this, v] { viewer_->ScrollBox()->HorzScrollBar()->SetPosition(v); });
    });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* area = static_cast<QScrollArea*>(widget_.data());
    // A notice about scrolling alone skips this block, so the picture is not rendered again.
    if (p.empty() || p == "Pages" || p == "Page" || p == "Zoom" || p == "Bounds" || p == "PageColor") {
      ui::PagePicture pic = viewer_->CurrentPicture();
      const int dead = viewer_->DeadSpace();
      area->setBackgroundRole(QPalette::Dark);
      if (pic.width > 0) {
        // QImage only wraps the pixels held by pic, so copy() gives the image its own data.
        QImage image(pic.pixels.data(), pic.width, pic.height, pic.stride, QImage::Format_ARGB32_Premultiplied);
        page_->setPixmap(QPixmap::fromImage(image.copy()));
        // The dead space counts on both sides: a 600 by 800 page with 10 around it makes a 620 by
        // 820 label.
        page_->setFixedSize(pic.width + 2 * dead, pic.height + 2 * dead);
      } else {
        page_->clear();
        page_->setFixedSize(0, 0);
      }
    }
    // setValue emits valueChanged at once, so the flag must be set before both calls and cleared
    // after them.
    syncing_ = true;
    area->verticalScrollBar()->setValue(viewer_->ScrollBox()->VertScrollBar()->Position());
    area->horizontalScrollBar()->setValue(viewer_->ScrollBox()->HorzScrollBar()->Position());
    syncing_ = false;
  }

 private:
  TPageViewer* viewer_;
  QLabel* page_;
  bool syncing_ = false;
};

}  // namespace

std::unique_ptr<WidgetMirror> MakeViewerMirror(QtBackend& backend, TControl* control, QWidget* parent) {
  // Another kind of control gives nullptr.
  if (auto* c = dynamic_cast<TPageViewer*>(control)) return std::make_unique<PageViewerMirror>(backend, c, parent);
  return nullptr;
}

}  // namespace ui_qt
