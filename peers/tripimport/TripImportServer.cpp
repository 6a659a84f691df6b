/*
 * Answers SOAP posts that import and cancel trips, keeping the trips in memory for the life of the
 * server. Each request is parsed, checked as an envelope, matched against its SOAPAction and
 * validated field by field before the login is compared and the trip table touched. Whatever
 * breaks the message format is thrown as a Falha and turned into an HTTP 500 fault in one place,
 * while business refusals are normal HTTP 200 answers with Id 0. One mutex covers the table and
 * the id counter.
 */
#include "TripImportServer.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace tripimport {

namespace {

// Incoming envelopes must carry this namespace, and the replies are written with it.
const char* const kEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";

// A fault of the service: the client's (soap:Client) or the server's (soap:Server).
struct Falha : std::runtime_error {
  // codigo goes out as the faultcode and texto, read back through what(), as the faultstring.
  Falha(std::string codigo, const std::string& texto) : std::runtime_error(texto), codigo(std::move(codigo)) {}
  std::string codigo;
};

// Drops the prefix, so "soap:Envelope" and "s:Envelope" both give "Envelope". The prefix is the
// sender's choice and its meaning is checked through namespace_of.
std::string local_name(const pugi::xml_node& n) {
  const char* name = n.name();
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

// pugixml does not resolve namespaces, so this looks for the declaration itself: for "soap:Body"
// it seeks xmlns:soap on the element and then on each ancestor, and the nearest one wins. A prefix
// declared nowhere gives an empty string.
std::string namespace_of(pugi::xml_node n) {
  const std::string name = n.name();
  const size_t colon = name.find(':');
  const std::string attr = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
  for (pugi::xml_node p = n; p && p.type() == pugi::node_element; p = p.parent())
    if (pugi::xml_attribute a = p.attribute(attr.c_str())) return a.value();
  return {};
}

// Compares local names only; a caller that cares about the namespace goes through required. When
// nothing matches it returns an empty node, which can still be queried: its children are an empty
// range.
pugi::xml_node child(const pugi::xml_node& parent, const std::string& name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == name) return c;
  return {};
}

// A required element of the message, in the service's namespace.
pugi::xml_node required(const pugi::xml_node& parent, const std::string& name, const std::string& ns) {
  pugi::xml_node c = child(parent, name);
  // An element in the wrong namespace is treated just like an absent one. Only the first element
  // of that name is looked at.
  if (!c || namespace_of(c) != ns)
    throw Falha("soap:Client", "Server was unable to read request. ---> The element " + name + " of " +
                                   local_name(parent) + " is required.");
  return c;
}

std::string text(const pugi::xml_node& n) { return n ? n.text().get() : ""; }

// Accepts the usual xsi prefix or any other, such as "i:nil", without resolving the prefix.
bool nil(const pugi::xml_node& n) {
  for (pugi::xml_attribute a : n.attributes()) {
    const std::string name = a.name();
    if ((name == "xsi:nil" || name.size() > 4 && name.compare(name.size() - 4, 4, ":nil") == 0) &&
        std::string(a.value()) == "true")
      return true;
  }
  return false;
}

// Bounds are inclusive. The whole text must be consumed: for "12a" stoll stops after 2 of 3
// characters, so it is refused.
void check_int(const pugi::xml_node& n, long long lo, long long hi) {
  const std::string t = text(n);
  size_t used = 0;
  long long v = 0;
  try {
    v = std::stoll(t, &used);
  } catch (...) {
    // stoll throws for text without a number and for values beyond long long. Both end in the
    // fault below, since no text that is not empty has length 0.
    used = 0;
  }
  if (t.empty() || used != t.size() || v < lo || v > hi)
    throw Falha("soap:Client", "Server was unable to read request. ---> '" + t + "' is not a valid value of " +
                                   local_name(n) + ".");
}

void check_decimal(const pugi::xml_node& n) {
  if (nil(n)) return;
  const std::string t = text(n);
  // Starts after an optional sign. "-1.5" passes, "." fails for lack of a digit, "1.2.3" fails at
  // the second point and "1e3" at the letter.
  size_t i = t.empty() || (t[0] != '-' && t[0] != '+') ? 0 : 1;
  bool digits = false, point = false, ok = !t.empty();
  for (; i < t.size() && ok; ++i) {
    if (t[i] >= '0' && t[i] <= '9') digits = true;
    else if (t[i] == '.' && !point) point = true;
    else ok = false;
  }
  if (!ok || !digits)
    throw Falha("soap:Client", "Server was unable to read request. ---> '" + t + "' is not a valid decimal of " +
                                   local_name(n) + ".");
}

// yyyy-mm-ddThh:mm:ss, optional fraction and zone.
void check_date_time(const pugi::xml_node& n) {
  if (nil(n)) return;
  const std::string t = text(n);
  // The bounds check inside d lets the fraction loop below run up to the end of the text without
  // reading past it.
  auto d = [&](size_t at) { return at < t.size() && t[at] >= '0' && t[at] <= '9'; };
  // The length test must come first: the separators are read by plain index, and only the short
  // circuit keeps short texts away from them.
  bool ok = t.size() >= 19 && d(0) && d(1) && d(2) && d(3) && t[4] == '-' && d(5) && d(6) && t[7] == '-' && d(8) &&
            d(9) && t[10] == 'T' && d(11) && d(12) && t[13] == ':' && d(14) && d(15) && t[16] == ':' && d(17) && d(18);
  size_t at = 19;
  if (ok && at < t.size() && t[at] == '.') {
    ++at;
    if (!d(at)) ok = false;
    while (d(at)) ++at;
  }
  // A zone is "Z" or a sign with hh:mm that ends the text. In "2024-01-02T03:04:05.5-03:00" the
  // fraction ends at 21, and 21 + 6 is the full length of 27.
  if (ok && at < t.size()) {
    if (t[at] == 'Z') ++at;
    else if ((t[at] == '+' || t[at] == '-') && t.size() == at + 6 && d(at + 1) && d(at + 2) && t[at + 3] == ':')
      at += 6;
  }
  // Anything left after the recognised parts keeps at short of the end, so trailing characters are
  // refused too.
  if (!ok || at != t.size())
    throw Falha("soap:Client", "Server was unable to read request. ---> '" + t + "' is not a valid dateTime of " +
                                   local_name(n) + ".");
}

// The elements the service's schema requires of each part of the trip, and how each must read.
enum class Tipo { Int, Short, Byte, Decimal, DateTime, Boolean };
// One row per required element. Adding a row to a table below is enough for check_part to demand
// and check that element.
struct Exigido {
  const char* nome;
  Tipo tipo;
};
const Exigido kViagem[] = {{"EstimativaInicio", Tipo::DateTime}, {"EstimativaFim", Tipo::DateTime},
                           {"ViagemPrioritaria", Tipo::Int},     {"QtdCaixas", Tipo::Int},
                           {"PossuiOrdemEspecial", Tipo::Boolean}};
const Exigido kEntrega[] = {{"Sequencia", Tipo::Short}, {"EstimativaInicio", Tipo::DateTime},
                            {"EstimativaFim", Tipo::DateTime}, {"QtdCaixas", Tipo::Int}};
const Exigido kNotaFiscal[] = {{"Sequencia", Tipo::Short}, {"EstimativaInicio", Tipo::DateTime},
                               {"EstimativaFim", Tipo::DateTime}, {"QtdCaixas", Tipo::Int},
                               {"OrdemEspecial", Tipo::Boolean}};
// Sequencia is a Byte here, 0 to 255, while deliveries and invoices take the signed 16-bit range.
const Exigido kItem[] = {{"Sequencia", Tipo::Byte},           {"Quantidade", Tipo::Decimal},
                         {"ValorUnitario", Tipo::Decimal},   {"PesoUnitario", Tipo::Decimal},
                         {"PesoTotalBruto", Tipo::Decimal},  {"PesoTotalLiquido", Tipo::Decimal},
                         {"PesoLiquidoUnitario", Tipo::Decimal}, {"CubagemUnitaria", Tipo::Decimal},
                         {"DiasValidade", Tipo::Int}};

// N is deduced from the table, so the loop follows its length without a separate count. The first
// element that fails throws, and the rest are not examined.
template <size_t N>
void check_part(const pugi::xml_node& part, const Exigido (&exigidos)[N], const std::string& ns) {
  for (const Exigido& e : exigidos) {
    pugi::xml_node n = required(part, e.nome, ns);
    switch (e.tipo) {
      case Tipo::Int: check_int(n, INT32_MIN, INT32_MAX); break;
      case Tipo::Short: check_int(n, INT16_MIN, INT16_MAX); break;
      case Tipo::Byte: check_int(n, 0, 255); break;
      // A required decimal or date-time must be present but may be marked nil. The integer and
      // boolean checks make no such exception, so an empty nil element fails there.
      case Tipo::Decimal: check_decimal(n); break;
      case Tipo::DateTime: check_date_time(n); break;
      case Tipo::Boolean:
        if (text(n) != "true" && text(n) != "false")
          throw Falha("soap:Client", "Server was unable to read request. ---> '" + text(n) +
                                         "' is not a valid boolean of " + e.nome + ".");
        break;
    }
  }
  // Every decimal and date-time the trip carries, required or not, must read as one.
  for (const char* nome : {"Peso", "Valor", "Cubagem", "Latitude", "Longitude", "PesoLiquido"})
    if (pugi::xml_node n = child(part, nome)) check_decimal(n);
  for (const char* nome : {"InicioCarregamento", "FimCarregamento", "InicioPreFrio", "ValidoAte", "FabricadoEm"})
    if (pugi::xml_node n = child(part, nome)) check_date_time(n);
}

// Walks trip, deliveries, invoices and items. A missing Entregas, NotasFiscais or Itens gives an
// empty node and its loop runs zero times, so a trip without deliveries passes.
void check_viagem(const pugi::xml_node& viagem, const std::string& ns) {
  check_part(viagem, kViagem, ns);
  for (pugi::xml_node e : child(viagem, "Entregas").children()) {
    // Comments and text between the elements are nodes as well and have no fields to check.
    if (e.type() != pugi::node_element) continue;
    check_part(e, kEntrega, ns);
    for (pugi::xml_node n : child(e, "NotasFiscais").children()) {
      if (n.type() != pugi::node_element) continue;
      check_part(n, kNotaFiscal, ns);
      for (pugi::xml_node i : child(n, "Itens").children())
        if (i.type() == pugi::node_element) check_part(i, kItem, ns);
    }
  }
}

// Enough for element text, which is where its results are placed. Quotes stay as they are, so it
// does not suit attribute values.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// body is inserted as it stands, so callers must escape the values they put into it.
standin::Reply soap_reply(int status, const std::string& body) {
  return standin::Reply{status,
                        std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") +
                            kEnvelope +
                            "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
                            body + "</soap:Body></soap:Envelope>",
                        "text/xml; charset=utf-8"};
}

standin::Reply fault(const Falha& f) {
  return soap_reply(500, "<soap:Fault><faultcode>" + f.codigo + "</faultcode><faultstring>" + escape(f.what()) +
                             "</faultstring><detail /></soap:Fault>");
}

// A cancelled trip stays in the table with its flag set, which lets a second cancellation be told
// apart from an unknown id.
struct Trip {
  std::string identificador;
  bool cancelada = false;
};

class Service {
 public:
  explicit Service(const Options& o) : options_(o), next_id_(o.first_id) {}

