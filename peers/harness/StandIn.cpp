/*
 * Runs an HTTP or HTTPS server on loopback whose answers come from registered routes or from
 * queued scripts. Each request enters at serve(): control paths go to control(), then a script
 * waiting for the matched operation answers, and failing that the route's handler does. Exchanges
 * outside the control paths are recorded with their secrets masked. mutex_ guards the scripts, the
 * records and the account list, but routes and control handlers are read without it, so they must
 * be registered before start(). The free functions further down read a program's options, start
 * its server and wait for a signal to stop it.
 */
#include "StandIn.h"

#include <httplib.h>
#include <charconv>
#include <openssl/evp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <regex>
#include <stdexcept>
#include <thread>

namespace standin {

namespace {

using nlohmann::json;

bool loopback_numeric(const sockaddr* sa) {
  if (sa->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr) >> 24) == 127;
  if (sa->sa_family == AF_INET6) return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr);
  return false;
}

// The casts are needed because tolower is undefined for a negative char, which a byte above 127
// can be.
bool iequals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Names whose values a log never keeps.
const char* const kSecretNames = "senha|password|passwd|token|access_token|refresh_token|client_secret|uuid";

std::string now_text() {
  const auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

json script_json(const Script& s) {
  return {{"operation", s.operation}, {"status", s.status},     {"body", s.body}, {"content_type", s.content_type},
          {"delay_ms", s.delay_ms},   {"drop", s.drop},         {"times", s.times}};
}

// Only "operation" is required; at() throws without it and control() turns that into a 400. The
// defaults make a script that answers 200 once.
Script script_from_json(const json& j) {
  Script s;
  s.operation = j.at("operation").get<std::string>();
  s.status = j.value("status", 200);
  s.body = j.value("body", std::string());
  s.content_type = j.value("content_type", std::string("application/json"));
  s.delay_ms = j.value("delay_ms", 0);
  s.drop = j.value("drop", false);
  s.times = j.value("times", 1);
  return s;
}

std::string base64_decode(const std::string& text) {
  // The decoder works on whole groups of four characters, so any other length is refused before
  // the call.
  if (text.empty() || text.size() % 4 != 0) return {};
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  // EVP_DecodeBlock counts the padding as zero bytes. "YTpiYw==" has 8 characters and gives n = 6;
  // its two "=" are taken off, leaving the 4 bytes "a:bc".
  size_t pad = 0;
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

}  // namespace

// Names compare without regard to case and the first match wins. An absent header and an empty one
// both give an empty string.
std::string Recorded::Header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return {};
}

struct Server::Route {
  std::string method;
  std::regex path;
  std::string operation;
  Handler handler;
};

// The thread uses the server through a raw pointer, so it has to be joined before this object is
// released, as stop() does.
struct Server::Http {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
};

Server::Server(Options options) : options_(std::move(options)) {
  // Checked here so that a wrong host fails at construction; start() resolves the name once more
  // before binding.
  if (!is_loopback(options_.host))
    throw std::invalid_argument(options_.name + " listens on loopback only, not on " + options_.host);
  // A request without X-Control-Token reads as an empty value, which would equal an empty token. A
  // random one takes its place.
  if (options_.control_token.empty()) options_.control_token = random_token(32);
  otherwise_ = [](const Call&) { return Reply{404, R"({"message":"Recurso não encontrado"})"}; };
}

// Destroying a thread that is still joinable ends the process, so the server is stopped first.
Server::~Server() { stop(); }

// The pattern must match the whole path, and among routes with the same method the first
// registered wins. A bad pattern throws here and not during a request.
void Server::on(const std::string& method, const std::string& path_regex, const std::string& operation, Handler handler) {
  routes_.push_back({method, std::regex(path_regex), operation, std::move(handler)});
}

// `what` is the exact text after "/control/", not a pattern. The built-in control requests are
// tested first, so a handler with the same method and name as one of them is not reached.
void Server::on_control(const std::string& method, const std::string& what, Handler handler) {
  controls_.emplace_back(method, what, std::move(handler));
}

// Both files must be named; with either one missing the server speaks plain HTTP.
bool Server::tls() const { return !options_.tls_certificate.empty() && !options_.tls_private_key.empty(); }

