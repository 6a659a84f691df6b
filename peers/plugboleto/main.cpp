// plugboleto-stand-in: the slip-registration service's stand-in as a program of its own.
#include <iostream>
#include <sstream>
#include <string>

#include "PlugBoletoServer.h"

namespace {

// Printed to stderr both for --help, which then exits with 0, and after an exception in main,
// which exits with 2.
void usage() {
  std::cerr << "usage: plugboleto-stand-in [--host 127.0.0.1] [--port N] [--download-port N] --accounts FILE\n"
               "                           --cedentes CNPJ[,CNPJ...] [--control-token-file FILE] [--log FILE]\n"
               "  --accounts FILE   JSON list of {usuario: the software house's CNPJ, token: its token}\n"
               "  --download-port N also serve the finished print batches on this port\n";
}

}  // namespace

int main(int argc, char** argv) {
  plugboleto_standin::Options options;
  std::string token_file;
  // Stays -1 unless --download-port is given; the test below is >= 0, so port 0 also counts as
  // asked for.
  int download_port = -1;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      // Captures i by reference, so taking a value also moves the loop past it; an option at the
      // end of the line throws instead of reading beyond argv.
      auto next = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        return argv[++i];
      };
      if (standin::read_common_option(arg, next, options.server, token_file)) {
      } else if (arg == "--download-port") {
        download_port = standin::port_number(next());
      } else if (arg == "--cedentes") {
        // Splits on commas and drops empty pieces, so "A,,B" gives two assignors. Repeating the
        // option adds to the list.
        std::stringstream list(next());
        for (std::string c; std::getline(list, c, ',');)
          if (!c.empty()) options.cedentes.push_back(c);
      } else if (arg == "--help" || arg == "-h") {
        usage();
        return 0;
      } else {
        throw std::runtime_error("unknown option " + arg);
      }
    }
    auto service = plugboleto_standin::make_service(options);
    // Declared outside the if so that the download server lives until run_until_signalled returns.
    std::unique_ptr<standin::Server> downloads;
    if (download_port >= 0) {
      // A copy of the main server's options with only the port changed; passing service.state lets
      // both servers see the same slips and batches.
      standin::Options d = options.server;
      d.port = download_port;
      downloads = plugboleto_standin::make_download_server(d, options, service.state);
      downloads->start();
      std::cout << "plugboleto-download-stand-in listening on " << d.host << ":" << downloads->port() << std::endl;
    }
    return standin::run_until_signalled(*service.api, token_file);
  } catch (const std::exception& e) {
    std::cerr << "plugboleto-stand-in: " << e.what() << "\n";
    usage();
    return 2;
  }
}
