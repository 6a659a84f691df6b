/*
 * Stores paper forms and default forms in tab-separated settings files and works out which form
 * the next job prints on. SetPrinter selects a printer and turns a form name or paper code into a
 * form through SpoolerForms, or loads the stored default when it gets no mode. MediaFor then turns
 * that form into a CUPS media name. Both files are read and replaced whole through ReadRows and
 * WriteRows. The printer object keeps its selection and mode between calls.
 */
#include "Printer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "Printers.h"
#include "shell/Shell.h"

namespace report {

namespace {

bool Installed(const std::string& printer) {
  const auto all = InstalledPrinters();
  return std::find(all.begin(), all.end(), printer) != all.end();
}

// Thousandths of a millimetre as millimetres, without needless decimals.
std::string Millimetres(int thousandths) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", thousandths / 1000.0);
  // The three fixed decimals guarantee a point at which the stripping of zeros stops: 180000 goes
  // from "180.000" to "180." to "180", and 215900 becomes "215.9".
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// The module's settings folder of the user: $XDG_CONFIG_HOME/norva-mdfe, else ~/.config/norva-mdfe.
std::filesystem::path SettingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A variable that is set but empty counts as unset, here and for HOME below.
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return base / "norva-mdfe";
}

// A settings file: one record a line, its fields tab-separated.
using Rows = std::vector<std::vector<std::string>>;

// A file that can't be opened gives no rows, so a user without settings simply has no forms.
Rows ReadRows(const std::filesystem::path& file) {
  Rows rows;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, '\t');) fields.push_back(field);
    rows.push_back(std::move(fields));
  }
  return rows;
}

// Written whole beside the file and put in its place, so that a reader never sees half of it.
void WriteRows(const std::filesystem::path& file, const Rows& rows) {
  std::filesystem::create_directories(file.parent_path());
  // The new file lies in the same folder, so the rename stays within one file system and can
  // replace the old file in one step.
  const std::filesystem::path next = file.string() + ".novo";
  {
    // The inner block closes the stream before the rename, and the flush reports a failed write
    // while the old file is still in place.
    std::ofstream out(next, std::ios::trunc);
    for (const auto& fields : rows) {
      for (size_t i = 0; i < fields.size(); ++i) out << (i ? "\t" : "") << fields[i];
      out << '\n';
    }
    if (!out.flush()) throw std::runtime_error("Não foi possível gravar " + file.string());
  }
  std::error_code error;
  std::filesystem::rename(next, file, error);
  if (error) throw std::runtime_error("Não foi possível gravar " + file.string() + ": " + error.message());
}

std::vector<std::string> FormRow(const std::string& printer, const PaperForm& f) {
  return {printer, f.name, std::to_string(f.width), std::to_string(f.height)};
}

bool ReadForm(const std::vector<std::string>& row, PaperForm& form) {
  if (row.size() != 4) return false;
  // Text that isn't a number becomes 0 in atoi and is then refused as a size. `form` is
  // overwritten even when the result is false.
  form = {row[1], std::atoi(row[2].c_str()), std::atoi(row[3].c_str())};
  return form.width > 0 && form.height > 0;
}

// The forms of every printer, in the order they were added: the user's file of forms, read and
// written whole under one lock of the program.
std::mutex formsMutex;
std::filesystem::path FormsFile() { return SettingsFolder() / "formularios.conf"; }

}  // namespace

std::string CustomMedia(const PaperForm& form) {
  return "Custom." + Millimetres(form.width) + "x" + Millimetres(form.height) + "mm";
}

bool SpoolerForms::Open(const std::string& printer) { return !printer.empty() && Installed(printer); }

std::vector<PaperForm> SpoolerForms::Enum(const std::string& printer) {
  // The mutex isn't recursive: code that already holds it must read the rows itself rather than
  // call Enum or Find, as Delete and Add do.
  std::lock_guard lock(formsMutex);
  std::vector<PaperForm> forms;
  PaperForm form;
  for (const auto& row : ReadRows(FormsFile()))
    if (row.size() == 4 && row[0] == printer && ReadForm(row, form)) forms.push_back(form);
  return forms;
}

std::optional<PaperForm> SpoolerForms::Find(const std::string& printer, const std::string& name) {
  for (const PaperForm& f : Enum(printer))
    if (f.name == name) return f;
  return std::nullopt;
}

bool SpoolerForms::Delete(const std::string& printer, const std::string& name) {
  std::lock_guard lock(formsMutex);
  Rows rows = ReadRows(FormsFile());
  auto it = std::find_if(rows.begin(), rows.end(),
                         [&](const auto& row) { return row.size() == 4 && row[0] == printer && row[1] == name; });
  if (it == rows.end()) return false;
  // Later forms of this printer move up by one, so their paper codes change: after the second of
  // three is deleted, code 3 becomes code 2.
  rows.erase(it);
  WriteRows(FormsFile(), rows);
  return true;
}

