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

// The callbacks share `options` by reference. The Service is built in the last one, after the
// whole command line is read, so the order of the options does not matter.
int main(int argc, char** argv) {
  checkout::Options options;
  return standin::run_program(
      argc, argv, "checkout-stand-in", usage, options.server,
      [&](const std::string& arg, const std::function<std::string()>& next) {
        if (arg == "--data") {
          checkout::read_data(next(), options);
        } else if (arg == "--token-seconds") {
          // stoi throws on text that does not start with a number; run_program() reports it and
          // returns 2.
          options.token_seconds = std::stoi(next());
        } else {
          // Tells run_program() that the option is not handled here, so it goes on to test for
          // --help and then refuses it.
          return false;
        }
        return true;
      },
      [&](const std::string& token_file) {
        checkout::Service service(options);
        return standin::run_until_signalled(service.server(), token_file);
      });
}
