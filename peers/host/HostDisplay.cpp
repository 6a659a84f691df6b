#include "HostDisplay.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HostOptions.h"

namespace host {

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

bool AnyWindowShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) return true;
  return false;
}

}  // namespace

HostDisplay::HostDisplay(int& argc, char** argv, const HostOptions& options) {
  if (options.headless) {
    if (!std::ifstream(options.script)) throw HostError("cannot read the script " + options.script);
    setenv(kScriptVariable, std::filesystem::absolute(options.script).c_str(), 1);
    return;
  }
  unsetenv(kScriptVariable);
  if (!HasDisplay())
    throw HostError("no display to show windows on; run headless with: norva-host --headless --script FILE");
  app_ = std::make_unique<QApplication>(argc, argv);
  // Qt takes the user's locale; the module formats numbers itself and expects the C library's.
  std::setlocale(LC_NUMERIC, "C");
}

HostDisplay::~HostDisplay() = default;

int HostDisplay::RunUntilDone(bool modal) {
  if (!app_ || modal || !AnyWindowShown()) return 0;
  // The module hides a closed screen rather than destroying its window: the loop ends when no
  // window is left on the screen.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [] {
    if (!AnyWindowShown()) QCoreApplication::quit();
  });
  watch.start(200);
  return app_->exec();
}

}  // namespace host
