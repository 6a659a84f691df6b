#pragma once
// The entry of libnorva_qtprint.so, the Qt print dialog with Qt's print support, opened at the first
// print dialog shown (rtl::LazyLibrary) instead of with the module.
#include <string>

class QWidget;

namespace ui_qt {

// What the dialog starts from and what the user chose in it.
struct PrintChoice {
  std::string title;    // the window title; empty: Qt's own
  std::string printer;  // empty: the default printer
  int copies = 1;
  int fromPage = 0, toPage = 0;  // toPage 0: no range given
  enum class Range { All, Selection, Pages } range = Range::All;
};

// Shows the dialog over `parent`; true when the user accepted it, with `choice` updated.
using PrintDialogEntry = bool (*)(QWidget* parent, PrintChoice* choice);
inline constexpr const char* kPrintDialogEntry = "norva_print_dialog";

}  // namespace ui_qt
