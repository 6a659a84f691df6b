#include "Display.h"

#include <QApplication>

#include <memory>

#include "QtBackend.h"

namespace ui_qt {

namespace {
std::unique_ptr<QtBackend> attached;
}

void AttachToDisplay() {
  DetachFromDisplay();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  attached = std::make_unique<QtBackend>();
  ui::SetBackend(attached.get());
}

bool DisplayAttached() { return attached != nullptr; }

void DetachFromDisplay() {
  if (!attached) return;
  ui::SetBackend(nullptr);
  attached.reset();
}

}  // namespace ui_qt
