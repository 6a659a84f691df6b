/*
 * Receives an order as XML in a POST and answers with one line of plain text that begins with
 * SUCESSO or FALHA. The handler checks the credentials, then passes the body to check_document,
 * which stops at the first problem it finds. It keeps nothing between requests, so the same order
 * can be sent again with the same result.
 */
#include "ReceiverServer.h"

#include <httplib.h>

#include <pugixml.hpp>
#include <regex>

namespace safetrace {

namespace {

// "YYYY-MM-DD hh:mm:ss UTC" (with the time) or "YYYY-MM-DD UTC", a real day and time.
bool valid_date(const std::string& s, bool with_time) {
  static const std::regex full(R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2}) UTC)");
  static const std::regex day(R"((\d{4})-(\d{2})-(\d{2}) UTC)");
  std::smatch m;
  // regex_match needs the whole string to fit, so the stoi calls below get digits only.
  if (!std::regex_match(s, m, with_time ? full : day)) return false;
  const int y = std::stoi(m[1]), mo = std::stoi(m[2]), d = std::stoi(m[3]);
  // February has 29 here; the next test but one takes the day back outside leap years, so
  // 2024-02-29 and 2000-02-29 pass but 2023-02-29 and 1900-02-29 do not.
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12 || d < 1 || d > days[mo - 1]) return false;
  if (mo == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
  if (with_time && (std::stoi(m[4]) > 23 || std::stoi(m[5]) > 59 || std::stoi(m[6]) > 59)) return false;
  return true;
}

// pugixml gives an empty string for an absent child, so missing and empty elements look the same
// to callers.
std::string text(pugi::xml_node n, const char* child) { return n.child(child).text().as_string(); }

}  // namespace

std::string check_document(const std::string& xml) {
  pugi::xml_document doc;
  const pugi::xml_parse_result r = doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_declaration);
  if (!r) return std::string("FALHA: XML mal formado: ") + r.description() + " (posição " + std::to_string(r.offset) + ")";
  const pugi::xml_node pedido = doc.child("pedido");
  if (!pedido) return "FALHA: Estrutura inválida: o documento deve ser um elemento pedido";
  // Only presence counts here: an empty caixas passes, and the loop over its boxes then has
  // nothing to check.
  for (const char* m : {"tipoProteina", "numeroPedido", "emailRetorno", "sifFrigorifico", "siglaWebService", "caixas"})
    if (!pedido.child(m)) return std::string("FALHA: Estrutura inválida: pedido sem o elemento ") + m;
  if (text(pedido, "numeroPedido").empty()) return "FALHA: Estrutura inválida: numeroPedido vazio";
  if (text(pedido, "siglaWebService") != "SAFETRACE") return "FALHA: Estrutura inválida: siglaWebService deve ser SAFETRACE";
  for (pugi::xml_node c : pedido.child("caixas").children("caixa")) {
    for (const char* m : {"codigoProduto", "idCaixa", "pesoLiquidoProduto", "dataDesossa"})
      if (text(c, m).empty()) return std::string("FALHA: Estrutura inválida: caixa sem ") + m;
    if (!valid_date(text(c, "dataDesossa"), true)) return "FALHA: Data inválida: " + text(c, "dataDesossa");
    const std::string inter = c.child("loteDesossa").child("inter").text().as_string();
    // The batch date is optional, but if given it must be a day without a time.
    if (!inter.empty() && !valid_date(inter, false)) return "FALHA: Data inválida: " + inter;
  }
  // entradas may be absent, but each entrada in it needs both dates.
  for (pugi::xml_node e : pedido.child("entradas").children("entrada"))
    for (const char* m : {"dataAbate", "dataDesossa"})
      if (!valid_date(text(e, m), true)) return "FALHA: Data inválida: " + text(e, m);
  return "SUCESSO: Pedido " + text(pedido, "numeroPedido") + " recebido";
}

std::unique_ptr<standin::Server> make_server(Options options) {
  if (options.server.name == "stand-in") options.server.name = "safetrace-receiver-stand-in";
  auto server = std::make_unique<standin::Server>(options.server);
  // The harness takes a pattern, so special characters in the configured path are escaped: /a.b
  // becomes /a\.b and no longer matches /axb.
  const std::string path = std::regex_replace(options.path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  server->on("POST", path, "receber", [](const standin::Call& call) -> standin::Reply {
    if (!call.account || call.request.get_header_value("Authorization").rfind("Basic ", 0) != 0)
      return standin::Reply{401, "FALHA: Usuário ou senha inválidos", "text/plain; charset=utf-8"};
    // A rejected document also gets status 200; only the text tells it from an accepted one.
    return standin::Reply{200, check_document(call.request.body), "text/plain; charset=utf-8"};
  });
  return server;
}

}  // namespace safetrace
