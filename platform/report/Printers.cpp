/*
 * Lists printer names either from an environment variable or from the output of lpstat, which is
 * found on PATH and started directly. Both sources pass through Split, which trims line ends and
 * drops empty names.
 */
#include "Printers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace report {

namespace {

std::string FindLpstat() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry in PATH means the current folder.
    std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / "lpstat";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// The standard output of `lpstat -e`, run without a shell; empty on any failure.
std::string RunLpstat() {
  std::string program = FindLpstat();
  if (program.empty()) return {};
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-e"), nullptr};
  pid_t child = 0;
  int rc = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or the read below would never see the end of the
  // output.
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    int status = 0;
    // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never
    // exit; it also reaps the child.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
  }
  close(fds[0]);
  return out;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> names;
  std::stringstream in(text);
  std::string name;
  while (std::getline(in, name, separator)) {
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace

std::vector<std::string> InstalledPrinters() {
  // A variable that is set but empty gives no printers, and lpstat isn't run.
  if (const char* setting = std::getenv("NORVA_PRINTERS")) return Split(setting, ';');
  return Split(RunLpstat(), '\n');
}

}  // namespace report
