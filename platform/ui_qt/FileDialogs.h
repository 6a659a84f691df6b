#pragma once
// The open, save, folder and print dialogs of the model, shown with Qt's.
class TCommonDialog;

namespace ui_qt {

// Fills the dialog's result fields; false when the person cancelled.
bool ShowCommonDialog(TCommonDialog& dialog);

}  // namespace ui_qt
