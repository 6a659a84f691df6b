/*
 * Answers a trip-monitoring API from memory, with one handler for each method and path pattern
 * registered on a harness server. Requests under /api/ pass through a shared wrapper that checks
 * the bearer and the path, parses the body, takes the lock and hands the path segments to the
 * handler. Registering handlers store an id that later calls must quote, so a client goes from
 * group to point to order to order item, and from vehicle type to vehicle to trip to delivery to
 * invoice to invoice item. The handlers share one state object, which lasts as long as they do.
 */
#include "RavexServer.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

namespace ravex {

namespace {

using json = nlohmann::ordered_json;
using standin::Reply;

// The replace handler writes U+FFFD where text is not valid UTF-8. The default one would throw,
// for instance on a path segment that a cancellation gives back.
Reply answer(int status, const json& body) { return Reply{status, body.dump(-1, ' ', false, json::error_handler_t::replace)}; }
Reply ok(const json& data) { return answer(200, json{{"success", true}, {"data", data}}); }
// A business refusal still has status 200, so a client must read success to notice it. error() is
// for requests that are malformed, lack the bearer or name no resource.
Reply refused(const std::string& message) { return answer(200, json{{"success", false}, {"message", message}}); }
Reply error(int status, const std::string& message) { return answer(status, json{{"success", false}, {"message", message}}); }

// The registration maps go from the client's own key (name, code, plate, number) to the issued id,
// so a duplicate is found by key and a reference by scanning the values. The api wrapper holds the
// mutex while a handler uses any of this.
struct State {
  std::mutex mutex;
  // One counter serves all prefixes: if the first group gets GR1000, the point registered next
  // gets PR1001. A number is not reused within a run.
  long long next = 1000;
  std::map<std::string, std::string> grupos, pontos, produtos, tipos, veiculos, pedidos, viagens;
  // conhecidos is filled once from the options and counts for whichever kind of id is being
  // checked. The cancelled sets only grow, so a cancelled id stays cancelled for the whole run.
  std::set<std::string> conhecidos, itensPedido, viagensCanceladas, rotasCanceladas, pedidosRotaCancelados;
  std::map<std::string, std::map<std::string, std::string>> entregas;  // trip -> reference point -> delivery
  std::map<std::string, std::string> notas;                           // invoice id -> delivery
  std::set<std::string> itensNota;
  std::vector<Route> routes;
  std::vector<Carrier> carriers;
  std::string id(const char* prefix) { return std::string(prefix) + std::to_string(next++); }
  bool ponto(const std::string& id) const {
    if (conhecidos.count(id)) return true;
    for (const auto& [k, v] : pontos)
      if (v == id) return true;
    return false;
  }
  // Tells whether an id was issued into this map or was known beforehand. It compares values, not
  // keys: with produtos holding "A1" -> "PRD1003", the id "PRD1003" is found and "A1" is not.
  bool valor(const std::map<std::string, std::string>& m, const std::string& id) const {
    if (conhecidos.count(id)) return true;
    for (const auto& [k, v] : m)
      if (v == id) return true;
    return false;
  }
};

// A member that must be a text holding a number with a point (never a comma), or empty.
std::string point_members(const json& body, std::initializer_list<const char*> names) {
  // Stops at the first member that fails, in the order of the list, and returns its message; an
  // empty result means all passed. "1250.75" and "" pass, while "1250,75" is refused.
  for (const char* n : names) {
    // Must come before body[n]: on a const object, operator[] with an absent key is undefined
    // behaviour.
    if (!body.contains(n)) return std::string("Campo obrigatório ausente: ") + n;
    const json& v = body[n];
    if (!v.is_string()) return std::string("Campo ") + n + " deve ser texto";
    const std::string s = v.get<std::string>();
    if (s.find(',') != std::string::npos) return std::string("Campo ") + n + " com vírgula: " + s;
  }
  return {};
}

// Members whose JSON type is fixed.
std::string typed_members(const json& body, std::initializer_list<std::pair<const char*, json::value_t>> members) {
  for (const auto& [n, t] : members) {
    if (!body.contains(n)) return std::string("Campo obrigatório ausente: ") + n;
    const json::value_t got = body[n].type();
    // number_integer stands here for any JSON number. The parser stores 5 as number_unsigned and
    // 5.0 as number_float, so an exact comparison would refuse both.
    const bool number = t == json::value_t::number_integer;
    if (number ? !body[n].is_number() : got != t) return std::string("Campo ") + n + " com tipo errado";
  }
  return {};
}

// An absent member and one that is not a string both read as empty, so callers treat them alike:
// either as a missing field or as an id that matches nothing.
std::string text(const json& body, const char* name) {
  return body.contains(name) && body[name].is_string() ? body[name].get<std::string>() : std::string();
}

}  // namespace

std::unique_ptr<standin::Server> make_server(Options options) {
  // Replaces only the generic name; one chosen by the caller is kept.
  if (options.server.name == "stand-in") options.server.name = "ravex-stand-in";
  auto server = std::make_unique<standin::Server>(options.server);
  // Shared because the handlers outlive this function: each api wrapper holds a reference, which
  // keeps the state alive with the server.
  auto state = std::make_shared<State>();
  state->routes = options.routes;
  state->carriers = options.carriers;
  state->conhecidos.insert(options.conhecidos.begin(), options.conhecidos.end());

  // Outside the api wrapper, since the caller has no bearer yet and sends form parameters, not
  // JSON. The accounts are captured by copy, so the handler does not depend on options after this
  // function returns.
  server->on("POST", "/token", "token", [accounts = options.server.accounts](const standin::Call& call) -> Reply {
    const httplib::Request& req = call.request;
    if (req.get_param_value("grant_type") != "password") return Reply{400, R"({"error":"unsupported_grant_type"})"};
    const std::string usuario = req.get_param_value("username"), senha = req.get_param_value("password");
    // An account without a token cannot log in even with the right password, as there would be no
    // bearer to hand out.
    for (const standin::Account& a : accounts)
      if (a.usuario == usuario && standin::same_secret(a.senha, senha) && !a.token.empty())
        return answer(200, json{{"access_token", a.token}, {"token_type", "bearer"}, {"expires_in", 7199}});
    return Reply{400, R"({"error":"invalid_grant","error_description":"Usuário ou senha inválidos"})"};
  });

  // Every resource: the bearer, a JSON object body, no placeholder left in the path.
  auto api = [state](std::function<Reply(State&, const std::vector<std::string>&, const json&,
                                         const httplib::Request&)> handler) {
    return [state, handler](const standin::Call& call) -> Reply {
      const httplib::Request& req = call.request;
      // The harness must have matched an account, and the scheme must be Bearer as well:
      // credentials sent under another scheme get a 401.
      if (!call.account || req.get_header_value("Authorization").rfind("Bearer ", 0) != 0)
        return error(401, "Authorization has been denied for this request.");
      // A template such as /api/pedido/:id/item sent without its value still holds a colon. The
      // target includes the query string, so a time given there has to be percent-encoded.
      if (req.target.find(':') != std::string::npos) return error(404, "Recurso não encontrado");
      json body;
      try {
        // the server reads no body of a GET: the "{}" the client sends there is taken as read
        body = req.method == "GET" && req.body.empty() ? json::object() : json::parse(req.body);
      } catch (const json::exception& e) {
        return error(400, std::string("JSON inválido: ") + e.what());
      }
      // Valid JSON such as [] or 5 gets past the parser, but the handlers look members up by name
      // and need an object.
      if (!body.is_object()) return error(400, "O corpo deve ser um objeto JSON");
      // Held for the whole handler, so looking for a duplicate and storing the new id are one step
      // for concurrent requests. Handlers must not lock the mutex again, as it is not recursive.
      std::lock_guard lock(state->mutex);
      // Segments are counted after /api/: for /api/pedido/PED1005/item, p[0] is "pedido", p[1] is
      // "PED1005" and p[2] is "item".
      return handler(*state, standin::path_segments(req, "/api/"), body, req);
    };
  };
  using V = std::vector<std::string>;
  using T = json::value_t;

  server->on("POST", "/api/grupo-referencia", "enviarGrupoReferencia", api([](State& s, const V&, const json& b, const auto&) {
    const std::string nome = text(b, "nome");
    if (nome.empty()) return error(400, "Campo nome obrigatório");
    if (s.grupos.count(nome)) return refused("Grupo de referência já cadastrado: " + nome);
    // Stores the id under the name and returns that same id as data; the other registrations keyed
    // by a client value work the same way.
    return ok(s.grupos[nome] = s.id("GR"));
  }));
  server->on("GET", "/api/estado/[^/]+/[^/]+", "obterEstado", api([](State&, const V& p, const json&, const auto&) {
    static const std::map<std::pair<std::string, std::string>, std::string> estados = {
        {{"Brasil", "PR"}, "UF41"}, {{"Brasil", "SP"}, "UF35"}};
    // For /api/estado/Brasil/PR the key is {"Brasil", "PR"}, which gives UF41. The match is exact,
    // so "pr" is refused.
    const auto it = estados.find({p[1], p[2]});
    if (it == estados.end()) return refused("Estado não encontrado");
    return ok(json{{"id", it->second}, {"sigla", p[2]}});
  }));
  server->on("GET", "/api/estado/[^/]+/cidade/[^/]+", "obterCidade", api([](State&, const V& p, const json&, const auto&) {
    // Keyed by the state id that obterEstado returned, not by its abbreviation, so the state has
    // to be looked up first: UF41 with CURITIBA gives CID4106902.
    static const std::map<std::pair<std::string, std::string>, std::string> cidades = {
        {{"UF41", "CURITIBA"}, "CID4106902"}, {{"UF35", "SÃO PAULO"}, "CID3550308"}};
    const auto it = cidades.find({p[1], p[3]});
    if (it == cidades.end()) return refused("Cidade não encontrada");
    return ok(json{{"id", it->second}, {"nome", p[3]}});
  }));
  server->on("POST", "/api/ponto-referencia", "enviarPontoReferencia", api([](State& s, const V&, const json& b, const auto&) {
    if (!s.valor(s.grupos, text(b, "grupoReferenciaId"))) return refused("Grupo de referência desconhecido");
    const std::string cidade = text(b, "cidadeId");
    // These are the two ids obterCidade can return; a city added to its table must be added here
    // too, or its points are refused.
    if (cidade != "CID4106902" && cidade != "CID3550308") return refused("Cidade desconhecida");
    const std::string codigo = text(b, "codigo");
    if (s.pontos.count(codigo)) return refused("Ponto de referência já cadastrado: " + codigo);
    return ok(s.pontos[codigo] = s.id("PR"));
  }));
  server->on("POST", "/api/produto", "enviarProdutos", api([](State& s, const V&, const json& b, const auto&) {
    const std::string codigo = text(b, "codigo");
    if (codigo.empty()) return error(400, "Campo codigo obrigatório");
    if (s.produtos.count(codigo)) return refused("Produto já cadastrado: " + codigo);
    return ok(s.produtos[codigo] = s.id("PRD"));
  }));
  server->on("POST", "/api/tipo-veiculo", "enviarTipoVeiculo", api([](State& s, const V&, const json& b, const auto&) {
    // Checked before the name, so a badly typed body gets a 400 even when the name is also a
    // duplicate.
    if (std::string e = typed_members(b, {{"ehCavalo", T::boolean}}); !e.empty()) return error(400, e);
    const std::string nome = text(b, "nome");
    if (s.tipos.count(nome)) return refused("Tipo de veículo já cadastrado: " + nome);
    return ok(s.tipos[nome] = s.id("TV"));
  }));
  server->on("GET", "/api/transportadora/.+", "localizarTransportadora", api([](State& s, const V& p, const json&, const auto&) {
    // The pattern .+ also matches slashes, so an identifier that spreads over more than one
    // segment arrives here and is answered with 404.
    if (p.size() != 2) return error(404, "Recurso não encontrado");
    for (const Carrier& c : s.carriers)
      if (c.cnpjCpf == p[1]) return ok(json{{"id", c.id}, {"cnpjCpf", c.cnpjCpf}});
    return refused("Transportadora não encontrada");
  }));
  server->on("POST", "/api/veiculo", "enviarVeiculo", api([](State& s, const V&, const json& b, const auto&) {
    if (std::string e = point_members(b, {"peso", "tara"}); !e.empty()) return error(400, e);
    if (std::string e = typed_members(b, {{"spot", T::boolean}, {"estrangeiro", T::boolean}}); !e.empty()) return error(400, e);
    // The type must have been registered first or be among conhecidos. The plate is checked
    // afterwards, so an unknown type is reported before a duplicate plate.
    if (!s.valor(s.tipos, text(b, "tipoVeiculoId"))) return refused("Tipo de veículo desconhecido");
    const std::string placa = text(b, "placa");
    if (s.veiculos.count(placa)) return refused("Veículo já cadastrado: " + placa);
    return ok(s.veiculos[placa] = s.id("VE"));
  }));
  server->on("POST", "/api/pedido", "enviarPedido", api([](State& s, const V&, const json& b, const auto&) {
    if (std::string e = point_members(b, {"pesoBruto", "pesoLiquido", "valorPedido"}); !e.empty()) return error(400, e);
    // The point is quoted by its issued id, not by the codigo it was registered with.
    if (!s.ponto(text(b, "pontoReferenciaId"))) return refused("Ponto de referência desconhecido");
    const std::string numero = text(b, "numero");
    if (s.pedidos.count(numero)) return refused("Pedido já cadastrado: " + numero);
    return ok(s.pedidos[numero] = s.id("PED"));
  }));
  server->on("POST", "/api/pedido/[^/]+/item", "enviarItensPedido", api([](State& s, const V& p, const json& b, const auto&) {
    if (std::string e = point_members(b, {"valorUnitario"}); !e.empty()) return error(400, e);
    if (!s.valor(s.pedidos, p[1])) return refused("Pedido desconhecido");
    if (!s.valor(s.produtos, text(b, "produtoId"))) return refused("Produto desconhecido");
    // Issued only after the checks, so a refused item uses up no number. There is no duplicate
    // check: sending the same item twice gives two ids.
    const std::string id = s.id("IT");
    s.itensPedido.insert(id);
    return ok(id);
  }));
  server->on("GET", "/api/viagem-faturada/identificador/[^/]+", "localizarViagemFaturadaIdentificador",
             api([](State& s, const V& p, const json&, const auto&) {
               const auto it = s.viagens.find(p[2]);
               // A cancelled trip keeps its entry in viagens, so the cancelled set has to be
               // consulted as well; to the client it looks as if it had never existed.
               if (it == s.viagens.end() || s.viagensCanceladas.count(it->second)) return refused("Viagem não encontrada");
               return ok(json{{"id", it->second}});
             }));
  server->on("POST", "/api/viagem-faturada", "enviarViagemFaturada", api([](State& s, const V&, const json& b, const auto&) {
    if (std::string e = point_members(b, {"pesoBrutoTotal", "pesoLiquidoTotal", "valor"}); !e.empty()) return error(400, e);
    if (std::string e = typed_members(b, {{"possuiOrdemEspecial", T::boolean}, {"computarIndicador", T::boolean}}); !e.empty())
      return error(400, e);
    const std::string identificador = text(b, "identificador");
    // An identificador is taken only while its trip is active. If VF1007 was cancelled,
    // registering the same identificador again replaces the entry with a new id, and VF1007 stays
    // in the cancelled set.
    if (const auto it = s.viagens.find(identificador); it != s.viagens.end() && !s.viagensCanceladas.count(it->second))
      return refused("Viagem já cadastrada: " + identificador);
    if (!s.valor(s.veiculos, text(b, "veiculoId"))) return refused("Veículo desconhecido");
    return ok(s.viagens[identificador] = s.id("VF"));
  }));
  // An active trip: known by its id and not cancelled. Deliveries, invoices and their items go
  // through this test, so cancelling a trip closes all of them at once.
  auto viagem = [](State& s, const std::string& id) { return s.valor(s.viagens, id) && !s.viagensCanceladas.count(id); };
  server->on("GET", "/api/viagem-faturada/[^/]+/entrega/ponto/[^/]+", "localizarEntrega",
             api([viagem](State& s, const V& p, const json&, const auto&) {
               if (!viagem(s, p[1])) return refused("Viagem desconhecida");
               // p[4] is the reference point's id, the last segment. operator[] creates an empty
               // inner map for a trip without deliveries, which is why the trip is checked first.
               const auto it = s.entregas[p[1]].find(p[4]);
               if (it == s.entregas[p[1]].end()) return refused("Entrega não encontrada");
               return ok(json{{"id", it->second}});
             }));
  server->on("POST", "/api/viagem-faturada/[^/]+/entrega", "enviarEntregas", api([viagem](State& s, const V& p, const json& b, const auto&) {
    if (std::string e = point_members(b, {"pesoBruto", "pesoLiquido"}); !e.empty()) return error(400, e);
    // T::null means dataEstimadaInicioEntrega has to be present and null; leaving it out or
    // sending a date is a 400.
    if (std::string e = typed_members(b, {{"cubagem", T::number_integer}, {"dataEstimadaInicioEntrega", T::null}}); !e.empty())
      return error(400, e);
    if (!viagem(s, p[1])) return refused("Viagem desconhecida");
    const std::string ponto = text(b, "pontoReferenciaId");
    if (!s.ponto(ponto)) return refused("Ponto de referência desconhecido");
    // A trip has at most one delivery per reference point, which lets localizarEntrega find it by
    // the point alone.
    if (s.entregas[p[1]].count(ponto)) return refused("Entrega já cadastrada");
    return ok(s.entregas[p[1]][ponto] = s.id("EN"));
  }));
  // True only if the delivery belongs to that trip and the trip is active; a delivery id paired
  // with another trip's id is refused.
  auto entrega = [viagem](State& s, const std::string& v, const std::string& e) {
    if (!viagem(s, v)) return false;
    for (const auto& [k, id] : s.entregas[v])
      if (id == e) return true;
    return false;
  };
  server->on("POST", "/api/viagem-faturada/[^/]+/entrega/[^/]+/nota-fiscal", "enviarNotasFiscais",
             api([entrega](State& s, const V& p, const json& b, const auto&) {
               if (std::string e = point_members(b, {"pesoBruto", "pesoLiquido", "valor", "quantidadeCaixas"}); !e.empty())
                 return error(400, e);
               if (std::string e = typed_members(b, {{"ordemEspecial", T::boolean}, {"gerenteId", T::number_integer}}); !e.empty())
                 return error(400, e);
               if (!entrega(s, p[1], p[3])) return refused("Entrega desconhecida");
               const std::string id = s.id("NF");
               // Remembers the delivery the invoice was sent under, so that its items can be
               // checked against the same path.
               s.notas[id] = p[3];
               return ok(id);
             }));
  server->on("POST", "/api/viagem-faturada/[^/]+/entrega/[^/]+/nota-fiscal/[^/]+/item", "enviarItensNotasFiscais",
             api([entrega](State& s, const V& p, const json& b, const auto&) {
               if (std::string e = point_members(b, {"valorUnitario", "quantidade", "pesoBruto", "pesoLiquido"}); !e.empty())
                 return error(400, e);
               if (!entrega(s, p[1], p[3])) return refused("Entrega desconhecida");
               const auto it = s.notas.find(p[5]);
               // An existing invoice is still refused when the path names a different delivery
               // from the one it was registered under.
               if (it == s.notas.end() || it->second != p[3]) return refused("Nota fiscal desconhecida");
               const std::string id = s.id("INF");
               s.itensNota.insert(id);
               return ok(id);
             }));
  server->on("PUT", "/api/viagem-faturada/[^/]+/cancelar", "cancelarViagemFaturada", api([viagem](State& s, const V& p, const json& b, const auto&) {
    if (std::string e = typed_members(b, {{"motivoId", T::number_integer}}); !e.empty()) return error(400, e);
    if (!viagem(s, p[1])) return refused("Viagem desconhecida ou já cancelada");
    // Only the mark is added; the trip, its deliveries and its invoices stay stored, and viagem()
    // hides them from then on.
    s.viagensCanceladas.insert(p[1]);
    return ok(p[1]);
  }));
  server->on("GET", "/api/rota", "obterRotas", api([](State& s, const V&, const json&, const httplib::Request& req) {
    const std::string inicio = req.get_param_value("pDataInicial"), fim = req.get_param_value("pDataFinal");
    if (inicio.size() < 10 || fim.size() < 10) return error(400, "Janela de datas inválida");
    json data = json::array();
    for (const Route& r : s.routes) {
      // Compares the first ten characters as text, which sorts correctly for yyyy-mm-dd. The start
      // day is included and the end day is not: 2024-05-01 to 2024-05-02 returns only routes of
      // the 1st, and equal days return none.
      if (r.dia < inicio.substr(0, 10) || r.dia >= fim.substr(0, 10) || s.rotasCanceladas.count(r.id)) continue;
      json veiculo = json::object();
      if (!r.veiculoId.empty()) veiculo["id"] = r.veiculoId;
      veiculo["Placa"] = r.placa;
      json rota = json::object();
      // ordered_json writes members in the order they are added, so this insertion puts veiculo,
      // with its own id, ahead of the route's id. Without a vehicle id it is added last, further
      // down.
      if (!r.veiculoId.empty()) rota["veiculo"] = veiculo;
      // Sent as a number although Route keeps it as text; stoll throws if the text does not begin
      // with a number.
      rota["id"] = std::stoll(r.id);
      rota["distanciaAjustadaemMetros"] = r.distanciaMetros;
      if (r.veiculoId.empty()) rota["veiculo"] = veiculo;
      data.push_back(rota);
    }
    return ok(data);
  }));
  server->on("GET", "/api/rota/[^/]+/pedidos", "obterItensRota", api([](State& s, const V& p, const json&, const auto&) {
    for (const Route& r : s.routes) {
      if (r.id != p[1]) continue;
      json data = json::array();
      for (const RouteOrder& o : r.pedidos) {
        // The order's id is made from the route and its position: the second order of route 7 gets
        // 7 * 100 + 1 = 701. Ids stay distinct between routes of up to 100 orders.
        json pedido{{"id", std::stoll(r.id) * 100 + static_cast<long long>(data.size())}, {"numero", o.numero}};
        // The member is written even when there is no loading order, as an explicit null.
        pedido["ordemCarregamento"] = o.ordemCarregamento ? json(*o.ordemCarregamento) : json(nullptr);
        data.push_back(json{{"pedido", pedido}});
      }
      return ok(data);
    }
    return refused("Rota desconhecida");
  }));
  // Builds the handler for both cancellations; the pointer to member selects the set it marks, so
  // cancelling a route and cancelling its orders are recorded separately. A second call for the
  // same id is refused.
  auto cancela = [](std::set<std::string> State::*cancelados) {
    return [cancelados](State& s, const V& p, const json&, const auto&) {
      if ((s.*cancelados).count(p[1])) return refused("Roteirização já cancelada");
      (s.*cancelados).insert(p[1]);
      return ok(p[1]);
    };
  };
  // obterRotas reads this set, so a route cancelled here no longer appears in its list.
  server->on("PUT", "/api/roteirizacao/[^/]+/cancelar", "cancelarRota", api(cancela(&State::rotasCanceladas)));
  server->on("PUT", "/api/roteirizacao/[^/]+/pedidos/cancelar", "cancelarPedido", api(cancela(&State::pedidosRotaCancelados)));
  return server;
}

}  // namespace ravex
