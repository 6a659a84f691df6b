#pragma once
// What a person sees of a window: every visible control has a size, lies inside its parent and
// is not covered by a sibling; every caption fits its control with the control's own font;
// every tab of a tab strip shows and can be clicked. Each fault is one line naming the control.
#include <QAbstractButton>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRegularExpression>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace walk {

inline std::string Name(const QWidget* w) {
  const QString n = w->objectName();
  return (n.isEmpty() ? QString(w->metaObject()->className()) : n).toStdString();
}

inline std::string Where(const QWidget* w) {
  return "(" + std::to_string(w->x()) + "," + std::to_string(w->y()) + " " + std::to_string(w->width()) + "x" +
         std::to_string(w->height()) + ")";
}

// A control of the screen's own: the mirrors name their widgets after the controls.
inline bool Named(const QWidget* w) { return !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"); }

inline int TextWidth(const QFontMetrics& fm, QString text) {
  text.remove(QRegularExpression("&(?!&)"));
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

// The room a button's caption has beside its frame, its icon and its indicator.
inline int CaptionRoom(const QAbstractButton* b) {
  int room = b->width();
  if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
    const QStyle::PixelMetric indicator =
        qobject_cast<const QCheckBox*>(b) ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth;
    room -= b->style()->pixelMetric(indicator, nullptr, b) + b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
    return room;
  }
  room -= 4;  // the frame
  if (!b->icon().isNull()) {
    const auto* tool = qobject_cast<const QToolButton*>(b);
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return 1 << 20;
    room -= b->iconSize().width() + 4;
  }
  return room;
}

// The faults of the controls of `window` that show now.
inline std::vector<std::string> Faults(QWidget* window, const std::string& where) {
  std::vector<std::string> out;
  auto fault = [&](const QWidget* w, const std::string& what) { out.push_back(where + ": " + Name(w) + " " + what); };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || !Named(w) || w->isWindow()) continue;
    QWidget* parent = w->parentWidget();
    // the insides of Qt's own composite widgets (a grid's viewport, a date box's drop-down)
    bool inner = false;
    for (QWidget* p = parent; p && p != window; p = p->parentWidget())
      inner = inner || qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QComboBox*>(p) ||
              qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QLineEdit*>(p);
    if (inner) continue;
    auto* label = qobject_cast<QLabel*>(w);
    if ((w->width() <= 0 || w->height() <= 0) && !(label && label->text().isEmpty())) {
      fault(w, "has no size");
      continue;
    }
    if (parent && !parent->rect().contains(w->geometry()))
      fault(w, "lies outside its parent " + Name(parent) + " (" + std::to_string(w->x()) + "," + std::to_string(w->y()) +
                   " " + std::to_string(w->width()) + "x" + std::to_string(w->height()) + " in " +
                   std::to_string(parent->width()) + "x" + std::to_string(parent->height()) + ")");
    // a bare drawn surface (a shape behind a caption) is there to be covered
    const bool surface = (w->metaObject() == &QWidget::staticMetaObject || w->metaObject() == &QFrame::staticMetaObject) &&
                         w->findChildren<QWidget*>().isEmpty();
    if (parent && !surface) {
      const QObjectList& siblings = parent->children();
      for (int i = static_cast<int>(siblings.indexOf(w)) + 1; i < siblings.size(); ++i) {
        auto* s = qobject_cast<QWidget*>(siblings[i]);
        if (!s || !s->isVisibleTo(window) || !Named(s) || s->isWindow()) continue;
        const QRect both = s->geometry() & w->geometry();
        if (both.width() > 2 && both.height() > 2) fault(w, "is covered by " + Name(s) + " " + Where(w) + " " + Where(s));
      }
    }
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull() && !l->text().isEmpty() &&
                                            l->textFormat() != Qt::RichText) {
      if (TextWidth(l->fontMetrics(), l->text()) > l->contentsRect().width())
        fault(w, "cuts its caption \"" + l->text().toStdString() + "\"");
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->text().isEmpty() && b->icon().isNull() && b->isEnabled())  // a disabled blank one divides a tool bar
        fault(w, "shows neither a caption nor a picture");
      else if (TextWidth(b->fontMetrics(), b->text()) > CaptionRoom(b))
        fault(w, "cuts its caption \"" + b->text().toStdString() + "\"");
    } else if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().isEmpty()) {
      if (TextWidth(g->fontMetrics(), g->title()) > g->width() - 12)
        fault(w, "cuts its title \"" + g->title().toStdString() + "\"");
    }
  }
  for (QTabBar* t : window->findChildren<QTabBar*>()) {
    if (!t->isVisibleTo(window)) continue;
    const std::string owner = t->parentWidget() ? Name(t->parentWidget()) : "tabs";
    if (t->count() == 0 || t->height() <= 0) {
      out.push_back(where + ": the tabs of " + owner + " do not show");
      continue;
    }
    for (int i = 0; i < t->count(); ++i) {
      // the caption's band of the tab shows inside the strip
      const QRect r = t->tabRect(i);
      const int textTop = r.center().y() - t->fontMetrics().height() / 2;
      if (r.left() < 0 || r.right() > t->width() || textTop < 0 || textTop + t->fontMetrics().height() > t->height())
        out.push_back(where + ": tab \"" + t->tabText(i).toStdString() + "\" of " + owner + " does not show whole");
      else if (t->fontMetrics().horizontalAdvance(t->tabText(i)) > r.width())
        out.push_back(where + ": tab \"" + t->tabText(i).toStdString() + "\" of " + owner + " cuts its caption");
    }
  }
  return out;
}

