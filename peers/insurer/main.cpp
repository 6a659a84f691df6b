// insurer-stand-in: the cargo insurer's endorsement SOAP service's stand-in as a program of its own.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "InsurerServer.h"

namespace {

void usage() {
  std::cerr << "usage: insurer-stand-in [--host 127.0.0.1] [--port N] --contas FILE [--path PATH] [--limite VALOR]\n"
               "                        [--control-token-file FILE] [--log FILE]\n"
               "  --contas FILE   JSON list of {usuario, senha, codatm, teste}: the insurer's accounts, each with\n"
               "                  the company's code and whether it endorses in test mode\n"
               "  --path PATH     where the service answers (default /index.soap)\n"
               "  --limite VALOR  the largest cargo value endorsed (default 1000000)\n";
}

}  // namespace

int main(int argc, char** argv) {
  insurer::Options options;
  std::string token_file;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      auto next = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        return argv[++i];
      };
      if (standin::read_common_option(arg, next, options.server, token_file)) {
      } else if (arg == "--contas") {
        std::ifstream in(next());
        for (const auto& c : nlohmann::json::parse(in))
          options.contas.push_back({c.at("usuario").get<std::string>(), c.at("senha").get<std::string>(),
                                    c.at("codatm").get<std::string>(), c.value("teste", false)});
      } else if (arg == "--path") {
        options.path = next();
      } else if (arg == "--limite") {
        options.limite = std::stod(next());
      } else if (arg == "--help" || arg == "-h") {
        usage();
        return 0;
      } else {
        throw std::runtime_error("unknown option " + arg);
      }
    }
    auto server = insurer::make_server(options);
    return standin::run_until_signalled(*server, token_file);
  } catch (const std::exception& e) {
    std::cerr << "insurer-stand-in: " << e.what() << "\n";
    usage();
    return 2;
  }
}
