// The stand-in against careless and hostile clients: passwords never in its log, /control/*
// only with its token, bounded log and bodies, time-outs that free its workers, loopback only
// on the resolved address, and no account without a password.
#include <nlohmann/json.hpp>

#include <random>

#include "EdocTestSupport.h"
#include "peers/manager_edoc/Masking.h"
#include "RawSocket.h"

using namespace edoc_test;

namespace {

// Taken from account(), so the searches below follow the test account if its password changes.
const std::string kPassword = account().senha;

// Every text the log keeps of every request, the control endpoint's JSON included.
std::string everything_logged(ManagerServer& server) {
  // Gathers the entries read directly from the server and the same log as JSON over HTTP, because
  // a password could be masked in one form and still show in the other.
  std::string all;
  for (const LoggedRequest& e : server.requests()) {
    all += e.target + "\n" + e.body + "\n" + e.answer + "\n";
    for (const auto& [k, v] : e.headers) all += k + ": " + v + "\n";
  }
  httplib::Client control("127.0.0.1", server.port());
  auto r = control.Get("/control/requests", {{"X-Control-Token", server.control_token()}});
  if (r) all += r->body;
  return all;
}

TEST(EdocHardening, EveryPasswordOccurrenceIsMaskedInTheLog) {
  Peer peer;
  const std::string base = "cnpj=" + std::string(kCnpj) + "&grupo=GRUPO1&usuario=norva";
  const std::string cookies[] = {
      // two cookies in one header
      "ManagerAPIWeb=" + base + "&senha=" + kPassword + "; ManagerAPIWeb=" + base + "&senha=" + kPassword + ";",
      // senha as the first field
      "ManagerAPIWeb=senha=" + kPassword + "&" + base + ";",
      // another password than the account's, and the account's in clear elsewhere in the header
      "ManagerAPIWeb=" + base + "&SENHA=palpite; outro=" + kPassword,
  };
  for (const std::string& cookie : cookies) {
    Client c(peer.server->port(), cookie);
    // The password travels in the query here and in the body on the next line, besides the cookie,
    // so each cookie covers three places of a request.
    c.get("/ManagerAPIWeb/mdfe/status?senha=" + form_encode(kPassword));
    c.post("/ManagerAPIWeb/mdfe/descarta", "chaveNota=1&senha=" + form_encode(kPassword));
  }
  peer.client->post("/ManagerAPIWeb/mdfe/descarta", "{\"usuario\": \"norva\", \"senha\": \"" + kPassword + "\"}");
  // The second field carries the password inside free text, where no field name announces it, so
  // masking by name alone would not be enough.
  peer.client->post_lines("/ManagerAPIWeb/nfe/email", {{"senha", kPassword}, {"texto", "a senha é " + kPassword}});
  httplib::Client basic("127.0.0.1", peer.server->port());
  basic.set_basic_auth("norva", kPassword.c_str());
  basic.Get("/ManagerAPIWeb/mdfe/status");
  const std::string logged = everything_logged(*peer.server);
  // Three cookies with two requests each, two posts and the basic-auth request make nine. Without
  // this check an empty log would pass the searches that follow.
  ASSERT_GE(peer.server->requests().size(), 9u);
  EXPECT_EQ(logged.find(kPassword), std::string::npos) << logged;
  EXPECT_EQ(logged.find(form_encode(kPassword)), std::string::npos) << logged;
  // "palpite" is not the account's password, so it can only be masked through its field name, here
  // written in capitals.
  EXPECT_EQ(logged.find("palpite"), std::string::npos) << logged;
  // The field name stays and only its value is replaced, so a reader of the log still sees that a
  // password was sent.
  EXPECT_NE(logged.find("senha=***"), std::string::npos) << logged;
}

TEST(EdocHardening, MaskingHoldsForAnyText) {
  std::mt19937 gen(14);
  const std::string pieces[] = {kPassword, form_encode(kPassword), "senha=", "SENHA%3D", "\"senha\"", ":", " ", "\"",
                                "&", ";", "\r\n", "%", "\\", "x", "é"};
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1), count(0, 60);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (size_t k = 0, n = count(gen); k < n; ++k) text += pieces[pick(gen)];
    // The small limits make the cut fall inside a password or a field name, where masking is
    // hardest to get right; the large one leaves room for whole texts.
    for (size_t limit : {size_t{8}, size_t{40}, size_t{1} << 16}) {
      const std::string kept = logged_text(text, {kPassword}, limit);
      ASSERT_EQ(kept.find(kPassword), std::string::npos) << text;
      ASSERT_EQ(kept.find(form_encode(kPassword)), std::string::npos) << text;
      // The 32 bytes above the limit leave room for the marker put after a shortened text, such as
      // "... [1048586 bytes]", which takes 19.
      ASSERT_LE(kept.size(), limit + 32) << text;
    }
  }
}

