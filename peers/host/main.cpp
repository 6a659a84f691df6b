// norva-host: the host ERP program as far as the module sees it. Opens the database, leaves the
// connection parameters in NORVA.NORVA_SESSION, loads libnorva_mdfe.so and calls its exports.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "HostDatabase.h"
#include "HostDisplay.h"
#include "HostOptions.h"
#include "ModuleLibrary.h"
#include "SessionHandOver.h"

namespace {

int Run(int argc, char** argv) {
  const host::HostOptions options = host::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.help) {
    std::cout << host::HostUsage();
    return 0;
  }
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  const std::string modulePath = host::ModuleLibrary::Locate(options.module, ec ? argv[0] : self);

  host::HostDisplay display(argc, argv, options);
  auto session = host::OpenHostDatabase(options);
  session->Clock().SetOffset(options.serverClockOffsetHours / 24.0);

  host::ModuleLibrary module(modulePath);
  host::WriteHandOverRows(*session, host::HostConnectionParameters(options, *session));
  int status = 0;
  try {
    module.DORude(session.get());
    module.Ex_F_MDFe(options.modal);
    status = display.RunUntilDone(options.modal);
  } catch (...) {
    // The module is let go of as on a normal end; the first failure is the one reported.
    try {
      module.LibExit();
    } catch (...) {
    }
    throw;
  }
  module.LibExit();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "norva-host: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "norva-host: the module raised an unknown exception" << std::endl;
  }
  return 1;
}
