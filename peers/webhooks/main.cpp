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
  // The first lambda stores the options this program adds, two of them straight into the harness
  // options, and returns false for a name it does not handle, leaving next() uncalled.
  return standin::run_program(
      argc, argv, "webhooks-stand-in", usage, options.server,
      [&](const std::string& arg, const std::function<std::string()>& next) {
        if (arg == "--base-path") {
          // The resource name is appended directly to this value, so it needs its final slash:
          // "/api/" gives "/api/reclassificacao".
          options.base_path = next();
        } else if (arg == "--tls-certificate") {
          options.server.tls_certificate = next();
        } else if (arg == "--tls-key") {
          options.server.tls_private_key = next();
        } else {
          return false;
        }
        return true;
      },
      [&](const std::string& token_file) {
        // The routes are fixed when the server is built, so the base path must be set before this
        // call.
        auto server = webhooks::make_server(options);
        return standin::run_until_signalled(*server, token_file);
      });
}
