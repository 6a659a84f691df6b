/*
 * Runs the model's common dialogs through Qt and writes the outcome back. ShowCommonDialog picks a
 * branch by Kind() and casts to the matching class, so Kind() has to agree with the object's real
 * type. The branches copy the dialog's fields to the Qt side, wait for the answer and set the
 * model's fields only after acceptance, so a cancelled dialog keeps the values it had.
 */
#include "FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "ui/Dialogs.h"
#include "rtl/LazyLibrary.h"

#include "Convert.h"
#include "PrintDialogEntry.h"

namespace ui_qt {

namespace {

// "XML|*.xml|Todos|*.*" as Qt writes it: "XML (*.xml);;Todos (*.*)". Several masks are split by ";".
QStringList ToQtFilters(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList out;
  // Captions and masks come in pairs. A last caption without a mask is dropped, and an empty
  // filter gives an empty list.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString masks = parts[i + 1];
    masks.replace(';', ' ');
    out << parts[i] + " (" + masks + ")";
  }
  return out;
}

bool OpenOrSave(TOpenDialog& d, bool save) {
  QFileDialog dialog(QApplication::activeWindow(), Q(d.Title()), Q(d.InitialDir()));
  // Set before the other properties, since Qt wants this option in place before the dialog is
  // configured.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const QStringList filters = ToQtFilters(d.Filter());
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1: 2 selects filters[1]. A value out of range leaves Qt's own
    // selection.
    if (d.FilterIndex() >= 1 && d.FilterIndex() <= filters.size()) dialog.selectNameFilter(filters[d.FilterIndex() - 1]);
  }
  if (!d.DefaultExt().empty()) dialog.setDefaultSuffix(Q(d.DefaultExt()));
  if (!d.FileName().empty()) dialog.selectFile(Q(d.FileName()));
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!(d.Options() & ofOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((d.Options() & ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  d.Files()->Clear();
  for (const QString& f : files) d.Files()->Add(S(f));
  if (!files.isEmpty()) d.SetFileName(S(files.front()));
  // The filter is found again by its text. Without filters the search gives -1 and FilterIndex
  // stays as it was.
  const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  if (index >= 0) d.SetFilterIndex(index + 1);
  return true;
}

bool Print(TPrintDialog& d) {
  // Both statics are set up on the first print request and kept for the rest of the run; `library`
  // comes first because `show` is taken from it.
  static rtl::LazyLibrary library(rtl::LazyLibrary::Kind::Own, "libnorva_qtprint.so", "the print dialog");
  static const auto show = library.Function<PrintDialogEntry>(kPrintDialogEntry);
  PrintChoice choice;
  choice.title = d.Title();
  choice.printer = d.PrinterName();
  choice.copies = d.Copies();
  choice.fromPage = d.FromPage();
  choice.toPage = d.ToPage();
  if (!show(QApplication::activeWindow(), &choice)) return false;
  d.SetPrinterName(choice.printer);
  d.SetCopies(choice.copies);
  d.SetFromPage(choice.fromPage);
  d.SetToPage(choice.toPage);
  d.SetPrintRange(choice.range == PrintChoice::Range::Selection ? prSelection
                  : choice.range == PrintChoice::Range::Pages   ? prPageNums
                                                                : prAllPages);
  return true;
}

}  // namespace

bool ShowCommonDialog(TCommonDialog& dialog) {
  switch (dialog.Kind()) {
    case TDialogKind::Open: return OpenOrSave(static_cast<TOpenDialog&>(dialog), false);
    case TDialogKind::Save: return OpenOrSave(static_cast<TOpenDialog&>(dialog), true);
    case TDialogKind::Folder: {
      auto& d = static_cast<TFolderDialog&>(dialog);
      // without a folder of its own the dialog starts in the user's, not in the program's
      const QString start = d.Directory().empty() ? QDir::homePath() : Q(d.Directory());
      const QString dir = QFileDialog::getExistingDirectory(QApplication::activeWindow(), Q(d.Title()), start);
      // Qt reports a cancelled folder dialog as an empty path.
      if (dir.isEmpty()) return false;
      d.SetDirectory(S(dir));
      return true;
    }
    case TDialogKind::Print:
    case TDialogKind::PrinterSetup: return Print(static_cast<TPrintDialog&>(dialog));
  }
  // Reached for a kind without a case above; the caller sees the same answer as for a cancel.
  return false;
}

}  // namespace ui_qt
