#include "FormMirror.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include <Forms.h>

#include "Convert.h"

namespace ui_qt {

FormMirror::FormMirror(QtBackend& backend, TCustomForm* form)
    : WidgetMirror(backend, form, new QWidget(nullptr, Qt::Window)), form_(form) {
  widget_->setAutoFillBackground(true);
  widget_->setFocusPolicy(Qt::NoFocus);
}

void FormMirror::Refresh(std::string_view p) {
  if (p.empty() || p == "Text") widget_->setWindowTitle(Q(form_->Caption()));
  if (p.empty() || p == "Bounds") {
    if (widget_->width() != form_->Width() || widget_->height() != form_->Height())
      widget_->resize(form_->Width(), form_->Height());
    if (!placed_) {
      placed_ = true;
      const TPosition pos = form_->Position();
      if (pos == poScreenCenter || pos == poDesktopCenter || pos == poMainFormCenter || pos == poOwnerFormCenter) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
          const QRect area = screen->availableGeometry();
          widget_->move(area.center() - QPoint(form_->Width() / 2, form_->Height() / 2));
        }
      } else {
        widget_->move(form_->Left(), form_->Top());
      }
    }
  }
  if (p.empty() || p == "WindowState") {
    if (form_->WindowState() == wsMaximized) widget_->setWindowState(Qt::WindowMaximized);
    else if (form_->WindowState() == wsMinimized) widget_->setWindowState(Qt::WindowMinimized);
    else widget_->setWindowState(Qt::WindowNoState);
  }
  for (std::string_view q : {"Enabled", "Font", "Color", "Controls"})
    if (p.empty() || p == q) WidgetMirror::Refresh(q);
}

bool FormMirror::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_) {
    if (event->type() == QEvent::Close) {
      // The model decides: OnCloseQuery may refuse, and a modal form ends its loop.
      event->ignore();
      Act([f = form_] { f->Close(); });
      return true;
    }
    if (event->type() == QEvent::Resize) {
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      if (size.width() != form_->Width() || size.height() != form_->Height())
        form_->SetBounds(form_->Left(), form_->Top(), size.width(), size.height());
      return false;
    }
  }
  return WidgetMirror::eventFilter(watched, event);
}

}  // namespace ui_qt