std::string Server::base_url() const {
  // An IPv6 host needs brackets to keep its colons apart from the port's: ::1 becomes [::1]. The
  // port is known once start() has returned.
  const std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
  return std::string(tls() ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

void Server::script(Script s) {
  std::lock_guard lock(mutex_);
  scripts_.push_back(std::move(s));
}

void Server::clear_scripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

// Returns a copy, so the caller can go through it while new requests are recorded.
std::vector<Recorded> Server::requests() const {
  std::lock_guard lock(mutex_);
  return recorded_;
}

void Server::clear_requests() {
  std::lock_guard lock(mutex_);
  recorded_.clear();
}

void Server::add_account(Account a) {
  std::lock_guard lock(mutex_);
  options_.accounts.push_back(std::move(a));
}

// The values mask_text() must hide wherever they appear. It takes mutex_ itself, so it cannot be
// called with the lock held.
std::vector<std::string> Server::secrets() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> list{options_.control_token};
  for (const Account& a : options_.accounts) {
    if (!a.senha.empty()) list.push_back(a.senha);
    if (!a.token.empty()) list.push_back(a.token);
  }
  return list;
}

const Account* Server::basic_account(const httplib::Request& req) const {
  const std::string value = req.get_header_value("Authorization");
  if (value.rfind("Basic ", 0) != 0) return nullptr;
  const std::string decoded = base64_decode(value.substr(6));
  // The first colon ends the user name, so a password may contain colons: "ana:x:y" gives user
  // "ana" and password "x:y".
  const size_t colon = decoded.find(':');
  if (colon == std::string::npos) return nullptr;
  const std::string user = decoded.substr(0, colon), password = decoded.substr(colon + 1);
  std::lock_guard lock(mutex_);
  // An account with an empty senha is skipped, so an empty password does not open an account meant
  // for a bearer only.
  for (const Account& a : options_.accounts)
    if (same_secret(a.usuario, user) && !a.senha.empty() && same_secret(a.senha, password)) return &a;
  return nullptr;
}

const Account* Server::bearer_account(const httplib::Request& req) const {
  const std::string value = req.get_header_value("Authorization");
  if (value.rfind("Bearer ", 0) != 0) return nullptr;
  const std::string token = value.substr(7);
  std::lock_guard lock(mutex_);
  for (const Account& a : options_.accounts)
    if (!a.token.empty() && same_secret(a.token, token)) return &a;
  return nullptr;
}

// Takes the oldest script queued for this operation; scripts for other operations keep their
// place.
std::optional<Script> Server::take_script(const std::string& operation) {
  std::lock_guard lock(mutex_);
  for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
    if (it->operation != operation) continue;
    // Copied first because the next line may erase the entry. With times at 2 the script answers
    // twice and goes on the second; with 0 or less it stays until the scripts are cleared.
    Script s = *it;
    if (it->times > 0 && --it->times == 0) scripts_.erase(it);
    return s;
  }
  return std::nullopt;
}

// Masks first and stores afterwards, so neither the log file nor the list returned by requests()
// gets the unmasked text.
void Server::record(const httplib::Request& req, const std::string& operation, int status, const std::string& answer,
                    const Account* account) {
  // Called before the lock further down, since secrets() locks mutex_ too.
  const std::vector<std::string> hidden = secrets();
  Recorded r;
  r.operation = operation;
  r.method = req.method;
  r.target = mask_text(req.target, hidden);
  for (const auto& [k, v] : req.headers) {
    // httplib adds these entries to the headers itself; the client did not send them.
    if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
    std::string name;
    for (char c : k) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // a header named like a token or a password is a secret whatever its value
    const bool secret = name.find("token") != std::string::npos || name.find("senha") != std::string::npos ||
                        name.find("password") != std::string::npos;
    // Authorization keeps its scheme word. A header with a secret-sounding name is hidden whole,
    // and the others lose only the known secrets found inside them.
    r.headers.emplace_back(k, iequals(k, "Authorization") ? mask_authorization(v) : secret ? std::string("***") : mask_text(v, hidden));
  }
  r.body = mask_text(req.body, hidden);
  r.status = status;
  r.answer = mask_text(answer, hidden);
  if (account) r.account = account->usuario;
  // One lock covers the number, the log entry and the list, so all of them keep the same order.
  std::lock_guard lock(mutex_);
  r.sequence = ++sequence_;
  if (!options_.log_file.empty()) {
    // Opened for appending at each record, so the entry is on file when the function ends. Status
    // 0 stands for a dropped connection.
    std::ofstream log(options_.log_file, std::ios::app);
    log << now_text() << " " << r.method << " " << r.target << " -> " << (status ? std::to_string(status) : "dropped");
    for (const auto& [k, v] : r.headers) log << "\n  " << k << ": " << v;
    if (!r.body.empty()) log << "\n  body: " << r.body;
    if (!r.answer.empty()) log << "\n  answer: " << r.answer;
    log << "\n";
  }
  recorded_.push_back(std::move(r));
  // The oldest record makes room, so at most record_capacity of them are kept.
  if (recorded_.size() > options_.record_capacity) recorded_.erase(recorded_.begin());
}

