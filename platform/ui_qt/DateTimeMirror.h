#pragma once
// The mirror of the date boxes (the date-and-time box and the plain date box): a line edit with a
// calendar drop-down at its right end, "Hoje" and "Limpar" beneath the calendar.
#include <memory>

class TControl;
class QWidget;

namespace ui_qt {

class QtBackend;
class WidgetMirror;

// nullptr for a control of another kind.
std::unique_ptr<WidgetMirror> MakeDateTimeMirror(QtBackend& backend, TControl* control, QWidget* parent);

}  // namespace ui_qt
