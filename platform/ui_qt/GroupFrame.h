#pragma once
// A group box drawn as the desktop draws one: the frame's top line runs through the middle of its
// title, which stands inside the frame a few pixels from its left edge.
#include <QGroupBox>
#include <QRect>

namespace ui_qt {

class GroupFrame : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  // Where the title is drawn (empty without a title), and the frame's rectangle.
  QRect TitleRect() const;
  QRect FrameRect() const;
  // The inner area that aligned children fill, for a box of that size: inside the frame, under
  // the title.
  QRect ContentRect(int width, int height) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui_qt