void Server::serve(const httplib::Request& req, httplib::Response& res) {
  // the server does not read the body of a GET: the connection goes with it
  if (req.method == "GET" && req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0")
    res.set_header("Connection", "close");
  // Returns before any recording or script lookup, so control requests do not show up among the
  // requests under test.
  if (req.path.rfind("/control/", 0) == 0) return control(req, res);
  const Route* route = nullptr;
  // Separates a known path called with the wrong method, which gets 405, from an unknown path,
  // which goes to otherwise_.
  bool pathKnown = false;
  for (const Route& r : routes_) {
    if (!std::regex_match(req.path, r.path)) continue;
    pathKnown = true;
    if (r.method == req.method) {
      route = &r;
      break;
    }
  }
  const std::string operation = route ? route->operation : std::string();
  if (route) {
    // Tested before the accounts, so a script answers even when the request's credentials are
    // wrong, and its record names no account.
    if (std::optional<Script> s = take_script(operation)) {
      // take_script() has already released the lock, so other requests go on during the delay.
      if (s->delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s->delay_ms));
      if (s->drop) {
        // Announces 64 bytes and then fails on the first call, so httplib breaks off the
        // connection and the client sees an answer cut short.
        res.set_content_provider(64, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
        record(req, operation, 0, "[conexão derrubada]", nullptr);
        return;
      }
      res.status = s->status;
      res.set_content(s->body, s->content_type.c_str());
      record(req, operation, s->status, s->body, nullptr);
      return;
    }
  }
  // Null when neither scheme matches. That is not a refusal yet: each handler decides whether it
  // needs an account.
  const Account* account = basic_account(req);
  if (!account) account = bearer_account(req);
  Reply reply;
  if (route) {
    reply = route->handler(Call{req, account});
  } else if (pathKnown) {
    reply = Reply{405, R"({"message":"Método não permitido"})"};
  } else {
    reply = otherwise_(Call{req, account});
  }
  res.status = reply.status;
  for (const auto& [k, v] : reply.headers) res.set_header(k.c_str(), v.c_str());
  res.set_content(reply.body, reply.content_type.c_str());
  // Recorded last, with the answer as it was given.
  record(req, operation, reply.status, reply.body, account);
}

void Server::control(const httplib::Request& req, httplib::Response& res) {
  const std::string what = req.path.substr(std::string("/control/").size());
  auto send = [&](const json& j) { res.set_content(j.dump(2, ' ', false, json::error_handler_t::replace), "application/json"); };
  // Comes before any look at the path, so even an unknown control request gets 403 without the
  // token.
  if (!same_secret(req.get_header_value("X-Control-Token"), options_.control_token)) {
    res.status = 403;
    res.set_content(R"({"error": "X-Control-Token missing or wrong"})", "application/json");
    return;
  }
  // Malformed JSON, a missing member or a handler that throws ends up in the catch below as a 400
  // with the exception's text.
  try {
    if (what == "requests" && req.method == "GET") {
      json list = json::array();
      for (const Recorded& r : requests())
        list.push_back({{"sequence", r.sequence}, {"operation", r.operation}, {"method", r.method},
                        {"target", r.target}, {"headers", r.headers}, {"body", r.body},
                        {"status", r.status}, {"answer", r.answer}, {"account", r.account}});
      return send(list);
    }
    if (what == "requests" && req.method == "DELETE") {
      clear_requests();
      return send(json::object());
    }
    if (what == "scripts" && req.method == "GET") {
      json list = json::array();
      // scripts_ is read in place here, unlike the records above, which come as a copy.
      std::lock_guard lock(mutex_);
      for (const Script& s : scripts_) list.push_back(script_json(s));
      return send(list);
    }
    if (what == "scripts" && req.method == "POST") {
      const json j = json::parse(req.body);
      // Takes one script or a list. A list is queued in its own order, which is the order in which
      // scripts for the same operation are used.
      if (j.is_array())
        for (const json& item : j) script(script_from_json(item));
      else
        script(script_from_json(j));
      return send(json::object());
    }
    if (what == "scripts" && req.method == "DELETE") {
      clear_scripts();
      return send(json::object());
    }
    if (what == "accounts" && req.method == "POST") {
      const json j = json::parse(req.body);
      // Only usuario is required. An empty senha or token leaves that way of identifying the
      // account closed.
      add_account({j.at("usuario").get<std::string>(), j.value("senha", std::string()), j.value("token", std::string())});
      return send(json::object());
    }
    for (const auto& [method, name, handler] : controls_) {
      if (method != req.method || name != what) continue;
      // No account is passed: the control token has already vouched for the request.
      const Reply reply = handler(Call{req, nullptr});
      res.status = reply.status;
      res.set_content(reply.body, reply.content_type.c_str());
      return;
    }
    res.status = 404;
    res.set_content(R"({"error": "unknown control request"})", "application/json");
  } catch (const std::exception& e) {
    res.status = 400;
    res.set_content(json{{"error", e.what()}}.dump(), "application/json");
  }
}

int Server::start() {
  // A second call while running changes nothing and returns the same port.
  if (http_) return port_;
  // Kept local until the server runs. If the certificate or the bind fails, http_ stays empty and
  // start() can be tried again.
  auto http = std::make_unique<Http>();
  if (tls()) {
    http->server = std::make_unique<httplib::SSLServer>(options_.tls_certificate.c_str(), options_.tls_private_key.c_str());
    // The SSLServer constructor does not throw on an unreadable file; is_valid() is the way to
    // learn of it.
    if (!http->server->is_valid()) throw std::runtime_error(options_.name + ": the certificate or its key cannot be read");
  } else {
    http->server = std::make_unique<httplib::Server>();
  }
  // Each method registered below leads to the same function with a pattern that takes any path, so
  // the choice of route, the 404 and the 405 are made in serve() and get recorded.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
  http->server->Get(".*", handler);
  http->server->Post(".*", handler);
  http->server->Put(".*", handler);
  http->server->Delete(".*", handler);
  http->server->Patch(".*", handler);
  http->server->Options(".*", handler);
  http->server->set_payload_max_length(options_.max_body_bytes);
  http->server->set_tcp_nodelay(true);
  http->server->set_keep_alive_timeout(2);
  // Binds to the numeric address that passed the check and not to the name, which might resolve
  // differently a second time.
  const std::string address = loopback_address(options_.host);
  if (address.empty()) throw std::invalid_argument(options_.name + " listens on loopback only, not on " + options_.host);
  int port = options_.port;
  // Port 0 lets the system pick a free one, and the call returns its number. A failed bind gives
  // -1 on either branch and is reported below.
  if (port == 0)
    port = http->server->bind_to_any_port(address);
  else if (!http->server->bind_to_port(address, port))
    port = -1;
  if (port <= 0)
    throw std::runtime_error(options_.name + " cannot listen on " + options_.host + ":" + std::to_string(options_.port));
  port_ = port;
  // The port is already bound, so the thread only has to accept. The wait after it makes start()
  // return once the server is running, so a stop() right afterwards finds something to stop.
  http->thread = std::thread([server = http->server.get()] { server->listen_after_bind(); });
  while (!http->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  http_ = std::move(http);
  return port_;
}

// The order matters: stop() makes the listening call return, join() waits for that, and only then
// is the server released. Calling it again does nothing.
void Server::stop() {
  if (!http_) return;
  http_->server->stop();
  if (http_->thread.joinable()) http_->thread.join();
  http_.reset();
}

std::vector<Account> read_accounts(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  const json j = json::parse(in);
  std::vector<Account> list;
  for (const json& item : j)
    list.push_back({item.at("usuario").get<std::string>(), item.value("senha", std::string()),
                    item.value("token", std::string())});
  return list;
}

void write_token_file(const std::string& path, const std::string& token) {
  ::unlink(path.c_str());
  // The mode given to open applies only to a file it creates, so the old file is unlinked first.
  // O_EXCL then makes the call fail if something has taken the path meanwhile, a symbolic link
  // included. Only the owner can read the result.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) throw std::runtime_error("cannot write the control token to " + path + ": " + std::strerror(errno));
  const std::string line = token + "\n";
  // A partial write counts as a failure. The result is kept in a variable so that the descriptor
  // is closed before the throw.
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  if (!written) throw std::runtime_error("cannot write the control token to " + path);
}

std::string random_token(size_t length) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  // Both ends are included. sizeof counts the closing zero, so it is 63 and the highest index is
  // 61, the last of the 62 characters.
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
  std::string token;
  for (size_t i = 0; i < length; ++i) token += alphabet[pick(device)];
  return token;
}

// Goes through the longer of the two without stopping at a difference, so the time taken does not
// tell how much of a guess was right. Two empty strings are equal, hence the emptiness tests at
// the callers.
bool same_secret(const std::string& a, const std::string& b) {
  // The length needs its own bit: the shorter text is filled up with zeros, so a text and the same
  // text with a zero byte added would otherwise compare equal.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < a.size() || i < b.size(); ++i)
    diff |= static_cast<unsigned char>(i < a.size() ? a[i] : 0) ^ static_cast<unsigned char>(i < b.size() ? b[i] : 0);
  return diff == 0;
}

std::string loopback_address(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver would list each address several times, once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return {};
  std::string first;
  // One address outside loopback is enough to refuse the name, even when others are inside.
  // Otherwise the first address in the resolver's order is returned in numeric form.
  bool all = true;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (!loopback_numeric(a->ai_addr)) all = false;
    char name[INET6_ADDRSTRLEN] = {};
    if (first.empty() && getnameinfo(a->ai_addr, a->ai_addrlen, name, sizeof name, nullptr, 0, NI_NUMERICHOST) == 0)
      first = name;
  }
  freeaddrinfo(found);
  return all ? first : std::string();
}

