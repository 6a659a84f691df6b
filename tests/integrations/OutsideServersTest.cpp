// Every HTTP client of the module against servers that misbehave: a redirect to another host, a
// server that takes the request and never answers, answers in other charsets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "net/IdHTTP.h"
#include "net/RESTClient.h"
#include "peers/harness/StandIn.h"
#include "soap/Remotable.h"
#include "soap/SOAPReader.h"
#include "soap/Transport.h"

namespace {

using Clock = std::chrono::steady_clock;

class Ambiente {
 public:
  Ambiente(const char* nome, const char* valor) : nome_(nome) {
    // The old value is copied before setenv can invalidate the pointer. The flag is kept apart
    // from the text so that a variable that was set but empty is not mistaken for one that was not
    // set.
    if (const char* v = std::getenv(nome)) antes_ = v, tinha_ = true;
    setenv(nome, valor, 1);
  }
  ~Ambiente() { tinha_ ? setenv(nome_, antes_.c_str(), 1) : unsetenv(nome_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; a string literal does.
  const char* nome_;
  std::string antes_;
  bool tinha_ = false;
};

// Takes connections and never answers; closed with the test.
class Mudo {
 public:
  // The socket listens but accept is never called. The system still completes the connection from
  // its queue, so a client connects, sends its request and then waits for an answer: it is the
  // read limit that is tested, not the connect limit.
  Mudo() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname then tells which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  }
  ~Mudo() { ::close(fd_); }
  const std::string& url() const { return url_; }

 private:
  int fd_;
  std::string url_;
};

class OutsideServersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Options o;
    o.name = "primeiro";
    server = std::make_unique<standin::Server>(o);
    standin::Options outro;
    outro.name = "segundo";
    // Another loopback address and not just another port, so the redirect leads to a different
    // host.
    outro.host = "127.0.0.2";
    other = std::make_unique<standin::Server>(outro);
    for (const char* m : {"GET", "POST", "PUT"})
      other->on(m, "/destino", "destino", [](const standin::Call&) { return standin::Reply{200, R"({"ok":true})"}; });
    // Started before the redirects are registered, because their Location is built from its base
    // address.
    other->start();
    for (int status : {301, 302, 303, 307, 308}) {
      const std::string destino = other->base_url() + "/destino";
      // The handler copies the address and the status, as it runs long after these loop variables
      // are gone. The cookie set along with the redirect gives the client one more thing it could
      // carry over.
      for (const char* m : {"GET", "POST", "PUT"})
        server->on(m, "/r" + std::to_string(status), "r", [destino, status](const standin::Call&) {
          return standin::Reply{status, "", "text/plain", {{"Location", destino}, {"Set-Cookie", "sessao=abc"}}};
        });
    }
    // Reads the reply when the request comes in, so a test changes the answer by assigning
    // resposta before it calls.
    server->on("GET", "/texto", "texto", [this](const standin::Call&) { return resposta; });
    server->start();
  }

  std::unique_ptr<standin::Server> server, other;
  standin::Reply resposta;
};

