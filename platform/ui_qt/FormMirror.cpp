/*
 * Keeps a top-level Qt window in step with a form of the model. Refresh carries changes from the
 * form to the window, an empty property name meaning all of them, while the event filter carries
 * closing and resizing back. The form's Width and Height are those of the client area, so the menu
 * bar's height is added when the window is sized. Both directions compare sizes before they act,
 * which ends the round trip between them.
 */
#include "FormMirror.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/Forms.h"
#include "ui/Menus.h"

#include "Convert.h"
#include "MenuMirror.h"

namespace ui_qt {

FormMirror::FormMirror(QtBackend& backend, TCustomForm* form)
    : WidgetMirror(backend, form, new QWidget(nullptr, Qt::Window)), form_(form) {
  widget_->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(widget_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menuBar_ = new QMenuBar(widget_);
  menuBar_->hide();
  client_ = new QWidget(widget_);
  // A child widget paints its own background only with this set; the palette given for "Color"
  // depends on it.
  client_->setAutoFillBackground(true);
  client_->installEventFilter(this);
  layout->setMenuBar(menuBar_);
  layout->addWidget(client_);
}

void FormMirror::RefreshMenu() {
  TMainMenu* menu = form_->Menu();
  menuBar_->setVisible(menu != nullptr);
  FillMenuBar(backend_, *menuBar_, menu ? menu->Items() : nullptr);
}

void FormMirror::Refresh(std::string_view p) {
  if (p.empty() || p == "Text") widget_->setWindowTitle(Q(form_->Caption()));
  // The menu goes before the bounds, whose menu height depends on whether the bar is shown.
  if (p.empty() || p == "Menu") RefreshMenu();
  if (p.empty() || p == "Bounds" || p == "Menu") {
    // isVisibleTo also answers for a window not shown yet. A form 300 high with a bar of 24 gets a
    // window 324 high.
    const int menuHeight = menuBar_->isVisibleTo(widget_) ? menuBar_->sizeHint().height() : 0;
    if (client_->width() != form_->Width() || client_->height() != form_->Height()) {
      if (Sizeable()) widget_->resize(form_->Width(), form_->Height() + menuHeight);
      else widget_->setFixedSize(form_->Width(), form_->Height() + menuHeight);
    }
    // Placed once only: later bounds changes resize the window but leave it where the person moved
    // it. With the screen's centre at (960, 540), a 400 x 300 form goes to (760, 390).
    if (!placed_) {
      placed_ = true;
      const TPosition pos = form_->Position();
      QScreen* screen = QGuiApplication::primaryScreen();
      if (screen && pos != poDesigned && pos != poDefault && pos != poDefaultPosOnly)
        widget_->move(screen->availableGeometry().center() - QPoint(form_->Width() / 2, form_->Height() / 2));
      else
        widget_->move(form_->Left(), form_->Top());
    }
  }
  if (p.empty() || p == "WindowState") {
    const TWindowState state = form_->WindowState();
    widget_->setWindowState(state == wsMaximized   ? Qt::WindowMaximized
                            : state == wsMinimized ? Qt::WindowMinimized
                                                   : Qt::WindowNoState);
  }
  if (p.empty() || p == "BorderStyle") {
    const TFormBorderStyle style = form_->BorderStyle();
    Qt::WindowFlags flags = style == fbsNone ? Qt::Window | Qt::FramelessWindowHint
                            : style == fbsDialog ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                            : style == fbsToolWindow || style == fbsSizeToolWin ? Qt::Tool | Qt::WindowCloseButtonHint
                                                                               : Qt::Window;
    // Changing the window flags hides a visible window, so its state is noted first and restored
    // below.
    const bool shown = widget_->isVisible();
    widget_->setWindowFlags(flags);
    if (Sizeable()) {
      // Lifts the limits an earlier setFixedSize left behind.
      widget_->setMinimumSize(0, 0);
      widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
      widget_->setFixedSize(widget_->size());
    }
    if (shown) widget_->show();
  }
  if (p.empty() || p == "Color") {
    QPalette palette = client_->palette();
    const QColor back = ToQColor(form_->Color(), palette);
    if (back.isValid()) palette.setColor(QPalette::Window, back);
    client_->setPalette(palette);
  }
  if (p.empty() || p == "Font") client_->setFont(ToQFont(*form_->Font()));
  for (std::string_view q : {"Enabled", "Controls"})
    if (p.empty() || p == q) WidgetMirror::Refresh(q);
}

bool FormMirror::Sizeable() const {
  return form_->BorderStyle() == fbsSizeable || form_->BorderStyle() == fbsSizeToolWin;
}

bool FormMirror::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_ && event->type() == QEvent::Close) {
    // The model decides: OnCloseQuery may refuse, and a modal form ends its loop.
    event->ignore();
    Act([f = form_] { f->Close(); });
    return true;
  }
  if (watched == client_ && event->type() == QEvent::Resize) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    // A resize that came from the model already matches here and goes no further.
    if (size.width() != form_->Width() || size.height() != form_->Height())
      form_->SetBounds(form_->Left(), form_->Top(), size.width(), size.height());
    return false;
  }
  return WidgetMirror::eventFilter(watched, event);
}

}  // namespace ui_qt
