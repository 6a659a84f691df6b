// The REST client trio against a harness stand-in on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <httplib.h>

#include "net/RESTClient.h"
#include "peers/harness/StandIn.h"

namespace {

using nlohmann::ordered_json;

// Answers with what it received: method, body, content type and Authorization as the server saw them.
standin::Reply Eco(const standin::Call& call) {
  ordered_json j;
  j["method"] = call.request.method;
  j["body"] = call.request.body;
  j["content_type"] = call.request.get_header_value("Content-Type");
  j["x_empresa"] = call.request.get_header_value("X-Empresa");
  // The target begins with the path, so cutting the path's length leaves the query with its
  // question mark: "/v1/eco?pagina=2" becomes "?pagina=2", and a target without a query becomes an
  // empty string.
  j["query"] = call.request.target.substr(call.request.path.size());
  j["account"] = call.account ? call.account->usuario : "";
  return {200, j.dump()};
}

class RestClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Options o;
    o.name = "rest-stand-in";
    // One account for both schemes: the password serves the Basic authenticator and the token the
    // Bearer one.
    o.accounts = {{"cliente", "senha-rest", "token-rest-123"}};
    server = std::make_unique<standin::Server>(o);
    for (const char* m : {"GET", "POST", "PUT", "DELETE", "PATCH"}) server->on(m, "/v1/eco", "eco", Eco);
    server->on("GET", "/v1/privado", "privado", [](const standin::Call& call) {
      return call.account ? standin::Reply{200, R"({"ok":true})"}
                          : standin::Reply{401, R"({"message":"Não autorizado"})"};
    });
    standin::Options other;
    other.name = "other-host";
    // A second loopback address makes this a different host for the client, not merely another
    // port of the same one. The redirect test depends on that.
    other.host = "127.0.0.2";
    otherHost = std::make_unique<standin::Server>(other);
    otherHost->on("GET", "/destino", "destino", Eco);
    otherHost->start();
    // Read once the other host is running and captured by value below, because the handler
    // outlives this local variable.
    const std::string destino = otherHost->base_url() + "/destino";
    server->on("GET", "/v1/redireciona", "redireciona", [destino](const standin::Call&) {
      return standin::Reply{302, "", "text/plain", {{"Location", destino}}};
    });
    server->on("GET", "/v1/mesmo-servidor", "mesmo", [](const standin::Call&) {
      // A relative Location keeps the redirect on the same server, where the credentials must go
      // along.
      return standin::Reply{302, "", "text/plain", {{"Location", "/v1/privado"}}};
    });
    server->start();
    // The base ends in the version segment, so a Resource such as "eco" reaches "/v1/eco".
    client.BaseURL = server->base_url() + "/v1";
    request.Client = &client;
  }

  std::unique_ptr<standin::Server> server, otherHost;
  // Declared before the request that points to it, so it is destroyed after that request.
  TRESTClient client;
  TRESTRequest request;
};

