#pragma once
// The mirror of the date-and-time box: a line edit with the popup's "Hoje" and "Limpar" buttons
// at its right end.
#include <memory>

class TControl;
class QWidget;

namespace ui_qt {

class QtBackend;
class WidgetMirror;

// nullptr for a control of another kind.
std::unique_ptr<WidgetMirror> MakeDateTimeMirror(QtBackend& backend, TControl* control, QWidget* parent);

}  // namespace ui_qt
