// The HTTP client over real HTTP on loopback, against the Manager eDoc stand-in started in this
// process: the headers as the peer receives them, form and raw bodies, paths resolved against the
// previous server, downloads, and HTTP and transport failures; answers past the limit from a
// server of the test's own that sends what it is told.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "net/FormEncoding.h"
#include "peers/manager_edoc/FormFields.h"
#include "net/HttpClient.h"
#include "net/IdHTTP.h"
#include "net/RESTClient.h"
#include "peers/manager_edoc/ManagerServer.h"

namespace {

const char* const kCnpj = "12345678000199";
const char* const kCookie = "Cookie: ManagerAPIWeb=cnpj=12345678000199&grupo=G&usuario=u&senha=p&1;";

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_edoc::Options o;
    o.accounts.push_back({kCnpj, "G", "u", "p&1", "|", "2", ""});
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    server->start();
    base = server->base_url();
    client.SetCustomHeader(kCookie);
  }

  const manager_edoc::LoggedRequest& Last() {
    log = server->requests();
    EXPECT_FALSE(log.empty());
    return log.back();
  }

  std::string Header(const manager_edoc::LoggedRequest& r, const std::string& name) {
    for (const auto& [k, v] : r.headers)
      if (k == name) return v;
    return "<absent>";
  }

  void AddScenario(manager_edoc::Action action, int ms = 0) {
    manager_edoc::Scenario s;
    s.action = action;
    s.ms = ms;
    server->add_scenario(s);
  }

  std::unique_ptr<manager_edoc::ManagerServer> server;
  std::string base;
  net::HttpClient client;
  std::vector<manager_edoc::LoggedRequest> log;
};

TEST(FormEncoding, KeepsTheMarksOfTheFormAndEncodesTheRestAsUtf8) {
  EXPECT_EQ(net::FormEncode("a b/ç!"), "a+b%2F%C3%A7!");
  EXPECT_EQ(net::FormEncode("Az09!$'()*-.@_"), "Az09!$'()*-.@_");
  EXPECT_EQ(net::FormEncode("x=1&y\r\n~"), "x%3D1%26y%0D%0A%7E");
  EXPECT_EQ(net::FormEncode(std::string("a\0b", 3)), "a%00b");
  // The stand-in decodes with the same rules, and its tests encode with this one function.
  EXPECT_EQ(manager_edoc::form_encode("a b/ç!"), "a+b%2F%C3%A7!");
  EXPECT_EQ(manager_edoc::percent_decode(net::FormEncode("Linha 1\r\nChave=1&2 ç")), "Linha 1\r\nChave=1&2 ç");
}

TEST_F(HttpClientTest, GetCarriesTheFixedHeadersAndTheOneExtraLineAsThePeerReceivesThem) {
  std::string status = client.Get(base + "/ManagerAPIWeb/nfe/status");
  EXPECT_NE(status.find("AMBIENTE="), std::string::npos) << status;
  EXPECT_EQ(client.LastStatus(), 200);
  const auto& r = Last();
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.account, kCnpj) << "the cookie line, '&' in the password unencoded, signs in";
  EXPECT_EQ(Header(r, "Content-Type"), "text/html");
  EXPECT_EQ(Header(r, "Accept"), "*/*");
  EXPECT_EQ(Header(r, "Content-Language"), "pt-br");
  EXPECT_EQ(Header(r, "Content-Encoding"), "UFT-8");
  EXPECT_EQ(Header(r, "User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(Header(r, "Expect"), "<absent>");
  int cookies = 0;
  for (const auto& [k, v] : r.headers) cookies += k == "Cookie";
  EXPECT_EQ(cookies, 1);
}

TEST_F(HttpClientTest, FormPostJoinsItsLinesUnchangedAndRawPostSendsTheBodyAsItStands) {
  std::string tx2 = "Formato=tx2\r\nINCLUIR\r\nnNF_B08=1 2\r\nSALVAR";
  client.Post(base + "/ManagerAPIWeb/nfe/envia", {"arquivo=" + net::FormEncode(tx2), "extra=a+b"});
  {
    const auto& r = Last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "arquivo=" + net::FormEncode(tx2) + "&extra=a+b");
    EXPECT_EQ(Header(r, "Content-Type"), "application/x-www-form-urlencoded");
  }
  client.PostRaw(base + "/ManagerAPIWeb/nfce/envia", net::FormEncode(tx2));
  const auto& r = Last();
  EXPECT_EQ(r.body, net::FormEncode(tx2));
  EXPECT_EQ(Header(r, "Content-Type"), "text/html");
}

TEST_F(HttpClientTest, PathAloneGoesToTheServerOfThePreviousRequest) {
  net::HttpClient fresh;
  EXPECT_THROW(fresh.Get("/ManagerAPIWeb/mdfe/modo?GetConfig=1"), net::EHttpTransportError);
  client.Get(base + "/ManagerAPIWeb/nfe/modo");
  EXPECT_EQ(client.PreviousServer(), base);
  std::string config = client.Get("/ManagerAPIWeb/mdfe/modo?GetConfig=1");
  EXPECT_NE(config.find("NumeroAutomatico=0"), std::string::npos) << config;
  EXPECT_EQ(Last().target, "/ManagerAPIWeb/mdfe/modo?GetConfig=1");
}