// Clicks every tab of every strip that shows, as a person would, and gives the faults of each
// page reached (strips inside pages too, `depth` deep).
inline void WalkTabs(QWidget* window, const std::string& where, std::vector<std::string>& out, int depth = 3,
                     std::set<QTabBar*> seen = {}) {
  for (const std::string& f : Faults(window, where)) out.push_back(f);
  if (depth == 0) return;
  for (QTabBar* t : window->findChildren<QTabBar*>()) {
    if (!t->isVisibleTo(window) || seen.count(t) || t->count() == 0) continue;
    seen.insert(t);
    const int first = t->currentIndex();
    for (int i = 0; i < t->count(); ++i) {
      if (!t->isTabEnabled(i)) continue;
      QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, t->tabRect(i).center());
      QApplication::processEvents();
      if (t->currentIndex() != i) {
        out.push_back(where + ": tab \"" + t->tabText(i).toStdString() + "\" cannot be reached");
        continue;
      }
      WalkTabs(window, where + " / " + t->tabText(i).toStdString(), out, depth - 1, seen);
    }
    if (first >= 0 && first < t->count()) QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, t->tabRect(first).center());
    QApplication::processEvents();
  }
}

// Clicks the tab `text` of the page or tab control `owner` of `window`.
inline void ClickTab(QWidget* window, const char* owner, const QString& text) {
  QWidget* control = window->findChild<QWidget*>(owner);
  ASSERT_NE(control, nullptr) << owner;
  QTabBar* bar = control->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(bar, nullptr) << owner;
  for (int i = 0; i < bar->count(); ++i)
    if (bar->tabText(i) == text) QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
  QApplication::processEvents();
}

// The visible top-level windows.
inline std::set<QWidget*> Shown() {
  std::set<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) out.insert(w);
  return out;
}

// Answers every message box as a person who wants out (No, else Cancel, else its only button),
// or as one who goes on (the box's default button); each box's text is kept in `boxes`.
class BoxAnswerer {
 public:
  enum Choice { kOut, kDefault };
  explicit BoxAnswerer(std::vector<std::string>& boxes) : boxes_(boxes) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(30);
  }
  void Answer(Choice choice) { choice_ = choice; }

 private:
  void Tick() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      boxes_.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
      QAbstractButton* choice = choice_ == kDefault ? box->defaultButton() : nullptr;
      for (QAbstractButton* b : box->buttons())
        if (choice_ == kOut && box->buttonRole(b) == QMessageBox::NoRole) choice = b;
      if (!choice) choice = box->escapeButton();
      if (!choice && !box->buttons().isEmpty()) choice = box->buttons().last();
      if (choice) choice->click();
      else box->reject();
    }
  }
  std::vector<std::string>& boxes_;
  QTimer timer_;
  Choice choice_ = kOut;
};

// Runs `open`, which shows a window and returns once it is closed (a modal form); the first new
// window that shows meanwhile is handed to `inside` and then closed as a person closes it.
// False when no window showed. `leftOpen`, when given, tells whether the window still showed
// once its own loop had its turn after `inside` (a window that `inside` meant to close).
inline bool WhileShown(const std::function<void()>& open, const std::function<void(QWidget*)>& inside,
                       bool* leftOpen = nullptr) {
  const std::set<QWidget*> before = Shown();
  bool seen = false;
  QTimer timer;
  int closing = 0;
  QPointer<QWidget> window;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!seen) {
      for (QWidget* w : Shown())
        if (!before.count(w) && !qobject_cast<QMessageBox*>(w) && !w->objectName().isEmpty()) window = w;
      if (!window) return;
      timer.stop();
      seen = true;
      QApplication::processEvents();
      inside(window);
      timer.start(50);
      return;
    }
    if (leftOpen && closing == 0) *leftOpen = window && window->isVisible();
    if (!window || !window->isVisible()) {
      timer.stop();
      return;
    }
    if (++closing > 100) {
      timer.stop();
      return;
    }
    // a window that will not close is left with Esc, as a person would try next
    if (closing > 20) QTest::keyClick(window, Qt::Key_Escape);
    else window->close();
  });
  timer.start(30);
  open();
  timer.stop();
  // a modal window that closed by itself has ended `open` before the next tick
  if (leftOpen && seen && closing == 0) *leftOpen = window && window->isVisible();
  return seen;
}

}  // namespace walk
