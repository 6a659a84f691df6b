// libnorva_qtprint.so: the print dialog over Qt's print support, opened by the dialog layer at the
// first print dialog shown.
#include <QPrintDialog>
#include <QPrinter>

#include <type_traits>

#include "PrintDialogEntry.h"

// Found by name at run time, hence the C linkage and default visibility; the name must stay equal
// to kPrintDialogEntry. `choice` must not be null, and it is left untouched when the dialog is not
// accepted.
extern "C" __attribute__((visibility("default"))) bool norva_print_dialog(QWidget* parent, ui_qt::PrintChoice* choice) {
  using Range = ui_qt::PrintChoice::Range;
  QPrinter printer;
  if (!choice->printer.empty()) printer.setPrinterName(QString::fromStdString(choice->printer));
  printer.setCopyCount(choice->copies);
  if (choice->toPage > 0) printer.setFromTo(choice->fromPage, choice->toPage);
  QPrintDialog dialog(&printer, parent);
  if (!choice->title.empty()) dialog.setWindowTitle(QString::fromStdString(choice->title));
  if (dialog.exec() != QDialog::Accepted) return false;
  choice->printer = printer.printerName().toStdString();
  choice->copies = printer.copyCount();
  choice->fromPage = printer.fromPage();
  choice->toPage = printer.toPage();
  // Any other Qt range, such as the current page, is reported as All.
  choice->range = printer.printRange() == QPrinter::Selection   ? Range::Selection
                  : printer.printRange() == QPrinter::PageRange ? Range::Pages
                                                                : Range::All;
  return true;
}

// The caller reaches the function through a pointer cast to PrintDialogEntry; this stops the build
// if the two signatures drift apart.
static_assert(std::is_same_v<decltype(&norva_print_dialog), ui_qt::PrintDialogEntry>);