  // The order of checks decides which answer a client gets when several things are wrong: XML,
  // envelope, Body, action, namespace, operation, fields, and the login last. Failures before the
  // login throw Falha and become faults.
  standin::Reply handle(const httplib::Request& req) {
    try {
      pugi::xml_document doc;
      if (!doc.load_buffer(req.body.data(), req.body.size(), pugi::parse_default, pugi::encoding_utf8))
        throw Falha("soap:Client", "Server was unable to read request. ---> There is an error in XML document.");
      pugi::xml_node env = doc.document_element();
      if (!env || local_name(env) != "Envelope" || namespace_of(env) != kEnvelope)
        throw Falha("soap:VersionMismatch", "Possible SOAP version mismatch: Envelope namespace was unexpected.");
      pugi::xml_node body = child(env, "Body");
      if (!body || namespace_of(body) != kEnvelope) throw Falha("soap:Client", "The envelope has no Body.");
      pugi::xml_node op;
      // Takes the first element of the Body; the loop stops as soon as op is set.
      for (pugi::xml_node c = body.first_child(); c && !op; c = c.next_sibling())
        if (c.type() == pugi::node_element) op = c;
      if (!op) throw Falha("soap:Client", "The Body holds no operation.");
      std::string action = req.get_header_value("SOAPAction");
      // SOAP 1.1 clients usually send the action in quotes, so one surrounding pair is removed
      // before comparing.
      if (action.size() >= 2 && action.front() == '"' && action.back() == '"') action = action.substr(1, action.size() - 2);
      const std::string& ns = options_.service_namespace;
      const std::string operacao = local_name(op);
      // The header must agree with the body: for ImportarViagem it is the service namespace, a
      // slash and "ImportarViagem".
      if (action != ns + "/" + operacao)
        throw Falha("soap:Client", "Server did not recognize the value of HTTP Header SOAPAction: " + action + ".");
      if (namespace_of(op) != ns)
        throw Falha("soap:Client", "Server did not recognize the namespace of the element " + operacao + ".");
      if (operacao != "ImportarViagem" && operacao != "CancelarViagem")
        throw Falha("soap:Server", "Server was unable to process request. ---> The operation " + operacao +
                                       " is not available at this service.");
      // A missing Login or Senha element is a fault, while a wrong value in them is answered
      // further down with Id 0.
      const std::string login = text(required(op, "Login", ns));
      const std::string senha = text(required(op, "Senha", ns));
      // Held until the reply is built, so the search for a duplicate and the insertion are one
      // step. Otherwise two simultaneous imports of one identifier could both find it free.
      std::lock_guard lock(mutex_);
      if (operacao == "ImportarViagem") {
        pugi::xml_node viagem = required(op, "Viagem", ns);
        // Runs before the login check, so a malformed trip gets a fault even when the credentials
        // are wrong.
        check_viagem(viagem, ns);
        if (!logged(login, senha)) return retorno(operacao, 0, "Usuário ou senha inválidos.", "");
        return importar(text(child(viagem, "Identificador")));
      }
      pugi::xml_node id = required(op, "IdViagem", ns);
      // Guarantees that std::stoi below gets a whole number within the range of int and cannot
      // throw.
      check_int(id, INT32_MIN, INT32_MAX);
      if (!logged(login, senha)) return retorno(operacao, 0, "Usuário ou senha inválidos.", "");
      return cancelar(std::stoi(text(id)), text(child(op, "Identificador")));
    } catch (const Falha& f) {
      return fault(f);
    }
  }

