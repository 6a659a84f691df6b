/*
 * Turns message boxes and common dialogs into calls on the current backend and brings the answers
 * back. MessageDlg builds a TMessageForm whose constructor settles the caption, the buttons and
 * the default and cancel results; ShowModal copies them into a request, and the form is freed once
 * the answer is in. ShowMessage and TApplication::MessageBox fill such a request directly, without
 * a form. Buttons travel as the integer results they yield. TCommonDialog::Execute hands over the
 * dialog object itself, and the caller reads the outcome from its properties.
 */
#include "Dialogs.h"

#include <array>
#include <map>
#include <memory>

#include "Backend.h"
#include "StdCtrls.h"

namespace {

ui::MessageKind KindOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return ui::MessageKind::Warning;
    case mtError: return ui::MessageKind::Error;
    case mtInformation: return ui::MessageKind::Information;
    case mtConfirmation: return ui::MessageKind::Confirmation;
    case mtCustom: break;
  }
  return ui::MessageKind::None;
}

// Prefers OK, then Yes. mbRetry comes back even when the set lacks it; the TMessageForm
// constructor then falls back to its first button, so {mbNo, mbCancel} ends with mrNo as the
// default.
TMsgDlgBtn DefaultOf(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbOK)) return mbOK;
  if (buttons.Contains(mbYes)) return mbYes;
  return mbRetry;
}

}  // namespace

TModalResult ButtonResult(TMsgDlgBtn b) {
  switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    // Help has no modal result of its own, and the loop in the TMessageForm constructor stops
    // before it.
    case mbHelp: break;
  }
  return mrNone;
}

std::string MessageDlgCaption(TMsgDlgType type, int language) {
  static const std::map<TMsgDlgType, std::array<const char*, 3>> captions = {
      {mtWarning, {"Aviso", "Aviso", "Warning"}},
      {mtError, {"Erro", "Error", "Error"}},
      {mtInformation, {"Informação", "Información", "Information"}},
      {mtConfirmation, {"Confirmação", "Confirmación", "Confirm"}},
  };
  auto it = captions.find(type);
  // mtCustom has no entry in the table, so it takes the application title, or an empty caption
  // while there is no Application.
  if (it == captions.end()) return Application ? Application->Title() : std::string();
  // Languages count from 1 and columns from 0: language 3 reads column 2, "Warning". A number
  // outside 1 to 3 reads column 0.
  return it->second[static_cast<size_t>(language >= 1 && language <= 3 ? language - 1 : 0)];
}

TMessageForm::TMessageForm(TComponent* AOwner, const std::string& message, TMsgDlgType type,
                           TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
    : TForm(AOwner), message_(message), type_(type) {
  SetCaption(MessageDlgCaption(type, ui::LanguageOfText(message)));
  SetBorderStyle(fbsDialog);
  SetPosition(poScreenCenter);
  // The enum order decides the button order, not the order the caller wrote: {mbCancel, mbYes}
  // gives mrYes, then mrCancel.
  for (int b = mbYes; b <= mbYesToAll; ++b)
    if (buttons.Contains(static_cast<TMsgDlgBtn>(b))) buttons_.push_back(ButtonResult(static_cast<TMsgDlgBtn>(b)));
  // An empty set, or one with mbHelp alone, still gets an OK button, which also keeps front()
  // below valid.
  if (buttons_.empty()) buttons_.push_back(mrOk);
  default_ = buttons.Contains(defaultButton) ? ButtonResult(defaultButton) : buttons_.front();
  // The result for dismissing the box: Cancel if offered, else No, else OK. It is 0 when the set
  // has none of them, as with {mbYes, mbRetry}.
  cancel_ = buttons.Contains(mbCancel) ? mrCancel : buttons.Contains(mbNo) ? mrNo : buttons.Contains(mbOK) ? mrOk : 0;
}

// Replaces the modal loop of TCustomForm with one backend call. The form never becomes visible, so
// OnShow, OnCloseQuery and OnClose do not run; it only carries the settings and the optional check
// box.
TModalResult TMessageForm::ShowModal() {
  ui::MessageBoxRequest request;
  request.kind = KindOf(type_);
  request.caption = Caption();
  request.text = message_;
  request.language = ui::LanguageOfText(message_);
  request.buttons = buttons_;
  request.defaultButton = default_;
  request.cancelButton = cancel_;
  TCheckBox* check = nullptr;
  ui::ForEachControl(this, [&](TControl* c) {
    // The first check box visited wins; further ones are neither shown nor updated.
    if (!check) check = dynamic_cast<TCheckBox*>(c);
  });
  if (check) {
    request.checkBoxCaption = check->Caption();
    request.checkBoxChecked = check->Checked();
  }
  ui::MessageBoxAnswer answer = ui::CurrentBackend().MessageBox(request);
  // Written back before returning, so the caller can read the check box from the form until it
  // frees it.
  if (check) check->SetChecked(answer.checkBoxChecked);
  SetModalResult(answer.result);
  return answer.result;
}

TMessageForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
  return CreateMessageDialog(msg, type, buttons, DefaultOf(buttons));
}

TMessageForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                                  TMsgDlgBtn defaultButton) {
  return TCustomForm::Create<TMessageForm>(Application, msg, type, buttons, defaultButton);
}

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx) {
  return MessageDlg(msg, type, buttons, helpCtx, DefaultOf(buttons));
}

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int, TMsgDlgBtn defaultButton) {
  TMessageForm* dialog = CreateMessageDialog(msg, type, buttons, defaultButton);
  int result;
  try {
    result = dialog->ShowModal();
  } catch (...) {
    // The form is freed on both paths, because a backend exception such as ui::ScriptError would
    // otherwise leave it with Application until shutdown.
    dialog->Free();
    throw;
  }
  dialog->Free();
  return result;
}

void ShowMessage(const std::string& msg) {
  ui::MessageBoxRequest request;
  request.kind = ui::MessageKind::None;
  request.caption = Application ? Application->Title() : std::string();
  request.text = msg;
  request.buttons = {mrOk};
  request.defaultButton = mrOk;
  request.cancelButton = mrOk;
  ui::CurrentBackend().MessageBox(request);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  ui::MessageBoxRequest request;
  // The icon and the button set sit in separate hex digits: MB_ICONWARNING | MB_YESNO is 0x34,
  // which gives 0x30 here and 0x04 in the switch below.
  switch (flags & 0xF0) {
    case MB_ICONHAND: request.kind = ui::MessageKind::Error; break;
    case MB_ICONQUESTION: request.kind = ui::MessageKind::Confirmation; break;
    case MB_ICONEXCLAMATION: request.kind = ui::MessageKind::Warning; break;
    case MB_ICONASTERISK: request.kind = ui::MessageKind::Information; break;
    default: request.kind = ui::MessageKind::None; break;
  }
  request.caption = caption.empty() ? Title() : caption;
  request.text = text;
  request.language = ui::LanguageOfText(text);
  switch (flags & 0x0F) {
    case MB_OKCANCEL: request.buttons = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: request.buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: request.buttons = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: request.buttons = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: request.buttons = {IDRETRY, IDCANCEL}; break;
    default: request.buttons = {IDOK}; break;
  }
  // MB_DEFBUTTON2 is 0x100 and gives index 1, the second button. An index past the end falls back
  // to the first: MB_DEFBUTTON3 with MB_YESNO gives 2, but there are only two buttons.
  size_t def = (flags & 0x300) >> 8;
  request.defaultButton = request.buttons[def < request.buttons.size() ? def : 0];
  for (int b : request.buttons)
    if (b == IDCANCEL) request.cancelButton = IDCANCEL;
  // A lone OK also serves as the cancel answer. Yes/No and Abort/Retry/Ignore get no cancel result
  // here.
  if (!request.cancelButton && request.buttons.size() == 1) request.cancelButton = IDOK;
  return ui::CurrentBackend().MessageBox(request).result;
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return ui::CurrentBackend().InputQuery(caption, prompt, value);
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
  // The backend works on a copy, so a cancelled box returns the default even if the copy was
  // altered.
  std::string value = defaultValue;
  return InputQuery(caption, prompt, value) ? value : defaultValue;
}

bool TCommonDialog::Execute() {
  if (OnShow) OnShow(this);
  bool ok = ui::CurrentBackend().ExecuteDialog(*this);
  // Runs after a cancel too, and before the caller sees the result, but not when ExecuteDialog
  // throws.
  if (OnClose) OnClose(this);
  return ok;
}

bool SelectDirectory(const std::string& caption, const std::string& root, std::string& directory) {
  std::unique_ptr<TFolderDialog> dialog(new TFolderDialog(nullptr));
  dialog->SetTitle(caption);
  // A directory already in hand is the starting point; root is used only when there is none.
  dialog->SetDirectory(directory.empty() ? root : directory);
  if (!dialog->Execute()) return false;
  directory = dialog->Directory();
  return true;
}
