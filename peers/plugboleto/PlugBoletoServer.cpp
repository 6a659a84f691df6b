/*
 * Serves a bank-slip API from memory: slips are registered, queried, gathered into print batches
 * and downloaded as a PDF. make_service builds one State and shares it among the API routes and
 * the control routes, which let a test change a slip's situation or delay batches. Each API
 * request passes the header check in guarded before its handler runs, and both lock the same mutex
 * one after the other, never nested. make_download_server puts the download route on a second
 * server over the same State, so a protocol issued by the first is valid there.
 */
#include "PlugBoletoServer.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

namespace plugboleto_standin {

using nlohmann::ordered_json;
using standin::Reply;
using json = nlohmann::json;

// Starts as EMITIDO with no reason; only the "situacao" control changes either afterwards.
struct Slip {
  std::string id;
  std::string cedente;
  std::string chave;     // bank, account and slip number: one slip per key
  std::string situacao = "EMITIDO";
  std::string motivo;
  json titulo;           // the body's object as read
};

// Keeps slip ids, not copies, in the order in which they were requested.
struct Batch {
  std::vector<std::string> ids;
  int pendentes = 0;  // "not ready" answers left
};

// Everything here is shared between request threads and is read or changed under the mutex once
// the servers run.
struct State {
  std::mutex mutex;
  std::vector<standin::Account> accounts;
  std::vector<std::string> cedentes;
  std::vector<Slip> slips;
  std::map<std::string, Batch> batches;
  // The count each new batch starts with; the batch then runs down its own copy.
  int pendentes = 0;
  // Numbers slips and batches from one sequence: if the first slip gets 1, a batch created next
  // gets 2.
  long long sequencia = 0;