bool is_loopback(const std::string& host) { return !loopback_address(host).empty(); }

std::vector<std::string> path_segments(const httplib::Request& req, const std::string& prefix) {
  auto decode = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      // A "%" needs two characters after it, so "%41" becomes "A" while a "%4" at the end stays as
      // it is.
      if (s[i] == '%' && i + 2 < s.size()) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  // Works on the raw target, since httplib has already decoded req.path. Splitting before decoding
  // keeps an escaped slash inside its segment: "a%2Fb/c" gives "a/b" and "c".
  std::string target = req.target.substr(0, req.target.find('?'));
  std::vector<std::string> out;
  if (target.rfind(prefix, 0) != 0) return out;
  target = target.substr(prefix.size());
  size_t start = 0;
  for (size_t p; (p = target.find('/', start)) != std::string::npos; start = p + 1)
    out.push_back(decode(target.substr(start, p - start)));
  // The piece after the last slash is added even when empty, so a target equal to the prefix gives
  // one empty segment. An empty list means that the prefix did not match.
  out.push_back(decode(target.substr(start)));
  return out;
}

std::string mask_authorization(const std::string& value) {
  // "Basic abc" becomes "Basic ***", which still shows the scheme used. Without a blank the whole
  // value is hidden.
  const size_t blank = value.find(' ');
  return blank == std::string::npos ? "***" : value.substr(0, blank + 1) + "***";
}

