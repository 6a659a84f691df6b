#pragma once
// The windowing system the host program and a loaded module share: the process's Qt application,
// which the host makes and whose event loop it runs. Each copy of the form model attaches to it.
namespace ui_qt {

// Shows this copy's forms in Qt windows when the process has a QApplication; without one the
// form model keeps its backend (a scripted user, or the default one).
void AttachToDisplay();
bool DisplayAttached();
// Restores the default backend and closes the windows made. When the QApplication goes first,
// the default backend is restored then and the windows are left to it.
void DetachFromDisplay();

}  // namespace ui_qt
