/*
 * Declares the message box functions and the dialog components, with the flags, button sets and
 * results they exchange. A message box is asked for either with a TMsgDlgButtons set, through
 * MessageDlg or CreateMessageDialog, or with the Windows flags that TApplication::MessageBox
 * decodes; both report an integer result. The common dialogs are property holders: the caller sets
 * properties, calls Execute and, when it returns true, reads the choice from the same object. They
 * differ in their properties and in the Kind they report.
 */
#pragma once
// Message boxes and the common dialogs. Every one of them goes to the backend, which shows it to a
// person (Qt) or answers it from a script (ScriptedUser).
#include <initializer_list>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "Forms.h"

// Windows message box flags and results.
inline constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                          MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10,
                          MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
                          MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
                          MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
                          MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
                          MB_TOPMOST = 0x40000;
// None of these is 0, because a zero cancelButton in a request means that no cancel result has
// been chosen.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// The first four each have a message kind and a caption of their own; mtCustom has neither and
// shows the application title.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// The order matters twice: each value is a bit position in TMsgDlgButtons, and TMessageForm lists
// its buttons by walking from mbYes to mbYesToAll. A new button with a result belongs inside that
// range, and ButtonResult needs a case for it.
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

// A set of buttons: {mbYes, mbNo}.
class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons() = default;
  // {mbYes, mbNo} sets bits 0 and 1, so bits_ becomes 3. Order and duplicates in the list make no
  // difference.
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) bits_ |= 1u << b;
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ & (1u << b)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }

 private:
  unsigned bits_ = 0;
};
// Yes, No and Cancel are bits 0, 1 and 3, so this set holds 1 + 2 + 8 = 11. The constexpr
// constructor lets these sets be compile-time constants.
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

TModalResult ButtonResult(TMsgDlgBtn b);

// The form that CreateMessageDialog makes: the caller may add a check box to it before ShowModal;
// the box is shown with that check box, and the check box gives back what the person left.
class TMessageForm : public TForm {
 public:
  // A defaultButton that is not in buttons is replaced by the first button of the set.
  TMessageForm(TComponent* AOwner, const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
               TMsgDlgBtn defaultButton);
  std::string ClassName() const override { return "TMessageForm"; }
  TModalResult ShowModal() override;
  const std::string& Message() const { return message_; }
  TMsgDlgType DialogType() const { return type_; }

 private:
  std::string message_;
  TMsgDlgType type_;
  // Modal results rather than TMsgDlgBtn values, in enum order; the constructor leaves at least
  // one.
  std::vector<int> buttons_;
  // Modal results as well; cancel_ stays 0 when the set offers no Cancel, No or OK.
  int default_ = 0, cancel_ = 0;
};

// The caller shows the form and then calls Free on it, as MessageDlg does. A form left behind
// stays with Application, its owner. Without a default button given, OK is preferred, then Yes,
// then Retry.
TMessageForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons);
TMessageForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                                  TMsgDlgBtn defaultButton);
// Creates, shows and frees the form in one call, so a box that needs a check box has to go through
// CreateMessageDialog instead.
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
               TMsgDlgBtn defaultButton);
void ShowMessage(const std::string& msg);
// The caption MessageDlg gives a box of this type ("Aviso", "Erro", "Informação", "Confirmação").
std::string MessageDlgCaption(TMsgDlgType type, int language = 1);

// value goes in as the starting text and comes back as the answer. What it holds after false is up
// to the backend.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
// Returns defaultValue on cancel, so a caller cannot tell a cancel from an unchanged answer;
// InputQuery can.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);

enum class TDialogKind { Open, Save, Folder, Print, PrinterSetup };

// Single bits, combined with |: ofOverwritePrompt | ofPathMustExist is 2 + 16 = 18. Such a
// combination is an int and not an enumerator, hence the type of TOpenOptions.
enum TOpenOption { ofReadOnly = 1, ofOverwritePrompt = 2, ofHideReadOnly = 4, ofAllowMultiSelect = 8,
                   ofPathMustExist = 16, ofFileMustExist = 32, ofNoChangeDir = 64 };
using TOpenOptions = int;

class TCommonDialog : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TCommonDialog"; }
  // Tells the dialogs apart where a cast would not: a TSaveDialog is also a TOpenDialog, and a
  // TPrinterSetupDialog is also a TPrintDialog.
  virtual TDialogKind Kind() const = 0;
  // Shows the dialog; false when the person cancelled.
  bool Execute();
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }

  // OnShow runs before the backend gets the dialog, so its handler can still change properties.
  // OnClose runs after the answer, whether accepted or cancelled.
  TNotifyEvent OnShow, OnClose;

 private:
  std::string title_;
};

class TOpenDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  std::string ClassName() const override { return "TOpenDialog"; }
  TDialogKind Kind() const override { return TDialogKind::Open; }
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& v) { fileName_ = v; }
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& v) { filter_ = v; }
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int v) { filterIndex_ = v; }
  const std::string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& v) { defaultExt_ = v; }
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& v) { initialDir_ = v; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions v) { options_ = v; }
  // Points to the dialog's own list, which lives as long as the dialog and must not be freed by
  // the caller.
  TStringList* Files() { return &files_; }

 private:
  std::string fileName_, filter_, defaultExt_, initialDir_;
  int filterIndex_ = 1;
  // SetOptions replaces the whole set, this default included. To add an option, combine it with
  // Options(): 4 | 8 = 12 keeps ofHideReadOnly and adds ofAllowMultiSelect.
  TOpenOptions options_ = ofHideReadOnly;
  TStringList files_;
};

class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  std::string ClassName() const override { return "TSaveDialog"; }
  TDialogKind Kind() const override { return TDialogKind::Save; }
};

// Picks a folder.
class TFolderDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  std::string ClassName() const override { return "TFolderDialog"; }
  TDialogKind Kind() const override { return TDialogKind::Folder; }
  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& v) { directory_ = v; }

 private:
  std::string directory_;
};
// directory is both input and output: when not empty it is where the dialog starts, and it keeps
// its value if the person cancels.
bool SelectDirectory(const std::string& caption, const std::string& root, std::string& directory);

enum TPrintRange { prAllPages, prSelection, prPageNums };

class TPrintDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  std::string ClassName() const override { return "TPrintDialog"; }
  TDialogKind Kind() const override { return TDialogKind::Print; }
  int Copies() const { return copies_; }
  void SetCopies(int v) { copies_ = v; }
  int FromPage() const { return fromPage_; }
  void SetFromPage(int v) { fromPage_ = v; }
  int ToPage() const { return toPage_; }
  void SetToPage(int v) { toPage_ = v; }
  TPrintRange PrintRange() const { return range_; }
  void SetPrintRange(TPrintRange v) { range_ = v; }
  const std::string& PrinterName() const { return printer_; }
  void SetPrinterName(const std::string& v) { printer_ = v; }

 private:
  // A new dialog stands for one copy of all pages; both page numbers are 0 until something sets
  // them.
  int copies_ = 1, fromPage_ = 0, toPage_ = 0;
  TPrintRange range_ = prAllPages;
  std::string printer_;
};

class TPrinterSetupDialog : public TPrintDialog {
 public:
  using TPrintDialog::TPrintDialog;
  std::string ClassName() const override { return "TPrinterSetupDialog"; }
  TDialogKind Kind() const override { return TDialogKind::PrinterSetup; }
};
