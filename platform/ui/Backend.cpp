#include "Backend.h"

#include <iostream>

#include "Dialogs.h"
#include "Forms.h"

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
    throw ScriptError("no user interface to run the modal form " + form->Name());
  }
};

PlainBackend& Plain() {
  static PlainBackend plain;
  return plain;
}

Backend* current = nullptr;

}  // namespace

std::string_view ButtonName(int result) {
  if (result < 0 || result >= static_cast<int>(std::size(kButtonNames))) return "";
  return kButtonNames[result];
}

int ButtonFromName(std::string_view name) {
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

void SetBackend(Backend* backend) { current = backend; }

void NotifyChanged(TComponent* component, std::string_view property) {
  CurrentBackend().ComponentChanged(component, property);
}

void Beep() { CurrentBackend().Beep(); }

std::string EscapeLineBreaks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\\n";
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
