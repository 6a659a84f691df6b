#pragma once
// The seam between the form model and whoever shows it. The model holds every state and runs every
// handler; a backend only mirrors what changed and answers what needs a person: message boxes,
// input and file dialogs, and the wait for the next user action inside a modal loop.
// The headless backend (ScriptedUser) answers from a script; the Qt backend from real windows.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Graphics.h"

class TComponent;
class TCustomForm;
class TCommonDialog;

namespace ui {

// A scripted user cannot go on (a missing form or component, a failed expect, a script that ends
// inside a modal loop). It is no Exception of the program: no handler catches it on its way out.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Kinds of message boxes, as printed: "warning", "error", "information", "confirmation", "none".
enum class MessageKind { None, Warning, Error, Information, Confirmation };
std::string_view MessageKindName(MessageKind kind);

// Button results share the modal-result codes (mrOk 1 ... mrYes 6, mrNo 7).
std::string_view ButtonName(int result);  // "OK", "Cancel", "Yes" ... ; "" for 0
int ButtonFromName(std::string_view name);  // 0 when unknown; letter case ignored
// A button's caption in a language (1 Portuguese "&Sim", 2 Spanish "&Sí", 3 English "&Yes").
std::string ButtonCaption(int result, int language);

// The language of a box: a text that a translation table gave in Spanish or English is noted, and a
// box showing it speaks that language in its caption and buttons too; any other box is Portuguese.
void NoteTranslatedText(const std::string& text, int language);
int LanguageOfText(const std::string& text);

struct MessageBoxRequest {
  MessageKind kind = MessageKind::None;
  std::string caption;
  std::string text;
  std::vector<int> buttons;  // in display order
  int language = 1;          // of the buttons' captions (ButtonCaption)
  int defaultButton = 0;     // one of buttons
  int cancelButton = 0;      // what closing the box gives (0: it cannot be closed that way)
  std::string checkBoxCaption;  // a check box on the box, when not empty
  bool checkBoxChecked = false;
};

struct MessageBoxAnswer {
  int result = 0;
  bool checkBoxChecked = false;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Model to view: something changed; the view re-reads what it shows.
  virtual void ComponentChanged(TComponent* component, std::string_view property) {}
  // False for a backend that shows no view of its own: the change notices are not sent to it.
  virtual bool MirrorsChanges() const { return true; }
  virtual void ComponentDestroyed(TComponent* component) {}
  virtual void FormShown(TCustomForm* form) {}
  virtual void FormHidden(TCustomForm* form) {}
  virtual void CursorChanged(TCursor cursor) {}
  virtual void ClipboardChanged(const std::string& text) {}
  virtual void Beep() {}

  // Requests that wait for a person.
  virtual MessageBoxAnswer MessageBox(const MessageBoxRequest& request) = 0;
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // Open, save, folder and print dialogs: fills the dialog's result fields; false when cancelled.
  virtual bool ExecuteDialog(TCommonDialog& dialog) = 0;
  // Inside a modal loop of `form`: wait for one user action and run it (it may close the form).
  virtual void ModalStep(TCustomForm* form) = 0;
  // Lets the view paint and take pending input (Application.ProcessMessages).
  virtual void ProcessMessages() {}
};

// The backend in use. Until one is set, a headless backend without a user prints every box on
// standard output, takes its default button, and refuses modal loops.
Backend& CurrentBackend();
void SetBackend(Backend* backend);  // nullptr restores the default

// Notifies the backend; controls call it through their Changed().
void NotifyChanged(TComponent* component, std::string_view property);

// The short signal of a refused key or action.
void Beep();

// How a box is printed: "MESSAGE <kind> <caption>: <text>" with line breaks as "\n".
std::string FormatMessageLine(const MessageBoxRequest& request);
std::string EscapeLineBreaks(std::string_view text);

}  // namespace ui
