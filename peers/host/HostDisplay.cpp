#include "HostDisplay.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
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

// A signal to end the program reaches the event loop through a pipe. A terminal's Ctrl+C comes
// twice (to the host and, forwarded, from ./dev): each asks the same.
int closePipe[2] = {-1, -1};

extern "C" void AskToClose(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(closePipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP close the windows as the clerk closes them, so that the module ends
// its screens and unloads, and the program ends with the status it ends with then. A signal that
// comes before the first screen is up closes it as it shows.
void CloseWindowsOnSignals(QObject* owner) {
  if (pipe2(closePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(closePipe[0], QSocketNotifier::Read, owner);
  auto* pending = new QTimer(owner);
  QObject::connect(pending, &QTimer::timeout, [pending] {
    if (!AnyWindowShown()) return;
    pending->stop();
    QApplication::closeAllWindows();
  });
  QObject::connect(notifier, &QSocketNotifier::activated, [pending] {
    char bytes[16];
    while (read(closePipe[0], bytes, sizeof bytes) > 0) {
    }
    if (!pending->isActive()) pending->start(100);
  });
  struct sigaction action {};
  action.sa_handler = AskToClose;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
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
  CloseWindowsOnSignals(app_.get());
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