  // The caller must already hold the mutex. The pointer leads into the vector, so it is good only
  // until the next slip is added.
  Slip* find(const std::string& id) {
    for (Slip& s : slips)
      if (s.id == id) return &s;
    return nullptr;
  }
};

namespace {

// Invalid UTF-8 is replaced in the output, where the default setting of dump would throw.
std::string text(const ordered_json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

Reply answer(int status, const ordered_json& j) { return Reply{status, text(j)}; }

Reply error(int status, const std::string& mensagem) {
  ordered_json j;
  j["_status"] = "erro";
  j["_mensagem"] = mensagem;
  return answer(status, j);
}

// The three headers: the software house (401) and the assignor (403).
std::optional<Reply> refused(const httplib::Request& req, State& state) {
  // An absent header reads as an empty string, which the loop below refuses along with accounts
  // that have no token.
  const std::string sh = req.get_header_value("cnpj-sh"), token = req.get_header_value("token-sh");
  const std::string cedente = req.get_header_value("cnpj-cedente");
  // Released on return, before the handler takes the same mutex; holding it across the handler
  // would deadlock, as std::mutex is not recursive.
  std::lock_guard lock(state.mutex);
  bool known = false;
  for (const standin::Account& a : state.accounts)
    if (!sh.empty() && standin::same_secret(a.usuario, sh) && !a.token.empty() && standin::same_secret(a.token, token))
      known = true;
  if (!known) return error(401, "Software House não autorizada: cnpj-sh ou token-sh inválidos");
  for (const std::string& c : state.cedentes)
    if (c == cedente) return std::nullopt;
  return error(403, "Cedente não encontrado para o cnpj-cedente informado");
}

// A member of another type counts as missing: the number 5 gives an empty string, the string "5"
// gives 5.
std::string member_text(const json& o, const char* name) {
  const auto it = o.find(name);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool digits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The field checks of a title; each failure names its field.
ordered_json field_errors(const json& t) {
  ordered_json erros = ordered_json::object();
  const std::string cpfCnpj = member_text(t, "SacadoCPFCNPJ");
  // Only bare digits pass, 11 or 14 of them, so a document typed with dots and dashes is refused.
  if (!digits(cpfCnpj) || (cpfCnpj.size() != 11 && cpfCnpj.size() != 14))
    erros["SacadoCPFCNPJ"] = "CPF/CNPJ do sacado inválido: " + cpfCnpj;
  if (member_text(t, "SacadoNome").empty()) erros["SacadoNome"] = "Nome do sacado obrigatório";
  // Checks the shape only, not the calendar: two digits, two digits, four digits. Being static,
  // the expression is built once.
  static const std::regex date(R"(\d{2}/\d{2}/\d{4})");
  if (!std::regex_match(member_text(t, "TituloDataVencimento"), date))
    erros["TituloDataVencimento"] = "Data de vencimento inválida";
  // Thousands need their dots and cents are required: "1.234,56" and "10,00" match, "1234,56" does
  // not.
  static const std::regex money(R"(\d{1,3}(\.\d{3})*,\d{2})");
  const auto valor = t.find("TituloValor");
  if (valor == t.end() || !valor->is_string() || !std::regex_match(valor->get<std::string>(), money))
    erros["TituloValor"] = "Valor do título inválido";
  if (member_text(t, "TituloNossoNumero").empty()) erros["TituloNossoNumero"] = "Nosso número obrigatório";
  return erros;
}

// A one-page PDF that lists the slips of a batch.
std::string pdf(const std::vector<std::string>& ids) {
  // Td moves relative to the line before, so the title sits at height 760 and the slips at 744,
  // 728 and so on.
  std::string linhas = "BT /F1 12 Tf 72 760 Td (PlugBoleto) Tj";
  for (const std::string& id : ids) linhas += " 0 -16 Td (Boleto " + id + ") Tj";
  linhas += " ET";
  // The position in this list is the object's number, index 0 being object 1. The references
  // inside the texts, such as "2 0 R", rely on this order.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(linhas.size()) + " >>\nstream\n" + linhas + "\nendstream"};
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, because the cross-reference table needs the byte at
    // which its "N 0 obj" begins.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  // The table has one entry more than there are objects, as entry 0 is the head of the free list:
  // five objects give a size of 6.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    // An entry must be exactly 20 bytes long, so the blank before the line break has to stay.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Only these three situations block printing; any other text set through the control counts as
// printable.
bool printable(const std::string& situacao) {
  return situacao != "FALHA" && situacao != "SALVO" && situacao != "REJEITADO";
}

// The body as the module sends it (Windows-1252); the refusal of one that does not parse.
std::optional<Reply> parse_body(const httplib::Request& req, json& body) {
  // Converts before parsing, because the parser rejects accented bytes that are not valid UTF-8.
  try {
    body = json::parse(cp1252_to_utf8(req.body));
  } catch (const json::parse_error& e) {
    return error(400, std::string("JSON inválido: ") + e.what());
  }
  return std::nullopt;
}

// Works in two passes. The first refuses the whole body with 400 over its structure or an account
// field, before anything is stored. The second judges title by title, so one answer of 200 can
// hold both registered and failed titles.
Reply registra(const httplib::Request& req, State& state) {
  json lote;
  if (std::optional<Reply> r = parse_body(req, lote)) return *r;
  if (!lote.is_array() || lote.empty()) return error(400, "O corpo deve ser uma lista de títulos");
  for (const json& t : lote) {
    if (!t.is_object()) return error(400, "O corpo deve ser uma lista de títulos");
    for (const char* campo : {"CedenteContaNumero", "CedenteContaCodigoBanco", "CedenteConvenioNumero"})
      if (member_text(t, campo).empty()) return error(400, std::string("Campo obrigatório: ") + campo);
  }
  const std::string cedente = req.get_header_value("cnpj-cedente");
  ordered_json sucesso = ordered_json::array(), falha = ordered_json::array();
  std::lock_guard lock(state.mutex);
  for (const json& t : lote) {
    // For bank 341, account 12345 and number 77 the key is "341/12345/77".
    const std::string chave = member_text(t, "CedenteContaCodigoBanco") + "/" + member_text(t, "CedenteContaNumero") +
                              "/" + member_text(t, "TituloNossoNumero");
    ordered_json erros = field_errors(t);
    const Slip* existente = nullptr;
    // Titles accepted earlier in this same body are already in the list, so a number repeated
    // within one request fails as well. Another assignor may use the same key.
    for (const Slip& s : state.slips)
      if (s.cedente == cedente && s.chave == chave) existente = &s;
    if (existente) erros["TituloNossoNumero"] = "Já existe um boleto com este nosso número";
    if (!erros.empty()) {
      ordered_json f;
      f["_status"] = "falha";
      f["_mensagem"] = "Falha ao incluir o boleto";
      f["_erro"] = ordered_json{{"erros", erros}};
      f["_dados"] = ordered_json{{"TituloNossoNumero", member_text(t, "TituloNossoNumero")}};
      // A duplicate's failure also carries the id of the slip already registered, from which the
      // caller can go on.
      if (existente) f["idintegracao"] = existente->id;
      falha.push_back(f);
      continue;
    }
    Slip s;
    s.id = "pb" + std::to_string(++state.sequencia) + standin::random_token(8);
    s.cedente = cedente;
    s.chave = chave;
    s.titulo = t;
    ordered_json ok;
    ok["idintegracao"] = s.id;
    ok["situacao"] = s.situacao;
    ok["TituloNossoNumero"] = member_text(t, "TituloNossoNumero");
    sucesso.push_back(ok);
    // Moving the slip comes last, since the answer above still reads its fields. Growing the
    // vector invalidates pointers into it, which is why existente is looked up anew for each
    // title.
    state.slips.push_back(std::move(s));
  }
  ordered_json j;
  j["_status"] = "sucesso";
  j["_dados"] = ordered_json{{"_sucesso", sucesso}, {"_falha", falha}};
  return answer(200, j);
}

Reply consulta(const httplib::Request& req, State& state) {
  const bool situacao = req.has_param("IdIntegracao");
  const std::string lista = situacao ? req.get_param_value("IdIntegracao") : req.get_param_value("idIntegracao");
  if (!situacao && !req.has_param("idIntegracao")) return error(400, "Informe IdIntegracao");
  ordered_json dados = ordered_json::array();
  const std::string cedente = req.get_header_value("cnpj-cedente");
  std::lock_guard lock(state.mutex);
  std::stringstream ids(lista);
  for (std::string id; std::getline(ids, id, ',');) {
    const Slip* s = state.find(id);
    // Unknown ids and those of another assignor are left out without an error, so the answer can
    // hold fewer slips than were asked for.
    if (!s || s->cedente != cedente) continue;
    ordered_json o;
    o["idintegracao"] = s->id;
    o["situacao"] = s->situacao;
    o["motivo"] = s->motivo;
    o["TituloNossoNumero"] = member_text(s->titulo, "TituloNossoNumero");
    dados.push_back(o);
  }
  ordered_json j;
  j["_status"] = "sucesso";
  j["_dados"] = dados;
  return answer(200, j);
}

// All or nothing: the first slip that is unknown or not printable ends the request with "falha"
// under status 200, and no batch is stored.
Reply impressao(const httplib::Request& req, State& state) {
  json pedido;
  if (std::optional<Reply> r = parse_body(req, pedido)) return *r;
  // The object test must come first, because value throws on anything else. A missing
  // TipoImpressao becomes null there and fails the integer test.
  if (!pedido.is_object() || !pedido.contains("Boletos") || !pedido["Boletos"].is_array() ||
      !pedido.value("TipoImpressao", json()).is_number_integer())
    return error(400, "Informe TipoImpressao e a lista Boletos");
  if (pedido["Boletos"].empty()) return error(400, "Nenhum boleto informado");
  std::lock_guard lock(state.mutex);
  Batch lote;
  ordered_json boletos = ordered_json::array();
  for (const json& id : pedido["Boletos"]) {
    const Slip* s = id.is_string() ? state.find(id.get<std::string>()) : nullptr;
    if (!s || !printable(s->situacao)) {
      ordered_json j;
      j["_status"] = "falha";
      j["_mensagem"] = "Boleto " + (id.is_string() ? id.get<std::string>() : id.dump()) + " não pode ser impresso";
      j["_dados"] = ordered_json::object();
      return answer(200, j);
    }
    lote.ids.push_back(s->id);
    boletos.push_back(ordered_json{{"idintegracao", s->id}, {"SacadoNome", member_text(s->titulo, "SacadoNome")}});
  }
  // Copied at creation, so a later change of the control touches only later batches. With 2, the
  // first two downloads answer PROCESSANDO and the third returns the PDF.
  lote.pendentes = state.pendentes;
  const std::string protocolo = "lote" + std::to_string(++state.sequencia) + standin::random_token(12);
  state.batches[protocolo] = lote;
  ordered_json j;
  j["_status"] = "sucesso";
  j["_dados"] = ordered_json{{"protocolo", protocolo}, {"boletos", boletos}};
  return answer(200, j);
}

Reply download(const httplib::Request& req, State& state) {
  // Takes the last path segment as the protocol, which works alike on both servers as they
  // register the same pattern.
  const std::string protocolo = req.path.substr(req.path.rfind('/') + 1);
  std::lock_guard lock(state.mutex);
  const auto it = state.batches.find(protocolo);
  if (it == state.batches.end()) return error(404, "Protocolo não encontrado");
  if (it->second.pendentes > 0) {
    --it->second.pendentes;
    ordered_json j;
    j["_status"] = "sucesso";
    j["_dados"] = ordered_json{{"situacao", "PROCESSANDO"}, {"mensagem", "Lote ainda em processamento"}};
    return answer(200, j);
  }
  // The batch is kept, so the same protocol can be downloaded again.
  return Reply{200, pdf(it->second.ids), "application/pdf"};
}

// The returned handler holds its own share of the State, which therefore lives as long as a route
// uses it.
standin::Handler guarded(std::shared_ptr<State> state, Reply (*handler)(const httplib::Request&, State&)) {
  return [state, handler](const standin::Call& call) -> Reply {
    if (std::optional<Reply> r = refused(call.request, *state)) return *r;
    return handler(call.request, *state);
  };
}

const char* const kDownload = R"(/api/v1/boletos/impressao/lote/([A-Za-z0-9_-]+))";

}  // namespace

// Bytes 0x80 to 0x9F go through the table, where unassigned ones become U+FFFD; every other byte
// equals its code point. 0xE3 becomes C3 A3, and 0x80, which is U+20AC, becomes E2 82 AC. No code
// point here exceeds 0xFFFF, so three bytes are enough.
std::string cp1252_to_utf8(const std::string& bytes) {
  static const char32_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::string out;
  // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and miss
  // the range test.
  for (unsigned char b : bytes) {
    char32_t c = b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

Service make_service(Options options) {
  // Replaces only the harness's default name; one chosen by the caller stays.
  if (options.server.name == "stand-in") options.server.name = "plugboleto-stand-in";
  auto state = std::make_shared<State>();
  state->accounts = options.server.accounts;
  state->cedentes = options.cedentes;
  auto server = std::make_unique<standin::Server>(options.server);
  server->on("POST", "/api/v1/boletos/lote", "incluir", guarded(state, &registra));
  server->on("GET", "/api/v1/boletos", "consultar", guarded(state, &consulta));
  server->on("POST", "/api/v1/boletos/impressao/lote", "imprimir", guarded(state, &impressao));
  server->on("GET", kDownload, "baixar", guarded(state, &download));
  // A missing id or situation makes at throw. A call without "motivo" clears the reason set
  // before.
  server->on_control("POST", "situacao", [state](const standin::Call& call) -> Reply {
    const json j = json::parse(call.request.body);
    std::lock_guard lock(state->mutex);
    Slip* s = state->find(j.at("idintegracao").get<std::string>());
    if (!s) return Reply{404, R"({"error": "unknown idintegracao"})"};
    s->situacao = j.at("situacao").get<std::string>();
    s->motivo = j.value("motivo", std::string());
    return Reply{200, "{}"};
  });
  server->on_control("POST", "impressao", [state](const standin::Call& call) -> Reply {
    const json j = json::parse(call.request.body);
    std::lock_guard lock(state->mutex);
    state->pendentes = j.at("pendentes").get<int>();
    return Reply{200, "{}"};
  });
  server->on_control("GET", "boletos", [state](const standin::Call&) -> Reply {
    ordered_json list = ordered_json::array();
    std::lock_guard lock(state->mutex);
    for (const Slip& s : state->slips)
      list.push_back(ordered_json{{"idintegracao", s.id}, {"cedente", s.cedente}, {"situacao", s.situacao}, {"titulo", s.titulo}});
    return Reply{200, text(list)};
  });
  // The State is handed back with the server so that a download server can be built over it.
  return Service{std::move(server), state};
}

std::unique_ptr<standin::Server> make_download_server(standin::Options server, const Options&,
                                                      std::shared_ptr<State> state) {
  if (server.name == "stand-in") server.name = "plugboleto-download-stand-in";
  // The accounts come from the shared State and replace those in the given options, so both
  // servers know the same logins.
  server.accounts = state->accounts;
  auto s = std::make_unique<standin::Server>(std::move(server));
  s->on("GET", kDownload, "baixar", guarded(state, &download));
  return s;
}

}  // namespace plugboleto_standin
