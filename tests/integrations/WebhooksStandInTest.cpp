// The webhook service's stand-in refuses what the service refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "IntegracoesFixture.h"
#include "net/RESTClient.h"
#include "peers/webhooks/WebhooksServer.h"

namespace {

using nlohmann::ordered_json;

// The valid document the tests start from. The refusal cases are cut from it by text search, so
// `"data"`, `39.75` and `81,` must stay in it, and the first match of each must remain the member
// meant.
constexpr const char* kDocumento =
    R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":81,"dados":{"codigo_empresa":1,)"
    R"("data":"2026-12-10 00:00:00","documento":"ROM81","itens":[{"codigo_produto_origem":"8102",)"
    R"("codigo_almoxarifado_origem":1,"id_endereco_origem":" ","codigo_produto_destino":"8101",)"
    R"("codigo_almoxarifado_destino":1,"id_endereco_destino":" ","quantidade":2,"peso":39.75}]}})";

// gtest builds a new fixture for each test, so accounts, scripts and logged requests do not carry
// over. The request points to the client and the client to the login; members are destroyed in
// reverse order, so neither pointer outlives its target.
class WebhooksStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    webhooks::Options o;
    o.server.accounts = {{"vendrali", "senha-certa", ""}};
    server = webhooks::make_server(o);
    server->start();
    // The base URL is read only once the server has started.
    client.BaseURL = server->base_url();
    request.Client = &client;
    client.Authenticator = &login;
  }

  int Send(TRESTRequestMethod method, const std::string& resource, const std::string& body,
           const std::string& type = "application/json") {
    // One test sends many times through the same request, so each call starts from a reset. The
    // Client set in SetUp must survive it, since it is not set again here. The answer stays in the
    // request for the caller to read after the status.
    request.ResetToDefaults();
    request.Method = method;
    request.Resource = resource;
    request.AddBody(body, type);
    request.Execute();
    return request.GetResponse().StatusCode();
  }

  std::unique_ptr<standin::Server> server;
  THTTPBasicAuthenticator login{"vendrali", "senha-certa"};
  TRESTClient client;
  TRESTRequest request;
};

TEST_F(WebhooksStandInTest, TakesTheDocumentByPostPutAndDelete) {
  // The document says "delete" in operacao whatever the verb, so this also pins that the two need
  // not agree.
  for (auto m : {TRESTRequestMethod::rmPOST, TRESTRequestMethod::rmPUT, TRESTRequestMethod::rmDELETE}) {
    SCOPED_TRACE(RESTMethodName(m));
    EXPECT_EQ(Send(m, "api/reclassificacao", kDocumento), 200);
    EXPECT_EQ(request.GetResponse().JSONValue()["status"], "OK");
  }
}

// Each case departs from an accepted POST in one respect, so the status can be put down to that
// alone.
TEST_F(WebhooksStandInTest, Refusals) {
  struct Caso {
    const char* nome;
    TRESTRequestMethod metodo;
    const char* recurso;
    std::string corpo;
    const char* tipo;
    int status;
  };
  // Renames the key, so the date is still there but under a name the service does not expect.
  const std::string semData = std::string(kDocumento).replace(std::string(kDocumento).find("\"data\""), 6, "\"dia\"");
  const std::string pesoTexto =
      std::string(kDocumento).replace(std::string(kDocumento).find("39.75"), 5, "\"39.75\"");
  // The search includes the comma to find the id, but only two characters are replaced: `81,`
  // becomes `"81",` and the JSON still parses.
  const std::string idTexto = std::string(kDocumento).replace(std::string(kDocumento).find("81,"), 2, "\"81\"");
  const Caso casos[] = {
      {"another content type", TRESTRequestMethod::rmPOST, "api/reclassificacao", kDocumento, "text/plain", 415},
      {"JSON that does not parse", TRESTRequestMethod::rmPOST, "api/reclassificacao", "{\"documento\":", "application/json", 400},
      {"UTF-8 that does not parse", TRESTRequestMethod::rmPOST, "api/reclassificacao",
       "{\"documento\":\"Reclassifica\xE7\xE3o\"}", "application/json", 400},
      {"a member of the wrong type", TRESTRequestMethod::rmPOST, "api/reclassificacao", pesoTexto, "application/json", 400},
      {"an id that is text", TRESTRequestMethod::rmPOST, "api/reclassificacao", idTexto, "application/json", 400},
      {"a member missing", TRESTRequestMethod::rmPOST, "api/reclassificacao", semData, "application/json", 400},
      {"not an object", TRESTRequestMethod::rmPOST, "api/reclassificacao", "[1]", "application/json", 400},
      {"an unknown path", TRESTRequestMethod::rmPOST, "api/outro", kDocumento, "application/json", 404},
      {"another method", TRESTRequestMethod::rmGET, "api/reclassificacao", kDocumento, "application/json", 405},
      {"another method", TRESTRequestMethod::rmPATCH, "api/reclassificacao", kDocumento, "application/json", 405},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(Send(c.metodo, c.recurso, c.corpo, c.tipo), c.status);
    // Only the 400 answers are held to a JSON error body; 415, 404 and 405 are checked by status
    // alone.
    if (c.status == 400) {
      const ordered_json erro = request.GetResponse().JSONValue();
      EXPECT_EQ(erro["status"], "Erro");
      EXPECT_FALSE(erro["message"].get<std::string>().empty());
    }
  }
}

