#pragma once
// A stand-in of the Ravex trip-monitoring API: the OAuth2 password grant and the bearer on every
// call, JSON bodies, the master data, orders, billed trips with deliveries, invoices and their
// items, and the routes its router built, with the refusals of the real service.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "peers/harness/StandIn.h"

namespace ravex {

struct RouteOrder {
  double numero = 0;
  std::optional<int> ordemCarregamento;
};

// A route the router built: its day ("yyyy-mm-dd"), vehicle plate and orders.
struct Route {
  std::string id;
  std::string dia;
  std::string placa;
  double distanciaMetros = 0;
  std::vector<RouteOrder> pedidos;
  std::string veiculoId;  // the vehicle's own id, written before the route's "id" when set
};

struct Carrier {
  std::string cnpjCpf;
  std::string id;
};

struct Options {
  standin::Options server;
  std::vector<Route> routes;
  std::vector<Carrier> carriers;
  // Ids the provider already knows (registered before this run): reference points, products, vehicles.
  std::vector<std::string> conhecidos;
};

// Builds the stand-in on a harness server (not yet started). Its resources live under "/api/",
// the token under "/token".
std::unique_ptr<standin::Server> make_server(Options options);

}  // namespace ravex
