#include "HostDisplay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <Display.h>

#include "HostOptions.h"

namespace host {

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

}  // namespace

HostDisplay::HostDisplay(int& argc, char** argv, const HostOptions& options) : headless_(options.headless) {
  if (headless_) {
    if (!std::ifstream(options.script)) throw HostError("cannot read the script " + options.script);
    app_ = std::make_unique<QCoreApplication>(argc, argv);
    app_->setProperty(ui_qt::kScriptProperty,
                      QString::fromStdString(std::filesystem::absolute(options.script).string()));
  } else {
    if (!HasDisplay())
      throw HostError("no display to show windows on; run headless with: norva-host --headless --script FILE");
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
  }
  // Qt takes the user's locale; the module formats numbers itself and expects the C library's.
  std::setlocale(LC_NUMERIC, "C");
}

HostDisplay::~HostDisplay() = default;

int HostDisplay::RunUntilDone(bool modal) {
  if (headless_) {
    if (!app_->findChild<QObject*>(ui_qt::kScriptDriverName))
      throw HostError("the module library took no scripted user");
    return app_->exec();
  }
  if (modal) return 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) return app_->exec();
  return 0;
}

}  // namespace host
