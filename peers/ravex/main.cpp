// ravex-stand-in: the Ravex trip-monitoring API's stand-in as a program of its own.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "RavexServer.h"

namespace {

void usage() {
  std::cerr << "usage: ravex-stand-in [--host 127.0.0.1] [--port N] --accounts FILE [--data FILE]\n"
               "                      [--control-token-file FILE] [--log FILE]\n"
               "  --accounts FILE  JSON list of {usuario, senha, token}: the password grant's logins and the\n"
               "                   bearer each is given\n"
               "  --data FILE      JSON {rotas, transportadoras, conhecidos}: the routes the router built\n"
               "                   ({id, dia, placa, distanciaMetros, veiculoId, pedidos: [{numero,\n"
               "                   ordemCarregamento}]}), the carriers ({cnpjCpf, id}) and the ids already\n"
               "                   registered\n";
}

std::string texto(const nlohmann::json& o, const char* nome) {
  return o.contains(nome) && !o[nome].is_null() ? o[nome].get<std::string>() : std::string();
}

void read_data(const std::string& path, ravex::Options& options) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  const nlohmann::json data = nlohmann::json::parse(in);
  for (const auto& r : data.value("rotas", nlohmann::json::array())) {
    ravex::Route route;
    route.id = texto(r, "id");
    route.dia = texto(r, "dia");
    route.placa = texto(r, "placa");
    route.distanciaMetros = r.value("distanciaMetros", 0.0);
    route.veiculoId = texto(r, "veiculoId");
    for (const auto& p : r.value("pedidos", nlohmann::json::array())) {
      ravex::RouteOrder order;
      order.numero = p.at("numero").get<double>();
      if (p.contains("ordemCarregamento") && !p["ordemCarregamento"].is_null())
        order.ordemCarregamento = p["ordemCarregamento"].get<int>();
      route.pedidos.push_back(order);
    }
    options.routes.push_back(route);
  }
  for (const auto& c : data.value("transportadoras", nlohmann::json::array()))
    options.carriers.push_back({texto(c, "cnpjCpf"), texto(c, "id")});
  for (const auto& id : data.value("conhecidos", nlohmann::json::array())) options.conhecidos.push_back(id.get<std::string>());
}

}  // namespace

int main(int argc, char** argv) {
  ravex::Options options;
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
        read_data(next(), options);
      } else if (arg == "--help" || arg == "-h") {
        usage();
        return 0;
      } else {
        throw std::runtime_error("unknown option " + arg);
      }
    }
    auto server = ravex::make_server(options);
    return standin::run_until_signalled(*server, token_file);
  } catch (const std::exception& e) {
    std::cerr << "ravex-stand-in: " << e.what() << "\n";
    usage();
    return 2;
  }
}