std::string mask_text(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& s : secrets) {
    if (s.empty()) continue;
    // The search goes on after the three asterisks just written. Starting again at p would loop
    // forever on a secret that is itself an asterisk.
    for (size_t p = text.find(s); p != std::string::npos; p = text.find(s, p + 3)) text.replace(p, s.size(), "***");
  }
  // Catches secrets by their member name when their value is not on the list. The value may be a
  // string with escapes or a bare number, and the result is quoted in both cases: "token": 123
  // becomes "token": "***".
  static const std::regex member(std::string("(\"(?:") + kSecretNames + ")\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\s]+)",
                                 std::regex::icase);
  text = std::regex_replace(text, member, "$1\"***\"");
  // The same for query and form fields: "a=1&senha=x" becomes "a=1&senha=***". The name must stand
  // at the start or after a separator, so "mytoken=1" is left alone.
  static const std::regex field(std::string("(^|[?&;\\s])((?:") + kSecretNames + ")=)[^&;\\s]*", std::regex::icase);
  return std::regex_replace(text, field, "$1$2***");
}

int run_until_signalled(Server& server, const std::string& token_file) {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // Must come before start(): new threads inherit the mask, so the signals stay pending for
  // sigwait() and do not end the process from a server thread.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  const int port = server.start();
  // Written once the server is listening, so whoever waits for the file can connect as soon as it
  // is complete.
  if (!token_file.empty()) write_token_file(token_file, server.control_token());
  std::printf("listening on %s (port %d)\n", server.base_url().c_str(), port);
  // Output to a pipe is held in a buffer, and a parent process waiting for this line would not see
  // it without the flush.
  std::fflush(stdout);
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  server.stop();
  return 0;
}

