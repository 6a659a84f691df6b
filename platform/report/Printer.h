#pragma once
// The application's printer object and the paper forms of the print system. A printer has named
// forms (sizes in thousandths of a millimetre; a form's paper code is its position in the list,
// from 1); the printer object's device mode names the form its next jobs print on, and a job
// goes to CUPS with that form as a custom media size ("Custom.180x180mm").
#include <optional>
#include <string>
#include <vector>

namespace report {

struct PaperForm {
  std::string name;
  int width = 0;   // thousandths of a millimetre
  int height = 0;
};

// "Custom.<w>x<h>mm" of a form.
std::string CustomMedia(const PaperForm& form);

// The forms of the installed printers. CUPS keeps no named forms of its own: they are kept per
// user in the module's settings file formularios.conf, beside impressoras.conf (one line a form:
// printer, name, width and height, in the order they were added), so that they last from one
// session to the next as the print system's forms do. A printer's default paper is set through
// lpoptions.
class SpoolerForms {
 public:
  // False when the printer is not installed.
  static bool Open(const std::string& printer);
  static std::vector<PaperForm> Enum(const std::string& printer);
  static std::optional<PaperForm> Find(const std::string& printer, const std::string& name);
  // False when there is no form of that name.
  static bool Delete(const std::string& printer, const std::string& name);
  // Appends the form; raises when its name is empty or it or the printer's name holds control
  // characters, when its size is not positive, or when the printer has a form of that name.
  static void Add(const std::string& printer, const PaperForm& form);
  // Forgets every form of the user (tests).
  static void Clear();
};

// What the printer object hands out and takes back: the form its jobs print on.
struct DeviceMode {
  static constexpr size_t kFormNameSize = 31;  // characters of a form name it holds
  bool useFormName = false;  // the form-name field is set
  bool usePaperSize = false; // the paper-size field is set
  std::string formName;
  int paperSize = 0;         // paper code: the form's position in the printer's list, from 1
  PaperForm form;            // the form's size, read when the mode is handed back
};

class TPrinter {
 public:
  // The installed printers (Printers.h), in the print system's order.
  std::vector<std::string> Printers() const;
  // -1: the default printer, the first installed one.
  int PrinterIndex() const { return index_; }
  void SetPrinterIndex(int index);
  // The current printer's name; empty when no printer is installed.
  std::string Device() const;

  // The current printer's device, driver and port (CUPS has no separate driver or port: the
  // device name stands for both) and its device mode; `mode` is null when no printer is installed.
  void GetPrinter(std::string& device, std::string& driver, std::string& port, DeviceMode*& mode);
  // Selects the printer `device` (raises "Impressora desconhecida: <device>" when it is not
  // installed) with the given device mode, or with its defaults when `mode` is null.
  void SetPrinter(const std::string& device, const std::string& driver, const std::string& port,
                  const DeviceMode* mode);
  const DeviceMode& Mode() const { return mode_; }

  // The paper form a printer prints on by default for this user, kept in the module's settings
  // file of the user (PrinterSettingsFile) and handed to CUPS with lpoptions; false when lpoptions
  // fails (the setting stays written). SetPrinter without a device mode reads it back.
  static bool SetDefaultForm(const std::string& printer, const PaperForm& form);
  static bool DefaultForm(const std::string& printer, PaperForm& form);
  // $XDG_CONFIG_HOME/norva-mdfe/impressoras.conf, else ~/.config/norva-mdfe/impressoras.conf.
  static std::string PrinterSettingsFile();

  // The media the next job on `printer` prints on ("" = its default): the form of the device mode
  // when the job goes to the current printer (`printer` empty or its name).
  std::string MediaFor(const std::string& printer) const;

 private:
  int index_ = -1;
  std::string selected_;  // chosen by SetPrinter, else the printer at index_
  DeviceMode mode_;
};

// The one printer object of the program.
TPrinter& Printer();

}  // namespace report
