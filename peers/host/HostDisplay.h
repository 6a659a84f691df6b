#pragma once
// The display the host offers the module: real windows, or a scripted user without any.
#include <memory>

class QCoreApplication;

namespace host {

struct HostOptions;

class HostDisplay {
 public:
  // Throws HostError when windows are asked for and there is no display to show them on, or the
  // script cannot be read.
  HostDisplay(int& argc, char** argv, const HostOptions& options);
  ~HostDisplay();

  // After Ex_F_MDFe: runs the event loop while a modeless screen is open, or while the scripted
  // user plays the rest of its script. Returns the exit status.
  int RunUntilDone(bool modal);

 private:
  bool headless_;
  std::unique_ptr<QCoreApplication> app_;
};

}  // namespace host
