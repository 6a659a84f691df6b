// One GET and one form POST round trip to the Manager eDoc stand-in on loopback through the
// module's HTTP client, each interleaved with the same request made with plain libcurl (one
// reused handle, the same headers); "x_libcurl" is the client's time over the plain one.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "bench/support/Interleave.h"

#include <memory>
#include <string>

#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "peers/manager_edoc/ManagerServer.h"

namespace {

// The values must agree with the account Servidor registers. Both clients send this same header,
// so the server sees equal requests.
const char* const kCookie = "Cookie: ManagerAPIWeb=cnpj=44555666000181&grupo=SERRAAZUL&usuario=norva&senha=bench;";

// Started on the first call and shared by both benchmarks; the static pointer keeps it running
// until the program exits.
manager_edoc::ManagerServer& Servidor() {
  static std::unique_ptr<manager_edoc::ManagerServer> s = [] {
    manager_edoc::Options o;
    o.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", "bench", "|", "2", ""});
    o.log_capacity = 16;
    auto server = std::make_unique<manager_edoc::ManagerServer>(o);
    server->start();
    return server;
  }();
  return *s;
}

// libcurl may deliver one response in several pieces, none of them null-terminated, so each is
// appended by its byte count. Returning any other number than the one received would make libcurl
// abort the transfer.
size_t Junta(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The request made with libcurl directly.
class CurlPuro {
 public:
  // libcurl keeps the address of body_ as the callback's target, so the object has to stay where
  // it was built while the handle is in use.
  CurlPuro() : curl_(curl_easy_init()) {
    // "Expect:" without a value tells libcurl not to send that header, which would otherwise add a
    // wait for the server's go-ahead to some posts.
    for (const char* h : {"Accept: */*", "Content-Language: pt-br", "Content-Encoding: UFT-8", "Expect:", kCookie})
      headers_ = curl_slist_append(headers_, h);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    // The asterisk bypasses proxies for every host, so a proxy set in the environment can't come
    // between the benchmark and loopback.
    curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Junta);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
  }
  ~CurlPuro() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  // The reference returned is to body_, which the next request on this object clears.
  const std::string& Get(const std::string& url) { return Perform(url, nullptr, "text/html"); }
  const std::string& Post(const std::string& url, const std::string& body) {
    return Perform(url, &body, "application/x-www-form-urlencoded");
  }

 private:
  const std::string& Perform(const std::string& url, const std::string* body, const char* tipo) {
    body_.clear();
    // A new list for each request, because the content type differs between GET and POST.
    // curl_slist_append copies the text, so the temporary string may go at once.
    curl_slist* lista = curl_slist_append(nullptr, (std::string("Content-Type: ") + tipo).c_str());
    for (curl_slist* i = headers_; i; i = i->next) lista = curl_slist_append(lista, i->data);
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    // libcurl keeps only the pointer, so the list is freed after the transfer, and the next
    // request sets its own before performing.
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, lista);
    if (body) {
      // The body isn't copied either; the caller's string must outlive the transfer. Setting it
      // also turns the request into a POST, and the explicit size saves libcurl from measuring the
      // text.
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body->data());
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    } else {
      // The handle is reused and keeps its options, so GET is set explicitly to undo an earlier
      // POST.
      curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_perform(curl_);
    curl_slist_free_all(lista);
    return body_;
  }
  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string body_;
};

// The client and plain libcurl, interleaved; "x_libcurl" is the client's time over the plain one.
template <class Cliente, class Puro>
void Interleaved(benchmark::State& state, Cliente cliente, Puro puro) {
  bench::CountersUs(state, bench::Interleave(state, cliente, puro), "cliente_us", "libcurl_us", "x_libcurl");
}

void BM_GetIdaEVolta(benchmark::State& state) {
  const std::string caminho = "/ManagerAPIWeb/mdfe/modo?GetConfig=1";
  const std::string nosso = Servidor().base_url() + caminho, base = nosso;
  net::HttpClient cliente;
  cliente.SetCustomHeader(kCookie);
  CurlPuro puro;
  Interleaved(state, [&] { return cliente.Get(nosso); }, [&] { return puro.Get(base); });
}
BENCHMARK(BM_GetIdaEVolta)->Unit(benchmark::kMicrosecond);

void BM_PostFormularioIdaEVolta(benchmark::State& state) {
  const std::string caminho = "/ManagerAPIWeb/mdfe/descarta";
  const std::string nosso = Servidor().base_url() + caminho, base = nosso;
  // Encoded once, outside the timing, so both arms send a ready line: the client as a list of one,
  // plain libcurl as the whole body.
  const std::string linha = "chaveNota=" + net::FormEncode("41201244555666000181580010000000121000000127");
  net::HttpClient cliente;
  cliente.SetCustomHeader(kCookie);
  CurlPuro puro;
  Interleaved(state, [&] { return cliente.Post(nosso, {linha}); }, [&] { return puro.Post(base, linha); });
}
BENCHMARK(BM_PostFormularioIdaEVolta)->Unit(benchmark::kMicrosecond);

}  // namespace
