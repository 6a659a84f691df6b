#include "HttpClient.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace net {

namespace {

const char* const kContentType = "text/html";
const char* const kFormContentType = "application/x-www-form-urlencoded";
const char* const kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Received {
  std::string body;
  std::string statusLine;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  static_cast<Received*>(user)->body.append(data, size * count);
  return size * count;
}

// "host:port" of a URL, without user, password, path or query.
std::string ServerOf(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  const size_t end = url.find_first_of("/?#", start);
  std::string server = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const size_t at = server.rfind('@');
  return at == std::string::npos ? server : server.substr(at + 1);
}

// The user's text of a failure to reach the server: ours, in Portuguese, never libcurl's.
std::string TransportFailureText(CURLcode rc, const std::string& url, long timeoutMs) {
  const std::string server = ServerOf(url);
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "Não foi possível localizar o servidor " + server + ".";
    case CURLE_COULDNT_CONNECT:
      return "Não foi possível conectar ao servidor " + server + ": ele recusou a conexão ou está fora do ar.";
    case CURLE_OPERATION_TIMEDOUT: {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(timeoutMs) / 1000.0);
      return "O servidor " + server + " não respondeu dentro do tempo limite de " + seconds + " segundos.";
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return "Falha na conexão segura com o servidor " + server + ".";
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return "A conexão com o servidor " + server + " foi interrompida antes da resposta.";
    default:
      return "Falha de comunicação com o servidor " + server + " (erro " + std::to_string(static_cast<int>(rc)) +
             " da biblioteca de rede).";
  }
}

// Keeps the status line of the last answer (a redirect or a 100 Continue starts a new one).
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) static_cast<Received*>(user)->statusLine = line;
  return size * count;
}

class HeaderList {
 public:
  void Add(const std::string& line) { list_ = curl_slist_append(list_, line.c_str()); }
  curl_slist* get() const { return list_; }
  ~HeaderList() { curl_slist_free_all(list_); }

 private:
  curl_slist* list_ = nullptr;
};

}  // namespace

EHttpStatusError::EHttpStatusError(int status, const std::string& statusLine, std::string body)
    : Exception(statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine),
      status_(status),
      body_(std::move(body)) {}

long DefaultTimeoutMs() {
  if (const char* env = std::getenv("NORVA_HTTP_TIMEOUT"); env && *env) {
    char* end = nullptr;
    double seconds = std::strtod(env, &end);
    if (end && *end == '\0' && seconds > 0) return static_cast<long>(seconds * 1000);
  }
  return 120000;
}

HttpClient::HttpClient() : timeoutMs_(DefaultTimeoutMs()) {
  GlobalInit();
  curl_ = curl_easy_init();
  if (!curl_) throw EHttpTransportError("Não foi possível iniciar o cliente HTTP");
  auto* c = static_cast<CURL*>(curl_);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // cookies the server sets are accepted
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
}

HttpClient::~HttpClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

const std::vector<std::string>& HttpClient::FixedHeaders() {
  static const std::vector<std::string> headers = {
      "Accept: */*", "Content-Language: pt-br", "Content-Encoding: UFT-8",
      std::string("User-Agent: ") + kUserAgent};
  return headers;
}

std::string HttpClient::Resolve(const std::string& url) {
  std::string full = url;
  if (!url.empty() && url[0] == '/') {
    if (previousServer_.empty()) throw EHttpTransportError("Endereço sem servidor: " + url);
    full = previousServer_ + url;
  }
  size_t scheme = full.find("://");
  if (scheme == std::string::npos) throw EHttpTransportError("Endereço inválido: " + url);
  size_t path = full.find_first_of("/?", scheme + 3);
  previousServer_ = full.substr(0, path);
  return full;
}

std::string HttpClient::Perform(const std::string& url, const std::string* body, const char* contentType) {
  auto* c = static_cast<CURL*>(curl_);
  const std::string full = Resolve(url);
  Received received;
  HeaderList headers;
  headers.Add(std::string("Content-Type: ") + contentType);
  for (const std::string& h : FixedHeaders())
    if (h.rfind("User-Agent:", 0) != 0) headers.Add(h);
  headers.Add("Expect:");
  if (!customHeader_.empty()) headers.Add(customHeader_);

  curl_easy_setopt(c, CURLOPT_URL, full.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &received);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs_);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs_);
  if (body) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  CURLcode rc = curl_easy_perform(c);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  lastStatus_ = rc == CURLE_OK ? static_cast<int>(status) : 0;
  if (rc != CURLE_OK) throw EHttpTransportError(TransportFailureText(rc, full, timeoutMs_));
  if (status >= 400) throw EHttpStatusError(static_cast<int>(status), received.statusLine, std::move(received.body));
  return std::move(received.body);
}

std::string HttpClient::Get(const std::string& url) { return Perform(url, nullptr, kContentType); }

std::string HttpClient::Post(const std::string& url, const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& line : lines) {
    if (!body.empty()) body += '&';
    body += line;
  }
  return Perform(url, &body, kFormContentType);
}

std::string HttpClient::PostRaw(const std::string& url, const std::string& body) {
  return Perform(url, &body, kContentType);
}

void HttpClient::Download(const std::string& url, const std::string& fileName) {
  const std::string content = Get(url);
  const std::string partial = fileName + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) throw EInOutError("Não foi possível gravar o arquivo " + fileName);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
      out.close();
      std::remove(partial.c_str());
      throw EInOutError("Não foi possível gravar o arquivo " + fileName);
    }
  }
  std::error_code ec;
  std::filesystem::rename(partial, fileName, ec);
  if (ec) {
    std::remove(partial.c_str());
    throw EInOutError("Não foi possível gravar o arquivo " + fileName + ": " + ec.message());
  }
}

}  // namespace net