TEST_F(HttpClientTest, HttpErrorStatusRaisesItsStatusLineAndKeepsTheBody) {
  try {
    client.Get(base + "/ManagerAPIWeb/nfe/naoexiste");
    FAIL() << "no error";
  } catch (const net::EHttpStatusError& e) {
    EXPECT_EQ(e.Status(), 404);
    EXPECT_EQ(e.Message(), "HTTP/1.1 404 Not Found");
    EXPECT_NE(e.Body().find("EXCEPTION"), std::string::npos);
  }
}

TEST_F(HttpClientTest, SlowServerPastTheTimeOutAndDroppedConnectionAreTransportFailures) {
  client.SetTimeoutMs(200);
  AddScenario(manager_edoc::Action::Slow, 1500);
  try {
    client.Get(base + "/ManagerAPIWeb/nfe/status");
    FAIL() << "no time-out";
  } catch (const net::EHttpTransportError& e) {
    EXPECT_EQ(std::string(e.what()).find("senha"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()), "O servidor " + base.substr(7) + " não respondeu dentro do tempo limite de 0,2 segundos.");
  }
  AddScenario(manager_edoc::Action::Drop);
  client.SetTimeoutMs(net::DefaultTimeoutMs());  // the drop, not a busy machine's slowness
  try {
    client.Get(base + "/ManagerAPIWeb/nfe/status");
    FAIL() << "no failure";
  } catch (const net::EHttpTransportError& e) {
    EXPECT_EQ(std::string(e.what()), "A conexão com o servidor " + base.substr(7) + " foi interrompida antes da resposta.");
  }
  EXPECT_EQ(client.LastStatus(), 0);
  // The client is usable again afterwards.
  client.SetTimeoutMs(net::DefaultTimeoutMs());
  EXPECT_NE(client.Get(base + "/ManagerAPIWeb/nfe/status").find("AMBIENTE="), std::string::npos);
}

TEST_F(HttpClientTest, RefusedConnectionNamesNoSecret) {
  const int port = server->port();
  server->stop();
  try {
    client.Get("http://127.0.0.1:" + std::to_string(port) + "/ManagerAPIWeb/nfe/modo");
    FAIL() << "no error";
  } catch (const net::EHttpTransportError& e) {
    // our own Portuguese text, naming the server and no secret
    EXPECT_EQ(std::string(e.what()), "Não foi possível conectar ao servidor 127.0.0.1:" + std::to_string(port) +
                                         ": ele recusou a conexão ou está fora do ar.");
  }
  try {
    client.Get("http://usuario:segredo@127.0.0.1:" + std::to_string(port) + "/ManagerAPIWeb/nfe/modo?senha=x");
    FAIL() << "no error";
  } catch (const net::EHttpTransportError& e) {
    EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("senha"), std::string::npos) << e.what();
  }
}

TEST(HttpClientSettings, DefaultTimeOutIsGenerousAndComesFromTheSetting) {
  unsetenv("NORVA_HTTP_TIMEOUT");
  EXPECT_EQ(net::DefaultTimeoutMs(), 120000);
  setenv("NORVA_HTTP_TIMEOUT", "2.5", 1);
  EXPECT_EQ(net::DefaultTimeoutMs(), 2500);
  EXPECT_EQ(net::HttpClient().TimeoutMs(), 2500);
  setenv("NORVA_HTTP_TIMEOUT", "x", 1);
  EXPECT_EQ(net::DefaultTimeoutMs(), 120000);
  unsetenv("NORVA_HTTP_TIMEOUT");
}

TEST_F(HttpClientTest, DownloadWritesTheWholeFileOrNone) {
  const auto dir = std::filesystem::temp_directory_path() / ("norva-net-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "status.txt").string();
  client.Download(base + "/ManagerAPIWeb/nfe/status", file);
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Estatística]"), std::string::npos);
  const std::string missing = (dir / "missing.pdf").string();
  EXPECT_THROW(client.Download(base + "/ManagerAPIWeb/arquivos/nada.pdf", missing), net::EHttpStatusError);
  AddScenario(manager_edoc::Action::Drop);
  EXPECT_THROW(client.Download(base + "/ManagerAPIWeb/nfe/status", missing), net::EHttpTransportError);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
      << "no partial file left";
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Answers /fixo with a body of the size the query names and its length announced, /aos-pedacos
// with the same body in chunks of 64 KB and no length: a server that sends far more than asked.
class LargeAnswers {
 public:
  LargeAnswers() {
    const auto fixed = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("bytes")), 'x'), "text/plain");
    };
    server_.Get("/fixo", fixed);
    server_.Post("/fixo", fixed);
    server_.Get("/aos-pedacos", [](const httplib::Request& req, httplib::Response& res) {
      const size_t total = std::stoul(req.get_param_value("bytes"));
      res.set_chunked_content_provider("text/plain", [total, sent = size_t{0}](size_t, httplib::DataSink& sink) mutable {
        const std::string piece(std::min<size_t>(65536, total - sent), 'x');
        sent += piece.size();
        if (!sink.write(piece.data(), piece.size())) return false;
        if (sent == total) sink.done();
        return true;
      });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LargeAnswers() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path, size_t bytes) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path + "?bytes=" + std::to_string(bytes);
  }
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

