// One JSON POST with Basic authentication to the webhooks stand-in on loopback, through the REST
// client and through the Indy-style client, each interleaved with the same request made with plain
// libcurl (one reused handle, the same headers and body); "x_libcurl" is the client's time over the
// plain one. Both answer with a size, so that the two arms give the same type.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "bench/support/Interleave.h"

#include <memory>
#include <string>

#include "net/IdHTTP.h"
#include "net/RESTClient.h"
#include "peers/webhooks/WebhooksServer.h"

namespace {

// Times one fixed JSON POST through two client wrappers, each against a bare libcurl arm that
// sends the same body to the same endpoint. Each benchmark builds its client, its CurlPuro and the
// URL once, then hands two callables to Interleaved, so setup stays out of the timed arms. The
// server is started by the first call to Servidor() and shared by both benchmarks. Its one account
// must match the user and password set in both clients and in CurlPuro::Post.
constexpr const char* kDocumento =
    R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":96,"dados":{"codigo_empresa":1,)"
    R"("data":"2026-12-10 00:00:00","documento":"ROM96","itens":[{"codigo_produto_origem":"9602",)"
    R"("codigo_almoxarifado_origem":1,"id_endereco_origem":" ","codigo_produto_destino":"9601",)"
    R"("codigo_almoxarifado_destino":1,"id_endereco_destino":" ","quantidade":2,"peso":39.75}]}})";

standin::Server& Servidor() {
  // The static initialiser runs once, so the server has started before any caller can read
  // base_url() from it.
  static std::unique_ptr<standin::Server> s = [] {
    webhooks::Options o;
    o.server.accounts = {{"bench", "senha-bench", ""}};
    o.server.record_capacity = 16;
    auto server = webhooks::make_server(o);
    server->start();
    return server;
  }();
  return *s;
}

// libcurl may deliver one answer in several pieces, so each is appended. Returning any number
// other than size * count would make libcurl abort the transfer.
size_t Junta(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Owns one easy handle and one header list for its whole life, so successive posts can reuse the
// open connection.
class CurlPuro {
 public:
  explicit CurlPuro(const std::vector<const char*>& headers) : curl_(curl_easy_init()) {
    for (const char* h : headers) headers_ = curl_slist_append(headers_, h);
    // A header name with a colon and no value tells libcurl to leave that header out. Without this
    // it may add Expect: 100-continue to larger bodies and wait for the server's go-ahead.
    headers_ = curl_slist_append(headers_, "Expect:");
  }
  ~CurlPuro() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  // The returned reference points at body_, which the next Post clears, so use the answer before
  // posting again.
  const std::string& Post(const std::string& url, const std::string& body) {
    body_.clear();
    // The reset drops every option but keeps live connections, which is why all options are set
    // again below on each call.
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Junta);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
    curl_easy_setopt(curl_, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl_, CURLOPT_USERNAME, "bench");
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, "senha-bench");
    // libcurl keeps only this pointer and does not copy the body, so body must live until
    // curl_easy_perform returns. Setting it also makes the request a POST.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_perform(curl_);
    return body_;
  }

 private:
  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string body_;
};

// The client and plain libcurl, interleaved; "x_libcurl" is the client's time over the plain one.
template <class Cliente, class Puro>
void Interleaved(benchmark::State& state, Cliente cliente, Puro puro) {
  bench::CountersUs(state, bench::Interleave(state, cliente, puro), "cliente_us", "libcurl_us", "x_libcurl");
}

void BM_RestPostJson(benchmark::State& state) {
  TRESTClient client(Servidor().base_url());
  THTTPBasicAuthenticator login("bench", "senha-bench");
  // The client holds the address of login, which must therefore outlive every Execute.
  client.Authenticator = &login;
  TRESTRequest request(&client);
  request.Method = TRESTRequestMethod::rmPOST;
  request.Resource = "api/reclassificacao";
  request.AddBody(kDocumento, "application/json");
  CurlPuro puro({"Accept: application/json, text/plain; q=0.9, text/html;q=0.8,",
                 "User-Agent: Embarcadero RESTClient/1.0", "Content-Type: application/json"});
  const std::string url = Servidor().base_url() + "/api/reclassificacao";
  Interleaved(
      state,
      [&] {
        request.Execute();
        return request.GetResponse().Content().size();
      },
      [&] { return puro.Post(url, kDocumento).size(); });
}
BENCHMARK(BM_RestPostJson)->Unit(benchmark::kMicrosecond);

void BM_IdHTTPPostJson(benchmark::State& state) {
  TIdHTTP http;
  http.Request.ContentType = "application/json";
  http.Request.ContentEncoding = "UTF-8";
  http.Request.Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
  http.Request.BasicAuthentication = true;
  http.Request.Username = "bench";
  http.Request.Password = "senha-bench";
  CurlPuro puro({"Content-Type: application/json", "Content-Encoding: UTF-8",
                 "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
                 "User-Agent: Mozilla/3.0 (compatible; Indy Library)"});
  const std::string url = Servidor().base_url() + "/api/reclassificacao";
  // The temporary string made from kDocumento for puro.Post lasts until the full expression ends,
  // so it outlives the transfer; building it is part of the timed arm.
  Interleaved(state, [&] { return http.Post(url, kDocumento).size(); }, [&] { return puro.Post(url, kDocumento).size(); });
}
BENCHMARK(BM_IdHTTPPostJson)->Unit(benchmark::kMicrosecond);

}  // namespace