TEST(EdocHardening, ControlAnswersOnlyWithItsToken) {
  Peer peer;
  httplib::Client control("127.0.0.1", peer.server->port());
  const std::string account_json =
      nlohmann::json{{"cnpj", "11222333000181"}, {"grupo", "G2"}, {"usuario", "u2"}, {"senha", "p2"}}.dump();
  // No token, a wrong one, and the right one with a character added; the last would pass a
  // comparison that looked only at the token's own length.
  for (const httplib::Headers& headers : {httplib::Headers{}, httplib::Headers{{"X-Control-Token", "wrong"}},
                                          httplib::Headers{{"X-Control-Token", peer.server->control_token() + "0"}}}) {
    auto r = control.Post("/control/accounts", headers, account_json, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    r = control.Get("/control/requests", headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    // The refusal must not carry log entries along with its 403.
    EXPECT_EQ(r->body.find("ManagerAPIWeb"), std::string::npos);
  }
  // A 403 alone does not prove that nothing happened: logging in with the account from the refused
  // posts shows that it was not created.
  Client second(peer.server->port(), "ManagerAPIWeb=cnpj=11222333000181&grupo=G2&usuario=u2&senha=p2;");
  EXPECT_NE(second.get("/ManagerAPIWeb/nfe/status").find("EspdManAutenticacaoException"), std::string::npos);
  EXPECT_EQ(peer.server->control_token().size(), 32u);
  // Two servers must not share a token, so it cannot be a constant.
  EXPECT_NE(ManagerServer().control_token(), peer.server->control_token());
}

TEST(EdocHardening, AnAccountWithoutAPasswordIsRefused) {
  Account none = account();
  none.senha.clear();
  Options o;
  o.accounts.push_back(none);
  // The braces matter: ManagerServer(o); as a statement would declare a new variable named o
  // instead of constructing a server from these options.
  EXPECT_THROW(ManagerServer{o}, std::invalid_argument);
  Peer peer;
  httplib::Client control("127.0.0.1", peer.server->port());
  // The token is right this time, so the 400 below comes from the empty password and not from the
  // token check.
  auto r = control.Post("/control/accounts", {{"X-Control-Token", peer.server->control_token()}},
                        nlohmann::json{{"cnpj", "11222333000181"}, {"grupo", "G2"}, {"usuario", "u2"}, {"senha", ""}}.dump(),
                        "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  // An empty password in the cookie must not match the refused account either.
  Client empty(peer.server->port(), "ManagerAPIWeb=cnpj=11222333000181&grupo=G2&usuario=u2&senha=;");
  EXPECT_NE(empty.get("/ManagerAPIWeb/nfe/status").find("EspdManAutenticacaoException"), std::string::npos);
}

TEST(EdocHardening, TheLogKeepsABoundedPrefixOfEachBodyAndABoundedTotal) {
  Options o;
  o.log_entry_bytes = 4096;
  // Twenty prefixes of 4096 bytes would take 81920 bytes, more than the 65536 allowed here, so
  // older entries have to go while the posts run.
  o.log_total_bytes = 64u << 10;
  Peer peer(o);
  const std::string big(1u << 20, 'a');
  for (int i = 0; i < 20; ++i) peer.client->post("/ManagerAPIWeb/mdfe/descarta", "chaveNota=" + big);
  const auto entries = peer.server->requests();
  // On an empty log the loop below would check nothing and entries.back() would be undefined.
  ASSERT_FALSE(entries.empty());
  size_t total = 0;
  for (const LoggedRequest& e : entries) {
    EXPECT_LE(e.body.size(), o.log_entry_bytes + 32);
    // The marker gives the full length of the body: 10 bytes of "chaveNota=" plus 1048576 make
    // 1048586.
    EXPECT_NE(e.body.find("... [1048586 bytes]"), std::string::npos);
    total += e.body.size() + e.answer.size() + e.target.size();
  }
  EXPECT_LE(total, o.log_total_bytes);
  // The twentieth post is still there under its own number, so room is made by dropping older
  // entries and numbering does not start again.
  EXPECT_EQ(entries.back().sequence, 20);
  // what an entry keeps of a long body holds no more memory than the prefix it shows
  EXPECT_LE(logged_text(big, {}, o.log_entry_bytes).capacity(), o.log_entry_bytes + 64);
}

TEST(EdocHardening, AFormBodyAsLargeAsABigBatchIsTakenAndOneOverTheLimitRefused) {
  Options o;
  o.max_body_bytes = 4u << 20;
  Peer peer(o);
  std::vector<std::string> keys;
  for (int i = 1; i <= 300; ++i) keys.push_back(make_key("58", i));
  const std::string body = "arquivo=" + form_encode(mdfe_batch(keys, "7"));
  ASSERT_GT(body.size(), 256u << 10);  // many times the 8 KB the HTTP library takes by default
  ASSERT_LT(body.size(), o.max_body_bytes);
  httplib::Client http("127.0.0.1", peer.server->port());
  http.set_read_timeout(60, 0);
  const httplib::Headers cookie{{"Cookie", cookie_of(account())}};
  auto r = http.Post("/ManagerAPIWeb/mdfe/envia", cookie, body, "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The last key of the batch is stored only if the body was read to its end; a 200 alone would
  // not show that.
  EXPECT_TRUE(peer.server->document(keys.back()).has_value());
  // One byte over the limit, 4194305 against 4194304, which also shows that the limit itself is
  // not rounded up.
  r = http.Post("/ManagerAPIWeb/mdfe/envia", cookie, std::string(o.max_body_bytes + 1, 'a'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 413);
}

TEST(EdocHardening, SlowConnectionsAreCutByTheReadTimeOutAndOthersStillServed) {
  Options o;
  o.workers = 4;
  o.read_timeout_ms = 200;
  Peer peer(o);
  std::vector<std::unique_ptr<RawSocket>> slow;
  // Twelve unfinished requests against four workers: if each holds a worker until its time-out,
  // they take three rounds of at least 200 ms before the normal request gets its turn.
  for (int i = 0; i < 12; ++i) {
    // The vector keeps the sockets alive to the end of the test, so the closing seen at the end
    // comes from the server's side.
    slow.push_back(std::make_unique<RawSocket>(peer.server->port()));
    ASSERT_TRUE(slow.back()->send("GET /ManagerAPIWeb/mdfe/status HTTP/1.1\r\nHost: x\r\n"));  // never finished
  }
  httplib::Client http("127.0.0.1", peer.server->port());
  http.set_read_timeout(120, 0);
  auto r = http.Get("/ManagerAPIWeb/mdfe/status", {{"Cookie", cookie_of(account())}});
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("MODOATUAL="), std::string::npos);
  // The server has to close each of the twelve itself; answering the normal request would not
  // prove that.
  for (auto& s : slow) EXPECT_TRUE(s->closed_by_peer(120000));
}

TEST(EdocHardening, TheLoopbackCheckIsOnTheResolvedAddress) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1", true},          {"127.12.0.9", true},  {"::1", true},
      {"localhost", true},          {"0.0.0.0", false},    {"192.168.0.10", false},
      {"127.attacker.example", false}, {"127.0.0.1.attacker.example", false}, {"", false},
  };
  for (const auto& [host, loopback] : cases) EXPECT_EQ(is_loopback(host), loopback) << host;
  Options o;
  o.host = "127.attacker.example";
  // The constructor applies the same rule, so a server cannot be created on a host that fails it.
  EXPECT_THROW(ManagerServer{o}, std::invalid_argument);
}

}  // namespace
