/*
 * Builds one HTTP server that plays two services, Pathfind and Trafegus, over one State kept in
 * memory. Two wrappers do the common work of a call: check the credentials, parse the body, take
 * the lock, then run the route's handler. Pathfind handlers move a route through fixed steps and
 * answer 409 out of order. Trafegus handlers keep registers, which must hold a trip's carrier,
 * vehicles and drivers before the trip is accepted. The Pathfind login stands outside both
 * wrappers and doesn't touch the State.
 */
#include "MonitoramentoServer.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

namespace monitoramento {

namespace {

using json = nlohmann::ordered_json;
using standin::Reply;

// Error texts echo request data, and dump() by default throws on invalid UTF-8; the replace
// handler writes U+FFFD instead. Indent -1 gives a single line.
Reply answer(int status, const json& body) {
  return Reply{status, body.dump(-1, ' ', false, json::error_handler_t::replace)};
}
// Trafegus tells its refusals as an "error" array.
Reply erro(int status, const std::string& mensagem) {
  return answer(status, json{{"error", json::array({json{{"mensagem", mensagem}}})}});
}

// Absent, not a string and not an object all read as empty text, so callers test for empty alone;
// a JSON number 5 counts as missing.
std::string text(const json& o, const char* name) {
  return o.is_object() && o.contains(name) && o[name].is_string() ? o[name].get<std::string>() : std::string();
}

// A JSON number written as text with a point, never a comma.
bool amount(const json& o, const char* name) {
  // regex_match needs the whole text to fit: "1500.75" and "-3" pass; "1.500,75", ".5", "5." and
  // an empty text don't.
  static const std::regex form(R"(-?\d+(\.\d+)?)");
  const std::string v = text(o, name);
  return std::regex_match(v, form);
}

// Pathfind's route states: confirmed, release requested, released.
enum class Etapa { nova, carregada, liberacao, liberada };

// The wrappers hold mutex while a handler runs, so handlers use the members and id() directly;
// code outside the wrappers must lock first. make_server fills the maps before it registers a
// route.
struct State {
  std::mutex mutex;
  long long next = 5000;
  std::map<std::string, RotaPathfind> rotas;
  // A route without an entry counts as nova: operator[] creates it with the value 0, the first
  // enumerator, so nova has to stay first.
  std::map<std::string, Etapa> etapas;
  std::map<std::string, std::string> veiculos, motoristas, ajudantes, transportadores;  // document -> code
  std::map<std::string, std::string> viagensPorCarga;                                  // load -> trip
  std::map<std::string, int> viagens;  // trip -> 0 inserted, 1 effective, 2 cancelled
  std::string id() { return std::to_string(next++); }
};

}  // namespace

std::unique_ptr<standin::Server> make_server(Options options) {
  if (options.server.name == "stand-in") options.server.name = "monitoramento-stand-in";
  auto server = std::make_unique<standin::Server>(options.server);
  // Shared with the wrappers' lambdas, which outlive this function and keep the state alive as
  // long as they exist.
  auto state = std::make_shared<State>();
  for (const RotaPathfind& r : options.rotas) state->rotas[r.id] = r;
  // Pairs each configured list with its map. A document listed twice keeps the last code.
  for (auto [lista, mapa] : {std::pair{&options.veiculos, &state->veiculos}, {&options.motoristas, &state->motoristas},
                             {&options.ajudantes, &state->ajudantes}, {&options.transportadores, &state->transportadores}})
    for (const Cadastro& c : *lista) (*mapa)[c.documento] = c.codigo;

  // ---- Pathfind ----
  server->on("POST", "/pathfind/auth/login", "autenticacaoPathfind",
             [accounts = options.server.accounts, operacao = options.operacao](const standin::Call& call) -> Reply {
               json body;
               try {
                 body = json::parse(call.request.body);
               } catch (const json::exception&) {
                 return answer(400, json{{"message", "JSON inválido"}});
               }
               if (text(body, "operationCode") != operacao) return answer(401, json{{"message", "Operação inválida"}});
               // The login fields map onto an account: userCode is its usuario, uuid its senha. An
               // account without a token can't log in, and the token handed out is the configured
               // one, the same at each login.
               for (const standin::Account& a : accounts)
                 if (a.usuario == text(body, "userCode") && standin::same_secret(a.senha, text(body, "uuid")) &&
                     !a.token.empty())
                   return answer(200, json{{"token", a.token}, {"expiresIn", 7200}});
               return answer(401, json{{"message", "Usuário ou chave inválidos"}});
             });
  // Every route call: the bearer, no placeholder left, a known route.
  auto pathfind = [state](std::function<Reply(State&, RotaPathfind&, const json&)> handler, bool rotaNoCorpo) {
    return [state, handler, rotaNoCorpo](const standin::Call& call) -> Reply {
      const httplib::Request& req = call.request;
      if (!call.account || req.get_header_value("Authorization").rfind("Bearer ", 0) != 0)
        return answer(401, json{{"message", "Token inválido ou ausente"}});
      // An unfilled template such as /pathfind/routes/:id/release still has its colon. The whole
      // target is searched, query included.
      if (req.target.find(':') != std::string::npos) return answer(404, json{{"message", "Rota não encontrada"}});
      json body;
      try {
        body = req.method == "GET" && req.body.empty() ? json::object() : json::parse(req.body);
      } catch (const json::exception&) {
        return answer(400, json{{"message", "JSON inválido"}});
      }
      std::string rota;
      // The loading call names its route in the body as idRoute; the others carry it in the path.
      // The shape check also lets the loading handler index body[0]["pois"] directly.
      if (rotaNoCorpo) {
        if (!body.is_array() || body.size() != 1 || !body[0].is_object() || !body[0].contains("pois") ||
            !body[0]["pois"].is_array())
          return answer(400, json{{"message", "Esperada uma lista com um carregamento {idRoute, pois}"}});
        rota = text(body[0], "idRoute");
      } else {
        rota = standin::path_segments(req, "/pathfind/routes/").at(0);
      }
      // Covers the lookup and the handler, so checking a step and moving on is one action to other
      // calls.
      std::lock_guard lock(state->mutex);
      const auto it = state->rotas.find(rota);
      if (it == state->rotas.end()) return answer(404, json{{"message", "Rota não encontrada: " + rota}});
      return handler(*state, it->second, body);
    };
  };
  auto fora = [](const char* passo) { return answer(409, json{{"message", std::string("Fora de ordem: ") + passo}}); };
  server->on("POST", "/pathfind/routes/confirm-loading", "confirmarCarregamento",
             pathfind(
                 [fora](State& s, RotaPathfind& r, const json& body) {
                   // Goes through the whole list before the step changes, so a refused call leaves
                   // the route as it was. Only membership is tested: a list that leaves out some
                   // of the route's POIs is accepted.
                   for (const json& poi : body[0]["pois"]) {
                     const std::string p = poi.is_string() ? poi.get<std::string>() : std::string();
                     if (std::find(r.pois.begin(), r.pois.end(), p) == r.pois.end())
                       return answer(400, json{{"message", "POI fora da rota: " + p}});
                   }
                   if (s.etapas[r.id] != Etapa::nova) return fora("carregamento já confirmado");
                   s.etapas[r.id] = Etapa::carregada;
                   return answer(200, json{{"status", "LOADED"}, {"idRoute", r.id}});
                 },
                 true));
  server->on("POST", "/pathfind/routes/.+/release", "liberarViagem",
             pathfind(
                 [fora](State& s, RotaPathfind& r, const json&) {
                   if (s.etapas[r.id] != Etapa::carregada) return fora("liberação sem carregamento confirmado");
                   s.etapas[r.id] = Etapa::liberacao;
                   // 202 and not 200, because the release is only requested here; the GET below
                   // completes it.
                   return answer(202, json{{"status", "REQUESTED"}});
                 },
                 false));
  server->on("GET", "/pathfind/routes/.+/release", "consultaliberacaoViagem",
             pathfind(
                 [fora](State& s, RotaPathfind& r, const json&) {
                   // This GET changes state: the first query after a request turns liberacao into
                   // liberada and answers DONE. Later queries find liberada and answer DONE again.
                   if (s.etapas[r.id] == Etapa::liberacao) s.etapas[r.id] = Etapa::liberada;
                   if (s.etapas[r.id] != Etapa::liberada) return fora("liberação não solicitada");
                   return answer(200, json{{"status", "DONE"}});
                 },
                 false));
  server->on("POST", "/pathfind/routes/.+/revert", "reverterliberacaoViagem",
             pathfind(
                 [fora](State& s, RotaPathfind& r, const json&) {
                   if (s.etapas[r.id] != Etapa::liberada) return fora("viagem não liberada");
                   // Back to the start, not to carregada: the loading has to be confirmed again
                   // before another release.
                   s.etapas[r.id] = Etapa::nova;
                   return answer(200, json{{"status", "REVERTED"}});
                 },
                 false));

  // ---- Trafegus ----
  // Every call: Basic credentials of an account, the application code, a JSON object body.
  auto trafegus = [state, aplicacao = options.aplicacao](
                      std::function<Reply(State&, const std::vector<std::string>&, const json&)> handler) {
    return [state, aplicacao, handler](const standin::Call& call) -> Reply {
      const httplib::Request& req = call.request;
      if (!call.account || req.get_header_value("Authorization").rfind("Basic ", 0) != 0)
        return erro(401, "Usuário ou senha inválidos");
      if (req.get_header_value("X-App-Trafegus") != aplicacao) return erro(403, "Aplicação não autorizada");
      json body;
      try {
        body = req.method == "GET" && req.body.empty() ? json::object() : json::parse(req.body);
      } catch (const json::exception&) {
        return erro(400, "JSON inválido");
      }
      if (!body.is_object()) return erro(400, "O corpo deve ser um objeto JSON");
      std::lock_guard lock(state->mutex);
      // Segments count from after the prefix: /trafegus/veiculo/ABC1D23 gives the resource as
      // seg[0] and the document as seg[1].
      return handler(*state, standin::path_segments(req, "/trafegus/"), body);
    };
  };
  // One row per register, from which the loop below makes its GET, POST and PUT routes. envoltorio
  // is the key of the list in a POST body, documento the field that identifies the record,
  // membroId the key under which its code is answered, and cadastro picks the map in State.
  struct Parte {
    const char* recurso;
    const char* envoltorio;
    const char* documento;
    const char* membroId;
    std::map<std::string, std::string> State::*cadastro;
  };
  for (const Parte& p : {Parte{"veiculo", "veiculo", "placa", "codigo_veiculo", &State::veiculos},
                         Parte{"motorista", "motorista", "cpf_motorista", "codigo_motorista", &State::motoristas},
                         Parte{"ajudante", "ajudante", "cpf_ajudante", "codigo_embarcador", &State::ajudantes},
                         Parte{"transportador", "transportador", "documento_transportador", "codigo_transportador",
                               &State::transportadores}}) {
    // The handlers capture p by copy, since the table is gone when the loop ends; its text
    // pointers refer to literals, which stay.
    const std::string nome = p.recurso;
    server->on("GET", "/trafegus/" + nome + "/.*", "Buscar" + nome, trafegus([p](State& s, const auto& seg, const json&) {
      // an empty document is no party: the provider does not list them all
      if (seg.size() != 2 || seg[1].empty()) return erro(404, "Documento não informado");
      const auto& cadastro = s.*p.cadastro;
      const auto it = cadastro.find(seg[1]);
      if (it == cadastro.end()) return erro(404, std::string(p.recurso) + " não encontrado");
      return answer(200, json{{"codigo", it->second}, {p.documento, seg[1]}});
    }));
    server->on("POST", "/trafegus/" + nome, "Enviar" + nome, trafegus([p](State& s, const auto&, const json& b) {
      if (!b.contains(p.envoltorio) || !b[p.envoltorio].is_array() || b[p.envoltorio].size() != 1)
        return erro(400, std::string("Esperada a lista ") + p.envoltorio + " com um registro");
      const json& o = b[p.envoltorio][0];
      const std::string documento = text(o, p.documento);
      if (documento.empty()) return erro(400, std::string("Campo ") + p.documento + " obrigatório");
      if (std::string(p.recurso) == "veiculo") {
        const std::string tipo = text(o, "tipo_veiculo");
        // With the length fixed at one, text comparison follows digit order, so "1" to "7" pass;
        // "10" and "" fail on length.
        if (tipo.size() != 1 || tipo < "1" || tipo > "7") return erro(400, "Tipo de veículo inválido: " + tipo);
      }
      auto& cadastro = s.*p.cadastro;
      if (cadastro.count(documento)) return erro(409, std::string(p.recurso) + " já cadastrado: " + documento);
      // The assignment stores the new code and yields it for the answer. Without the duplicate
      // check above it would overwrite an existing code.
      return answer(201, json{{p.membroId, cadastro[documento] = s.id()}});
    }));
    server->on("PUT", "/trafegus/" + nome + "/.*", "Atualizar" + nome, trafegus([p](State& s, const auto& seg, const json&) {
      auto& cadastro = s.*p.cadastro;
      // The path may hold the document or the code, and the map is keyed by document alone, hence
      // the walk. The register stays unchanged; the answer gives the code under both names.
      for (const auto& [documento, codigo] : cadastro)
        if (seg.size() == 2 && (documento == seg[1] || codigo == seg[1]))
          return answer(200, json{{"codigo", codigo}, {p.membroId, codigo}});
      return erro(404, std::string(p.recurso) + " não encontrado");
    }));
  }
  server->on("POST", "/trafegus/viagem", "InserirViagem", trafegus([](State& s, const auto&, const json& b) {
    if (!b.contains("viagem") || !b["viagem"].is_array() || b["viagem"].size() != 1 || !b["viagem"][0].is_object())
      return erro(400, "Esperada a lista viagem com uma viagem");
    const json& v = b["viagem"][0];
    // The checks all come before id() and the two writes, so a refused trip uses up no number and
    // leaves no trace.
    for (const char* campo : {"viag_codigo_externo", "viag_ttra_codigo", "viag_pgpg_codigo", "documento_transportador",
                              "viag_valor_carga", "viag_previsao_inicio", "viag_previsao_fim"})
      if (!v.contains(campo) || !v[campo].is_string()) return erro(400, std::string("Campo ") + campo + " deve ser texto");
    if (!amount(v, "viag_valor_carga")) return erro(400, "viag_valor_carga não é um número: " + text(v, "viag_valor_carga"));
    // A missing list counts as empty, but a missing amount is refused, because amount() doesn't
    // match empty text.
    for (const json& l : v.value("locais", json::array()))
      for (const json& c : l.value("conhecimentos", json::array())) {
        if (!amount(c, "vlco_valor")) return erro(400, "vlco_valor não é um número: " + text(c, "vlco_valor"));
        for (const json& n : c.value("notas_fiscais", json::array()))
          if (!amount(n, "vnfi_valor")) return erro(400, "vnfi_valor não é um número: " + text(n, "vnfi_valor"));
      }
    if (!s.transportadores.count(text(v, "documento_transportador"))) return erro(400, "Transportador não cadastrado");
    for (const json& x : v.value("veiculos", json::array()))
      if (!s.veiculos.count(text(x, "placa"))) return erro(400, "Veículo não cadastrado: " + text(x, "placa"));
    for (const json& x : v.value("motoristas", json::array()))
      if (!s.motoristas.count(text(x, "cpf_moto"))) return erro(400, "Motorista não cadastrado: " + text(x, "cpf_moto"));
    const std::string carga = text(v, "viag_codigo_externo");
    // A load may be used again once its trip is cancelled (2). If load C1 had trip 5000 and now
    // gets 5001, viagensPorCarga points to 5001 while viagens keeps both.
    if (const auto it = s.viagensPorCarga.find(carga); it != s.viagensPorCarga.end() && s.viagens[it->second] != 2)
      return erro(409, "Viagem já cadastrada para " + carga);
    const std::string viagem = s.id();
    s.viagensPorCarga[carga] = viagem;
    s.viagens[viagem] = 0;
    return answer(201, json{{"viagem", {{"cod_viagem", viagem}, {"viag_codigo_externo", carga}}}});
  }));
  server->on("PUT", "/trafegus/viagem/[^/]+/status", "StatusViagem", trafegus([](State& s, const auto& seg, const json& b) {
    const auto it = s.viagens.find(seg.at(1));
    if (it == s.viagens.end()) return erro(404, "Viagem não encontrada: " + seg[1]);
    const int novo = b.contains("status_viagem") && b["status_viagem"].is_object()
                         ? b["status_viagem"].value("id_novo_status", 0)
                         : 0;
    // Allowed moves are 0 to 1, 0 to 2 and 1 to 2, so a cancelled trip stays cancelled. An absent
    // status reads as 0 and falls through to the 400 below.
    if (novo == 1 && it->second != 0) return erro(409, "Viagem não está agendada");
    if (novo == 2 && it->second == 2) return erro(409, "Viagem já cancelada");
    if (novo != 1 && novo != 2) return erro(400, "Status inválido");
    it->second = novo;
    return answer(201, json{{"cod_viagem", it->first}, {"status", novo == 1 ? "EFETIVADA" : "CANCELADA"}});
  }));
  return server;
}

}  // namespace monitoramento
