#pragma once
// A stand-in of the two REST trip-monitoring providers besides Ravex, on one harness server:
// Pathfind under "/pathfind/" (a login by operation code, user and key that gives a bearer; the
// route's loading with its points of interest, the trip's release, its consultation and revert, in
// that order) and Trafegus under "/trafegus/" (HTTP Basic plus the application header; lookups
// and creates of vehicles, drivers, helpers and carriers, the trip's insertion and its status
// changes), with the refusals of the real services.
#include <memory>
#include <string>
#include <vector>

#include "peers/harness/StandIn.h"

namespace monitoramento {

struct RotaPathfind {
  std::string id;
  std::vector<std::string> pois;
};

// A party Trafegus already knows: its document and its code there.
struct Cadastro {
  std::string documento;
  std::string codigo;
};

struct Options {
  standin::Options server;
  // Pathfind: the operation code of the login and the routes it planned.
  std::string operacao = "OP-DEMO";
  std::vector<RotaPathfind> rotas;
  // Trafegus: the application code the header must carry and the parties it knows.
  std::string aplicacao = "517";
  std::vector<Cadastro> veiculos, motoristas, ajudantes, transportadores;
};

std::unique_ptr<standin::Server> make_server(Options options);

}  // namespace monitoramento
