// webhooks-stand-in: the webhook service's stand-in as a program of its own.
#include <iostream>
#include <string>

#include "WebhooksServer.h"

namespace {

void usage() {
  std::cerr << "usage: webhooks-stand-in [--host 127.0.0.1] [--port N] --accounts FILE [--control-token-file FILE]\n"
               "                         [--log FILE] [--base-path /api/] [--tls-certificate PEM --tls-key PEM]\n"
               "  --accounts FILE  JSON list of {usuario, senha}: the logins Basic authentication takes\n";
}

}  // namespace

int main(int argc, char** argv) {
  webhooks::Options options;
  std::string token_file;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      auto next = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        return argv[++i];
      };
      if (standin::read_common_option(arg, next, options.server, token_file)) {
      } else if (arg == "--base-path") {
        options.base_path = next();
      } else if (arg == "--tls-certificate") {
        options.server.tls_certificate = next();
      } else if (arg == "--tls-key") {
        options.server.tls_private_key = next();
      } else if (arg == "--help" || arg == "-h") {
        usage();
        return 0;
      } else {
        throw std::runtime_error("unknown option " + arg);
      }
    }
    auto server = webhooks::make_server(options);
    return standin::run_until_signalled(*server, token_file);
  } catch (const std::exception& e) {
    std::cerr << "webhooks-stand-in: " << e.what() << "\n";
    usage();
    return 2;
  }
}
