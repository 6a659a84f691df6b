/*
 * Hands files to desktop programs (viewers, spreadsheets, the lp printing command) by fork and
 * exec, passing arguments one by one instead of as a command line. While a record file is set,
 * requests are appended to it as tab-separated lines and no program is started; ReadRecordFile
 * turns those lines back into requests. Programs are looked up along PATH first, then either
 * watched briefly, for viewers that stay open, or run to their end, for printing. The file also
 * prepares temporary and per-user folders.
 */
#include "Shell.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "rtl/Exception.h"

namespace shell {

namespace {

// Guards the two override variables below, which SetRecordFile writes and RecordFile reads.
std::mutex recordMutex;
std::string recordOverride;
bool recordOverrideSet = false;

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The override wins over NORVA_SHELL_RECORD; an empty result means requests are really carried
// out.
std::string RecordFile() {
  std::lock_guard lock(recordMutex);
  if (recordOverrideSet) return recordOverride;
  const char* env = std::getenv("NORVA_SHELL_RECORD");
  return env ? env : "";
}

// The argument vector of execv: the program, its arguments, a null.
std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& args) {
  // The pointers borrow from `program` and `args`, so both must outlive the exec.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Starts the program as a grandchild that init reaps, so that nothing waits for it to end, and
// waits up to kOpenWaitMilliseconds for its exit status, which a watcher process in between hands
// over through a pipe. Accepted when it ended with 0 or runs on. Only fork, execv, waitpid, write
// and _exit run between fork and exec.
bool OpenAndWait(const std::string& program, const std::vector<std::string>& args) {
  // Built before the fork, because allocating memory in the child of a multithreaded process could
  // deadlock.
  std::vector<char*> argv = Argv(program, args);
  int status[2];
  // Close-on-exec keeps the opened program from holding the pipe for as long as it runs.
  if (pipe2(status, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(status[0]);
    close(status[1]);
    return false;
  }
  if (child == 0) {
    // The first child leaves at once, which orphans the watcher; the watcher stays behind only to
    // wait for the opener.
    if (fork() == 0) {
      const pid_t opener = fork();
      if (opener == 0) {
        execv(program.c_str(), argv.data());
        _exit(127);
      }
      unsigned char code = 127;
      int st = 0;
      if (opener > 0) {
        while (waitpid(opener, &st, 0) < 0 && errno == EINTR) {
        }
        // An opener ended by a signal has no exit status, so 128 stands in as a failure; 127
        // remains when the fork failed.
        code = WIFEXITED(st) ? static_cast<unsigned char>(WEXITSTATUS(st)) : 128;
      }
      (void)!write(status[1], &code, 1);
      _exit(0);
    }
    _exit(0);
  }
  // With this copy closed, a watcher that dies without writing gives end of file, which counts as
  // not accepted below.
  close(status[1]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenWaitMilliseconds);
  bool accepted = true;  // no status by the limit: the viewer is up
  for (;;) {
    // rounded up, and polled again while short of the limit: the wait is never cut below the bound
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
    pollfd ready{status[0], POLLIN, 0};
    // Clamped at 0 because poll takes a negative time-out as waiting forever.
    const int n = poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && std::chrono::steady_clock::now() < limit) continue;
    if (n > 0) {
      unsigned char code = 1;
      accepted = read(status[0], &code, 1) == 1 && code == 0;
    }
    break;
  }
  close(status[0]);
  return accepted;
}

// Runs the program and waits for it, its output and errors read as one text; accepted when it
// ends with 0.
Result RunAndWait(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv = Argv(program, args);
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) return {};
  pid_t child = fork();
  if (child < 0) {
    close(output[0]);
    close(output[1]);
    return {};
  }
  if (child == 0) {
    // The copies made by dup2 do not inherit close-on-exec, so the program keeps its output and
    // error streams.
    dup2(output[1], 1);
    dup2(output[1], 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The read loop would never see end of file while this process still held the write end.
  close(output[1]);
  Result result;
  char buffer[512];
  // The output is drained before waitpid: a program that filled the pipe would otherwise block and
  // never end.
  for (;;) {
    const ssize_t n = read(output[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.answer.append(buffer, static_cast<size_t>(n));
  }
  close(output[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.accepted = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  while (!result.answer.empty() && std::isspace(static_cast<unsigned char>(result.answer.back())))
    result.answer.pop_back();
  return result;
}

}  // namespace

// Returns the first executable match in PATH order, or an empty text. Empty PATH entries are
// skipped, not taken as the current folder.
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

// TMPDIR counts only when it names an existing folder. The result ends in a slash, so callers
// append names directly.
std::string TemporaryFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env && IsDirectory(env) ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// Gives a folder only this user can enter: prefix "x" for user 1000 under /tmp becomes
// "/tmp/x-1000/". An existing folder is accepted, so its owner and mode are checked afterwards.
std::string PrivateFolder(const std::string& prefix) {
  const std::string dir = TemporaryFolder() + prefix + "-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    throw EInOutError("Não foi possível criar a pasta " + dir + ": " + std::strerror(errno));
  // lstat does not follow a symbolic link, so a link placed under this name is refused even if it
  // leads to a folder.
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    throw EInOutError("A pasta " + dir + " não pertence a este usuário");
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
    throw EInOutError("Não foi possível proteger a pasta " + dir + ": " + std::strerror(errno));
  return dir + "/";
}

// An empty path drops the override and lets the environment variable decide again.
void SetRecordFile(std::string path) {
  std::lock_guard lock(recordMutex);
  recordOverride = std::move(path);
  recordOverrideSet = !recordOverride.empty();
}

Result Submit(const Request& request) {
  const std::string record = RecordFile();
  if (!record.empty()) {
    std::ofstream out(record, std::ios::app);
    out << request.verb << '\t' << (request.hidden ? 1 : 0) << '\t' << request.file;
    // Printer and copies are written together once any print setting differs from its default, so
    // media is always the sixth field: "print", 0, "a.pdf", "", 1, "A4".
    if (!request.printer.empty() || request.copies != 1 || !request.media.empty())
      out << '\t' << request.printer << '\t' << request.copies;
    if (!request.media.empty()) out << '\t' << request.media;
    out << '\n';
    return {true, {}};
  }
  if (request.verb == "open") {
    std::string program = FindOnPath("xdg-open");
    if (program.empty()) return {};
    return {OpenAndWait(program, {request.file}), {}};
  }
  if (request.verb == "print") {
    std::string program = FindOnPath("lp");
    if (program.empty()) return {};
    std::vector<std::string> args;
    if (!request.printer.empty()) args.insert(args.end(), {"-d", request.printer});
    if (request.copies > 1) args.insert(args.end(), {"-n", std::to_string(request.copies)});
    if (!request.media.empty()) args.insert(args.end(), {"-o", "media=" + request.media});
    // The "--" ends the options, so a file name starting with a dash is not read as one.
    args.insert(args.end(), {"--", request.file});
    return RunAndWait(program, args);
  }
  return {};
}

bool Execute(const Request& request) { return Submit(request).accepted; }

// Tries each spreadsheet program in turn, moving on when one is absent or fails within the wait,
// and ends with the desktop's default opener.
bool OpenSpreadsheet(const std::string& file) {
  if (!RecordFile().empty()) {
    Execute({"open", file, false});
    return true;
  }
  for (const char* name : {"localc", "libreoffice", "soffice", "gnumeric"}) {
    std::string program = FindOnPath(name);
    if (program.empty()) continue;
    std::vector<std::string> args;
    // These two names start the whole office suite, so the spreadsheet part has to be asked for.
    if (std::string(name) == "libreoffice" || std::string(name) == "soffice") args.push_back("--calc");
    args.insert(args.end(), {"--", file});
    if (OpenAndWait(program, args)) return true;
  }
  std::string opener = FindOnPath("xdg-open");
  return !opener.empty() && OpenAndWait(opener, {file});
}

std::vector<Request> ReadRecordFile(const std::string& path) {
  std::vector<Request> result;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find('\t');
    size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    // Lines with fewer than two tabs hold no complete request and are skipped.
    if (b == std::string::npos) continue;
    // With tabs at a = 4 and b = 6, "open", "0", "a.pdf" gives the verb from 0 to 3, the flag at 5
    // and the rest from 7.
    Request r{line.substr(0, a), line.substr(b + 1), line.substr(a + 1, b - a - 1) == "1"};
    size_t c = r.file.find('\t');
    if (c != std::string::npos) {
      std::string rest = r.file.substr(c + 1);
      r.file.resize(c);
      size_t d = rest.find('\t');
      r.printer = rest.substr(0, d);
      if (d != std::string::npos) {
        // atoi stops at the tab before the media, so the field needs no cutting out.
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
    // The record has the media in the file field here, with the printer after it.
    Execute({"lpoptions", media, false, printer, 1});
    return true;
  }
  const std::string program = FindOnPath("lpoptions");
  if (program.empty()) return false;
  const std::string option = "media=" + media;
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Exec replaces the child with lpoptions; 127 is reached only if that fails, and then reads as
    // false below.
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
