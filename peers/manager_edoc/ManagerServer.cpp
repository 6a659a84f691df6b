/*
 * Serves the document API, its download links and a control interface for tests over HTTP on
 * loopback. HttpFront routes a request by its path prefix, answers it and, control requests aside,
 * logs it. An API call passes the method check, the cookie authentication and the scenario lookup
 * before its operation runs under a mutex. All of this works on one ServerState, which
 * ManagerServer owns from construction to destruction, while the listening part exists only
 * between start and stop; documents and log therefore outlive a stop.
 */
#include "ManagerServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "AccessKey.h"
#include "DocumentPdf.h"
#include "Masking.h"
#include "Operations.h"
#include "ServerState.h"
#include "peers/harness/StandIn.h"
#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {

using nlohmann::json;

constexpr const char* kApi = "/ManagerAPIWeb/";
constexpr const char* kFiles = "/ManagerAPIWeb/arquivos/";

json document_json(const Document& d) {
  return {{"handle", d.handle},         {"kind", kind_info(d.kind).path},  {"grupo", d.grupo},
          {"cnpj", d.cnpj},             {"chave", d.chave},                {"idintegracao", d.idintegracao},
          {"lote", d.lote},             {"numero", d.numero},              {"serie", d.serie},
          {"situacao", d.situacao},     {"cstat", d.cstat},                {"motivo", d.motivo},
          {"protocolo", d.protocolo},   {"dtAutorizacao", d.dt_autorizacao}, {"dtCancelamento", d.dt_cancelamento},
          {"nprotcanc", d.nprotcanc},   {"dtEncerramento", d.dt_encerramento}, {"nprotenc", d.nprotenc},
          {"envemail", d.envemail},     {"email", d.email},                {"emitente", d.emitente},
          {"tx2", d.tx2}};
}

json event_json(const Event& e) {
  return {{"tipo", e.tipo},           {"protocolo", e.protocolo}, {"cstat", e.cstat}, {"motivo", e.motivo},
          {"dhEvento", e.dh_evento}, {"detalhe", e.detalhe},     {"criado", e.criado}};
}

// Only action is required: a missing or unknown name throws, and so does a member of the wrong
// JSON type, which control answers with 400. Without times, an action that is_condition accepts
// gets -1 and any other gets 1.
Scenario scenario_from_json(const json& j) {
  Scenario s;
  auto action = action_from_name(j.value("action", std::string()));
  if (!action) throw std::invalid_argument("unknown action " + j.value("action", std::string()));
  s.action = *action;
  s.cnpj = text::cnpj_chars(j.value("cnpj", std::string()));
  s.chave = j.value("chave", std::string());
  s.cstat = j.value("cstat", 0);
  s.text = j.value("text", std::string());
  s.exception_class = j.value("class", std::string());
  s.ms = j.value("ms", 0);
  s.times = j.value("times", is_condition(s.action) ? -1 : 1);
  s.operacao = j.value("operacao", std::string());
  return s;
}

json scenario_json(const Scenario& s) {
  return {{"action", action_name(s.action)}, {"cnpj", s.cnpj}, {"chave", s.chave}, {"cstat", s.cstat},
          {"text", s.text}, {"class", s.exception_class}, {"ms", s.ms}, {"times", s.times}, {"operacao", s.operacao}};
}

}  // namespace

std::string loopback_address(const std::string& host) { return standin::loopback_address(host); }

bool is_loopback(const std::string& host) { return standin::is_loopback(host); }

// Answers requests on the library's worker threads, several at once. Only the operation itself is
// serialised, by operations_mutex_; scenario lookup, downloads and logging go on beside it. It
// holds a reference to the state, which must outlive it.
class HttpFront {
 public:
  explicit HttpFront(ServerState& state) : state_(state), operations_(state) {}

  // `body`: the request's body (POST bodies are read by the server's own reader, within its limit).
  void handle(const httplib::Request& req, const std::string& body, httplib::Response& res) {
    // The control endpoint is the tests' own plumbing and stays out of the log.
    if (req.path.rfind("/control/", 0) == 0) return control(req, body, res);
    bool drop = false;
    std::string account;
    // Tested before kApi because it begins with it: the other way round, a download path would go
    // to api and be looked up as an operation.
    if (req.path.rfind(kFiles, 0) == 0)
      download(req, res);
    else if (req.path.rfind(kApi, 0) == 0)
      drop = api(req, body, res, account);
    else
      text_answer(res, 404, "Recurso não encontrado");
    // Logged before the handler returns, and so before the library sends the answer: a client that
    // has its answer finds the request in the log.
    log(req, body, res, drop, std::move(account));
  }

