#include "Display.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <iostream>
#include <memory>

#include <ScriptedUser.h>

#include "Convert.h"
#include "QtBackend.h"

namespace ui_qt {

namespace {

std::unique_ptr<QtBackend> windows;
std::unique_ptr<ui::ScriptedUser> scripted;
QPointer<QObject> driver;

// Plays what the modal loops left of the script once the host's event loop runs, then ends it.
void StartScript(QCoreApplication* app, const std::string& file) {
  scripted = std::make_unique<ui::ScriptedUser>(std::cout);  // installs itself as the backend
  scripted->QueueFile(file);
  driver = new QObject(app);
  driver->setObjectName(kScriptDriverName);
  QTimer::singleShot(0, driver, [] {
    int status = 0;
    try {
      scripted->Run();
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "script: " << e.what() << std::endl;
      status = 1;
    }
    std::cout.flush();
    QCoreApplication::exit(status);
  });
}

}  // namespace

bool AttachToDisplay() {
  DetachFromDisplay();
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  const QString script = app->property(kScriptProperty).toString();
  if (!script.isEmpty()) {
    StartScript(app, S(script));
    return true;
  }
  if (!qobject_cast<QApplication*>(app)) return false;
  windows = std::make_unique<QtBackend>();
  ui::SetBackend(windows.get());
  return true;
}

void DetachFromDisplay() {
  delete driver.data();
  scripted.reset();
  if (windows) {
    ui::SetBackend(nullptr);
    windows.reset();
  }
}

}  // namespace ui_qt