 private:
  // An empty password never logs in, even if an account is configured with one.
  bool logged(const std::string& login, const std::string& senha) const {
    for (const standin::Account& a : options_.server.accounts)
      if (a.usuario == login && standin::same_secret(a.senha, senha) && !senha.empty()) return true;
    return false;
  }

  // Only open trips block an identifier, so it can be imported again after its trip is cancelled;
  // the new trip then gets a new id.
  standin::Reply importar(const std::string& identificador) {
    for (const auto& [id, t] : trips_)
      if (!t.cancelada && t.identificador == identificador)
        return retorno("ImportarViagem", 0,
                       "Já existe uma viagem em aberto com o identificador " + identificador + " (Id " +
                           std::to_string(id) + ").",
                       identificador);
    // Reached only when the import succeeds, so refusals use up no number: with the default start,
    // the first two accepted trips get 4711 and 4712.
    const int id = next_id_++;
    trips_[id] = Trip{identificador, false};
    return retorno("ImportarViagem", id, "Viagem importada com sucesso.", identificador);
  }

  // Trips are found by id alone. The identifier sent by the client is only echoed in refusals; a
  // success returns the one stored at import.
  standin::Reply cancelar(int id, const std::string& identificador) {
    auto t = trips_.find(id);
    if (t == trips_.end()) return retorno("CancelarViagem", 0, "Viagem " + std::to_string(id) + " não encontrada.", identificador);
    if (t->second.cancelada)
      return retorno("CancelarViagem", 0, "Viagem " + std::to_string(id) + " já está cancelada.", identificador);
    t->second.cancelada = true;
    return retorno("CancelarViagem", id, "Viagem cancelada com sucesso.", t->second.identificador);
  }