void SpoolerForms::Add(const std::string& printer, const PaperForm& form) {
  // A tab or line break in a name would split its row into other fields or rows. The cast keeps
  // the bytes of accented UTF-8 letters, which may be negative as char, from counting as control
  // characters.
  auto control = [](const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
  };
  if (form.name.empty() || control(form.name)) throw std::invalid_argument("O nome do formulário é inválido.");
  if (control(printer)) throw std::invalid_argument("O nome da impressora é inválido.");
  if (form.width <= 0 || form.height <= 0)
    throw std::invalid_argument("O tamanho do formulário \"" + form.name + "\" é inválido.");
  std::lock_guard lock(formsMutex);
  Rows rows = ReadRows(FormsFile());
  // Names need to be unique within one printer, because Find and Delete stop at the first match;
  // two printers may share a name.
  if (std::any_of(rows.begin(), rows.end(),
                  [&](const auto& row) { return row.size() == 4 && row[0] == printer && row[1] == form.name; }))
    throw std::invalid_argument("O formulário \"" + form.name + "\" já existe.");
  // Added at the end, so the paper codes of the existing forms stay as they are.
  rows.push_back(FormRow(printer, form));
  WriteRows(FormsFile(), rows);
}

void SpoolerForms::Clear() {
  std::lock_guard lock(formsMutex);
  std::filesystem::remove(FormsFile());
}

std::vector<std::string> TPrinter::Printers() const { return InstalledPrinters(); }

void TPrinter::SetPrinterIndex(int index) {
  const auto all = Printers();
  if (index < -1 || index >= static_cast<int>(all.size())) throw std::out_of_range("Índice de impressora inválido");
  index_ = index;
  // Device prefers a name chosen by SetPrinter, so it has to be cleared for the index to take
  // effect. The mode goes too, as its form belonged to the earlier selection.
  selected_.clear();
  mode_ = {};
}

std::string TPrinter::Device() const {
  const auto all = Printers();
  // A selected printer that is no longer installed is passed over in favour of the index.
  if (!selected_.empty() && std::find(all.begin(), all.end(), selected_) != all.end()) return selected_;
  if (all.empty()) return {};
  // The clamp turns -1 into 0, the first printer, and brings an index past a list that has since
  // shrunk back to its last entry.
  return all[static_cast<size_t>(std::clamp(index_, 0, static_cast<int>(all.size()) - 1))];
}

void TPrinter::GetPrinter(std::string& device, std::string& driver, std::string& port, DeviceMode*& mode) {
  device = Device();
  driver = device;
  port = device;
  // The caller gets the live mode, so edits through the pointer change this object at once. Form
  // names and paper codes are looked up only when the mode goes back through SetPrinter.
  mode = device.empty() ? nullptr : &mode_;
}

void TPrinter::SetPrinter(const std::string& device, const std::string&, const std::string&, const DeviceMode* mode) {
  if (!Installed(device)) throw std::invalid_argument("Impressora desconhecida: " + device);
  // `mode` may be the printer object's own mode, handed out by GetPrinter.
  DeviceMode m = mode ? *mode : DeviceMode{};
  selected_ = device;
  mode_ = {};
  if (!mode) {
    PaperForm form;
    if (DefaultForm(device, form)) {
      mode_.useFormName = true;
      mode_.formName = form.name;
      mode_.form = form;
    }
    return;
  }
  if (m.useFormName && m.formName.size() > DeviceMode::kFormNameSize) m.formName.resize(DeviceMode::kFormNameSize);
  std::optional<PaperForm> form;
  if (m.useFormName) form = SpoolerForms::Find(device, m.formName);
  // The paper code is tried when no form was found by name. Codes start at 1, so code 2 takes
  // forms[1]; if neither lookup succeeds, the form already in the mode stays.
  if (!form && m.usePaperSize) {
    const auto forms = SpoolerForms::Enum(device);
    if (m.paperSize >= 1 && m.paperSize <= static_cast<int>(forms.size())) form = forms[static_cast<size_t>(m.paperSize - 1)];
  }
  if (form) m.form = *form;
  mode_ = std::move(m);
}

std::string TPrinter::PrinterSettingsFile() { return (SettingsFolder() / "impressoras.conf").string(); }

// One line per printer: printer, form, width and height in thousandths of a millimetre.
bool TPrinter::DefaultForm(const std::string& printer, PaperForm& form) {
  for (const auto& row : ReadRows(PrinterSettingsFile()))
    if (!row.empty() && row[0] == printer) return ReadForm(row, form);
  return false;
}

bool TPrinter::SetDefaultForm(const std::string& printer, const PaperForm& form) {
  Rows rows = ReadRows(PrinterSettingsFile());
  // The printer's old rows go first, so that DefaultForm finds the new one.
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const auto& row) { return !row.empty() && row[0] == printer; }),
             rows.end());
  rows.push_back(FormRow(printer, form));
  WriteRows(PrinterSettingsFile(), rows);
  return shell::SetPrinterDefaultMedia(printer, CustomMedia(form));
}

std::string TPrinter::MediaFor(const std::string& printer) const {
  if (mode_.form.name.empty()) return {};
  // Another printer than the current one gets no media name, because the mode's form was chosen
  // for the current printer.
  if (!printer.empty() && printer != Device()) return {};
  return CustomMedia(mode_.form);
}

TPrinter& Printer() {
  static TPrinter printer;
  return printer;
}

}  // namespace report
