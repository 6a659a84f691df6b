/*
 * Routes what the form model needs from a user interface to the backend in use, or to a plain one
 * that prints boxes and takes their defaults. Changes go out through NotifyChanged and reach a
 * backend that mirrors them. Beside this stand the tables that turn button results into names and
 * captions, and a shared record of translated texts by which a box finds its language.
 */
#include "Backend.h"

#include <array>
#include <iostream>
#include <map>
#include <mutex>

#include "Dialogs.h"
#include "Forms.h"
#include "Observer.h"

namespace ui {

std::string_view MessageKindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return "warning";
    case MessageKind::Error: return "error";
    case MessageKind::Information: return "information";
    case MessageKind::Confirmation: return "confirmation";
    case MessageKind::None: break;
  }
  return "none";
}

namespace {

// Indexed by the modal result, so the order is fixed: 1 is "OK", 6 is "Yes", 7 is "No" and 11 is
// "Close". The empty first entry answers for 0.
const char* const kButtonNames[] = {"",   "OK", "Cancel", "Abort",    "Retry",    "Ignore",
                                    "Yes", "No", "All",   "NoToAll", "YesToAll", "Close"};

// Without a backend of its own the program prints its boxes and takes their defaults.
class PlainBackend : public Backend {
 public:
  MessageBoxAnswer MessageBox(const MessageBoxRequest& request) override {
    std::cout << FormatMessageLine(request) << '\n';
    return {request.defaultButton, request.checkBoxChecked};
  }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  bool ExecuteDialog(TCommonDialog&) override { return false; }
  void ModalStep(TCustomForm* form) override {
    // With nobody to close the form the modal loop could not end, so the first step breaks out of
    // it.
    throw ScriptError("no user interface to run the modal form " + form->Name());
  }
};

PlainBackend& Plain() {
  static PlainBackend plain;
  return plain;
}

Backend* current = nullptr;

}  // namespace

namespace detail {
// Set by SetBackend to the current backend when that one mirrors changes, else null. NotifyChanged
// then has just one pointer to test, as it runs at every property change.
Backend* mirroringBackend = nullptr;
}  // namespace detail

std::string_view ButtonName(int result) {
  if (result < 0 || result >= static_cast<int>(std::size(kButtonNames))) return "";
  return kButtonNames[result];
}

std::string ButtonCaption(int result, int language) {
  static const std::map<int, std::array<const char*, 3>> captions = {
      {mrOk, {"OK", "Aceptar", "OK"}},
      {mrCancel, {"Cancelar", "Cancelar", "Cancel"}},
      {mrAbort, {"&Abortar", "&Abortar", "&Abort"}},
      {mrRetry, {"&Repetir", "&Reintentar", "&Retry"}},
      {mrIgnore, {"&Ignorar", "&Ignorar", "&Ignore"}},
      {mrYes, {"&Sim", "&Sí", "&Yes"}},
      {mrNo, {"&Não", "&No", "&No"}},
      {mrAll, {"&Todos", "&Todos", "&All"}},
      {mrNoToAll, {"N&ão para Todos", "N&o a Todos", "N&o to All"}},
      {mrYesToAll, {"Sim para &Todos", "Sí a &Todos", "Yes to &All"}},
      {mrClose, {"&Fechar", "&Cerrar", "&Close"}},
  };
  auto it = captions.find(result);
  // A result without captions falls back to its plain name, which is empty for an unknown number.
  if (it == captions.end()) return std::string(ButtonName(result));
  // Languages 1 to 3 map to columns 0 to 2; any other number takes the first column, Portuguese.
  return it->second[static_cast<size_t>(language >= 1 && language <= 3 ? language - 1 : 0)];
}

namespace {
std::mutex translatedMutex;
std::map<std::string, int>& TranslatedTexts() {
  static std::map<std::string, int> texts;
  return texts;
}
}  // namespace

void NoteTranslatedText(const std::string& text, int language) {
  // Language 1 is what LanguageOfText answers for an unknown text, so it needs no entry. When a
  // text is noted twice, the later language replaces the earlier one.
  if (language == 1 || text.empty()) return;
  std::lock_guard lock(translatedMutex);
  TranslatedTexts()[text] = language;
}

int LanguageOfText(const std::string& text) {
  std::lock_guard lock(translatedMutex);
  auto it = TranslatedTexts().find(text);
  return it == TranslatedTexts().end() ? 1 : it->second;
}

int ButtonFromName(std::string_view name) {
  // The search starts at 1, so an empty name matches nothing and gives 0.
  for (int i = 1; i < static_cast<int>(std::size(kButtonNames)); ++i) {
    std::string_view b = kButtonNames[i];
    if (b.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < b.size(); ++k)
      if (std::tolower(static_cast<unsigned char>(b[k])) != std::tolower(static_cast<unsigned char>(name[k])))
        same = false;
    if (same) return i;
  }
  return 0;
}

Backend& CurrentBackend() { return current ? *current : Plain(); }

void SetBackend(Backend* backend) {
  current = backend;
  // MirrorsChanges is asked once, here; a backend that changes its answer later has to be set
  // again.
  detail::mirroringBackend = backend && backend->MirrorsChanges() ? backend : nullptr;
}

void ChangeSignal::Tell(TComponent* sender, std::string_view property) {
  // Listeners inside the program hear of the change before the view does.
  Emit(sender, property);
  NotifyChanged(sender, property);
}

void NotifyChanged(TComponent* component, std::string_view property) {
  // the plain backend mirrors nothing
  if (detail::mirroringBackend) detail::mirroringBackend->ComponentChanged(component, property);
}

void Beep() { CurrentBackend().Beep(); }

std::string EscapeLineBreaks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\\n";
      // A "\r\n" pair counts as one break, so its second character is skipped: "a\r\nb\rc" keeps
      // two breaks, not three.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string FormatMessageLine(const MessageBoxRequest& request) {
  std::string line = "MESSAGE ";
  line += MessageKindName(request.kind);
  line += ' ';
  line += EscapeLineBreaks(request.caption);
  line += ": ";
  line += EscapeLineBreaks(request.text);
  return line;
}

}  // namespace ui
