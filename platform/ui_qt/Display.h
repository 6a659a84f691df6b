#pragma once
// The windowing system the host program and a loaded module share: the process's Qt application.
// The host makes it (a QApplication for windows, a QCoreApplication for a scripted user) and runs
// its event loop; each copy of the form model attaches to it.
namespace ui_qt {

// Dynamic property of the Qt application: the script file a scripted user plays, when headless.
inline constexpr const char* kScriptProperty = "norvaScript";
// Object name of the scripted user's driver, a child of the Qt application. Once the host's event
// loop runs, it plays the rest of the script and ends the loop with 0 when the script ran to its
// end, non-zero when it stopped.
inline constexpr const char* kScriptDriverName = "NorvaScriptDriver";

// Attaches this copy of the form model to the process's display: the scripted user when the
// application carries a script, the Qt widget set when it is a QApplication, nothing (the default
// backend) without a Qt application. Returns whether a backend was installed.
bool AttachToDisplay();
// Restores the default backend and drops what AttachToDisplay made.
void DetachFromDisplay();

}  // namespace ui_qt