  // A body over the limit: refused, and the connection closed (its rest is never read).
  void too_large(const httplib::Request& req, httplib::Response& res) {
    text_answer(res, 413, "Corpo da requisição maior que " + std::to_string(state_.options.max_body_bytes) + " bytes");
    res.set_header("Connection", "close");
    log(req, {}, res, false, {});
  }

 private:
  void log(const httplib::Request& req, const std::string& body, const httplib::Response& res, bool drop,
           std::string account) {
    const std::vector<std::string> secrets = state_.passwords();
    const size_t limit = state_.options.log_entry_bytes;
    LoggedRequest entry;
    entry.time = text::format_br(std::chrono::system_clock::now());
    entry.method = req.method;
    entry.target = logged_text(req.target, secrets, limit);
    for (const auto& [k, v] : req.headers) {
      if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
      // An Authorization header can carry the password encoded, where a search for its text would
      // miss it, so all after the scheme is masked: "Basic abc" is kept as "Basic ***".
      entry.headers.emplace_back(logged_text(k, secrets, limit),
                                 text::iequals(k, "Authorization") ? mask_authorization(v) : logged_text(v, secrets, limit));
    }
    entry.body = logged_text(body, secrets, limit);
    entry.account = std::move(account);
    // Status 0 marks a dropped connection, whatever the response object holds. A PDF is noted
    // below by its size alone, as its bytes would only fill the log.
    entry.status = drop ? 0 : res.status;
    entry.answer = drop ? "[conexão derrubada]"
                        : res.get_header_value("Content-Type") == "application/pdf"
                              ? "[PDF " + std::to_string(res.body.size()) + " bytes]"
                              : logged_text(res.body, secrets, limit);
    state_.log(std::move(entry));
  }

  static void text_answer(httplib::Response& res, int status, const std::string& body,
                          const std::string& type = "text/plain; charset=utf-8") {
    res.status = status;
    res.set_content(body, type.c_str());
  }