TEST_F(WebhooksStandInTest, AWrongOrMissingLoginIs401AndA403CanBeScripted) {
  THTTPBasicAuthenticator errado("vendrali", "senha-errada");
  client.Authenticator = &errado;
  EXPECT_EQ(Send(TRESTRequestMethod::rmPOST, "api/reclassificacao", kDocumento), 401);
  client.Authenticator = nullptr;
  EXPECT_EQ(Send(TRESTRequestMethod::rmPOST, "api/reclassificacao", kDocumento), 401);

  // The good login goes back first, so the 403 comes from the script and not from the credentials,
  // and the client no longer refers to the local one.
  client.Authenticator = &login;
  standin::Script proibido;
  proibido.operation = "reclassificacao";
  proibido.status = 403;
  // A script serves one request: the first send gets 403 with an empty body, as none was set, and
  // the next is answered normally with 200.
  server->script(proibido);
  EXPECT_EQ(Send(TRESTRequestMethod::rmPOST, "api/reclassificacao", kDocumento), 403);
  EXPECT_EQ(request.GetResponse().Content(), "");
  EXPECT_EQ(Send(TRESTRequestMethod::rmPOST, "api/reclassificacao", kDocumento), 200);
}

TEST_F(WebhooksStandInTest, ControlNeedsTheTokenAndTheLogIsMasked) {
  // This client has no login, so the control token alone decides between 403 and 200.
  TRESTClient control(server->base_url());
  TRESTRequest r(&control);
  r.Resource = "control/requests";
  r.Execute();
  EXPECT_EQ(r.GetResponse().StatusCode(), 403);
  r.AddParameter("X-Control-Token", server->control_token(), TRESTRequestParameterKind::pkHTTPHEADER);
  r.Execute();
  EXPECT_EQ(r.GetResponse().StatusCode(), 200);

  // a body that carries the password, a token and a uuid
  Send(TRESTRequestMethod::rmPOST, "api/reclassificacao",
       R"({"senha":"senha-certa","token":"abc","uuid":"0f8e-11","x":"senha-certa"})");
  // The token header added above is still on this request, so the log can be read again.
  r.Execute();
  const std::string log = r.GetResponse().Content();
  // The password was also sent under the neutral key "x", so masking by key name would not be
  // enough.
  EXPECT_EQ(log.find("senha-certa"), std::string::npos) << log;
  EXPECT_EQ(log.find("abc"), std::string::npos);
  EXPECT_EQ(log.find("0f8e-11"), std::string::npos);
  // Shows that the sends were logged with their login masked; without it an empty log would pass
  // the checks above.
  EXPECT_NE(log.find("Basic ***"), std::string::npos);
}

TEST(WebhooksStandInHttpsTest, ServesHttpsWithACertificateMadeByTheTest) {
  const auto dir = PastaIntegracoes("webhooks-tls");
  webhooks::Options o;
  o.server.accounts = {{"vendrali", "senha-certa", ""}};
  o.server.tls_certificate = (dir / "cert.pem").string();
  o.server.tls_private_key = (dir / "key.pem").string();
  // The certificate and key must be on disk before the server that is given their paths starts.
  standin::make_test_certificate(o.server.tls_certificate, o.server.tls_private_key);
  auto server = webhooks::make_server(o);
  server->start();
  TRESTClient client(server->base_url());
  THTTPBasicAuthenticator login("vendrali", "senha-certa");
  client.Authenticator = &login;
  TRESTRequest request(&client);
  request.Method = TRESTRequestMethod::rmPOST;
  request.Resource = "api/reclassificacao";
  request.AddBody(kDocumento);
  EXPECT_THROW(request.Execute(), ERESTException);  // an authority the system does not know
  // The same request now succeeds with only the CA file changed, which shows that trust was what
  // stopped the first try.
  client.CAFile = o.server.tls_certificate;
  request.Execute();
  EXPECT_EQ(request.GetResponse().StatusCode(), 200);
  // The server goes before the folder that holds its certificate and key.
  server.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
