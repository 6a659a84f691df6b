#pragma once
// The factories that pick the mirror for a control.
#include <memory>

class TControl;
class QWidget;

namespace ui_qt {

class QtBackend;
class WidgetMirror;

// The mirror that shows `control`, its widget a child of `parent`.
std::unique_ptr<WidgetMirror> MakeMirror(QtBackend& backend, TControl* control, QWidget* parent);
// The mirror of a panel, glyph button, image, page control, rich edit, status or progress bar;
// nullptr for a control of another kind.
std::unique_ptr<WidgetMirror> MakeExtMirror(QtBackend& backend, TControl* control, QWidget* parent);
// The mirror of a grid, lookup box or navigator over a dataset; nullptr for another control.
std::unique_ptr<WidgetMirror> MakeDataMirror(QtBackend& backend, TControl* control, QWidget* parent);

// The mirror of a page viewer; nullptr for another control.
std::unique_ptr<WidgetMirror> MakeViewerMirror(QtBackend& backend, TControl* control, QWidget* parent);

}  // namespace ui_qt
