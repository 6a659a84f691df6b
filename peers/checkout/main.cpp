// checkout-stand-in: the card checkout service's stand-in as a program of its own.
#include <iostream>
#include <string>

#include "CheckoutServer.h"

namespace {

void usage() {
  std::cerr << "usage: checkout-stand-in [--host 127.0.0.1] [--port N] --accounts FILE [--data FILE]\n"
               "                         [--token-seconds N] [--control-token-file FILE] [--log FILE]\n"
               "  --accounts FILE  JSON list of {usuario, senha}: the client ids and secrets the token request takes\n"
               "  --data FILE      JSON {orders: [{orderNumber, authorized (cents), status}], links: [{id, name,\n"
               "                   price, orders}]}: the checkout orders and payment links it knows\n";
}

}  // namespace

int main(int argc, char** argv) {
  checkout::Options options;
  std::string token_file;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      auto next = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        return argv[++i];
      };
      if (standin::read_common_option(arg, next, options.server, token_file)) {
      } else if (arg == "--data") {
        checkout::read_data(next(), options);
      } else if (arg == "--token-seconds") {
        options.token_seconds = std::stoi(next());
      } else if (arg == "--help" || arg == "-h") {
        usage();
        return 0;
      } else {
        throw std::runtime_error("unknown option " + arg);
      }
    }
    checkout::Service service(options);
    return standin::run_until_signalled(service.server(), token_file);
  } catch (const std::exception& e) {
    std::cerr << "checkout-stand-in: " << e.what() << "\n";
    usage();
    return 2;
  }
}
