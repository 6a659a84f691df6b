// monitoramento-stand-in: the Pathfind and Trafegus trip-monitoring APIs' stand-in as a program of its own.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "MonitoramentoServer.h"

namespace {

constexpr const char* kUso =
    "usage: monitoramento-stand-in [--host 127.0.0.1] [--port N] --accounts FILE [--data FILE]\n"
    "                             [--control-token-file FILE] [--log FILE]\n"
    "  --accounts FILE  JSON list of {usuario, senha, token}: the logins (Pathfind's user and key,\n"
    "                   Trafegus' Basic credentials) and the bearer a Pathfind login is given\n"
    "  --data FILE      JSON {pathfind: {operacao, rotas: [{id, pois}]}, trafegus: {aplicacao,\n"
    "                   veiculos, motoristas, ajudantes, transportadores: [{documento, codigo}]}}\n";

// A missing or null member reads as an empty string. The contains test has to come first, because
// o is const and indexing an absent key there is not allowed. A member of another type throws, so
// a code must be quoted in the file.
std::string texto(const nlohmann::json& o, const char* nome) {
  return o.contains(nome) && !o[nome].is_null() ? o[nome].get<std::string>() : std::string();
}

// Changes options in place and leaves alone what the file does not mention: without an "operacao"
// key the default operation code stays, while an explicit null replaces it with an empty string.
void read_data(const std::string& path, monitoramento::Options& options) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  const nlohmann::json data = nlohmann::json::parse(in);
  const nlohmann::json pathfind = data.value("pathfind", nlohmann::json::object());
  if (pathfind.contains("operacao")) options.operacao = texto(pathfind, "operacao");
  for (const auto& r : pathfind.value("rotas", nlohmann::json::array()))
    options.rotas.push_back({texto(r, "id"), r.value("pois", std::vector<std::string>{})});
  const nlohmann::json trafegus = data.value("trafegus", nlohmann::json::object());
  if (trafegus.contains("aplicacao")) options.aplicacao = texto(trafegus, "aplicacao");
  // Pairs each key with the address of the list it fills, so one loop serves the four kinds of
  // party.
  for (auto [nome, lista] : {std::pair{"veiculos", &options.veiculos}, {"motoristas", &options.motoristas},
                             {"ajudantes", &options.ajudantes}, {"transportadores", &options.transportadores}})
    for (const auto& c : trafegus.value(nome, nlohmann::json::array())) lista->push_back({texto(c, "documento"), texto(c, "codigo")});
}

}  // namespace

int main(int argc, char** argv) {
  monitoramento::Options options;
  // Both lambdas refer to the one options object: read_data writes into it, and make_server takes
  // a copy as it stands when the second lambda runs.
  return standin::run_program_with_data(argc, argv, "monitoramento-stand-in", kUso, options.server,
                                        [&](const std::string& path) { read_data(path, options); },
                                        [&] { return monitoramento::make_server(options); });
}
