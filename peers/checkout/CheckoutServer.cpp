/*
 * Plays a card checkout service over HTTP from orders and payment links held in memory. The
 * Service constructor copies its Options into one State and registers the routes on a
 * standin::Server. The token route hands out bearers; the other routes go through a wrapper that
 * checks the bearer and the body, then calls the route's own lambda with State's mutex held. Those
 * lambdas change orders and links in place, and view() copies them out under the same mutex.
 * read_data() has to fill the Options before a Service is built from them, since later changes to
 * the Options do not reach the State.
 */
#include "CheckoutServer.h"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>

namespace checkout {

using nlohmann::json;
using standin::Reply;
using Clock = std::chrono::steady_clock;

// Shared by the Service and the route lambdas through shared_ptr, so it lives until the last of
// them is gone. The finders below take no lock: their caller must already hold the mutex.
struct State {
  std::mutex mutex;
  std::vector<Order> orders;
  std::vector<Link> links;
  // Entries stay after they expire, which lets an old bearer be told apart from an unknown one.
  // The steady clock keeps a change of the system time from altering a validity.
  std::map<std::string, Clock::time_point> tokens;  // bearer -> end of its validity
  int issued = 0;
  int next_link = 1;

  // The pointer leads into the vector, so it holds only while the mutex is held and the vector is
  // not resized. The first of two equal numbers wins; null when there is none.
  Order* order(const std::string& n) {
    for (Order& o : orders)
      if (o.orderNumber == n) return &o;
    return nullptr;
  }
  Link* link(const std::string& id) {
    for (Link& l : links)
      if (l.id == id) return &l;
    return nullptr;
  }
};

namespace {

// The replace handler swaps invalid UTF-8 for the replacement character, where the default would
// make dump() throw on text echoed from a request.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

Reply answer(int status, const json& body) { return Reply{status, dump(body)}; }
Reply error(int status, const std::string& message) { return answer(status, json{{"message", message}}); }

// UTC, with the milliseconds fixed at 000. gmtime_r fills a local struct, so handlers running in
// parallel do not share a buffer.
std::string now_iso() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return buf;
}

// Parameters, blanks and letter case do not count: "Application/JSON; charset=utf-8" becomes
// "application/json". A missing header reads as empty and is refused.
bool json_content_type(const std::string& value) {
  std::string t;
  for (char c : value.substr(0, value.find(';')))
    if (c != ' ') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t == "application/json";
}

// The path's segments after the base path.
std::vector<std::string> segments(const httplib::Request& req, const std::string& base) {
  std::vector<std::string> r;
  // For base "/api/public/", the path "/api/public/v1/products/lnk1001" leaves
  // "v1/products/lnk1001", which splits into v1, products and lnk1001. Handlers therefore find the
  // id at index 2. The min keeps substr from throwing on a path shorter than the base.
  std::string rest = req.path.substr(std::min(base.size(), req.path.size()));
  size_t p = 0;
  while (p <= rest.size()) {
    const size_t q = rest.find('/', p);
    r.push_back(httplib::detail::decode_url(rest.substr(p, q == std::string::npos ? std::string::npos : q - p), false));
    if (q == std::string::npos) break;
    p = q + 1;
  }
  return r;
}

// Whole cents of a member, a text of digits or a whole number; -1 when neither.
long long cents(const json& v) {
  // 1990 and "1990" both give 1990, while 19.9 and "19.90" give -1. A negative whole number comes
  // back as it is, so callers test for below zero and not for -1 alone.
  if (v.is_number_integer()) return v.get<long long>();
  if (!v.is_string()) return -1;
  const std::string s = v.get<std::string>();
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(s);
}

json link_json(const Link& l) {
  return json{{"id", l.id}, {"shortUrl", "https://cielo.link/" + l.id}, {"name", l.name}, {"price", l.price}};
}

std::string regex_escape(const std::string& s) {
  // Puts a backslash before each character with a meaning in a regex, so "v1.0" becomes "v1\.0"
  // and the dot matches only a dot.
  return std::regex_replace(s, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

}  // namespace

Service::Service(Options options) : state_(std::make_shared<State>()) {
  if (options.server.name == "stand-in") options.server.name = "checkout-stand-in";
  // Taken once, so that all orders without dates share the same moment.
  const std::string started = now_iso();
  for (Order& o : options.orders) {
    if (o.createdDate.empty()) o.createdDate = started;
    if (o.finishedDate.empty()) o.finishedDate = started;
  }
  // Written without the lock: no route exists yet that could read the State.
  state_->orders = options.orders;
  state_->links = options.links;
  server_ = std::make_unique<standin::Server>(options.server);
  const std::string base = options.base_path;
  // The escaped form goes into the route patterns; the plain one goes to segments(), which cuts it
  // off by its length.
  const std::string b = regex_escape(base);
  // The lambdas keep this copy of the shared_ptr instead of the Service's address.
  auto state = state_;
  const int seconds = options.token_seconds;

  server_->on("POST", b + "v2/token", "token", [state, seconds](const standin::Call& call) -> Reply {
    // The server also finds an account by a bearer of its own, so a non-null account is not
    // enough: the scheme must be Basic too.
    if (!call.account || call.request.get_header_value("Authorization").rfind("Basic ", 0) != 0)
      return answer(401, json{{"error", "invalid_client"}, {"error_description", "Credenciais inválidas"}});
    std::lock_guard lock(state->mutex);
    const std::string token = standin::random_token(40);
    // Valid while now is before this end. With token_seconds at 1200 the bearer is refused from
    // the 1200th second on, and with 0 at once.
    state->tokens[token] = Clock::now() + std::chrono::seconds(seconds);
    ++state->issued;
    return answer(201, json{{"access_token", token}, {"token_type", "Bearer"}, {"expires_in", seconds}});
  });

  // Every resource: a valid bearer, a JSON object body of type application/json when there is one.
  using Handler = std::function<Reply(State&, const std::vector<std::string>&, const json&, const httplib::Request&)>;
  // Wraps a route's lambda in the common checks. Their order settles which refusal a request with
  // several faults gets: 401 for the bearer, then 415 for the content type, then 400 for the JSON.
  auto api = [state, base](Handler handler) {
    return [state, base, handler](const standin::Call& call) -> Reply {
      const httplib::Request& req = call.request;
      const std::string auth = req.get_header_value("Authorization");
      {
        // Held for the token lookup only, so a body is parsed without blocking the other requests.
        std::lock_guard lock(state->mutex);
        if (auth.rfind("Bearer ", 0) != 0) return error(401, "Authorization has been denied for this request.");
        const auto it = state->tokens.find(auth.substr(7));
        if (it == state->tokens.end()) return error(401, "Invalid token.");
        if (Clock::now() >= it->second) return error(401, "Token expired.");
      }
      // An empty body stays an empty object, so a handler that needs members can report the
      // missing one instead of failing on a null.
      json body = json::object();
      if (!req.body.empty()) {
        if (!json_content_type(req.get_header_value("Content-Type")))
          return error(415, "Tipo de conteúdo não suportado: use application/json");
        try {
          body = json::parse(req.body);
        } catch (const json::exception& e) {
          return error(400, std::string("JSON inválido: ") + e.what());
        }
        if (!body.is_object()) return error(400, "O corpo deve ser um objeto JSON");
      }
      // Held until the handler returns: its pointers into the vectors stay good and a check
      // followed by a change cannot be split by another request. Handlers must not lock the mutex
      // again.
      std::lock_guard lock(state->mutex);
      return handler(*state, segments(req, base), body, req);
    };
  };
  using V = std::vector<std::string>;

  // Type only has to be present; its value is not read. The first absent member in the list's
  // order is the one named in the refusal.
  server_->on("POST", b + "v1/products/?", "criarLink", api([](State& s, const V&, const json& body, const auto&) {
    for (const char* m : {"Type", "name", "price"})
      if (!body.contains(m)) return error(400, std::string("Campo obrigatório ausente: ") + m);
    if (!body["name"].is_string()) return error(400, "Campo name deve ser texto");
    const long long price = cents(body["price"]);
    // Zero passes; negative numbers, fractions and text other than digits do not.
    if (price < 0) return error(400, "Campo price deve ser um valor em centavos");
    Link l;
    // next_link starts at 1, so the first link created is lnk1001 and the next lnk1002.
    l.id = "lnk" + std::to_string(1000 + s.next_link++);
    l.name = body["name"].get<std::string>();
    l.price = price;
    s.links.push_back(l);
    return answer(201, link_json(l));
  }));
  // One handler for three methods: DELETE returns early, PUT changes the link and then answers
  // like GET with its present state.
  auto link = api([](State& s, const V& p, const json& body, const httplib::Request& req) {
    Link* l = p.size() > 2 ? s.link(p[2]) : nullptr;
    if (!l) return error(404, "Link não encontrado");
    if (req.method == "DELETE") {
      // Copied because l points into the vector that erase_if shifts; comparing with l->id would
      // read an element already moved.
      const std::string id = l->id;
      std::erase_if(s.links, [&](const Link& x) { return x.id == id; });
      return Reply{204, ""};
    }
    if (req.method == "PUT") {
      for (const char* m : {"name", "price"})
        if (!body.contains(m)) return error(400, std::string("Campo obrigatório ausente: ") + m);
      // Both values are checked before either is stored, so a refused PUT leaves the link as it
      // was.
      const long long price = cents(body["price"]);
      if (price < 0 || !body["name"].is_string()) return error(400, "Campos name e price inválidos");
      l->name = body["name"].get<std::string>();
      l->price = price;
    }
    return answer(200, link_json(*l));
  });
  // "[^/]+" takes a single segment, so a path ending in "/payments" does not match here and
  // reaches its own route.
  for (const char* m : {"GET", "PUT", "DELETE"}) server_->on(m, b + "v1/products/[^/]+", "link", link);

  server_->on("GET", b + "v1/products/[^/]+/payments", "pagamentosLink",
              api([](State& s, const V& p, const json&, const auto&) {
                Link* l = s.link(p[2]);
                if (!l) return error(404, "Link não encontrado");
                json orders = json::array();
                // The envelope has "$id" 1, so numbering goes on from 2: the first order gets 2
                // and its payment 3, the next order 4 and 5. Numbers listed in the link but absent
                // from the orders are skipped and use up no id.
                int id = 2;
                for (const std::string& n : l->orders)
                  if (const Order* o = s.order(n))
                    orders.push_back(json{{"$id", std::to_string(id++)},
                                          {"orderNumber", o->orderNumber},
                                          {"createdDate", o->createdDate},
                                          {"payment",
                                           {{"$id", std::to_string(id++)},
                                            {"price", o->authorized},
                                            {"numberOfPayments", 1},
                                            {"createdDate", o->createdDate},
                                            {"status", o->status}}}});
                return answer(200, json{{"$id", "1"}, {"productId", l->id}, {"createdDate", now_iso()}, {"orders", orders}});
              }));

  server_->on("GET", b + "v2/orders/[^/]+", "pedido", api([](State& s, const V& p, const json&, const auto&) {
    const Order* o = s.order(p[2]);
    if (!o) return error(404, "Pedido não encontrado");
    json payment{{"status", o->status}, {"createdDate", o->createdDate}, {"finishedDate", o->finishedDate},
                 {"brand", o->brand}, {"authorizationCode", o->authorizationCode}, {"numberOfPayments", 1}};
    // The cart is made up as a single item priced at the whole authorised amount.
    return answer(200, json{{"orderNumber", o->orderNumber},
                            {"cart", {{"items", json::array({json{{"name", "Pedido"}, {"unitPrice", o->authorized},
                                                                  {"quantity", 1}}})}}},
                            {"payment", payment}});
  }));

  // The amount of a capture or cancellation: the query's "amount", else what was authorised.
  auto amount = [](const httplib::Request& req, const Order& o) -> long long {
    // No "amount" at all means the whole authorised sum, while an empty or non-digit one gives -1,
    // which both callers refuse.
    if (!req.has_param("amount")) return o.authorized;
    const std::string a = req.get_param_value("amount");
    if (a.empty() || a.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(a);
  };
  server_->on("PUT", b + "v2/orders/[^/]+/capture", "captura",
              api([amount](State& s, const V& p, const json&, const httplib::Request& req) {
                Order* o = s.order(p[2]);
                if (!o) return error(404, "Pedido não encontrado");
                // A capture sets the status to Paid, so a second one is refused here.
                if (o->status != "Authorized") return error(400, "Transação não autorizada para captura: " + o->status);
                const long long a = amount(req, *o);
                if (a <= 0) return error(400, "Valor de captura inválido");
                if (a > o->authorized) return error(400, "Valor de captura acima do autorizado");
                // A smaller amount is accepted: with 1000 authorised, amount=400 stores 400 and
                // still makes the order Paid.
                o->captured = a;
                o->status = "Paid";
                return answer(200, json{{"success", true}, {"status", 2}, {"amount", a},
                                        {"returnCode", "6"}, {"returnMessage", "Operation Successful"}});
              }));
  server_->on("PUT", b + "v2/orders/[^/]+/void", "cancelamento",
              api([amount](State& s, const V& p, const json&, const httplib::Request& req) {
                Order* o = s.order(p[2]);
                if (!o) return error(404, "Pedido não encontrado");
                // Captured or not, an order can be cancelled once; the Voided status set below
                // bars a second time.
                if (o->status != "Authorized" && o->status != "Paid")
                  return error(400, "Transação não pode ser cancelada: " + o->status);
                const long long a = amount(req, *o);
                if (a <= 0 || a > o->authorized) return error(400, "Valor de cancelamento inválido");
                o->voided = a;
                o->status = "Voided";
                return answer(200, json{{"success", true}, {"status", 5}, {"amount", a}});
              }));
}

// server_ is declared after state_ and so destroyed first; its destructor stops the listening
// before this object's hold on the State goes.
Service::~Service() = default;

// A snapshot: requests served later do not show in it.
View Service::view() const {
  std::lock_guard lock(state_->mutex);
  return View{state_->orders, state_->links, state_->issued};
}

// The check refuses a bearer once now has reached its end, so setting the end to now takes effect
// at once. Bearers issued afterwards are not touched.
void Service::expire_tokens() {
  std::lock_guard lock(state_->mutex);
  for (auto& [token, end] : state_->tokens) end = Clock::now();
}

// Appends, so reading a second file adds to the first. A list missing from the file counts as
// empty; a file that cannot be opened or parsed throws.
void read_data(const std::string& path, Options& options) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  const json data = json::parse(in);
  auto text = [](const json& o, const char* n) {
    return o.contains(n) && o[n].is_string() ? o[n].get<std::string>() : std::string();
  };
  for (const json& o : data.value("orders", json::array())) {
    Order order;
    order.orderNumber = text(o, "orderNumber");
    order.authorized = o.value("authorized", 0LL);
    // Read only when present, because text() gives an empty string for an absent member and would
    // wipe the defaults of Order. Dates are not read, so the Service sets them to its start.
    if (o.contains("status")) order.status = text(o, "status");
    if (o.contains("brand")) order.brand = text(o, "brand");
    if (o.contains("authorizationCode")) order.authorizationCode = text(o, "authorizationCode");
    options.orders.push_back(order);
  }
  for (const json& l : data.value("links", json::array())) {
    Link link;
    link.id = text(l, "id");
    link.name = text(l, "name");
    link.price = l.value("price", 0LL);
    for (const json& n : l.value("orders", json::array())) link.orders.push_back(n.get<std::string>());
    options.links.push_back(link);
  }
}

}  // namespace checkout
