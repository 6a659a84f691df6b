#pragma once
// Runs norva-host as a separate process and collects what it prints.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct HostRun {
  int status = -1;  // exit code, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

struct HostCall {
  std::vector<std::string> args;                            // after the program name
  std::string cwd;                                          // empty: the test's folder
  std::map<std::string, std::optional<std::string>> env;    // set, or unset with nullopt
  std::function<void(int pid)> whileRunning;                // called beside the running program
};

HostRun RunHost(const HostCall& call);

// Lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