int port_number(const std::string& text) {
  int port = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  // The whole text must be used up: "80a" stops at the "a" and is refused, as are an empty text
  // and 70000.
  if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
    throw std::runtime_error("a port is a number from 0 to 65535, not '" + text + "'");
  return port;
}

bool read_common_option(const std::string& arg, const std::function<std::string()>& next, Options& server,
                        std::string& token_file) {
  if (arg == "--host") {
    server.host = next();
  } else if (arg == "--port") {
    server.port = port_number(next());
  } else if (arg == "--accounts") {
    // Adds to the list, so --accounts can be given more than once.
    for (auto& a : read_accounts(next())) server.accounts.push_back(a);
  } else if (arg == "--control-token-file") {
    token_file = next();
  } else if (arg == "--log") {
    server.log_file = next();
  } else {
    return false;
  }
  return true;
}

// Each argument is offered to the common options, then to the program's own, and only then tested
// for help. Errors in reading and in serving end alike, with the message, the usage and exit code
// 2.
int run_program(int argc, char** argv, const std::string& name, const std::function<void()>& usage, Options& server,
                const std::function<bool(const std::string& arg, const std::function<std::string()>& next)>& own,
                const std::function<int(const std::string& token_file)>& serve) {
  std::string token_file;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      // Holds i by reference: taking a value moves the loop past it, so the value is not read as
      // an option in the next round.
      auto next = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        return argv[++i];
      };
      if (read_common_option(arg, next, server, token_file) || own(arg, next)) {
      } else if (arg == "--help" || arg == "-h") {
        usage();
        return 0;
      } else {
        throw std::runtime_error("unknown option " + arg);
      }
    }
    return serve(token_file);
  } catch (const std::exception& e) {
    std::cerr << name << ": " << e.what() << "\n";
    usage();
    return 2;
  }
}

int run_program_with_data(int argc, char** argv, const std::string& name, const char* usage, Options& server,
                          const std::function<void(const std::string& path)>& read_data,
                          const std::function<std::unique_ptr<Server>()>& make) {
  return run_program(
      argc, argv, name, [usage] { std::cerr << usage; }, server,
      [&](const std::string& arg, const std::function<std::string()>& next) {
        if (arg != "--data") return false;
        read_data(next());
        return true;
      },
      [&](const std::string& token_file) {
        // Made after all options are read, so make() can use both the data and the server options.
        auto s = make();
        return run_until_signalled(*s, token_file);
      });
}

// Lets a literal path be placed in the pattern given to on(): "v1.0" becomes "v1\.0".
std::string regex_quoted(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (std::strchr(".^$|()[]{}*+?\\", c)) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace standin
