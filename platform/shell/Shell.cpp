#include "Shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "rtl/Exception.h"

namespace shell {

namespace {

std::mutex recordMutex;
std::string recordOverride;
bool recordOverrideSet = false;

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string RecordFile() {
  std::lock_guard lock(recordMutex);
  if (recordOverrideSet) return recordOverride;
  const char* env = std::getenv("NORVA_SHELL_RECORD");
  return env ? env : "";
}

// The argument vector of execv: the program, its arguments, a null.
std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Starts the program detached (a grandchild that init reaps), so that nothing waits for it. Only
// fork, execv and _exit run between fork and exec.
void SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv = Argv(program, args);
  pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    if (fork() == 0) {
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

// Runs the program, its output and errors discarded, and waits for it; true when it ends with 0.
bool RunAndWait(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv = Argv(program, args);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string TemporaryFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env && IsDirectory(env) ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string PrivateFolder(const std::string& prefix) {
  const std::string dir = TemporaryFolder() + prefix + "-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    throw EInOutError("Não foi possível criar a pasta " + dir + ": " + std::strerror(errno));
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    throw EInOutError("A pasta " + dir + " não pertence a este usuário");
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
    throw EInOutError("Não foi possível proteger a pasta " + dir + ": " + std::strerror(errno));
  return dir + "/";
}

void SetRecordFile(std::string path) {
  std::lock_guard lock(recordMutex);
  recordOverride = std::move(path);
  recordOverrideSet = !recordOverride.empty();
}

bool Execute(const Request& request) {
  const std::string record = RecordFile();
  if (!record.empty()) {
    std::ofstream out(record, std::ios::app);
    out << request.verb << '\t' << (request.hidden ? 1 : 0) << '\t' << request.file;
    if (!request.printer.empty() || request.copies != 1 || !request.media.empty())
      out << '\t' << request.printer << '\t' << request.copies;
    if (!request.media.empty()) out << '\t' << request.media;
    out << '\n';
    return true;
  }
  if (request.verb == "open") {
    std::string program = FindOnPath("xdg-open");
    if (program.empty()) return false;
    SpawnDetached(program, {request.file});
    return true;
  }
  if (request.verb == "print") {
    std::string program = FindOnPath("lp");
    if (program.empty()) return false;
    std::vector<std::string> args;
    if (!request.printer.empty()) args.insert(args.end(), {"-d", request.printer});
    if (request.copies > 1) args.insert(args.end(), {"-n", std::to_string(request.copies)});
    if (!request.media.empty()) args.insert(args.end(), {"-o", "media=" + request.media});
    args.insert(args.end(), {"--", request.file});
    return RunAndWait(program, args);
  }
  return false;
}

bool OpenSpreadsheet(const std::string& file) {
  if (!RecordFile().empty()) {
    Execute({"open", file, false});
    return true;
  }
  for (const char* name : {"localc", "libreoffice", "soffice", "gnumeric"}) {
    std::string program = FindOnPath(name);
    if (program.empty()) continue;
    std::vector<std::string> args;
    if (std::string(name) == "libreoffice" || std::string(name) == "soffice") args.push_back("--calc");
    args.insert(args.end(), {"--", file});
    SpawnDetached(program, args);
    return true;
  }
  std::string opener = FindOnPath("xdg-open");
  if (opener.empty()) return false;
  SpawnDetached(opener, {file});
  return true;
}

std::vector<Request> ReadRecordFile(const std::string& path) {
  std::vector<Request> result;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find('\t');
    size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    Request r{line.substr(0, a), line.substr(b + 1), line.substr(a + 1, b - a - 1) == "1"};
    size_t c = r.file.find('\t');
    if (c != std::string::npos) {
      std::string rest = r.file.substr(c + 1);
      r.file.resize(c);
      size_t d = rest.find('\t');
      r.printer = rest.substr(0, d);
      if (d != std::string::npos) {
        r.copies = std::atoi(rest.c_str() + d + 1);
        size_t e = rest.find('\t', d + 1);
        if (e != std::string::npos) r.media = rest.substr(e + 1);
      }
    }
    result.push_back(std::move(r));
  }
  return result;
}

bool SetPrinterDefaultMedia(const std::string& printer, const std::string& media) {
  if (!RecordFile().empty()) {
    Execute({"lpoptions", media, false, printer, 1});
    return true;
  }
  const std::string program = FindOnPath("lpoptions");
  if (program.empty()) return false;
  const std::string option = "media=" + media;
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    execl(program.c_str(), program.c_str(), "-p", printer.c_str(), "-o", option.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void NotAvailable(std::string_view what) {
  throw ENotSupportedException(std::string(what) + " is not available on this platform");
}

}  // namespace shell