TEST_F(OutsideServersTest, ARedirectElsewhereNeverCarriesABodyACredentialOrACookie) {
  struct Caso {
    int status;
    const char* metodo;
    bool falha;  // 307 and 308 keep the method and the body: the body would go to the other host
  };
  // With 302 and 303 the request goes on to the new address without its body, so following it is
  // accepted once the credentials are gone. With 307 and 308 only the GET may follow, having no
  // body to hand over.
  for (const Caso& caso : {Caso{307, "POST", true}, Caso{308, "PUT", true}, Caso{307, "GET", false},
                           Caso{302, "POST", false}, Caso{303, "PUT", false}, Caso{301, "GET", false}}) {
    SCOPED_TRACE(std::to_string(caso.status) + " " + caso.metodo);
    // Cleared for each case, so the count of one below belongs to this case alone.
    other->clear_requests();
    TRESTClient client(server->base_url());
    THTTPBasicAuthenticator basic("usuario", "senha-secreta");
    client.Authenticator = &basic;
    TRESTRequest request(&client);
    request.Method = std::string(caso.metodo) == "POST"  ? TRESTRequestMethod::rmPOST
                     : std::string(caso.metodo) == "PUT" ? TRESTRequestMethod::rmPUT
                                                         : TRESTRequestMethod::rmGET;
    request.Resource = "r" + std::to_string(caso.status);
    if (request.Method != TRESTRequestMethod::rmGET) request.AddBody(R"({"password":"senha-secreta","uuid":"chave"})");
    request.AddParameter("X-App-Trafegus", "codigo-app", TRESTRequestParameterKind::pkHTTPHEADER);
    request.AddParameter("Cookie", "sessao=abc", TRESTRequestParameterKind::pkHTTPHEADER);
    // The refusal has to be an exception that names the other host, and nothing may have arrived
    // there.
    if (caso.falha) {
      try {
        request.Execute();
        FAIL() << "followed";
      } catch (const ERESTException& e) {
        EXPECT_NE(std::string(e.what()).find("redirecionou a requisição"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("127.0.0.2"), std::string::npos) << e.what();
      }
      EXPECT_TRUE(other->requests().empty());
      continue;
    }
    request.Execute();
    EXPECT_EQ(request.GetResponse().StatusCode(), 200);
    // Fatal when it fails, since the next line takes the first element.
    ASSERT_EQ(other->requests().size(), 1u);
    const standin::Recorded chegou = other->requests()[0];  // a copy, as the list it comes from
    for (const char* h : {"Authorization", "Cookie", "X-App-Trafegus"}) EXPECT_EQ(chegou.Header(h), "") << h;
    EXPECT_EQ(chegou.body.find("senha-secreta"), std::string::npos);
  }
}

TEST_F(OutsideServersTest, EveryClientGivesUpAtTheOneLimit) {
  // One second for all the clients below, which find the limit in this variable.
  Ambiente limite("NORVA_HTTP_TIMEOUT", "1");
  Mudo mudo;
  // Five seconds against a limit of one leave room for a slow machine and still show a client that
  // waits on or tries several times over.
  auto dentro = [](Clock::time_point inicio) { return Clock::now() - inicio < std::chrono::seconds(5); };
  {
    TIdHTTP http;
    const auto inicio = Clock::now();
    // This client has an exception type of its own for a read timeout; the REST and SOAP clients
    // report it in the text of their general one.
    EXPECT_THROW(http.Post(mudo.url() + "/api/doc", "{}"), EIdReadTimeout);
    EXPECT_TRUE(dentro(inicio));
  }
  {
    TRESTClient client(mudo.url());
    TRESTRequest request(&client);
    request.AddBody("{}");
    const auto inicio = Clock::now();
    try {
      request.Execute();
      FAIL() << "answered";
    } catch (const ERESTException& e) {
      EXPECT_NE(std::string(e.what()).find("Tempo de espera esgotado"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(dentro(inicio));
  }
  {
    const auto inicio = Clock::now();
    try {
      soap::PostSOAP(mudo.url() + "/servico", "acao", "<x/>", soap::THTTPSettings{});
      FAIL() << "answered";
    } catch (const soap::ESOAPHTTPException& e) {
      // The message gives the limit in seconds, which proves that the value from the environment
      // was the one applied.
      EXPECT_NE(std::string(e.what()).find("tempo limite de 1 segundos"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(dentro(inicio));
  }
}

TEST_F(OutsideServersTest, AnswersAreDecodedByTheirDeclaredCharset) {
  struct Caso {
    const char* tipo;
    std::string corpo;
    std::string texto;
  };
  // Some literals are split, as in "\xFA" "car", because a hex escape would otherwise take in the
  // letters c and a. The quotes and the euro sign at 0x93, 0x94 and 0x80 exist in windows-1252 but
  // not in ISO-8859-1. Without a declared charset the text is read as UTF-8, and the byte 0xFF,
  // which is invalid there, becomes the replacement character EF BF BD.
  const Caso casos[] = {
      {"application/json; charset=ISO-8859-1", "{\"m\":\"Jo\xE3o a\xE7\xFA" "car\"}", "{\"m\":\"João açúcar\"}"},
      {"application/json; charset=\"windows-1252\"", "{\"m\":\"\x93ok\x94 \x80\"}", "{\"m\":\"“ok” €\"}"},
      {"application/json", "{\"m\":\"a\xFF" "b\"}", "{\"m\":\"a\xEF\xBF\xBD" "b\"}"},
      {"text/plain; charset=utf-8", "Jos\xC3\xA9", "José"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.tipo);
    resposta = standin::Reply{200, caso.corpo, caso.tipo};
    TRESTClient client(server->base_url());
    TRESTRequest request(&client);
    request.Resource = "texto";
    request.Execute();
    EXPECT_EQ(request.GetResponse().Content(), caso.texto);
    TIdHTTP http;
    // The same answer is fetched with the second client, so both have to decode it alike.
    EXPECT_EQ(http.Get(server->base_url() + "/texto"), caso.texto);
  }
  // a SOAP reply: the declaration's encoding, else the transport's charset, else UTF-8 with replacements
  pugi::xml_document doc;
  // The declaration names no encoding, so the charset passed as the third argument decides.
  soap::ParseXML(doc, "<?xml version=\"1.0\"?><m>Jo\xE3o</m>", "iso-8859-1");
  EXPECT_STREQ(doc.child("m").text().get(), "João");
  soap::ParseXML(doc, "<?xml version=\"1.0\" encoding=\"windows-1252\"?><m>\x93" "a\x94</m>");
  EXPECT_STREQ(doc.child("m").text().get(), "“a”");
  // With neither a declaration nor a charset the text is taken as UTF-8, where 0xFE cannot occur.
  soap::ParseXML(doc, "<m>a\xFE</m>");
  EXPECT_STREQ(doc.child("m").text().get(), "a\xEF\xBF\xBD");
}

}  // namespace
