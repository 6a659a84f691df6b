#include "Printer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "Printers.h"
#include "shell/Shell.h"

namespace report {

namespace {

std::mutex formsMutex;
std::map<std::string, std::vector<PaperForm>>& Forms() {
  static std::map<std::string, std::vector<PaperForm>> forms;
  return forms;
}

bool Installed(const std::string& printer) {
  const auto all = InstalledPrinters();
  return std::find(all.begin(), all.end(), printer) != all.end();
}

// Thousandths of a millimetre as millimetres, without needless decimals.
std::string Millimetres(int thousandths) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", thousandths / 1000.0);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

std::string CustomMedia(const PaperForm& form) {
  return "Custom." + Millimetres(form.width) + "x" + Millimetres(form.height) + "mm";
}

bool SpoolerForms::Open(const std::string& printer) { return !printer.empty() && Installed(printer); }

std::vector<PaperForm> SpoolerForms::Enum(const std::string& printer) {
  std::lock_guard lock(formsMutex);
  auto it = Forms().find(printer);
  return it == Forms().end() ? std::vector<PaperForm>{} : it->second;
}

const PaperForm* SpoolerForms::Find(const std::string& printer, const std::string& name) {
  std::lock_guard lock(formsMutex);
  auto it = Forms().find(printer);
  if (it == Forms().end()) return nullptr;
  for (const PaperForm& f : it->second)
    if (f.name == name) return &f;
  return nullptr;
}

bool SpoolerForms::Delete(const std::string& printer, const std::string& name) {
  std::lock_guard lock(formsMutex);
  auto& list = Forms()[printer];
  auto it = std::find_if(list.begin(), list.end(), [&](const PaperForm& f) { return f.name == name; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void SpoolerForms::Add(const std::string& printer, const PaperForm& form) {
  const bool controle = std::any_of(form.name.begin(), form.name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
  if (form.name.empty() || controle) throw std::invalid_argument("O nome do formulário é inválido.");
  if (form.width <= 0 || form.height <= 0)
    throw std::invalid_argument("O tamanho do formulário \"" + form.name + "\" é inválido.");
  std::lock_guard lock(formsMutex);
  auto& list = Forms()[printer];
  if (std::any_of(list.begin(), list.end(), [&](const PaperForm& f) { return f.name == form.name; }))
    throw std::invalid_argument("O formulário \"" + form.name + "\" já existe.");
  list.push_back(form);
}

void SpoolerForms::Clear() {
  std::lock_guard lock(formsMutex);
  Forms().clear();
}

std::vector<std::string> TPrinter::Printers() const { return InstalledPrinters(); }

void TPrinter::SetPrinterIndex(int index) {
  const auto all = Printers();
  if (index < -1 || index >= static_cast<int>(all.size())) throw std::out_of_range("Índice de impressora inválido");
  index_ = index;
  selected_.clear();
  mode_ = {};
}

std::string TPrinter::Device() const {
  const auto all = Printers();
  if (!selected_.empty() && std::find(all.begin(), all.end(), selected_) != all.end()) return selected_;
  if (all.empty()) return {};
  return all[static_cast<size_t>(std::clamp(index_, 0, static_cast<int>(all.size()) - 1))];
}

void TPrinter::GetPrinter(std::string& device, std::string& driver, std::string& port, DeviceMode*& mode) {
  device = Device();
  driver = device;
  port = device;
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
  const PaperForm* form = nullptr;
  if (m.useFormName) form = SpoolerForms::Find(device, m.formName);
  if (!form && m.usePaperSize) {
    const auto forms = SpoolerForms::Enum(device);
    if (m.paperSize >= 1 && m.paperSize <= static_cast<int>(forms.size()))
      form = SpoolerForms::Find(device, forms[static_cast<size_t>(m.paperSize - 1)].name);
  }
  if (form) m.form = *form;
  mode_ = std::move(m);
}

std::string TPrinter::PrinterSettingsFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return (base / "norva-mdfe" / "impressoras.conf").string();
}

// One line per printer: printer, form, width and height in thousandths of a millimetre, tab-separated.
bool TPrinter::DefaultForm(const std::string& printer, PaperForm& form) {
  std::ifstream in(PrinterSettingsFile());
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string name, formName, width, height;
    if (!std::getline(fields, name, '\t') || name != printer) continue;
    if (!std::getline(fields, formName, '\t') || !std::getline(fields, width, '\t') || !std::getline(fields, height))
      continue;
    form = {formName, std::atoi(width.c_str()), std::atoi(height.c_str())};
    return form.width > 0 && form.height > 0;
  }
  return false;
}

bool TPrinter::SetDefaultForm(const std::string& printer, const PaperForm& form) {
  const std::filesystem::path file = PrinterSettingsFile();
  std::vector<std::string> kept;
  {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
      if (line.substr(0, line.find('\t')) != printer) kept.push_back(line);
  }
  std::filesystem::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::trunc);
    for (const std::string& line : kept) out << line << '\n';
    out << printer << '\t' << form.name << '\t' << form.width << '\t' << form.height << '\n';
    if (!out.flush()) throw std::runtime_error("Não foi possível gravar " + file.string());
  }
  return shell::SetPrinterDefaultMedia(printer, CustomMedia(form));
}

std::string TPrinter::MediaFor(const std::string& printer) const {
  if (mode_.form.name.empty()) return {};
  if (!printer.empty() && printer != Device()) return {};
  return CustomMedia(mode_.form);
}

TPrinter& Printer() {
  static TPrinter printer;
  return printer;
}

}  // namespace report
