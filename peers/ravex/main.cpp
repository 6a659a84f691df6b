// ravex-stand-in: the Ravex trip-monitoring API's stand-in as a program of its own.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "RavexServer.h"

namespace {

constexpr const char* kUso =
    "usage: ravex-stand-in [--host 127.0.0.1] [--port N] --accounts FILE [--data FILE]\n"
    "                      [--control-token-file FILE] [--log FILE]\n"
    "  --accounts FILE  JSON list of {usuario, senha, token}: the password grant's logins and the\n"
    "                   bearer each is given\n"
    "  --data FILE      JSON {rotas, transportadoras, conhecidos}: the routes the router built\n"
    "                   ({id, dia, placa, distanciaMetros, veiculoId, pedidos: [{numero,\n"
    "                   ordemCarregamento}]}), the carriers ({cnpjCpf, id}) and the ids already\n"
    "                   registered\n";

// Absent and null both give an empty string. Any other type than a string throws, so ids must be
// quoted in the file even when they are digits.
std::string texto(const nlohmann::json& o, const char* nome) {
  return o.contains(nome) && !o[nome].is_null() ? o[nome].get<std::string>() : std::string();
}

// Appends to the lists in options. An unreadable file, malformed JSON or a member of the wrong
// type throws, and what was read before that stays in options.
void read_data(const std::string& path, ravex::Options& options) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  const nlohmann::json data = nlohmann::json::parse(in);
  // A list that is missing from the file counts as empty, so each of the three is optional.
  for (const auto& r : data.value("rotas", nlohmann::json::array())) {
    ravex::Route route;
    route.id = texto(r, "id");
    route.dia = texto(r, "dia");
    route.placa = texto(r, "placa");
    route.distanciaMetros = r.value("distanciaMetros", 0.0);
    route.veiculoId = texto(r, "veiculoId");
    for (const auto& p : r.value("pedidos", nlohmann::json::array())) {
      ravex::RouteOrder order;
      // The one required member: at() throws when an order has no numero.
      order.numero = p.at("numero").get<double>();
      // Left unset when absent or null, which the server later answers as null; 0 is kept as a
      // real value.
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

// Both callbacks capture options by reference, so whatever the command line and read_data have put
// there when make_server is called goes into the server, which receives its own copy.
int main(int argc, char** argv) {
  ravex::Options options;
  return standin::run_program_with_data(argc, argv, "ravex-stand-in", kUso, options.server,
                                        [&](const std::string& path) { read_data(path, options); },
                                        [&] { return ravex::make_server(options); });
}
