/*
 * Starts the host program as a child process, drains its two output pipes together until both
 * reach their end, and only then collects its exit status. Reading both at once matters: a child
 * that fills one pipe would block forever if the parent were waiting on the other, or on the exit.
 */
#include "HostProcess.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

HostRun RunHost(const HostCall& call) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv = {NORVA_HOST_PROGRAM};
  argv.insert(argv.end(), call.args.begin(), call.args.end());
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    if (!call.cwd.empty() && chdir(call.cwd.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : call.env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  // While the parent still held these write ends, read would never see the end of the stream and
  // the loop below would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  std::thread beside;
  // Its own thread lets the callback sleep or signal the child while the pipes are still being
  // drained.
  if (call.whileRunning) beside = std::thread(call.whileRunning, static_cast<int>(pid));
  HostRun run;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so the stream still open can go on alone.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.out : run.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (beside.joinable()) beside.join();
  // A child killed by a signal gives -1; 126 means its folder could not be entered, 127 that exec
  // failed.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
