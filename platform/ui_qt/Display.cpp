#include "Display.h"

#include <QApplication>

#include <memory>

#include "QtBackend.h"

namespace ui_qt {

namespace {
std::unique_ptr<QtBackend> attached;
QMetaObject::Connection watch;
// The backend of an application that went while it was attached: its widgets went with Qt, so
// nothing of it is touched again, nor freed.
QtBackend* abandoned = nullptr;
}

void AttachToDisplay() {
  DetachFromDisplay();
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(app)) return;
  attached = std::make_unique<QtBackend>();
  ui::SetBackend(attached.get());
  // Forms freed after the application is gone (a module unloaded only at exit) then meet the
  // default backend instead of windows whose toolkit has been torn down.
  watch = QObject::connect(app, &QObject::destroyed, [] {
    ui::SetBackend(nullptr);
    abandoned = attached.release();
  });
}

bool DisplayAttached() { return attached != nullptr; }

void DetachFromDisplay() {
  QObject::disconnect(watch);
  if (!attached) return;
  ui::SetBackend(nullptr);
  attached.reset();
}

}  // namespace ui_qt