// One request read whole by a plain listener on loopback, answered "{}".
std::string OneRawRequest(int listener) {
  const int fd = ::accept(listener, nullptr, nullptr);
  std::string got;
  char buf[4096];
  for (;;) {
    // The request is whole once the blank line, its four bytes and the announced body length have
    // arrived. A single recv may bring less than that, so the check is repeated after each piece.
    const size_t end = got.find("\r\n\r\n");
    if (end != std::string::npos) {
      const size_t cl = got.find("Content-Length: ");
      // The searched text has 16 characters, so the number starts right after it, and stoul stops
      // at the carriage return. A request without this header counts as having no body.
      const size_t length = cl == std::string::npos ? 0 : std::stoul(got.substr(cl + 16));
      if (got.size() >= end + 4 + length) break;
    }
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // The peer closed or the read failed: whatever has arrived so far is returned and the test's
    // comparisons judge it.
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
  ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
  ::close(fd);
  return got;
}

TEST(RestClientRawTest, AGetCarriesItsBody) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed structure leaves the port at 0, so the system picks a free one. getsockname writes
  // it back into the structure, from where the client's address is built.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::string got;
  // Execute blocks until it has an answer, so the listener must be served from another thread. The
  // join below comes before the first read of got, which that thread writes.
  std::thread peer([&] { got = OneRawRequest(listener); });
  TRESTClient client("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
  TRESTRequest request(&client);
  request.Resource = "viagens";
  request.AddBody("{}");
  request.Execute();
  peer.join();
  ::close(listener);
  EXPECT_EQ(request.GetResponse().StatusCode(), 200);
  EXPECT_EQ(got.rfind("GET /viagens HTTP/1.1\r\n", 0), 0u) << got;
  EXPECT_NE(got.find("Content-Type: application/json\r\n"), std::string::npos);
  // The last four bytes show the body standing directly after the line end of the blank line, with
  // nothing added behind it.
  EXPECT_EQ(got.substr(got.size() - 4), "\r\n{}");
}

TEST_F(RestClientTest, EveryMethodCarriesItsBody) {
  // GET is missing from the list because the raw listener test above covers its body.
  for (auto m : {TRESTRequestMethod::rmPOST, TRESTRequestMethod::rmPUT,
                 TRESTRequestMethod::rmDELETE, TRESTRequestMethod::rmPATCH}) {
    SCOPED_TRACE(RESTMethodName(m));
    // Drops the body and resource of the pass before. The request still works without setting
    // Client again, so the reset leaves that link in place.
    request.ResetToDefaults();
    request.Method = m;
    request.Resource = "eco";
    request.AddBody("{}", "application/json");
    request.Execute();
    ASSERT_EQ(request.GetResponse().StatusCode(), 200);
    const ordered_json eco = request.GetResponse().JSONValue();
    EXPECT_EQ(eco["method"], RESTMethodName(m));
    EXPECT_EQ(eco["body"], "{}");
    EXPECT_EQ(eco["content_type"], "application/json");
  }
}

TEST_F(RestClientTest, HeaderAndFormParametersAndAContentTypePerRequest) {
  request.Method = TRESTRequestMethod::rmPOST;
  request.Resource = "eco";
  request.AddParameter("X-Empresa", "1", TRESTRequestParameterKind::pkHTTPHEADER);
  // Without a kind the parameters of a POST form the body: pairs joined by "&", a space written as
  // "+" and the "&" inside a value as "%26", so that it cannot be taken for a separator.
  request.AddParameter("grant_type", "client_credentials");
  request.AddParameter("escopo", "a b&c");
  request.Execute();
  ordered_json eco = request.GetResponse().JSONValue();
  EXPECT_EQ(eco["x_empresa"], "1");
  EXPECT_EQ(eco["content_type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(eco["body"], "grant_type=client_credentials&escopo=a+b%26c");

  request.ResetToDefaults();
  request.Resource = "eco";
  // The same kind of parameter on a request reset to its defaults, a GET, goes to the query string
  // instead of a body.
  request.AddParameter("pagina", "2");
  request.Execute();
  EXPECT_EQ(request.GetResponse().JSONValue()["query"], "?pagina=2");

  request.ResetToDefaults();
  request.Method = TRESTRequestMethod::rmPUT;
  request.Resource = "eco";
  request.AddBody("<a/>", "text/xml");
  request.Execute();
  EXPECT_EQ(request.GetResponse().JSONValue()["content_type"], "text/xml");
}

TEST_F(RestClientTest, BasicAndBearerAuthenticators) {
  request.Resource = "privado";
  // No authenticator yet: the 401 shows that the resource is really guarded, which gives the 200
  // below its meaning.
  request.Execute();
  EXPECT_EQ(request.GetResponse().StatusCode(), 401);

  THTTPBasicAuthenticator basic("cliente", "senha-rest");
  client.Authenticator = &basic;
  request.Execute();
  EXPECT_EQ(request.GetResponse().StatusCode(), 200);
  EXPECT_EQ(server->requests().back().Header("Authorization"), "Basic ***");

  THTTPBasicAuthenticator wrong("cliente", "outra");
  client.Authenticator = &wrong;
  request.Execute();
  EXPECT_EQ(request.GetResponse().StatusCode(), 401);

  TOAuth2Authenticator bearer;
  bearer.AccessToken = "token-rest-123";
  client.Authenticator = &bearer;
  request.Execute();
  EXPECT_EQ(request.GetResponse().StatusCode(), 200);
  EXPECT_EQ(server->requests().back().Header("Authorization"), "Bearer ***");
  EXPECT_EQ(server->requests().back().account, "cliente");
}

TEST_F(RestClientTest, AnErrorStatusIsAnAnswerNotAnException) {
  request.Resource = "nao-existe";
  EXPECT_NO_THROW(request.Execute());
  EXPECT_EQ(request.GetResponse().StatusCode(), 404);
  EXPECT_EQ(request.GetResponse().StatusText(), "Not Found");
  EXPECT_EQ(request.GetResponse().JSONValue()["message"], "Recurso não encontrado");

  // A script replaces the answer of the next call of the named operation, here the echo, so the
  // handler's own answer does not appear.
  standin::Script s;
  s.operation = "eco";
  s.status = 503;
  s.body = R"({"message":"em manutenção"})";
  server->script(s);
  request.Resource = "eco";
  EXPECT_NO_THROW(request.Execute());
  EXPECT_EQ(request.GetResponse().StatusCode(), 503);
  EXPECT_EQ(request.GetResponse().Content(), R"({"message":"em manutenção"})");
}

TEST_F(RestClientTest, ARedirectToAnotherHostCarriesNoCredentials) {
  for (bool bearer : {false, true}) {
    SCOPED_TRACE(bearer ? "bearer" : "basic");
    THTTPBasicAuthenticator basic("cliente", "senha-rest");
    TOAuth2Authenticator token;
    token.AccessToken = "token-rest-123";
    // The two authenticators are different types, so the conditional needs one side cast to the
    // common base before the other can convert to it.
    client.Authenticator = bearer ? static_cast<TCustomAuthenticator*>(&token) : &basic;
    request.ResetToDefaults();
    request.Resource = "redireciona";
    // A second way for the credential to travel: an explicit header beside the authenticator. Both
    // must be gone at the other host.
    request.AddParameter("Authorization", "Bearer token-rest-123", TRESTRequestParameterKind::pkHTTPHEADER);
    otherHost->clear_requests();
    request.Execute();
    EXPECT_EQ(request.GetResponse().StatusCode(), 200);
    // The URI reported is that of the final hop, not the one first requested.
    EXPECT_EQ(request.GetResponse().FullRequestURI(), otherHost->base_url() + "/destino");
    ASSERT_EQ(otherHost->requests().size(), 1u);
    EXPECT_EQ(otherHost->requests()[0].Header("Authorization"), "");
    // Shows that the first server did receive credentials. Without this the empty header at the
    // other host would also pass if none had been sent at all.
    EXPECT_NE(server->requests().back().Header("Authorization"), "");
  }
  // on the same server the credentials go along
  THTTPBasicAuthenticator basic("cliente", "senha-rest");
  client.Authenticator = &basic;
  request.ResetToDefaults();
  request.Resource = "mesmo-servidor";
  request.Execute();
  EXPECT_EQ(request.GetResponse().StatusCode(), 200);
  EXPECT_EQ(server->requests().back().Header("Authorization"), "Basic ***");
}

TEST_F(RestClientTest, ASlowAnswerPastTheTimeOutAndADroppedConnectionRaise) {
  standin::Script slow;
  slow.operation = "eco";
  // The answer comes after 1500 ms and the limit is 300 ms. The bound of 1400 ms below proves that
  // Execute gave up by itself and did not wait for the late answer.
  slow.delay_ms = 1500;
  server->script(slow);
  request.Resource = "eco";
  request.Timeout = 300;
  const auto start = std::chrono::steady_clock::now();
  try {
    request.Execute();
    FAIL() << "no time-out";
  } catch (const ERESTException& e) {
    EXPECT_NE(std::string(e.what()).find("Tempo de espera esgotado"), std::string::npos) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));

  standin::Script drop;
  drop.operation = "eco";
  drop.drop = true;
  server->script(drop);
  request.Timeout = 0;
  EXPECT_THROW(request.Execute(), ERESTException);
  // the next request is answered again
  request.Execute();
  EXPECT_EQ(request.GetResponse().StatusCode(), 200);
}

}  // namespace