  // Returns true when the connection is to be dropped.
  bool api(const httplib::Request& req, const std::string& body, httplib::Response& res, std::string& account_cnpj) {
    // Used until the account is known; from then on exception answers are separated by the
    // account's own delimitador.
    const std::string& d = state_.options.delimiter;
    std::vector<std::string> parts = text::split(req.path.substr(std::string(kApi).size()), "/");
    while (!parts.empty() && parts.back().empty()) parts.pop_back();
    ApiRequest r;
    r.method = req.method;
    if (parts.size() == 1) {
      r.op = text::lower(parts[0]);
    } else if (parts.size() == 2) {
      r.kind = kind_from_path(parts[0]);
      r.op = text::lower(parts[1]);
    }
    // Two parts with an unknown kind must end in 404 here: passed on without a kind, the operation
    // could be taken for one that needs none.
    std::optional<std::string> method =
        (parts.size() == 2 && !r.kind) ? std::nullopt : Operations::method_of(r.kind, r.op);
    if (!method) {
      text_answer(res, 404, exception_answer(d, "EspdManRecursoNaoEncontradoException",
                                             "Recurso " + req.path + " não encontrado"));
      return false;
    }
    if (*method != req.method) {
      text_answer(res, 405, exception_answer(d, "EspdManMetodoInvalidoException",
                                             "Recurso " + req.path + " aceita apenas " + *method));
      return false;
    }

    std::optional<Account> account;
    for (auto [it, end] = req.headers.equal_range("Cookie"); it != end && !account; ++it)
      account = state_.authenticate(it->second);
    // A failed login is answered with status 200, like the exceptions caught further down: the
    // client tells it by the exception text.
    if (!account) {
      text_answer(res, 200, exception_answer(d, "EspdManAutenticacaoException",
                                             "Usuário, senha, grupo ou CNPJ inválidos para o Manager eDoc"));
      return false;
    }
    account_cnpj = account->cnpj;
    r.account = *account;

    size_t q = req.target.find('?');
    std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    // Decoded whole just to search it for keys; the fields are parsed from the undecoded text
    // further down. The blank keeps the end of the query and the start of the body from reading as
    // one key.
    std::vector<std::string> keys = keys_in(percent_decode(query) + " " + percent_decode(body));
    // Asked after authentication, so a request with wrong credentials leaves the scenarios
    // untouched. Raw, Drop and Exception answer here without running the operation; Slow and the
    // rest go on to it.
    std::optional<Scenario> rule = state_.scenarios.take_request(account->cnpj, keys, r.op);
    if (rule) {
      if (rule->action == Action::Raw) {
        text_answer(res, 200, rule->text);
        return false;
      }
      if (rule->action == Action::Drop) {
        // Promises 64 bytes and then fails to provide them, which makes the library give up and
        // close the connection in the middle of the answer.
        res.set_content_provider(
            64, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
        return true;
      }
      // Sleeps before the operations mutex is taken, so a slow request holds up only its own
      // worker thread.
      if (rule->action == Action::Slow) std::this_thread::sleep_for(std::chrono::milliseconds(rule->ms));
      if (rule->action == Action::Exception) {
        text_answer(res, 200, exception_answer(account->delimitador,
                                               rule->exception_class.empty() ? "EspdManException" : rule->exception_class,
                                               rule->text.empty() ? "Erro no Manager eDoc" : rule->text));
        return false;
      }
    }

    r.query = parse_query(query);
    r.body = body;
    if (req.method == "POST") r.form = parse_body(body);
    // One operation at a time, as the store's read-modify-write steps expect.
    std::lock_guard lock(operations_mutex_);
    try {
      Answer a = operations_.run(r);
      // The operation has run and its effects stay in the store; only the answer is lost, so the
      // client cannot know whether its request took effect.
      if (rule && rule->action == Action::DropAfter) {
        res.set_content_provider(64, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
        return true;
      }
      text_answer(res, a.status, a.body, a.content_type);
    } catch (const ManagerError& e) {
      // Caught ahead of the general handler, to answer with the exception class the operation
      // chose; other exceptions are named EspdManException.
      text_answer(res, 200, exception_answer(account->delimitador, e.exception_class(), e.what()));
    } catch (const std::exception& e) {
      text_answer(res, 200, exception_answer(account->delimitador, "EspdManException", e.what()));
    }
    return false;
  }

  // Download links handed out by imprime (Url=1) and exportaxml (URL=1); the token is the secret.
  void download(const httplib::Request& req, httplib::Response& res) {
    std::string name = req.path.substr(std::string(kFiles).size());
    // The last dot parts the token from the extension: "ab.c.pdf" gives "ab.c" and ".pdf". Without
    // a dot the whole name is the token, and the empty extension leads to 404.
    size_t dot = name.rfind('.');
    std::string token = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot);
    if (ext == ".pdf") {
      if (auto doc = state_.store.by_token(token)) {
        std::string free_text = req.has_param("TextoLivre") ? req.get_param_value("TextoLivre") : "";
        return text_answer(res, 200, document_pdf(*doc, free_text), "application/pdf");
      }
    } else if (ext == ".xml") {
      if (auto file = state_.file(token)) return text_answer(res, 200, *file, "text/xml; charset=utf-8");
    }
    text_answer(res, 404, "Arquivo não encontrado");
  }

  void control(const httplib::Request& req, const std::string& body, httplib::Response& res) {
    std::string what = req.path.substr(std::string("/control/").size());
    // A logged body cut at its byte limit can end inside a UTF-8 character. The replace handler
    // writes a replacement character for such bytes, where the default one would make dump throw.
    auto send = [&](const json& j) {
      text_answer(res, 200, j.dump(2, ' ', false, json::error_handler_t::replace), "application/json");
    };
    // only whoever read the token the server was started with may steer it
    if (!standin::same_secret(req.get_header_value("X-Control-Token"), state_.options.control_token))
      return text_answer(res, 403, "{\"error\": \"X-Control-Token missing or wrong\"}", "application/json");
    // Whatever throws below, malformed JSON or a missing required member included, is answered
    // with 400 and the exception's message.
    try {
      if (what == "requests" && req.method == "GET") {
        json list = json::array();
        for (const LoggedRequest& e : state_.log_entries())
          list.push_back({{"sequence", e.sequence}, {"time", e.time}, {"method", e.method},
                          {"target", e.target}, {"headers", e.headers}, {"body", e.body},
                          {"status", e.status}, {"answer", e.answer}, {"account", e.account}});
        return send(list);
      }
      if (what == "requests" && req.method == "DELETE") {
        state_.clear_log();
        return send(json::object());
      }
      if (what == "scenarios" && req.method == "GET") {
        json list = json::array();
        for (const Scenario& s : state_.scenarios.list()) list.push_back(scenario_json(s));
        return send(list);
      }
      if (what == "scenarios" && req.method == "POST") {
        json j = json::parse(body);
        // Each scenario of an array is added as soon as it is read, so those ahead of a bad item
        // remain although the answer is 400.
        if (j.is_array())
          for (const json& item : j) state_.scenarios.add(scenario_from_json(item));
        else
          state_.scenarios.add(scenario_from_json(j));
        return send(json::object());
      }
      if (what == "scenarios" && req.method == "DELETE") {
        state_.scenarios.clear();
        return send(json::object());
      }
      if (what == "accounts" && req.method == "POST") {
        json j = json::parse(body);
        Account a;
        a.cnpj = j.at("cnpj").get<std::string>();
        a.grupo = j.at("grupo").get<std::string>();
        a.usuario = j.at("usuario").get<std::string>();
        a.senha = j.at("senha").get<std::string>();
        a.delimitador = j.value("delimitador", state_.options.delimiter);
        a.ambiente = j.value("ambiente", std::string("2"));
        a.certificate_expiry = j.value("certificate_expiry", std::string());
        a.rejeicao_mdfe = j.value("rejeicao_mdfe", 0);
        a.respostas_nfe = j.value("respostas_nfe", std::map<std::string, std::string>());
        a.rejeicao_cte = j.value("rejeicao_cte", 0);
        a.paralisacao_cte = j.value("paralisacao_cte", 0);
        a.xml_cancelamento_incompleto = j.value("xml_cancelamento_incompleto", false);
        state_.add_account(a);
        return send(json::object());
      }
      if (what == "documents" && req.method == "GET") {
        std::string chave = req.has_param("chave") ? req.get_param_value("chave") : "";
        json list = json::array();
        for (const Document& doc : state_.store.all()) {
          if (!chave.empty() && doc.chave != chave) continue;
          json j = document_json(doc);
          j["events"] = json::array();
          for (const Event& e : state_.store.events(doc.handle)) j["events"].push_back(event_json(e));
          list.push_back(j);
        }
        return send(list);
      }
      text_answer(res, 404, "{\"error\": \"unknown control request\"}", "application/json");
    } catch (const std::exception& e) {
      text_answer(res, 400, json{{"error", e.what()}}.dump(), "application/json");
    }
  }

  ServerState& state_;
  Operations operations_;
  std::mutex operations_mutex_;
};

// The handlers keep pointers to members of this struct, so it is made on the heap and stays in
// place. The thread must be joined before it is destroyed: destroying a joinable std::thread ends
// the process.
struct ManagerServer::Http {
  explicit Http(ServerState& state) : front(state) {}
  httplib::Server server;
  std::thread thread;
  int port = 0;
  HttpFront front;
};

ManagerServer::ManagerServer(Options options) {
  if (!is_loopback(options.host))
    throw std::invalid_argument("manager-edoc stand-in listens on loopback only, not on " + options.host);
  // Drawn here and not in start, so the token can be read before the server runs and stays the
  // same over a stop and a new start.
  if (options.control_token.empty()) options.control_token = text::random_token(32);
  state_ = std::make_unique<ServerState>(std::move(options));
}

ManagerServer::~ManagerServer() { stop(); }

int ManagerServer::start() {
  if (http_) return http_->port;
  // Kept local until the server runs: if something below throws, http_ stays empty and start can
  // be called again. Moving the unique_ptr at the end does not move the Http, so the pointers the
  // handlers captured stay valid.
  auto http = std::make_unique<Http>(*state_);
  const Options& o = state_->options;
  auto handler = [front = &http->front](const httplib::Request& req, httplib::Response& res) {
    front->handle(req, req.body, res);
  };
  http->server.Get(".*", handler);
  http->server.Delete(".*", handler);
  // POST bodies are read here, so that one limit holds whatever their content type
  http->server.Post(".*", [front = &http->front, limit = o.max_body_bytes](const httplib::Request& req, httplib::Response& res,
                                                                            const httplib::ContentReader& read) {
    std::string body;
    bool over = false;
    const bool whole = read([&](const char* data, size_t length) {
      // Checked before appending, so body never grows past the limit: with 100 bytes allowed, a
      // body of exactly 100 passes and one more byte stops the reading.
      over = body.size() + length > limit;
      if (over) return false;
      body.append(data, length);
      return true;
    });
    // a declared length past the limit is refused by the library before a byte is read
    const std::string declared = req.get_header_value("Content-Length");
    // Tells a body refused for its size from one cut short: with a limit of 100, a declared 500
    // gives 413, while a declared 50 that ends after 20 gives 400.
    if (!whole && !declared.empty()) over = over || std::strtoull(declared.c_str(), nullptr, 10) > limit;
    if (whole) front->handle(req, body, res);
    else if (over) front->too_large(req, res);
    else res.status = 400;  // the client stopped sending before its body was whole
  });
  http->server.set_payload_max_length(o.max_body_bytes + 1);  // the reader above refuses first
  http->server.set_tcp_nodelay(true);
  http->server.set_read_timeout(o.read_timeout_ms / 1000, (o.read_timeout_ms % 1000) * 1000);
  http->server.set_write_timeout(o.write_timeout_ms / 1000, (o.write_timeout_ms % 1000) * 1000);
  http->server.set_keep_alive_timeout(o.keep_alive_seconds);
  http->server.new_task_queue = [n = static_cast<size_t>(std::max(1, o.workers))] { return new httplib::ThreadPool(n); };
  // bound to the address the name resolved to when it was checked, not to the name again
  const std::string address = loopback_address(o.host);
  if (address.empty()) throw std::invalid_argument("manager-edoc stand-in listens on loopback only, not on " + o.host);
  // The library listens with a backlog of 5, so a burst of clients would see connections dropped
  // and retried by the kernel: the listening socket is given a deep queue once bound.
  socket_t listener = INVALID_SOCKET;
  // Setting a callback replaces the library's own, so its default options are applied here first.
  // The reference to the local listener is used only during the bind below.
  http->server.set_socket_options([&listener](socket_t sock) {
    httplib::default_socket_options(sock);
    listener = sock;
  });
  int port = o.port;
  if (port == 0)
    port = http->server.bind_to_any_port(address);
  else if (!http->server.bind_to_port(address, port))
    port = -1;
  if (port > 0 && listener != INVALID_SOCKET) ::listen(listener, 1024);
  if (port <= 0) throw std::runtime_error("manager-edoc stand-in cannot listen on " + o.host + ":" + std::to_string(o.port));
  http->port = port;
  // An IPv6 address needs brackets in a URL: ::1 becomes [::1], so that its colons are not
  // confused with the one before the port.
  std::string host = o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
  state_->base_url = "http://" + host + ":" + std::to_string(port);
  // The loop below waits until the server reports that it runs: the library ignores a stop made
  // earlier, and a stop right after start would then wait for ever on the join.
  http->thread = std::thread([server = &http->server] { server->listen_after_bind(); });
  while (!http->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  http_ = std::move(http);
  return port;
}

void ManagerServer::stop() {
  if (!http_) return;
  // The order matters: stopping makes listen_after_bind return, the join waits for that, and only
  // then is the Http with its handlers freed. state_ is untouched, so documents and log stay
  // readable and a later start serves them again.
  http_->server.stop();
  if (http_->thread.joinable()) http_->thread.join();
  http_.reset();
}

int ManagerServer::port() const { return http_ ? http_->port : 0; }
std::string ManagerServer::base_url() const { return state_->base_url; }
const std::string& ManagerServer::control_token() const { return state_->options.control_token; }
void ManagerServer::add_account(Account account) { state_->add_account(std::move(account)); }
void ManagerServer::add_scenario(Scenario scenario) { state_->scenarios.add(std::move(scenario)); }
void ManagerServer::clear_scenarios() { state_->scenarios.clear(); }
std::vector<Scenario> ManagerServer::scenarios() const { return state_->scenarios.list(); }
std::vector<LoggedRequest> ManagerServer::requests() const { return state_->log_entries(); }
void ManagerServer::clear_requests() { state_->clear_log(); }

std::optional<Document> ManagerServer::document(const std::string& chave) const {
  for (const Document& d : state_->store.all())
    if (d.chave == chave) return d;
  return std::nullopt;
}

std::vector<Document> ManagerServer::documents() const { return state_->store.all(); }

// Events are looked up by handle, so the key is resolved to its document first; an unknown key
// gives an empty list, the same as a document without events.
std::vector<Event> ManagerServer::events(const std::string& chave) const {
  auto doc = document(chave);
  return doc ? state_->store.events(doc->handle) : std::vector<Event>{};
}

std::vector<Voiding> ManagerServer::voidings() const { return state_->store.voidings(); }

std::string ManagerServer::mode(const std::string& grupo, Kind kind) const {
  return state_->mode(grupo, kind);
}

}  // namespace manager_edoc
