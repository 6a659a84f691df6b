/*
 * Registers one handler per configured resource for POST, PUT and DELETE and answers in JSON. A
 * request passes the checks for credentials, content type, JSON syntax and document shape in that
 * order, and the first one that fails decides the status: 401, 415 or 400. Only "reclassificacao"
 * has its members checked; other resources accept any JSON object. Documents are not stored by the
 * handler, which keeps no state between calls.
 */
#include "WebhooksServer.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <regex>

namespace webhooks {

namespace {

using nlohmann::json;
using standin::Reply;

// ordered_json keeps "status" ahead of "message". The replace handler matters because a parse
// error's text may quote invalid UTF-8 from the request, on which a strict dump would throw.
Reply refusal(int status, const std::string& message) {
  nlohmann::ordered_json answer;
  answer["status"] = "Erro";
  answer["message"] = message;
  return Reply{status, answer.dump(-1, ' ', false, json::error_handler_t::replace)};
}

// The member `name` of `object` has the type `is` checks; the refusal names it otherwise.
std::string wrong_member(const json& object, const std::string& where, const char* name,
                         bool (json::*is)() const noexcept, const char* type) {
  // Returns an empty string when the member is fine. where is the path shown to the client, so a
  // missing "peso" inside an item reads "dados.itens.peso".
  const auto it = object.find(name);
  if (it == object.end()) return "Campo obrigatório ausente: " + where + name;
  if (!((*it).*is)()) return "Campo " + where + name + " deve ser " + type;
  return {};
}

// The reclassification document: header, "dados" and its "itens".
std::string check_reclassificacao(const json& doc) {
  using J = json;
  // Pairs a member's name with the json type test it must pass and the Portuguese word for that
  // type used in the refusal.
  struct Member {
    const char* name;
    bool (J::*is)() const noexcept;
    const char* type;
  };
  // is_number_integer looks at how the number was written: 10 passes and 10.0, parsed as floating
  // point, does not.
  const Member head[] = {{"documento", &J::is_string, "texto"},
                         {"operacao", &J::is_string, "texto"},
                         {"id_integracao", &J::is_number_integer, "número inteiro"},
                         {"dados", &J::is_object, "objeto"}};
  // Must run before doc is indexed below: operator[] on a const json requires the key to exist,
  // and get<std::string> throws on any other type.
  for (const Member& m : head)
    if (std::string e = wrong_member(doc, "", m.name, m.is, m.type); !e.empty()) return e;
  const std::string operacao = doc["operacao"].get<std::string>();
  if (operacao != "insert" && operacao != "update" && operacao != "delete")
    return "Campo operacao deve ser insert, update ou delete";
  const json& dados = doc["dados"];
  const Member data[] = {{"codigo_empresa", &J::is_number, "número"},
                         {"data", &J::is_string, "texto"},
                         {"documento", &J::is_string, "texto"},
                         {"itens", &J::is_array, "lista"}};
  for (const Member& m : data)
    if (std::string e = wrong_member(dados, "dados.", m.name, m.is, m.type); !e.empty()) return e;
  const Member item[] = {{"codigo_produto_origem", &J::is_string, "texto"},
                         {"codigo_almoxarifado_origem", &J::is_number, "número"},
                         {"id_endereco_origem", &J::is_string, "texto"},
                         {"codigo_produto_destino", &J::is_string, "texto"},
                         {"codigo_almoxarifado_destino", &J::is_number, "número"},
                         {"id_endereco_destino", &J::is_string, "texto"},
                         {"quantidade", &J::is_number, "número"},
                         {"peso", &J::is_number, "número"}};
  // An empty list passes, since there is no item to check. Otherwise the first bad member of the
  // first bad item is reported.
  for (const json& i : dados["itens"]) {
    if (!i.is_object()) return "Campo dados.itens deve ser lista de objetos";
    for (const Member& m : item)
      if (std::string e = wrong_member(i, "dados.itens.", m.name, m.is, m.type); !e.empty()) return e;
  }
  return {};
}

// Ignores parameters, spaces and case: "Application/JSON; charset=utf-8" is cut at the semicolon
// and compared as "application/json".
bool json_content_type(const std::string& value) {
  const std::string type = value.substr(0, value.find(';'));
  std::string t;
  for (char c : type)
    if (c != ' ') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t == "application/json";
}

}  // namespace

std::unique_ptr<standin::Server> make_server(Options options) {
  if (options.server.name == "stand-in") options.server.name = "webhooks-stand-in";
  auto server = std::make_unique<standin::Server>(options.server);
  for (const std::string& resource : options.resources) {
    // Escapes the characters special to a regular expression so that the path stands for itself:
    // "/api/v1.0/" becomes "/api/v1\.0/". In the replacement, $& is the matched character.
    const std::string path = std::regex_replace(options.base_path + resource, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    // resource is captured by copy because options, which owns the string, is gone once
    // make_server returns.
    auto handler = [resource](const standin::Call& call) -> Reply {
      const httplib::Request& req = call.request;
      // Requires both a recognised account and a header that starts with "Basic ", so an account
      // recognised through another scheme is refused as well.
      if (!call.account || call.request.get_header_value("Authorization").rfind("Basic ", 0) != 0)
        return refusal(401, "Usuário ou senha inválidos");
      if (!json_content_type(req.get_header_value("Content-Type")))
        return refusal(415, "Tipo de conteúdo não suportado: use application/json");
      json doc;
      try {
        doc = json::parse(req.body);
      } catch (const json::parse_error& e) {
        return refusal(400, std::string("JSON inválido: ") + e.what());
      }
      if (!doc.is_object()) return refusal(400, "O documento deve ser um objeto JSON");
      if (resource == "reclassificacao")
        if (std::string e = check_reclassificacao(doc); !e.empty()) return refusal(400, e);
      return Reply{200, R"({"status":"OK","message":"Documento recebido"})"};
    };
    // The three methods share one handler, so a DELETE also needs a JSON body with the right
    // content type.
    for (const char* method : {"POST", "PUT", "DELETE"}) server->on(method, path, resource, handler);
  }
  return server;
}

}  // namespace webhooks
