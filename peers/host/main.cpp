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
  host::HostOptions options = host::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.help) {
    std::cout << host::HostUsage();
    return 0;
  }
  host::ApplyInstallationSettings(options);
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  const std::string modulePath = host::ModuleLibrary::Locate(options.module, ec ? argv[0] : self);

  host::HostDisplay display(argc, argv, options);
  auto session = host::OpenHostDatabase(options);
  session->Clock().SetOffset(options.serverClockOffsetHours / 24.0);

  host::ModuleLibrary module(modulePath);
  host::WaitForWrites(options.database, std::cerr);
  host::PrepareHostSession(*session, options);
  host::WriteHandOverRows(*session, host::HostConnectionParameters(options, *session));
  int status = 0;
  bool exited = false;
  // A failure of the module is told in the host's own terms before the module is unloaded: the
  // exception's text and type live in the module's code. The module is let go of all the same.
  auto failure = [&](const std::string& why) {
    if (!exited) {
      try {
        module.LibExit();
      } catch (...) {
      }
    }
    return host::HostError(why);
  };
  try {
    module.DORude(session.get());
    if (options.edocFamily.empty()) {
      module.Ex_F_MDFe(options.modal);
      status = display.RunUntilDone(options.modal);
    } else {
      module.Ex_eDoc_Teste(options.edocFamily, options.edocIds);  // modal: returns when it closes
    }
    exited = true;
    module.LibExit();  // the scripted user plays what is left of its script here
  } catch (const std::exception& e) {
    throw failure(e.what());
  } catch (...) {
    throw failure("the module raised an unknown exception");
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "norva-host: " << e.what() << std::endl;
  }
  return 1;
}
