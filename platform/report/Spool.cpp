#include "Spool.h"

#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "Renderer.h"
#include "Shell.h"

namespace report {

namespace {
std::mutex mutex;
std::string folder;
std::atomic<unsigned> jobCounter{0};

std::string SafeJobName(const std::string& name) {
  std::string out;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (std::isalnum(u) || c == '-' || c == '_') ? c : '_';
  }
  return out.empty() ? "report" : out;
}
}  // namespace

void Spool::SetFolder(std::string f) {
  std::lock_guard lock(mutex);
  folder = std::move(f);
}

std::string Spool::Folder() {
  std::lock_guard lock(mutex);
  if (!folder.empty()) return folder;
  return (std::filesystem::temp_directory_path() / "norva-spool").string();
}

std::string Spool::Print(const Document& doc, const std::string& jobName) { return Print(doc, jobName, {}); }

std::string Spool::Print(const Document& doc, const std::string& jobName, const PrintSettings& settings) {
  std::filesystem::path dir = Folder();
  std::filesystem::create_directories(dir);
  std::filesystem::path file;
  do {
    file = dir / (SafeJobName(jobName) + "-" + std::to_string(++jobCounter) + ".pdf");
  } while (std::filesystem::exists(file));
  WritePdf(doc, file.string());
  shell::Request request{"print", file.string(), true};
  request.printer = settings.printerName;
  request.copies = settings.copies;
  shell::Execute(request);
  return file.string();
}

}  // namespace report
