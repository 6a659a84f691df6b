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
  // The first lambda receives each option name and returns false for those it does not handle.
  // next() supplies the value and is called only once the name is recognised.
  return standin::run_program(
      argc, argv, "tripimport-stand-in", usage, options.server,
      [&](const std::string& arg, const std::function<std::string()>& next) {
        if (arg == "--path") {
          options.path = next();
        } else if (arg == "--namespace") {
          options.service_namespace = next();
        } else if (arg == "--first-id") {
          // std::stoi throws when the value does not start with a number or does not fit an int.
          options.first_id = std::stoi(next());
        } else {
          return false;
        }
        return true;
      },
      [&](const std::string& token_file) {
        // Reads options by reference at this point, so path, namespace and first id must have been
        // set by now. make_server takes its own copy, and later changes would not reach the
        // running service.
        auto server = tripimport::make_server(options);
        return standin::run_until_signalled(*server, token_file);
      });
}
