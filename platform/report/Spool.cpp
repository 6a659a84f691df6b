#include "Spool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "Renderer.h"
#include "rtl/Exception.h"
#include "shell/Shell.h"

namespace report {

namespace {
std::mutex mutex;
std::string folder;
std::atomic<unsigned> jobCounter{0};

// Letters (accented ones too: the bytes of a UTF-8 letter), digits, '-' and '_' stay; path
// separators, dots, blanks and controls become '_'.
std::string SafeJobName(const std::string& name) {
  std::string out;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (std::isalnum(u) || u >= 0x80 || c == '-' || c == '_') ? c : '_';
  }
  return out.empty() ? "report" : out;
}

std::string DefaultFolder() {
  return (std::filesystem::temp_directory_path() / ("norva-spool-" + std::to_string(getuid()))).string();
}

// The default folder sits in the temporary folder that every user of the machine shares: it is
// made readable and writable by this user only, and one that another user made (or a link put in
// its place) is refused, so that no one else reads the documents or plants a file where they go.
void MakePrivate(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("report: cannot make the spool folder " + dir);
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    throw std::runtime_error("report: the spool folder " + dir + " is not this user's own folder");
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
    throw std::runtime_error("report: cannot make the spool folder " + dir + " private");
}
}  // namespace

void Spool::SetFolder(std::string f) {
  std::lock_guard lock(mutex);
  folder = std::move(f);
}

std::string Spool::Folder() {
  std::string dir;
  {
    std::lock_guard lock(mutex);
    dir = folder.empty() ? DefaultFolder() : folder;
  }
  // made here: a caller puts its file straight into it (a CF-e's PDF on a fresh machine)
  if (dir == DefaultFolder())
    MakePrivate(dir);
  else
    std::filesystem::create_directories(dir);
  return dir;
}

std::string Spool::Print(const Document& doc, const std::string& jobName) { return Print(doc, jobName, {}); }

std::string Spool::Print(const Document& doc, const std::string& jobName, const PrintSettings& settings) {
  std::filesystem::path dir = Folder();
  std::filesystem::path file;
  do {
    file = dir / (SafeJobName(jobName) + "-" + std::to_string(++jobCounter) + ".pdf");
  } while (std::filesystem::exists(file));
  WritePdf(doc, file.string());
  PrintFile(file.string(), settings);
  return file.string();
}

void Spool::PrintFile(const std::string& file, const PrintSettings& settings) {
  shell::Request request{"print", file, true};
  request.printer = settings.printerName;
  request.copies = settings.copies;
  request.media = settings.media;
  if (!shell::Execute(request)) {
    const std::string where = settings.printerName.empty() ? "" : " na impressora " + settings.printerName;
    throw EPrintError("Não foi possível imprimir o arquivo " + file + where +
                      ": não há impressora disponível neste computador ou ela recusou o trabalho.");
  }
}

}  // namespace report