TEST(HttpClientLimit, AnAnswerPastTheLimitIsATransportFailureAndTheClientGoesOn) {
  const LargeAnswers big;
  net::HttpClient client;
  EXPECT_EQ(client.MaxAnswerBytes(), size_t{64} << 20) << "generous unless set";
  const size_t limit = 1 << 20;
  client.SetMaxAnswerBytes(limit);
  const std::string refused = "A resposta do servidor " + big.Server() + " passou do limite de 1 MB e foi descartada.";
  for (const char* path : {"/fixo", "/aos-pedacos"}) {
    EXPECT_EQ(client.Get(big.Url(path, limit)).size(), limit) << path << ": the limit itself is taken";
    try {
      client.Get(big.Url(path, limit + 1));
      FAIL() << path << ": taken";
    } catch (const net::EHttpTransportError& e) {
      EXPECT_EQ(std::string(e.what()), refused) << path;
    }
    EXPECT_EQ(client.LastStatus(), 0) << path;
    EXPECT_THROW(client.Get(big.Url(path, 8 * limit)), net::EHttpTransportError) << path;
  }
  // a download past the limit leaves no file
  const auto dir = std::filesystem::temp_directory_path() / ("norva-net-big-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "grande.pdf";
  EXPECT_THROW(client.Download(big.Url("/aos-pedacos", 2 * limit), file.string()), net::EHttpTransportError);
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "neither the file nor a partial one";
  std::filesystem::remove_all(dir);
  EXPECT_EQ(client.Get(big.Url("/fixo", 10)), "xxxxxxxxxx") << "the client is usable afterwards";
}

// Several downloads of one file at once (two windows or two processes of the user printing one
// document): each ends with the whole file in place and leaves no partial file behind.
TEST(HttpClientDownload, DownloadsOfOneFileAtOnceEachLeaveItWhole) {
  const LargeAnswers big;
  const auto dir = std::filesystem::temp_directory_path() / ("norva-net-same-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "documento.pdf").string();
  const size_t bytes = 4 << 20;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0}, torn{0};
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      net::HttpClient client;
      for (int i = 0; i < 5; ++i) {
        try {
          client.Download(big.Url("/aos-pedacos", bytes), file);
          if (std::filesystem::file_size(file) != bytes) ++torn;
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all(dir);
}

// The setting reaches every client of the module's outside services.
TEST(HttpClientLimit, TheLimitComesFromTheSettingForEveryClient) {
  const LargeAnswers big;
  setenv("NORVA_HTTP_MAX_ANSWER", "0.5", 1);
  EXPECT_EQ(net::DefaultMaxAnswerBytes(), size_t{512} << 10);
  net::HttpClient client;
  TIdHTTP indy;
  TRESTClient rest(big.Url("/aos-pedacos", 600 << 10));
  TRESTRequest request(&rest);
  setenv("NORVA_HTTP_MAX_ANSWER", "x", 1);
  EXPECT_EQ(net::DefaultMaxAnswerBytes(), size_t{64} << 20);
  setenv("NORVA_HTTP_MAX_ANSWER", "0.5", 1);
  const std::string says = "passou do limite de 0.5 MB";
  try {
    client.Get(big.Url("/aos-pedacos", 600 << 10));
    FAIL() << "taken";
  } catch (const net::EHttpTransportError& e) {
    EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
  }
  try {
    indy.Post(big.Url("/fixo", 600 << 10), "");
    FAIL() << "taken";
  } catch (const EIdSocketError& e) {
    EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
  }
  try {
    request.Execute();
    FAIL() << "taken";
  } catch (const ERESTException& e) {
    EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
  }
  unsetenv("NORVA_HTTP_MAX_ANSWER");
}

}  // namespace

// A cookie the server sets is sent back by the same client on its next requests, and only there;
// an IdHTTP that does not allow cookies sends none.
TEST(HttpClientCookies, TheServersCookieComesBackFromTheClientThatGotIt) {
  httplib::Server server;
  server.Get("/entra", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "sessao=abc123; Path=/");
    res.set_content("ok", "text/plain");
  });
  server.Get("/confere", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_header_value("Cookie"), "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  {
    net::HttpClient client;
    EXPECT_EQ(client.Get(base + "/confere"), "");
    client.Get(base + "/entra");
    EXPECT_EQ(client.Get(base + "/confere"), "sessao=abc123");
    EXPECT_EQ(client.Get(base + "/confere"), "sessao=abc123") << "kept across requests";
    net::HttpClient other;
    EXPECT_EQ(other.Get(base + "/confere"), "") << "another client has a jar of its own";
  }
  {
    TIdHTTP http;
    http.AllowCookies = false;
    http.Get(base + "/entra");
    EXPECT_EQ(http.Get(base + "/confere"), "");
  }
  server.stop();
  thread.join();
}