  // Gives every business answer, accepted or refused, as HTTP 200. A client tells them apart by
  // the Id, which is 0 for a refusal.
  standin::Reply retorno(const std::string& operacao, int id, const std::string& mensagem,
                         const std::string& identificador) {
    std::string r = "<" + operacao + "Response xmlns=\"" + options_.service_namespace + "\"><" + operacao +
                    "Result><Id>" + std::to_string(id) + "</Id><Mensagem>" + escape(mensagem) + "</Mensagem>";
    // An empty identifier leaves the element out altogether instead of sending it empty.
    if (!identificador.empty()) r += "<Identificador>" + escape(identificador) + "</Identificador>";
    r += "</" + operacao + "Result></" + operacao + "Response>";
    return soap_reply(200, r);
  }

  Options options_;
  std::mutex mutex_;
  std::map<int, Trip> trips_;
  int next_id_;
};

}  // namespace

std::unique_ptr<standin::Server> make_server(Options options) {
  if (options.server.name == "stand-in") options.server.name = "tripimport-stand-in";
  // The mutex makes Service impossible to copy, so the handler captures a shared pointer, which
  // also keeps the trips alive after this function returns.
  auto service = std::make_shared<Service>(options);
  auto server = std::make_unique<standin::Server>(options.server);
  server->on("POST", standin::regex_quoted(options.path), "soap",
             [service](const standin::Call& c) { return service->handle(c.request); });
  return server;
}

}  // namespace tripimport
