#include "GroupFrame.h"

#include <algorithm>

#include <QPainter>

namespace ui_qt {

namespace {

constexpr int kTitleLeft = 8;     // the title's distance from the frame's left edge
constexpr int kTitlePadding = 2;  // the gap cut in the line on each side of the title

}  // namespace

QRect GroupFrame::TitleRect() const {
  if (title().isEmpty()) return {};
  const QFontMetrics metrics = fontMetrics();
  const int width = metrics.size(Qt::TextShowMnemonic, title()).width() + 2 * kTitlePadding;
  return QRect(kTitleLeft, 0, std::min(width, std::max(0, this->width() - 2 * kTitleLeft)), metrics.height());
}

QRect GroupFrame::FrameRect() const {
  const int top = fontMetrics().height() / 2;
  return QRect(0, top, width(), std::max(0, height() - top));
}

QRect GroupFrame::ContentRect(int width, int height) const {
  // as the desktop's group box: two pixels of frame, and the title's height at the top
  const int top = fontMetrics().height() + 2;
  return QRect(2, top, std::max(0, width - 4), std::max(0, height - top - 2));
}

void GroupFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // an etched line: the shadow, and the light one pixel right and below it
  const QRect frame = FrameRect();
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(frame.adjusted(0, 0, -2, -2));
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(frame.adjusted(1, 1, -1, -1));
  const QRect place = TitleRect();
  if (place.isEmpty()) return;
  painter.fillRect(place, palette().brush(backgroundRole()));
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(place, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, title());
}

}  // namespace ui_qt
