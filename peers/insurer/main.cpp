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
  // Both callbacks hold options by reference, so it is declared in main, where it outlives the
  // run_program call that uses them. make_server takes its Options by value, so the server works
  // on a copy of what options holds when the second callback runs.
  return standin::run_program(
      argc, argv, "insurer-stand-in", usage, options.server,
      [&](const std::string& arg, const std::function<std::string()>& next) {
        if (arg == "--contas") {
          // The file is appended to contas, so a second --contas adds its accounts to those of the
          // first. A missing usuario, senha or codatm makes at() throw, while an absent teste
          // means false.
          std::ifstream in(next());
          for (const auto& c : nlohmann::json::parse(in))
            options.contas.push_back({c.at("usuario").get<std::string>(), c.at("senha").get<std::string>(),
                                      c.at("codatm").get<std::string>(), c.value("teste", false)});
        } else if (arg == "--path") {
          options.path = next();
        } else if (arg == "--limite") {
          // std::stod throws std::invalid_argument when the value does not start with a number.
          options.limite = std::stod(next());
        } else {
          // False tells run_program that the argument is none of these three; true means it was
          // taken.
          return false;
        }
        return true;
      },
      [&](const std::string& token_file) {
        auto server = insurer::make_server(options);
        return standin::run_until_signalled(*server, token_file);
      });
}
