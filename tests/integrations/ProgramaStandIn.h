/*
 * Forks and runs a program with its standard output sent to a file, then polls that file until the
 * first line announces an address, which callers read through url(). The destructor ends the child
 * with SIGTERM and waits for it. An empty url() means no announcement came within about ten
 * seconds (200 tries of 50 ms).
 */
#pragma once
// A stand-in program as ./dev run starts it, on its demo files and a free port, stopped at the end.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

class ProgramaStandIn {
 public:
  ProgramaStandIn(const std::filesystem::path& dir, const char* programa, const std::string& contas,
                  const std::string& dados) {
    const std::string saida = (dir / (std::filesystem::path(programa).filename().string() + ".out")).string();
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, STDOUT_FILENO);
      execl(programa, programa, "--port", "0", "--accounts", contas.c_str(), "--data", dados.c_str(), nullptr);
      // Reached only when execl fails; _exit keeps the child from running the parent's exit
      // handlers.
      _exit(127);
    }
    const std::string marca = "listening on ";
    for (int i = 0; i < 200 && url_.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::ifstream in(saida);
      std::string linha;
      // The address runs from the marker to the next space, or to the line's end when there is
      // none.
      if (std::getline(in, linha) && linha.rfind(marca, 0) == 0)
        url_ = linha.substr(marca.size(), linha.find(' ', marca.size()) - marca.size());
    }
  }
  ~ProgramaStandIn() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ProgramaStandIn(const ProgramaStandIn&) = delete;
  ProgramaStandIn& operator=(const ProgramaStandIn&) = delete;
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};
