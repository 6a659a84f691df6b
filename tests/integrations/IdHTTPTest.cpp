// The Indy-style client against a harness stand-in: headers as the peer receives them, the protocol
// error, the refused connection, and HTTPS with a certificate made here.
#include <gtest/gtest.h>

#include <filesystem>

#include <httplib.h>

#include "net/IdHTTP.h"
#include "IntegracoesFixture.h"
#include "peers/harness/StandIn.h"

namespace {

class IdHTTPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Start({});
    http.Request.ContentType = "application/json";
    http.Request.ContentEncoding = "UTF-8";
    http.Request.Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    http.Request.BasicAuthentication = true;
    http.Request.Username = "vendrali";
    // Basic credentials join user and password with a colon, so the receiver must split at the
    // first one and keep the rest in the password.
    http.Request.Password = "s3nh@:com:dois-pontos";
  }

  // Takes the options by value and adds the account, so a caller fills in just what differs. An
  // earlier server is destroyed by the assignment, so its base_url() must be read again
  // afterwards.
  void Start(standin::Options o) {
    o.accounts = {{"vendrali", "s3nh@:com:dois-pontos", ""}};
    server = std::make_unique<standin::Server>(o);
    for (const char* m : {"POST", "PUT", "DELETE"})
      server->on(m, "/api/doc", "doc", [](const standin::Call& c) {
        if (!c.account) return standin::Reply{401, R"({"status":"Erro","message":"login"})"};
        return standin::Reply{200, R"({"status":"OK","message":")" + c.request.method + "\"}"};
      });
    server->start();
  }

  std::unique_ptr<standin::Server> server;
  TIdHTTP http;
};

TEST_F(IdHTTPTest, PostPutAndDeleteWithABodyAndTheHeadersAsReceived) {
  const std::string url = server->base_url() + "/api/doc";
  EXPECT_EQ(http.Post(url, R"({"a":"ção"})"), R"({"status":"OK","message":"POST"})");
  EXPECT_EQ(http.ResponseCode(), 200);
  EXPECT_EQ(http.Put(url, "{}"), R"({"status":"OK","message":"PUT"})");
  EXPECT_EQ(http.Delete(url, "{}"), R"({"status":"OK","message":"DELETE"})");
  const auto got = server->requests();
  ASSERT_EQ(got.size(), 3u);
  const standin::Recorded& post = got[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.body, R"({"a":"ção"})");
  EXPECT_EQ(post.account, "vendrali");  // pre-emptive Basic, with a password that holds colons
  EXPECT_EQ(post.Header("Content-Type"), "application/json");
  EXPECT_EQ(post.Header("Content-Encoding"), "UTF-8");
  EXPECT_EQ(post.Header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  EXPECT_EQ(post.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  // The recorded header is masked, so it proves only the scheme; the account check above is what
  // proves the credentials arrived intact.
  EXPECT_EQ(post.Header("Authorization"), "Basic ***");
  EXPECT_EQ(got[2].method, "DELETE");
  EXPECT_EQ(got[2].body, "{}");
}

TEST_F(IdHTTPTest, AnErrorStatusIsAProtocolErrorWithStatusAndBody) {
  http.Request.Password = "errada";
  try {
    http.Post(server->base_url() + "/api/doc", "{}");
    // FAIL returns from the test, so the ResponseCode check at the end runs only after the
    // exception was caught.
    FAIL() << "no protocol error";
  } catch (const EIdHTTPProtocolException& e) {
    // The exception keeps three things apart: the numeric status, the response body as
    // ErrorMessage, and the status line as Message.
    EXPECT_EQ(e.ErrorCode(), 401);
    EXPECT_EQ(e.ErrorMessage(), R"({"status":"Erro","message":"login"})");
    EXPECT_EQ(e.Message(), "HTTP/1.1 401 Unauthorized");
  }
  EXPECT_EQ(http.ResponseCode(), 401);
}

TEST_F(IdHTTPTest, ARefusedConnectionHasTheSocketLayersText) {
  // Read while the server is running; once it stops, nothing listens on that port and the
  // connection is refused.
  const std::string url = server->base_url() + "/api/doc";
  server->stop();
  try {
    http.Post(url, "{}");
    FAIL() << "no socket error";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.Message(), "Socket Error # 10061\r\nConnection refused.");
    // 10061 is the Winsock number, the one SituacaoIntegracao maps to "Conexão Recusada"; the
    // system's own errno, 111 on Linux, would not match that row.
    EXPECT_EQ(e.LastError(), 10061);
  }
}

TEST_F(IdHTTPTest, HttpsWithTheCertificateAuthorityFileSet) {
  const auto dir = PastaIntegracoes("tls");
  const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  // Both files must exist before Start, which launches the server with their paths.
  standin::make_test_certificate(cert, key);
  standin::Options o;
  o.tls_certificate = cert;
  o.tls_private_key = key;
  Start(o);
  // Without this check the test could go on over plain HTTP and prove nothing about certificates.
  ASSERT_EQ(server->base_url().rfind("https://", 0), 0u);
  const std::string url = server->base_url() + "/api/doc";
  // not an authority the system knows
  EXPECT_THROW(http.Post(url, "{}"), EIdSocketError);
  TIdSSLIOHandlerSocketOpenSSL tls;
  // The server's own certificate acts as the root, so the same client and URL that just failed now
  // succeed.
  tls.SSLOptions.RootCertFile = cert;
  http.IOHandler = &tls;
  EXPECT_EQ(http.Post(url, "{}"), R"({"status":"OK","message":"POST"})");
  server.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
