// tripimport-stand-in: the Ravex trip-import SOAP service's stand-in as a program of its own.
#include <iostream>
#include <string>

#include "TripImportServer.h"

namespace {

void usage() {
  std::cerr << "usage: tripimport-stand-in [--host 127.0.0.1] [--port N] --accounts FILE [--path PATH]\n"
               "                           [--namespace URI] [--first-id N] [--control-token-file FILE] [--log FILE]\n"
               "  --accounts FILE   JSON list of {usuario, senha}: the logins the service takes\n"
               "  --path PATH       where the service answers (default /sivirafull/Service.asmx)\n"
               "  --namespace URI   the service namespace, also the prefix of the SOAP actions\n"
               "  --first-id N      the Id of the first trip imported (default 4711)\n";
}

}  // namespace

int main(int argc, char** argv) {
  tripimport::Options options;
  std::string token_file;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      auto next = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        return argv[++i];
      };
      if (standin::read_common_option(arg, next, options.server, token_file)) {
      } else if (arg == "--path") {
        options.path = next();
      } else if (arg == "--namespace") {
        options.service_namespace = next();
      } else if (arg == "--first-id") {
        options.first_id = std::stoi(next());
      } else if (arg == "--help" || arg == "-h") {
        usage();
        return 0;
      } else {
        throw std::runtime_error("unknown option " + arg);
      }
    }
    auto server = tripimport::make_server(options);
    return standin::run_until_signalled(*server, token_file);
  } catch (const std::exception& e) {
    std::cerr << "tripimport-stand-in: " << e.what() << "\n";
    usage();
    return 2;
  }
}
