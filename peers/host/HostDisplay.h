#pragma once
// The display the host offers the module: real windows (the process's Qt application, which the
// module's widget set attaches to), or none, with a scripted user in the module playing a script.
#include <memory>

class QApplication;

namespace host {

struct HostOptions;

class HostDisplay {
 public:
  // The scripted user's script, for the module to find when it loads.
  static constexpr const char* kScriptVariable = "NORVA_UI_SCRIPT";

  // Throws HostError when windows are asked for and there is no display to show them on, or the
  // script cannot be read.
  HostDisplay(int& argc, char** argv, const HostOptions& options);
  ~HostDisplay();

  // After Ex_F_MDFe: runs the event loop while a modeless screen has a window open. Returns the
  // exit status.
  int RunUntilDone(bool modal);

 private:
  std::unique_ptr<QApplication> app_;
};

}  // namespace host
