// safetrace-receiver-stand-in: the traceability service's receiver stand-in as a program of its own.
#include <iostream>
#include <string>

#include "ReceiverServer.h"

namespace {

void usage() {
  std::cerr << "usage: safetrace-receiver-stand-in [--host 127.0.0.1] [--port N] --accounts FILE [--path /safetrace/receber]\n"
               "                                    [--control-token-file FILE] [--log FILE]\n"
               "  --accounts FILE  JSON list of {usuario, senha}: the logins Basic authentication takes\n";
}

}  // namespace

int main(int argc, char** argv) {
  safetrace::Options options;
  // The first lambda handles the one option this program adds and returns false for the rest. It
  // calls next() only after recognising the name, so a value is not consumed for an option it does
  // not know.
  return standin::run_program(
      argc, argv, "safetrace-receiver-stand-in", usage, options.server,
      [&](const std::string& arg, const std::function<std::string()>& next) {
        if (arg != "--path") return false;
        options.path = next();
        return true;
      },
      [&](const std::string& token_file) {
        // options is captured by reference, so the server is built from the values it holds at
        // this moment, including a path set by the lambda above.
        auto server = safetrace::make_server(options);
        return standin::run_until_signalled(*server, token_file);
      });
}
